/*
 * Draws and drives the friend tree: section rows at the top level, contact rows below them. The
 * delegate paints both kinds from the item roles and answers tool-tip requests, while the view
 * turns presses and moves into expanding, short-message clicks and drags. A drag starts in
 * mousePressEvent, which decides whether the row may move; startDrag then pictures the row and
 * collapses the sections, eventFilter reopens the source section when the drag object goes, and
 * the model reports the target section's id by a signal. The members mCanDrag, mPressedIndex and
 * mDrag carry that state between the handlers.
 */
#include "client/UI/ContactList/ContactTreeView.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/Widget/XStyledItemDelegate.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QtMath>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

namespace RCS {

bool CountsAsOnline(const QString& code)
{
    // The ok flag matters because toInt gives 0 for empty or non-numeric text, which would
    // otherwise pass both comparisons. So "1" counts, while "", "abc", "6" and "8" do not.
    bool ok = false;
    const int value = code.toInt(&ok);
    return ok && value != 6 && value != 8;
}

namespace {

// The three text bands in paint and the hit area in ShortMessageZone are both divided out of the
// row height, so look at both when changing this value.
constexpr int kContactRowHeight = 58;
constexpr int kGroupRowHeight = 22;

bool IsGroup(const QModelIndex& index)
{
    return index.isValid() && !index.parent().isValid();
}

// Pictures drawn on many rows, loaded (and scaled) once per process.
const QPixmap& GroupBackground()
{
    // A QPixmap needs a running QGuiApplication, so the static sits inside the function and is
    // loaded at the first paint, not at program start. The path is relative to the working
    // directory; if loading fails the pixmap is null, which paint checks for.
    static const QPixmap picture(QStringLiteral("../Resources/Skins_1/Background/itemGroup.png"));
    return picture;
}

const QPixmap& ShortMessageIcon(bool enabled)
{
    static const QPixmap on = QPixmap(QStringLiteral(":/Icon/Skins_1/Icon/sendMessage.png"))
                                  .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    static const QPixmap off = QPixmap(QStringLiteral(":/MainWindow/Skins_1/Icon/sendMessageUnable.png"))
                                   .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return enabled ? on : off;
}

// The icon of one of the rows' small pictures (the arrows and the status badges, a handful of
// resource files), made once per file. An icon made afresh for every paint leaves its scaled
// (and, for a selected or offline row, recoloured) picture in Qt's pixmap cache under a key of
// its own each time, so every presence or message that repaints a row added an entry that is
// never looked up again: megabytes within hours of steady traffic. The same icon finds its
// entry instead. The names come from the model, so the table is kept small whatever it names.
QIcon RowIcon(const QString& path)
{
    constexpr int kMostIcons = 64;
    static QHash<QString, QIcon> icons;
    auto it = icons.constFind(path);
    if (it == icons.constEnd()) {
        // A full table is dropped as a whole, and icons still in use are simply made again at
        // their next paint. The function returns a copy of the icon, so clearing the table cannot
        // invalidate one that a caller holds.
        if (icons.size() >= kMostIcons)
            icons.clear();
        it = icons.insert(path, QIcon(path));
    }
    return it.value();
}

// Only the top edge follows the decoration rectangle; the left edge is fixed at 8 and the size at
// 40 by 40. A shake of 1 moves the picture one pixel right and down, -1 one pixel left and down,
// and 0 leaves it in place.
QRect AvatarRect(const QRect& decoration, int shake)
{
    QRect r(8, decoration.top() - 2, 40, 40);
    if (shake == 1)
        r.translate(1, 1);
    else if (shake == -1)
        r.translate(-1, 1);
    return r;
}

// An offline friend's head: the picture in grey, lighter than the online ones. (The style's own
// disabled form of a picture turns a light, opaque head into a flat grey square.)
void PaintGreyed(QPainter* painter, const QIcon& icon, const QRect& rect, QIcon::State state)
{
    // The picture is requested in device pixels and drawn into the logical rectangle. At a ratio
    // of 2, a 40 by 40 rectangle asks for 80 by 80 pixels, which keeps the head sharp.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The loop below treats each scan line as QRgb values, which needs a format of 32 bits per
    // pixel. ARGB32 also stores colour not multiplied by alpha, so grey can be computed from the
    // colour alone and the alpha carried over unchanged.
    QImage image = icon.pixmap(rect.size() * ratio, QIcon::Normal, state)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    painter->save();
    // Multiplying keeps an opacity the painter already has: 0.5 becomes 0.35, not 0.7.
    painter->setOpacity(painter->opacity() * 0.7);
    painter->drawImage(rect, image);
    painter->restore();
}

}  // namespace

// Works in two passes: the text is first broken into lines without regard to height, then lines
// are taken until the next one would not fit. The first line is drawn even if the rectangle is
// lower than it, so a low band still shows text.
void DrawItemViewText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                      const QString& text)
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = rect.adjusted(margin, 0, -margin, 0);
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));

    QString shown = text;
    // QTextLayout breaks lines at the Unicode line separator and not at a newline character. The
    // separator stays in the text of its line, so it is removed again just before drawing.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, option.font);
    layout.setTextOption(textOption);
    struct Line
    {
        QString text;
        qreal height;
        qreal width;
    };
    QList<Line> laid;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textRect.width());
        laid.append({shown.mid(line.textStart(), line.textLength()), line.height(), line.naturalTextWidth()});
    }
    layout.endLayout();

    const QFontMetrics metrics(option.font);
    QList<Line> drawn;
    qreal height = 0;
    qreal widest = 0;
    bool elided = false;
    for (int j = 0; j < laid.size(); ++j) {
        const Line& line = laid.at(j);
        if (j + 1 < laid.size() && height + line.height + laid.at(j + 1).height > textRect.height()) {
            drawn.append(
                {metrics.elidedText(line.text + laid.at(j + 1).text, option.textElideMode, textRect.width()),
                 line.height, 0});
            height += line.height;
            elided = true;
            break;
        }
        // A line can still be too wide after layout, for instance when wrapping is off. It is
        // elided and ends the text, even if later lines would have fitted below it.
        if (line.width > textRect.width()) {
            drawn.append(
                {metrics.elidedText(line.text, option.textElideMode, textRect.width()), line.height, 0});
            height += line.height;
            elided = true;
            break;
        }
        drawn.append(line);
        height += line.height;
        widest = qMax(widest, line.width);
    }
    // Elided lines are stored with width 0, so widest says nothing about them and the block takes
    // the full text width instead. Otherwise the block is just as wide as its longest line,
    // rounded up so that no fraction is cut off.
    const QSize block(elided ? textRect.width() : qCeil(widest), qCeil(height));
    const QRect aligned = QStyle::alignedRect(option.direction, option.displayAlignment, block, textRect);
    QTextOption lineOption(textOption);
    // The lines are already broken; wrapping again here could split one a second time and push it
    // out of its own height.
    lineOption.setWrapMode(QTextOption::NoWrap);
    qreal y = aligned.top();
    for (const Line& line : drawn) {
        QString lineText = line.text;
        lineText.remove(QChar::LineSeparator);
        painter->drawText(QRectF(aligned.left(), y, aligned.width(), line.height), lineText, lineOption);
        y += line.height;
    }
}

