#include "client/UI/MainWindow/MainPanelLists.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

PanelListBase::PanelListBase(QWidget* parent, const QString& emptyText)
    : QWidget(parent), m_empty(new QLabel(emptyText, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty->setObjectName(QStringLiteral("emptyListLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color:#8a99a8;"));
    layout->addWidget(m_empty);
}

QString PanelListBase::emptyText() const
{
    return m_empty->text();
}

GroupListWidget::GroupListWidget(QWidget* parent) : PanelListBase(parent, QStringLiteral("还没有加入群组")) {}

SessionListWidget::SessionListWidget(QWidget* parent) : PanelListBase(parent, QStringLiteral("还没有聊天吧"))
{
}

GroupSessionWidget::GroupSessionWidget(QWidget* parent)
    : PanelListBase(parent, QString()),
      m_groups(new GroupListWidget(this)),
      m_sessions(new SessionListWidget(this))
{
    // The two lists take the page; the shared empty line of the base stays out of sight.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->itemAt(0)->widget()->hide();
    column->addWidget(m_groups, 1);
    column->addWidget(m_sessions, 1);
}

MaybeFriendsListWidget::MaybeFriendsListWidget(QWidget* parent)
    : PanelListBase(parent, QStringLiteral("暂无推荐的好友"))
{
}

RecentRecordListWidget::RecentRecordListWidget(QWidget* parent)
    : PanelListBase(parent, QStringLiteral("暂无最近联系人"))
{
}

}  // namespace KOVXU
