#include "client/UI/Feed/CatLogListWidget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

namespace {

bool IsHiddenOnPurpose(const QWidget* item)
{
    return item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace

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
    // When the items, at the heights they have before their first layout, already overflow the
    // visible area, the vertical scroll bar will show once the list is laid out, and the width
    // then leaves room for it. The new items start at that width: laid out at the full width first,
    // every item would be laid out again, texts and all, when the bar shows. Should the bar stay
    // hidden after all, the full width comes back once the list has settled (see checkBarGuess).
    QScrollBar* bar = verticalScrollBar();
    if (m_iContentWidth > 0 && !m_bBarGuessed && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        !bar->isVisible()) {
        const QMargins margins = m_pLayout->contentsMargins();
        int height = margins.top() + margins.bottom();
        for (QWidget* item : qAsConst(m_listItems)) {
            if (!IsHiddenOnPurpose(item))
                height += item->height() + m_pLayout->spacing();
        }
        if (height > viewport()->height()) {
            m_bBarGuessed = true;
            setContentWidth(width() - 18);
            for (QWidget* item : qAsConst(m_listItems)) {
                if (!item->isVisible() && item->width() != m_iContentWidth)
                    item->resize(m_iContentWidth, item->height());
            }
            // Queued after the scroll bar's own show or hide, which the layout below sets off.
            QMetaObject::invokeMethod(this, &CatLogListWidget::checkBarGuess, Qt::QueuedConnection);
        }
    }
    for (QWidget* item : qAsConst(m_listItems)) {
        // As a layout shows the widgets it is given: all but those hidden on purpose.
        if (!item->isVisible() && !IsHiddenOnPurpose(item))
            item->show();
    }
    m_pLayout->setEnabled(true);
    m_pLayout->activate();
}

void CatLogListWidget::checkBarGuess()
{
    if (!m_bBarGuessed)
        return;
    m_bBarGuessed = false;
    if (!verticalScrollBar()->isVisible())
        setContentWidth(width());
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
    // The layout fixes the main widget at the items' width plus its margins once it runs again.
    // Left on while the limits change, it would first lay every item out at the main widget's new
    // limit, less the margins, and then again at the width it fixes; off meanwhile, the items are
    // laid out once, at the new width.
    const bool enabled = m_pLayout->isEnabled();
    m_pLayout->setEnabled(false);
    m_pFillWidget->setMinimumWidth(width);
    m_pFillWidget->setMaximumWidth(width);
    m_pMainWidget->setMinimumWidth(width);
    m_pMainWidget->setMaximumWidth(width);
    m_pLayout->setEnabled(enabled);
    if (enabled)
        m_pLayout->activate();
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
