/*
 * Keeps a small window of waiting events, one row for each pair of id and type. The rows' data
 * roles are the only store: the row text is rebuilt from them after a change, and the title is
 * rebuilt from the row count. Callers insert an entry first and set its message count afterwards,
 * because a count for an absent entry is dropped. User actions leave as signals, so the opening of
 * events is left to whoever is connected.
 */
#include "client/UI/MainWindow/NoticeListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPictureFunctions.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// Starting above Qt::UserRole keeps these values apart from the roles Qt itself uses for text and
// icon.
enum Role { IdRole = Qt::UserRole + 1, TypeRole, NameRole, CountRole };

}  // namespace

NoticeListWidget::NoticeListWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noticeListWidget"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Showing the box must not take the keyboard from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(240, 300);
    setStyleSheet(
        QStringLiteral("#noticeListWidget{background:#ffffff;border:1px solid #9fb7cf;}"
                       "#noticeTitle{background:#e8f1fa;color:#333333;padding-left:8px;}"
                       "QListWidget{border:none;}"
                       "QListWidget::item{height:36px;}"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("noticeTitle"));
    m_title->setFixedHeight(26);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("noticeList"));
    m_list->setIconSize(QSize(28, 28));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_openAll = new QPushButton(QStringLiteral("查看全部"), this);
    m_openAll->setObjectName(QStringLiteral("noticeOpenAllButton"));
    m_cancel = new QPushButton(QStringLiteral("取消闪烁"), this);
    m_cancel->setObjectName(QStringLiteral("noticeCancelButton"));
    for (QPushButton* button : {m_openAll, m_cancel}) {
        button->setFixedSize(84, 23);
        button->setStyleSheet(QStringLiteral("padding:0px;"));
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 6);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_openAll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemDoubleClicked, this, &NoticeListWidget::onItemDoubleClicked);
    connect(m_openAll, &QPushButton::clicked, this, &NoticeListWidget::onOpenAll);
    connect(m_cancel, &QPushButton::clicked, this, &NoticeListWidget::signalCancelFlicker);
    // Needs both the title label and the list to exist already; the new box shows a count of 0.
    updateTitle();
}

// Both values must match, so one id can have several rows of different types. Returns null when
// there is no such row.
QListWidgetItem* NoticeListWidget::find(const QString& id, int type) const
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(IdRole).toString() == id && item->data(TypeRole).toInt() == type)
            return item;
    }
    return nullptr;
}

void NoticeListWidget::refresh(QListWidgetItem* item)
{
    const QString name = IsolatePeerText(item->data(NameRole).toString());
    const QString count = item->data(CountRole).toString();
    // The count is filled into the suffix before it is joined to the name, so a "%1" within a name
    // stays as it is. Name "Ann" with count "3" gives "Ann(3条)"; without a count it gives "Ann".
    item->setText(count.isEmpty() ? name : name + QStringLiteral("(%1条)").arg(count));
}

void NoticeListWidget::updateTitle()
{
    m_title->setText(title());
}

QString NoticeListWidget::title() const
{
    return QStringLiteral("消息盒子(%1)").arg(m_list->count());
}

void NoticeListWidget::InsertNoticeItem(const NoticeItemInfo& info)
{
    // A repeated insert renews the name and picture of the existing row, which keeps its place and
    // its count.
    QListWidgetItem* item = find(info.id, info.type);
    if (!item) {
        item = new QListWidgetItem;
        item->setData(IdRole, info.id);
        item->setData(TypeRole, info.type);
        m_list->insertItem(0, item);
    }
    item->setData(NameRole, info.name);
    // Names come from other users: the entry shows them as plain text.
    QPixmap picture;
    if (!LoadPixmapByFormat(info.iconPath, picture))
        LoadPixmapByFormat(QStringLiteral("../Resources/Skins_1/Background/Friend_DefaultHead_0.png"),
                           picture);
    item->setIcon(QIcon(picture));
    refresh(item);
    updateTitle();
}

void NoticeListWidget::SetMsgNum(const QString& id, const QString& count, int type)
{
    if (QListWidgetItem* item = find(id, type)) {
        item->setData(CountRole, count);
        refresh(item);
    }
}

void NoticeListWidget::RemoveNoticeItem(const QString& id, int type)
{
    // Deleting an item also takes it out of its list, and deleting null does nothing, so an
    // unknown entry is harmless.
    delete find(id, type);
    updateTitle();
}

int NoticeListWidget::itemCount() const
{
    return m_list->count();
}

QString NoticeListWidget::entryText(const QString& id, int type) const
{
    QListWidgetItem* item = find(id, type);
    return item ? item->text() : QString();
}

void NoticeListWidget::onItemDoubleClicked(QListWidgetItem* item)
{
    // The key is copied first because a receiver of the signal may remove this row; the later
    // removal searches by key and does not touch the item pointer.
    const QString id = item->data(IdRole).toString();
    const int type = item->data(TypeRole).toInt();
    emit signalMsgBoxPopUp(id, type);
    hide();
    RemoveNoticeItem(id, type);
}

void NoticeListWidget::onOpenAll()
{
    // Read before the list is cleared, as the signal reports how many entries there were; its
    // receivers already find the box hidden and empty.
    const int count = m_list->count();
    hide();
    m_list->clear();
    updateTitle();
    emit signalOpenAll(count);
}

}  // namespace KOVXU