ContactStyledItemDelegate::ContactStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ContactStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(), IsGroup(index) ? kGroupRowHeight : kContactRowHeight);
}

// Returns an empty string while the section's shake role is non-zero, and paint then draws no
// title. A section named Work with 12 members, 5 of them online, reads "Work [5/12]"; the stranger
// section and a section without an id show only the total, as in "Work [12]".
QString ContactStyledItemDelegate::GroupTitle(const QModelIndex& index)
{
    if (index.data(kRoleShake).toInt() != 0)
        return QString();
    const QString id = index.data(kRoleId).toString();
    const QString name = index.data(Qt::DisplayRole).toString();
    const int members = index.data(kRoleShowName).toInt();
    if (id.isEmpty() || id == kStrangerGroupId)
        return QStringLiteral("%1 [%2]").arg(name).arg(members);
    return QStringLiteral("%1 [%2/%3]").arg(name).arg(index.data(kRoleSysId).toInt()).arg(members);
}

// The style works out where check mark, picture and text belong, and this method draws them
// itself. The order is back to front: background, check mark, picture with its badge, text, focus
// frame. The outer save and restore keep the clip and the pens from reaching the next row.
void ContactStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills the copy with the item's text, icon and check state, so it must run before the style
    // is asked for the rectangles, which depend on them.
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    const QRect checkRect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const bool group = IsGroup(index);
    const bool lit = opt.state & (QStyle::State_Selected | QStyle::State_MouseOver);

    if (group) {
        // White goes down first so that transparent parts of the background picture, or a picture
        // that failed to load, do not let older content through.
        painter->fillRect(opt.rect, Qt::white);
        const QPixmap& bg = GroupBackground();
        if (!bg.isNull())
            painter->drawTiledPixmap(opt.rect, bg.scaledToHeight(opt.rect.height()));
    } else if (lit) {
        painter->fillRect(opt.rect.adjusted(0, 0, 0, -1),
                          QColor(kTintRed, kTintGreen, kTintBlue, kTintAlpha));
    }

    KOVXU::DrawItemCheckIndicator(opt, checkRect, painter, widget, style);

    if (group) {
        const auto* tree = qobject_cast<const QTreeView*>(widget);
        const bool open = tree && tree->isExpanded(index);
        const QIcon arrow = RowIcon(open ? QStringLiteral(":/QTreeView/Skins_1/Icon/ArrowDown_2.png")
                                         : QStringLiteral(":/QTreeView/Skins_1/Icon/ArrowRight_2.png"));
        arrow.paint(painter, QRect(iconRect.left() + 8, iconRect.top() - 6, 12, 12));
    } else {
        const QString code = index.data(kRoleStatus).toString();
        QIcon::Mode mode = QIcon::Normal;
        // The presence test comes before the selection test, so a selected contact with code 6 or
        // 8 stays grey rather than taking the selected look.
        if (!(opt.state & QStyle::State_Enabled) || code == QLatin1String("6") || code == QLatin1String("8"))
            mode = QIcon::Disabled;
        else if (opt.state & QStyle::State_Selected)
            mode = QIcon::Selected;
        const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        const QRect avatar = AvatarRect(iconRect, index.data(kRoleShake).toInt());
        if (mode == QIcon::Disabled)
            PaintGreyed(painter, opt.icon, avatar, state);
        else
            opt.icon.paint(painter, avatar, opt.decorationAlignment, mode, state);
        const QString badge = index.data(kRoleStatusIcon).toString();
        if (!badge.isEmpty()) {
            // With the 40 by 40 head and the 10 by 10 badge size set by the view, the offsets are
            // 40 - 10 - 6 = 24 at the left and top. The badge gets a rectangle 18 by 18 that
            // reaches 2 pixels beyond the head's lower right corner, and is painted after the head
            // to lie on top of it.
            const QRect badgeRect = avatar.adjusted(avatar.width() - mStatusIconSize.width() - 6,
                                                    avatar.height() - mStatusIconSize.height() - 6, 2, 2);
            RowIcon(badge).paint(painter, badgeRect, opt.decorationAlignment, mode, state);
        }
    }

    QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
        cg = QPalette::Inactive;
    painter->setPen(opt.palette.color(
        cg, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    if (opt.state & QStyle::State_Editing)
        painter->drawRect(textRect.adjusted(0, 0, -1, -1));

    if (group) {
        const QString title = GroupTitle(index);
        if (!title.isEmpty()) {
            painter->setPen(QColor(QStringLiteral("#666666")));
            DrawItemViewText(painter, opt, textRect.adjusted(16, 0, 0, 0), title);
        }
    } else {
        const QRect t = textRect.adjusted(8, 4, 0, -4);
        // For a text rectangle 58 high, t is 50 high and band is 16. The name line starts at 0,
        // the signature at 16 and the tool line at 32, each 18 high, since the remainder of the
        // division goes to every line.
        const int band = t.height() / 3;
        const QRect nameLine = t.adjusted(4, 0, 0, -2 * band);
        const QRect signLine = t.adjusted(4, band, 0, -band);
        const QRect toolLine = t.adjusted(10, 2 * band, 0, 0);
        painter->setPen(QColor(QStringLiteral("#000")));
        DrawItemViewText(painter, opt, nameLine, opt.text);
        painter->setPen(QColor(QStringLiteral("#888888")));
        DrawItemViewText(painter, opt, signLine, index.data(kRoleSignature).toString());
        // Neither of the other two item types contains the friend type's text, so only confirmed
        // friends get the icon. It appears while the row is selected or hovered, in its
        // unavailable form while the network is down.
        if (lit && index.data(kRoleItemType).toString().contains(kTypeFriend) &&
            index.data(kRoleCanSms).toBool()) {
            const QPixmap& icon = ShortMessageIcon(index.data(kRoleNetUp).toBool());
            painter->drawPixmap(QRect(toolLine.left(), toolLine.top(), 16, toolLine.height()), icon);
        }
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption base part is copied, because the item option and the focus option
        // are different subclasses that share just that base.
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(
            cg, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

// Returning true marks the request as handled, even where no tip is shown, as over a section
// without an id. Over a contact row the picture column asks for the card through the signal, and
// the rest of the row takes the card away and may show the signature.
bool ContactStyledItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    if (!IsGroup(index)) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect d = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
        // The decoration's right edge is widened by its left offset and 10 more pixels. A
        // decoration from 3 to 40 makes the picture column end at 53.
        const int columnEnd = d.right() + d.left() + 10;
        const int lineLimit = d.bottom() - 19;
        if (event->pos().x() < columnEnd) {
            emit iconTipRequested(index, true);
            if (QToolTip::isVisible())
                QToolTip::hideText();
        } else {
            emit iconTipRequested(index, false);
            // Below this limit no signature tip appears, which leaves the lower part of the row to
            // the short-message tip from mouseMoveEvent.
            if (event->pos().y() < lineLimit) {
                // Rich text folds line breaks into blanks, so the 16-character lines are joined
                // with <br/> after escaping.
                QString text = InsertLineBreaks(index.data(kRoleSignature).toString(), 16);
                if (!text.isEmpty())
                    text = QStringLiteral("<body>") +
                           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")) +
                           QStringLiteral("</body>");
                QToolTip::showText(event->globalPos(), text, view);
            }
        }
        return true;
    }
    if (index.data(kRoleId).toString().isEmpty())
        return true;
    QToolTip::showText(event->globalPos(),
                       tr("分组名: %1\n成员总数: %2\n在线成员数: %3")
                           .arg(index.data(Qt::DisplayRole).toString())
                           .arg(index.data(kRoleShowName).toInt())
                           .arg(index.data(kRoleSysId).toInt()),
                       view);
    return true;
}

ContactTreeView::ContactTreeView(QWidget* parent) : QTreeView(parent)
{
    // Without tracking, move events arrive only while a button is held, and the hand cursor, the
    // short-message tip and the hiding of the card all depend on plain hovering.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setHeaderHidden(true);
    setIndentation(0);
    // onClicked already toggles a section at each press it handles; the built-in double-click
    // expansion would toggle it once more.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // This mode also sets the drag and accept-drops flags, replacing the values given above:
    // dragging on, drops off. mousePressEvent later sets both flags from mCanDrag.
    setDragDropMode(QAbstractItemView::DragOnly);
    setDragDropOverwriteMode(false);
    header()->setStretchLastSection(true);
    setIconSize(QSize(38, 38));
    mDelegate = new ContactStyledItemDelegate(this);
    setItemDelegateForColumn(0, mDelegate);
    connect(mDelegate, &ContactStyledItemDelegate::iconTipRequested, this,
            &ContactTreeView::iconTipRequested);
    connect(mDelegate, &ContactStyledItemDelegate::iconToolRequested, this,
            &ContactTreeView::iconToolRequested);
    mStatusIconSize = QSize(10, 10);
    mDelegate->setStatusIconSize(mStatusIconSize);
    mDragHotSpot = QPoint(0, 0);
    mCanDrag = true;
}

// Takes the row's rectangle in viewport coordinates. A row 58 high gives band (58 - 8) / 3 = 16,
// so the zone spans x 60 to 75 and y 32 to 57, counted from the row's corner. The offsets are
// fixed here, while paint derives the icon's place from the style's text rectangle, so moving the
// icon means adjusting both.
QRect ContactTreeView::ShortMessageZone(const QRect& r)
{
    const int band = (r.height() - 8) / 3;
    return QRect(QPoint(r.left() + 60, r.top() + 2 * band), QPoint(r.left() + 75, r.bottom()));
}

void ContactTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        mCanDrag = false;
    } else {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            onClicked(index);
            if (index.parent().isValid()) {
                // Two kinds of contact cannot be dragged: the secretary account, and members of a
                // section without an id. Any other contact row pressed with the left button turns
                // dragging on.
                const bool refused = index.data(kRoleId).toString() == CFriendMgr::SecretaryAccount() ||
                                     index.parent().data(kRoleId).toString().isEmpty();
                if (refused) {
                    mCanDrag = false;
                } else {
                    mCanDrag = true;
                    mPressedIndex = index;
                    // Remembers where in the row it was gripped, so that the row's picture keeps
                    // that place under the pointer during the drag.
                    mDragHotSpot = mapFromGlobal(QCursor::pos()) - visualRect(index).topLeft();
                }
            }
        }
    }
    // Set at each press, because the base class starts a drag from later move events only if
    // dragging is enabled at that time.
    setDragEnabled(mCanDrag);
    setAcceptDrops(mCanDrag);
}

