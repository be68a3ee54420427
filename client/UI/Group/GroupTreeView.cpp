/*
 * Draws the rows of two tree views, the group list and the chat-bar list, and follows the pointer
 * over them. Each view passes its viewport events through TrackHover, which stores the hovered row
 * in the view; when a row is painted, FillHover reads it back through the option's widget. The
 * delegates fill the option with initStyleOption and hand it to PaintGroupLook, which a GroupLook
 * table adapts to each list, while rows of kinds 1 and 2 have their own painter. A view must
 * create its delegate before its size setters run, because they pass the size on to it.
 */
#include "client/UI/Group/GroupTreeView.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

namespace KOVXU {

namespace {

const char kNodeBackground[] = "../Resources/Skins_1/Background/itemGroup.png";
const char kArrowDown[] = ":/QTreeView/Skins_1/Icon/ArrowDown_2.png";
const char kArrowRight[] = ":/QTreeView/Skins_1/Icon/ArrowRight_2.png";

// A missing role reads as 0, and text such as "3" reads as the number 3. So a row without a node
// kind counts as kind 0.
int IntRole(const QModelIndex& index, int role)
{
    return index.data(role).toInt();
}

bool ShowsBadge(int policy)
{
    return policy >= 3 && policy <= 6;
}

QIcon::Mode IconMode(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QIcon::Disabled;
    return (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
}

QIcon::State IconState(const QStyleOptionViewItem& option)
{
    return (option.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
}

// The picture jumps while the phase alternates between 1 and -1: a head at x 8 is drawn at 9, then
// at 7, one pixel lower both times. Other phases leave it at rest.
QPoint BlinkShift(int phase)
{
    if (phase == 1)
        return QPoint(1, 1);
    if (phase == -1)
        return QPoint(-1, 1);
    return QPoint();
}

// The option's text with the pen already set, inset and elided as item views draw it.
void DrawItemText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect area = rect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0 || option.text.isEmpty())
        return;
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    const int alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    // Wrapped text is not elided; what does not fit is cut by the clip rectangle the painters set.
    if (wrap) {
        painter->drawText(area, alignment | Qt::TextWordWrap, option.text);
        return;
    }
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    painter->drawText(area, alignment, metrics.elidedText(text, option.textElideMode, area.width()));
}

// The row under the pointer of the view that paints, and whether that row shows a fill when
// hovered (the top rows of the group list have the node look, which has none).
QModelIndex HoveredRow(const QWidget* widget, bool* filled)
{
    *filled = false;
    if (const auto* groups = qobject_cast<const GroupTreeView*>(widget)) {
        const QModelIndex row = groups->hoveredRow();
        *filled = row.parent().isValid();
        return row;
    }
    if (const auto* sessions = qobject_cast<const SessionTreeView*>(widget)) {
        *filled = true;
        return sessions->hoveredRow();
    }
    return QModelIndex();
}

// The hovered row and the selected row share one fill, so the selected row keeps it only while
// the pointer lights no other row: one row is lit at a time.
void FillHover(QPainter* painter, const QStyleOptionViewItem& option)
{
    bool lit = option.state & QStyle::State_MouseOver;
    if (!lit && (option.state & QStyle::State_Selected)) {
        bool filled = false;
        const QModelIndex hovered = HoveredRow(option.widget, &filled);
        // With row 2 selected and the pointer on row 5, row 2 loses its fill and row 5 is lit by
        // its own state. With the pointer over a top node of the group list, over no row or over
        // row 2 itself, row 2 stays lit.
        lit = !filled || !hovered.isValid() || hovered == option.index;
    }
    if (lit)
        painter->fillRect(option.rect.adjusted(0, 0, 0, -1), QColor(QStringLiteral("#fff4dc")));
}

// Follows the row under the pointer from the viewport's hover events; when it changes, the
// selected rows are painted again, since whether they are lit depends on it.
void TrackHover(QAbstractItemView* view, QPersistentModelIndex* hovered, const QEvent* event)
{
    // Stays invalid for the leave events, which is how the hovered row is cleared.
    QModelIndex now;
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            now = view->indexAt(static_cast<const QHoverEvent*>(event)->pos());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            break;
        default:
            return;
    }
    // Hover moves come for each small step; without this test the selected rows would be repainted
    // while the pointer stays on one row.
    if (now == *hovered)
        return;
    *hovered = now;
    // A view without a model has no selection model yet. The rows that the pointer enters and
    // leaves are not handled here, since the base class repaints them.
    if (QItemSelectionModel* selection = view->selectionModel())
        for (const QModelIndex& selected : selection->selectedIndexes())
            view->update(selected);
}

void DrawCheck(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style)
{
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    QStyleOptionViewItem check = opt;
    check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    check.state &= ~QStyle::State_HasFocus;
    // All three bits are cleared before one is set, as a leftover bit could make the style draw
    // the wrong mark.
    check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    check.state |= opt.checkState == Qt::Checked            ? QStyle::State_On
                   : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                            : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
}

void DrawFocus(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style)
{
    if (!(opt.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(opt);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, opt.widget);
    // Some styles draw a focus frame only after keyboard use; this flag asks them to draw it in
    // either case.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
}

// How a list draws the group look of a row: which roles hold what and where the badge box sits.
struct GroupLook
{
    int blinkRole;
    int policyRole;
    int unreadRole;
    int markRole;
    int badgeLeft;       // badge box left = head left + 40 - badge width + badgeLeft
    int badgeRight;      // badge box right = head right + badgeRight
    int unreadRightCut;  // the second line ends this many pixels short of the text area
    bool pathIcon;       // role 1 may also be a picture path, drawn into the head rectangle
};

// The values follow the field order of GroupLook, and the first four are plain ints, so swapped
// roles would still compile. The group badge sits 10 pixels further right than the chat-bar one,
// matching the 10 pixels by which PaintGroupLook moves the group icon.
const GroupLook kGroupLook{kRoleBlink, kRolePolicy, kRoleUnread, kRoleMark, 4, 12, 20, true};
const GroupLook kSessionLook{
    kRoleSessionBlink, kRoleSessionPolicy, kRoleSessionUnread, kRoleSessionMark, -6, 2, 30, false};

void DrawMark(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int role,
              const QSize& size)
{
    const QString path = index.data(role).toString();
    if (path.isEmpty())
        return;
    const QPixmap mark = CachedPicture(path);
    // A row whose right edge is at 299 gets a mark of 16 pixels at x 253 to 268; the picture is
    // scaled to that size.
    if (!mark.isNull())
        painter->drawPixmap(
            QRect(option.rect.right() - 46, option.rect.top() + 10, size.width(), size.height()), mark);
}

// Later steps cover earlier ones, so the order matters: background, check box, picture, badge,
// text, focus frame, mark. The option must already hold the row's text, icon and check state,
// because the style works out the rectangles from them.
void PaintGroupLook(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const GroupLook& look, const QSize& markSize, const QSize& badgeSize, bool nodeLook,
                    bool expanded)
{
    QStyleOptionViewItem opt = option;
    opt.index = index;
    // Filled by the caller's initStyleOption.
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    const QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);

    if (nodeLook) {
        painter->fillRect(opt.rect, Qt::white);
        QPixmap tile = CachedPicture(QString::fromLatin1(kNodeBackground));
        if (!tile.isNull() && opt.rect.height() > 0) {
            // Scaling keeps the proportions: a tile 60 high in a row 30 high becomes half as wide
            // and is then repeated across. The height test above avoids scaling to nothing.
            if (tile.height() != opt.rect.height())
                tile = tile.scaledToHeight(opt.rect.height(), Qt::FastTransformation);
            painter->drawTiledPixmap(opt.rect, tile, QPoint());
        }
    } else {
        FillHover(painter, opt);
    }
    DrawCheck(painter, opt, style);

    if (nodeLook) {
        const QPixmap arrow = CachedPicture(QString::fromLatin1(expanded ? kArrowDown : kArrowRight));
        if (!arrow.isNull())
            painter->drawPixmap(QRect(decoration.left() + 8, decoration.top() - 6, 12, 12), arrow);
    } else {
        const QIcon::Mode mode = IconMode(opt);
        const QIcon::State state = IconState(opt);
        // The x of 8 is fixed in viewport coordinates, so the tree's indentation does not move the
        // head; only its vertical place follows the style's decoration rectangle.
        QRect head(8, decoration.top() - 2, 40, 40);
        // Shifted before the icon and badge rectangles are derived from it, so that they all blink
        // together.
        head.translate(BlinkShift(IntRole(index, look.blinkRole)));
        const QRect iconRect = look.pathIcon ? head.translated(10, 0) : head;
        opt.icon.paint(painter, iconRect, opt.decorationAlignment, mode, state);
        // One role serves two kinds of value. A path string gives no opt.icon, and a QIcon turns
        // into an empty string, so just one of the two drawings shows.
        if (look.pathIcon) {
            const QString path = index.data(Qt::DecorationRole).toString();
            if (!path.isEmpty())
                QIcon(CachedPicture(path)).paint(painter, head, opt.decorationAlignment, mode, state);
        }
        if (ShowsBadge(IntRole(index, look.policyRole))) {
            const QString badge = index.data(kRoleBadge).toString();
            // With the head at x 8 and a badge size of 10, the group box starts at 8 + 40 - 10 + 4
            // = 42 and ends at 47 + 12 = 59. It is therefore 18 pixels wide, more than the badge
            // size itself.
            const QRect box(QPoint(head.left() + 40 - badgeSize.width() + look.badgeLeft,
                                   head.top() + 40 - badgeSize.height() - 6),
                            QPoint(head.right() + look.badgeRight, head.bottom() + 2));
            if (!badge.isEmpty())
                QIcon(CachedPicture(badge)).paint(painter, box, opt.decorationAlignment, mode, state);
        }
    }

    if (nodeLook) {
        painter->setPen(QColor(QStringLiteral("#666666")));
        DrawItemText(painter, opt, text.adjusted(16, 0, 0, 0));
    } else {
        // A text rectangle 58 high is 54 after this, so the name gets the upper 27 pixels and the
        // second line the lower 27.
        text.adjust(8, 4, 0, 0);
        const int h = text.height();
        const QRect name = text.adjusted(0, 0, -30, -(h / 2));
        const QRect second = QRect(QPoint(text.left(), text.top() + h / 2), text.bottomRight())
                                 .adjusted(0, 0, -look.unreadRightCut, 0);
        painter->setPen(QColor(QStringLiteral("#555555")));
        DrawItemText(painter, opt, name);
        // DrawItemText reads its text from the option, so the second line is put there for a
        // moment. The name goes back because the style works out the focus rectangle from the
        // option again.
        const QString saved = opt.text;
        opt.text = index.data(look.unreadRole).toString();
        painter->setPen(QColor(QStringLiteral("#828283")));
        DrawItemText(painter, opt, second);
        opt.text = saved;
    }
    DrawFocus(painter, opt, style);
    DrawMark(painter, opt, index, look.markRole, markSize);
    painter->restore();
}

void SetUpView(QTreeView* view, int indentation, bool rootDecorated)
{
    view->setMouseTracking(true);
    view->setCursor(Qt::ArrowCursor);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHeaderHidden(true);
    view->setIndentation(indentation);
    if (!rootDecorated)
        view->setRootIsDecorated(false);
    // The first press of a double click already toggles a node in GroupTreeView::onClicked; Qt's
    // own toggle would undo it.
    view->setExpandsOnDoubleClick(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(true);
    view->setIconSize(QSize(38, 38));
}

}  // namespace

// Returns a null picture for an empty path. Qt's cache is shared by the whole program, hence the
// key prefix. It drops entries when full, which just means another load; a file changed on disk
// keeps its old picture while the entry lasts.
QPixmap CachedPicture(const QString& path)
{
    QPixmap picture;
    if (path.isEmpty())
        return picture;
    const QString key = QStringLiteral("mirel-grouplist:") + path;
    if (QPixmapCache::find(key, &picture))
        return picture;
    LoadPixmapByFormat(path, picture);
    QPixmapCache::insert(key, picture);
    return picture;
}

// ---- The group list ----

GroupStyledItemDelegate::GroupStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Kind 0, or no kind, is 58 high, kinds 1 and 2 are 30, and kind 3 is 22. An unknown kind keeps
// the height the option came with.
QSize GroupStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (IntRole(index, kRoleNodeKind)) {
        case 0:
            return QSize(option.rect.width(), 58);
        case 1:
        case 2:
            return QSize(option.rect.width(), 30);
        case 3:
            return QSize(option.rect.width(), 22);
        default:
            return QSize(option.rect.width(), option.rect.height());
    }
}

void GroupStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int kind = IntRole(index, kRoleNodeKind);
    if (kind == 0 || kind == 3)
        paintGroupRow(painter, option, index);
    else if (kind == 1 || kind == 2)
        paintTreeRow(painter, option, index);
}

void GroupStyledItemDelegate::paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto* view = qobject_cast<const QTreeView*>(opt.widget);
    // The node look depends on the row having no parent, not on its kind, so a row of kind 3 below
    // another row is drawn as a group.
    const bool node = !index.parent().isValid();
    PaintGroupLook(painter, opt, index, kGroupLook, m_markSize, m_badgeSize, node,
                   view && view->isExpanded(index));
}

void GroupStyledItemDelegate::paintTreeRow(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    FillHover(painter, opt);
    DrawCheck(painter, opt, style);
    const QIcon::Mode mode = IconMode(opt);
    const QIcon::State state = IconState(opt);
    opt.icon.paint(painter, decoration, opt.decorationAlignment, mode, state);
    decoration.translate(BlinkShift(IntRole(index, kRoleBlink)));
    if (ShowsBadge(IntRole(index, kRolePolicy))) {
        const QString badge = index.data(kRoleBadge).toString();
        const QRect box(QPoint(decoration.left() + decoration.width() - m_badgeSize.width() + 4,
                               decoration.top() + decoration.height() - m_badgeSize.height() - 6),
                        QPoint(decoration.right() + 12, decoration.bottom() + 2));
        if (!badge.isEmpty())
            QIcon(CachedPicture(badge)).paint(painter, box, opt.decorationAlignment, mode, state);
    }
    painter->setPen(QColor(QStringLiteral("#555555")));
    DrawItemText(painter, opt, text);
    DrawFocus(painter, opt, style);
    DrawMark(painter, opt, index, kRoleMark, m_markSize);
    painter->restore();
}

