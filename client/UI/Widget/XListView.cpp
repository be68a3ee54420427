/*
 * Replaces the even row layout of QListView with one computed from the hovered row. mouseMoveEvent
 * picks that row, visualRect derives the rectangles from it and from the scroll state kept by
 * scrollContentsBy, and mousePressEvent tests the delete box inside the rectangle visualRect
 * stored last. Although const, visualRect writes the mutable members, so later results depend on
 * earlier calls.
 */
#include "client/UI/Widget/XListView.h"

#include "client/UI/Widget/XStyledItemDelegate.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>

namespace KOVXU {

namespace {
// Trace of the enlarged row's rectangle; off unless the category is switched on.
Q_LOGGING_CATEGORY(lcAccountList, "mirel.ui.accountlist", QtInfoMsg)
}  // namespace

XListView::XListView(QWidget* parent)
    : QListView(parent),
      m_delegate(nullptr),
      m_scrollRows(0),
      m_scrollOffset(0),
      m_enlargedAbove(0),
      m_firstVisible(1),
      m_hoverRect(),
      m_hoverRow(1)
{
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    m_delegate = new XStyledItemDelegate(this);
    setItemDelegateForColumn(0, m_delegate);
    // Without tracking, move events would arrive only while a button is held and the enlarged row
    // would not follow the pointer.
    setMouseTracking(true);
    m_imeGuard.disable(this);
}

QRect XListView::deleteBox(const QRect& row)
{
    const int w = row.width();
    const int h = row.height();
    // For a 200 x 55 row at the origin the box starts at (184, 22) and ends 6 pixels before the
    // right edge.
    return row.adjusted(w - 16, h / 2 - 5, -6, -(h / 2 - 5));
}

QRect XListView::visualRect(const QModelIndex& index) const
{
    if (!model() || !index.isValid())
        return QRect();
    if (index.column() == 1)
        return viewport()->rect();
    if (index.column() != 0)
        return QRect();

    const int n = model()->rowCount(rootIndex());
    // Stays n + 1, a number no row has, when the index is not found below the root.
    int i = n + 1;
    for (int row = 0; row < n; ++row) {
        if (model()->index(row, 0, rootIndex()) == index) {
            i = row + 1;
            break;
        }
    }
    // Rows as wide as the list (the account box, and so its list, is wider than the 200 pixels
    // of the rows' original width; the highlight stopped short of the right edge).
    const int W = viewport()->width();
    const int H = m_hoverRow;
    const int S = m_scrollRows;
    const int Y = m_scrollOffset;
    // Counts the 45-pixel rows above the rows that follow the enlarged one. It is written when a
    // neighbour of H is laid out and read for later rows, so a pass must go from top to bottom.
    int& E = m_enlargedAbove;
    int h = 35;
    int y = 0;
    if (i == H && n == 1) {
        h = 55;
        y = 0;
        m_hoverRect = QRect(0, 0, W, 55);
        qCDebug(lcAccountList) << "m_rect:" << m_hoverRect;
    } else if (i == H) {
        h = 55;
        y = i == 1 ? S * 35 : (i - 2) * 35 + Y + 45;
        m_hoverRect = QRect(0, y, W, 55);
        // Only the stored rectangle is narrowed, which moves the delete box left with it; the
        // returned one keeps the full width.
        if (verticalScrollBar()->isVisible())
            m_hoverRect.setRight(m_hoverRect.right() - 18);
        qCDebug(lcAccountList) << "m_rect:" << m_hoverRect;
    } else if (i == H - 1) {
        h = 45;
        y = (i - 1) * 35 + Y;
        E = 1;
    } else if (i == H + 1 && i != n) {
        E = H > 1 ? 2 : 1;
        h = 45;
        // With four rows, H = 2 and no scrolling, row 1 covers 0 to 45, row 2 starts at 45, row 3
        // at 100 and the spacer at 145.
        y = (i - 1 - E) * 35 + (E - 1) * 45 + Y + 55;
    } else if (i < H - 1) {
        h = 35;
        y = (i - 1) * 35 + Y;
    } else {
        h = i == n ? 5 : 35;
        y = (i - 2 - E) * 35 + E * 45 + 55 + Y;
    }
    // Remembers which row is at the top; scrollContentsBy compares it with H.
    if (y < -1)
        m_firstVisible = i + 1;
    else if (y == 0)
        m_firstVisible = i;
    return QRect(0, y, W, h);
}

void XListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    const int F = m_firstVisible;
    const int H = m_hoverRow;
    // The step of 35 pixels per row is corrected by what the row crossing the top edge has in
    // excess: 20 for the enlarged row, 10 for a neighbour. Scrolling up brings in the row before
    // F, hence the test for H + 1 where the other branch tests H.
    if (dy > 0) {
        if (F == H + 2)
            m_scrollOffset += 10;
        else if (F == H + 1)
            m_scrollOffset += 20;
        else if (F == H)
            m_scrollOffset += 10;
    } else {
        if (F == H)
            m_scrollOffset -= 20;
        else if (F == H - 1)
            m_scrollOffset -= 10;
        else if (F == H + 1)
            m_scrollOffset -= 10;
    }
    m_scrollRows += dy;
    m_scrollOffset += dy * 35;
    // Back at the top the offset must be exactly zero, so remaining corrections are dropped.
    if (m_scrollRows == 0)
        m_scrollOffset = 0;
}

void XListView::mouseMoveEvent(QMouseEvent* event)
{
    if (model()) {
        const int n = model()->rowCount(rootIndex());
        for (int row = 0; row < n; ++row) {
            if (visualRect(model()->index(row, 0, rootIndex())).contains(event->pos())) {
                m_hoverRow = row + 1;
                if (m_hoverRow == n && m_hoverRow > 1)
                    m_hoverRow -= 1;  // the spacer row is never enlarged
                // The scan must end here, since a new hover row changes the rectangles of the
                // others. If no row contains the pointer, the former hover row stays.
                break;
            }
        }
        setCurrentIndex(model()->index(m_hoverRow - 1, 0, rootIndex()));
    }
    setCursor(deleteBox(m_hoverRect).contains(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
    QListView::mouseMoveEvent(event);
}

void XListView::mousePressEvent(QMouseEvent* event)
{
    // The press position is where the pointer is; the event carries it without the lag of a
    // separate pointer query.
    if (model() && deleteBox(m_hoverRect).contains(event->pos()))
        emit XButtonClicked(model()->index(m_hoverRow - 1, 0, rootIndex()));
    update();
    QAbstractItemView::mousePressEvent(event);
}

void XListView::showEvent(QShowEvent* event)
{
    // A deletion can leave H on the spacer: with H = 3 of four rows, removing one makes row 3 the
    // last. The next show then starts at row 1.
    if (model() && m_hoverRow == model()->rowCount(rootIndex())) {
        m_hoverRow = 1;
        setCurrentIndex(model()->index(0, 0, rootIndex()));
    }
    QWidget::showEvent(event);
}

void XListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    m_imeGuard.disable(this);
}

void XListView::focusOutEvent(QFocusEvent* event)
{
    m_imeGuard.restore(this);
    QListView::focusOutEvent(event);
}

}  // namespace KOVXU