// Called straight from mousePressEvent, so sections open and close on the press and not on the
// release. A contact row emits buttonClicked only with the network up, short messages allowed and
// the pointer inside the zone; the pointer is read from QCursor because only the index is passed
// in.
void ContactTreeView::onClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (!index.parent().isValid()) {
        setExpanded(index, !isExpanded(index));
        return;
    }
    if (!index.data(kRoleNetUp).toBool() || !index.data(kRoleCanSms).toBool())
        return;
    if (ShortMessageZone(visualRect(index)).contains(viewport()->mapFromGlobal(QCursor::pos())))
        emit buttonClicked(index, QStringLiteral("1"));
}

void ContactTreeView::onMouseMove(const QModelIndex& index)
{
    Q_UNUSED(index);
}

void ContactTreeView::iconToolRequested(const QModelIndex& index, bool flag, int number)
{
    Q_UNUSED(index);
    mToolFlag = flag;
    mToolNumber = number;
}

void ContactTreeView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    onMouseMove(index);
    // The card of a friend's picture goes as soon as the pointer is over no friend row: no tool tip
    // event comes over empty space or a section row that could hide it.
    if (!index.isValid() || !index.parent().isValid())
        emit iconTipRequested(QModelIndex(), false);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (index.isValid() && index.parent().isValid() && index.data(kRoleCanSms).toBool() &&
        ShortMessageZone(visualRect(index)).contains(event->pos())) {
        shape = Qt::PointingHandCursor;
        QToolTip::hideText();
        QToolTip::showText(event->globalPos(), tr("发送短信"), this);
    }
    setCursor(shape);
}

void ContactTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    mPressedIndex = QModelIndex();
}

void ContactTreeView::setModelDragActions(Qt::DropActions actions)
{
    // Does nothing when the view holds no model or one of another class.
    if (auto* m = qobject_cast<ContactTreeModel*>(model()))
        m->setSupportedDragActions(actions);
}

void ContactTreeView::collapseAllGroups()
{
    collapseAll();
}

// Runs only for a contact row that mousePressEvent accepted. The row must be scrolled into view
// and grabbed before the sections collapse, since a row in a closed section has no rectangle to
// picture.
void ContactTreeView::startDrag(Qt::DropActions supportedActions)
{
    if (!mCanDrag || !mPressedIndex.isValid() || !model())
        return;
    QMimeData* data = model()->mimeData({mPressedIndex});
    if (!data)
        return;
    scrollTo(mPressedIndex, QAbstractItemView::PositionAtBottom);
    const QPixmap picture = viewport()->grab(visualRect(mPressedIndex));
    mDrag = new QDrag(this);
    mDrag->setPixmap(picture);
    mDrag->setMimeData(data);
    mDrag->setHotSpot(mDragHotSpot);
    collapseAllGroups();
    // The view's own default wins if the drag supports it, then copying, and otherwise nothing is
    // preset. With no default set and copying supported, the result is a copy.
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    if (this->defaultDropAction() != Qt::IgnoreAction && (supportedActions & this->defaultDropAction()))
        defaultAction = this->defaultDropAction();
    else if ((supportedActions & Qt::CopyAction) && dragDropMode() != QAbstractItemView::InternalMove)
        defaultAction = Qt::CopyAction;
    QDrag* drag = mDrag;
    drag->exec(supportedActions, defaultAction);
    // exec runs its own event loop until the drag ends, so mDrag may have changed meanwhile. The
    // filter goes on only if it still refers to this drag, and then waits for Qt's deferred
    // deletion of the object.
    if (mDrag == drag)
        mDrag->installEventFilter(this);
}