bool GroupStyledItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                        const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = view ? view->style() : QApplication::style();
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view);
    // The flag tells whether the pointer counts as over the picture. For a decoration from x 10 to
    // 47 the limit is 57, so as much space after it counts as lies before it.
    emit iconTipRequested(index, event->pos().x() < r.right() + r.x());
    return true;
}

GroupTreeView::GroupTreeView(QWidget* parent) : QTreeView(parent), m_delegate(nullptr)
{
    SetUpView(this, 10, false);
    // Made before setMarkSize and setBadgeSize, which use it without a test. Setting a column
    // delegate does not pass ownership; it is deleted with the view because the view is its
    // parent.
    m_delegate = new GroupStyledItemDelegate(this);
    setItemDelegateForColumn(0, m_delegate);
    connect(m_delegate, &GroupStyledItemDelegate::iconTipRequested, this, &GroupTreeView::iconTipRequested);
    setMarkSize(QSize(16, 16));
    setBadgeSize(QSize(10, 10));
}

GroupTreeView::~GroupTreeView() = default;

void GroupTreeView::setMarkSize(const QSize& size)
{
    m_markSize = size;
    m_delegate->setMarkSize(size);
}

void GroupTreeView::setBadgeSize(const QSize& size)
{
    m_badgeSize = size;
    m_delegate->setBadgeSize(size);
}

