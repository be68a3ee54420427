#include "client/UI/Feed/CatLogListWidget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

CatLogListWidget::CatLogListWidget(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("catLogListWidget"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(40);
    initLayout();
}

CatLogListWidget::~CatLogListWidget() = default;

void CatLogListWidget::initLayout()
{
    m_pMainWidget = new QWidget(this);
    m_pMainWidget->setObjectName(QStringLiteral("catMainwidget"));
    m_pMainWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pMainWidget->setStyleSheet(QStringLiteral("#catMainwidget{border:0px;}"));
    m_pLayout = new QVBoxLayout(m_pMainWidget);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(1, 1, 9, 1);
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pFillWidget = new QWidget(m_pMainWidget);
    m_pLayout->addWidget(m_pFillWidget, 1);
    setWidget(m_pMainWidget);
}

void CatLogListWidget::addItem(QWidget* item, int spacing)
{
    insertItem(item, spacing, m_listItems.size());
}

void CatLogListWidget::insertItem(QWidget* item, int spacing, int index)
{
    if (m_iContentWidth > 0 && item->width() != m_iContentWidth)
        item->resize(m_iContentWidth, item->height());
    m_pLayout->insertWidget(index, item);
    m_pLayout->setSpacing(2 * spacing);
    m_listItems.insert(index, item);
    if (m_pMainWidget->isVisible() && !m_bShowPending) {
        // The layout stays off until the new items show (see showNewItems); the items' own
        // queued shows come after that and find them shown.
        m_bShowPending = true;
        m_pLayout->setEnabled(false);
        QMetaObject::invokeMethod(this, &CatLogListWidget::showNewItems, Qt::QueuedConnection);
    }
}

void CatLogListWidget::showNewItems()
{
    m_bShowPending = false;
    for (QWidget* item : qAsConst(m_listItems)) {
        // As a layout shows the widgets it is given: all but those hidden on purpose.
        if (!item->isVisible() && !(item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            item->show();
    }
    m_pLayout->setEnabled(true);
    m_pLayout->activate();
}

bool CatLogListWidget::removeItem(QWidget* item)
{
    const int index = m_listItems.indexOf(item);
    if (index < 0)
        return false;
    m_listItems.removeAt(index);
    m_pLayout->removeWidget(item);
    item->setParent(nullptr);
    item->deleteLater();
    return true;
}

void CatLogListWidget::clear()
{
    for (QWidget* item : m_listItems) {
        m_pLayout->removeWidget(item);
        delete item;
    }
    m_listItems.clear();
}

void CatLogListWidget::setContentWidth(int width)
{
    m_iContentWidth = width;
    m_pFillWidget->setMinimumWidth(width);
    m_pFillWidget->setMaximumWidth(width);
    m_pMainWidget->setMinimumWidth(width);
    m_pMainWidget->setMaximumWidth(width);
}

void CatLogListWidget::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    setContentWidth(verticalScrollBar()->isVisible() ? width() - 18 : width());
}

void CatLogListWidget::enterEvent(QEvent* event)
{
    QScrollArea::enterEvent(event);
    setCursor(Qt::ArrowCursor);
}

void CatLogListWidget::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QScrollArea::paintEvent(event);
}