bool ContactTreeView::eventFilter(QObject* watched, QEvent* event)
{
    // The deferred deletion marks the end of the drag. The dragged contact's section, closed by
    // startDrag, opens again, and the copy action that dragLeaveEvent may have withdrawn is
    // restored. The event goes on to the base class so that the deletion itself still takes place.
    if (watched == mDrag && event->type() == QEvent::DeferredDelete && mCanDrag) {
        if (mPressedIndex.isValid())
            expand(mPressedIndex.parent());
        setModelDragActions(Qt::CopyAction);
        mDrag = nullptr;
    }
    return QTreeView::eventFilter(watched, event);
}

void ContactTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!mCanDrag) {
        event->ignore();
        return;
    }
    // Restores the action that dragLeaveEvent took away, so a drag may leave the tree and come
    // back.
    setModelDragActions(Qt::CopyAction);
    QTreeView::dragEnterEvent(event);
    // An invalid index yields empty data, so the sections collapse only when a contact row with an
    // id was pressed in this tree.
    if (!mPressedIndex.data(kRoleId).toString().isEmpty())
        collapseAllGroups();
}

void ContactTreeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setModelDragActions(Qt::IgnoreAction);
    QTreeView::dragLeaveEvent(event);
}

void ContactTreeView::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
}

ContactTreeModel::ContactTreeModel(QObject* parent) : QStandardItemModel(parent) {}

// Reached through the base class's drop handling. The dropped data is not read and no row is
// moved; only the target's id goes out, so the receiver of the signal must know which contact was
// dragged. While the sections stay collapsed the row dropped on is a section, which makes its id a
// group id.
bool ContactTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent)
{
    Q_UNUSED(data);
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    // A drop on empty space or between sections comes without a valid parent and is refused, as is
    // one on a section that has no id.
    if (!parent.isValid())
        return false;
    const QString id = parent.data(kRoleId).toString();
    if (id.isEmpty())
        return false;
    emit signals_tragetGroupModelIndex(id);
    return true;
}

}  // namespace RCS