void GroupTreeView::onClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.parent().isValid())
        return;
    // Sent before the toggle, so a directly connected slot still sees the old expanded state. The
    // index is used again afterwards, so such a slot must leave the model's rows in place.
    emit buttonClicked(index);
    setExpanded(index, !isExpanded(index));
}

void GroupTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            // Compared as text, while painting reads the same role as a number; a row without the
            // role matches neither case. Kind 3 signals and folds through onClicked, kind 2 only
            // signals.
            const QVariant kind = index.data(kRoleNodeKind);
            if (kind == QVariant(QStringLiteral("3")))
                onClicked(index);
            else if (kind == QVariant(QStringLiteral("2")))
                emit buttonClicked(index);
        }
    }
    // Set again on each press, before the base class handles it, so that a drag enabled elsewhere
    // does not start from this press.
    setDragEnabled(false);
    setAcceptDrops(false);
    QTreeView::mousePressEvent(event);
}

bool GroupTreeView::viewportEvent(QEvent* event)
{
    TrackHover(this, &m_hovered, event);
    // The group card goes as soon as the pointer is over no row: over the empty part of the tree
    // no tool tip event comes that could hide it.
    if (event->type() == QEvent::MouseMove && !indexAt(static_cast<QMouseEvent*>(event)->pos()).isValid())
        emit iconTipRequested(QModelIndex(), false);
    return QTreeView::viewportEvent(event);
}

// ---- The chat-bar list ----

SessionStyledItemDelegate::SessionStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize SessionStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), 58);
}

void SessionStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The chat bars have no nodes: the last two arguments switch off the tile and the arrow for
    // each row.
    PaintGroupLook(painter, opt, index, kSessionLook, m_markSize, m_badgeSize, false, false);
}

bool SessionStyledItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView*, const QStyleOptionViewItem&,
                                          const QModelIndex& index)
{
    // Reports the tip event of a valid row as handled without showing anything, which keeps the
    // standard tool tip away.
    return event && event->type() == QEvent::ToolTip && index.isValid();
}

SessionTreeView::SessionTreeView(QWidget* parent) : QTreeView(parent), m_delegate(nullptr)
{
    SetUpView(this, 0, true);
    m_delegate = new SessionStyledItemDelegate(this);
    setItemDelegateForColumn(0, m_delegate);
    setMarkSize(QSize(16, 16));
    setBadgeSize(QSize(10, 10));
}

SessionTreeView::~SessionTreeView() = default;

bool SessionTreeView::viewportEvent(QEvent* event)
{
    // Comes before the base class handles the event, so that the repaint it asks for already finds
    // the new hovered row.
    TrackHover(this, &m_hovered, event);
    return QTreeView::viewportEvent(event);
}

void SessionTreeView::setMarkSize(const QSize& size)
{
    m_markSize = size;
    // Needs the delegate, so the constructor calls this only after making it.
    m_delegate->setMarkSize(size);
}

void SessionTreeView::setBadgeSize(const QSize& size)
{
    m_badgeSize = size;
    m_delegate->setBadgeSize(size);
}

}  // namespace KOVXU
