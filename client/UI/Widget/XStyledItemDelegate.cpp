/*
 * Draws list rows through the current style, with sizes and colours chosen by the height of the
 * row rectangle handed in: 55 and 45 get an enlarged icon and shifted text, other heights keep the
 * style's own geometry. Painting fills a copy of the option from the model index, asks the style
 * for the check, icon and text rectangles, and then works upwards from the row panel to the delete
 * button, later layers covering earlier ones. The button's place comes from a static helper, so
 * code outside the delegate can compute the same rectangle.
 */
#include "client/UI/Widget/XStyledItemDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace KOVXU {

namespace {

// Loaded on the first call and not at program start, because a QPixmap needs the application
// object to exist; later calls share the one copy.
const QPixmap& DeleteButtonPixmap()
{
    static const QPixmap pixmap(QStringLiteral(":/Other/Skins_1/Icon/btn_ChatsDelete.png"));
    return pixmap;
}

// Item text as the common style draws it: word-wrapped when the option asks for it, the first line
// that overflows (or whose successor would not fit) elided, the block aligned in the rectangle.
void DrawItemText(QPainter* painter, const QStyleOptionViewItem& option, QRect rect, const QStyle* style,
                  const QWidget* widget)
{
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    rect = rect.adjusted(margin, 0, -margin, 0);
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));

    QString text = option.text;
    // QTextLayout does not break at '\n' but does at the line separator. The exchange is one
    // character for one.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, option.font);
    layout.setTextOption(textOption);
    const QFontMetrics metrics(option.font);

    struct Line
    {
        QString text;
        qreal width;
        bool elided;
    };
    QVector<Line> lines;
    qreal height = 0;
    layout.beginLayout();
    QTextLine line = layout.createLine();
    while (line.isValid()) {
        // The width has to be set before the next line is created: it decides where this line
        // ends, hence what textLength() returns and where the next line starts.
        line.setLineWidth(rect.width());
        const QString part = text.mid(line.textStart(), line.textLength());
        QTextLine next = layout.createLine();
        // True when this line fits but one more would not. With a 35-pixel rectangle and 15-pixel
        // lines, the first line gives 0 + 15 + 15 = 30 and passes; the second gives 15 + 15 + 15 =
        // 45, so it becomes the last line.
        const bool nextOverflows =
            next.isValid() && height + line.height() + metrics.height() > rect.height();
        if (line.naturalTextWidth() > rect.width() || nextOverflows) {
            // The last line takes over all the text that follows it, so the ellipsis stands for
            // everything left out. A single word too wide for the rectangle is shortened here as
            // well.
            QString rest = part;
            if (nextOverflows)
                rest += text.mid(next.textStart());
            const QString elided = metrics.elidedText(rest, option.textElideMode, rect.width());
            lines.append({elided, qreal(metrics.horizontalAdvance(elided)), true});
            height += line.height();
            break;
        }
        lines.append({part, line.naturalTextWidth(), false});
        height += line.height();
        line = next;
    }
    layout.endLayout();

    const Qt::Alignment align = QStyle::visualAlignment(option.direction, option.displayAlignment);
    qreal y = rect.top();
    if (align & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height) / 2;
    else if (align & Qt::AlignBottom)
        y = rect.bottom() - height;
    painter->setFont(option.font);
    for (const Line& l : lines) {
        qreal x = rect.left();
        if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - l.width) / 2;
        else if (align & Qt::AlignRight)
            x = rect.right() - l.width;
        // drawText() takes the baseline, while y is the top of the line, hence the added ascent.
        // The colour is whatever pen the caller has set.
        painter->drawText(QPointF(x, y + metrics.ascent()), l.text);
        y += metrics.lineSpacing();
    }
}

}  // namespace

XStyledItemDelegate::XStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize XStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), 33);
}

QRect XStyledItemDelegate::deleteButtonRect(const QRect& row)
{
    // The edges are offsets from the row's own. A 200 by 55 row at the origin has h / 2 = 27, so
    // the result starts at (184, 22) and is 8 wide and 55 - 22 - 24 = 9 high, ending 8 pixels
    // before the right edge.
    const int w = row.width();
    const int h = row.height();
    return row.adjusted(w - 16, h / 2 - 5, -8, -(h / 2 - 3));
}

void XStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& given,
                                const QModelIndex& index) const
{
    // The given option is const and does not yet hold the item's text, icon or check state;
    // initStyleOption() fills them into this copy.
    QStyleOptionViewItem option(given);
    initStyleOption(&option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int height = option.rect.height();

    painter->save();
    painter->setClipRect(option.rect);

    const QRect checkRect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
    QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget);
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);

    style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, painter, widget);
    DrawItemCheckIndicator(option, checkRect, painter, widget, style);

    QIcon::Mode mode = QIcon::Normal;
    // Disabled is tested first, so a disabled row that is also selected still shows the disabled
    // icon.
    if (!(option.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    const QIcon::State state = (option.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;

    if (height == 55) {
        // Moves the icon right by 8 and up by 7 and adds 16 to both sides: 24 by 24 becomes 40 by
        // 40. The 45-pixel row adds 8 instead, giving 32 by 32.
        iconRect.adjust(8, -7, 24, 9);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("#FEE6B1")));
        painter->drawRect(option.rect);
    } else if (height == 45) {
        iconRect.adjust(4, -4, 12, 4);
    }
    option.icon.paint(painter, iconRect, option.decorationAlignment, mode, state);

    painter->setPen(QColor(QStringLiteral("#111111")));
    if (option.state & QStyle::State_Editing) {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                           : !(option.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                    : QPalette::Normal;
        // The nested save keeps the frame's pen from leaking into the item text, which is drawn
        // next in the colour set above.
        painter->save();
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->drawRect(textRect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    // The text moves by as much as the icon's right edge did, 24 or 12, so the gap between them
    // stays the same.
    if (height == 55)
        textRect.translate(24, 0);
    else if (height == 45)
        textRect.translate(12, 0);
    DrawItemText(painter, option, textRect, style, widget);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the common QStyleOption part is assigned, since a view item option is not a focus
        // rectangle option; the rectangle and background are then set separately.
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        // Some styles draw the focus frame only when the keyboard flag is set.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = option.palette.color(QPalette::Normal, (option.state & QStyle::State_Selected)
                                                                           ? QPalette::Highlight
                                                                           : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    if (height == 55 && !DeleteButtonPixmap().isNull())
        painter->drawPixmap(deleteButtonRect(option.rect), DeleteButtonPixmap());
    painter->restore();
}

void DrawItemCheckIndicator(const QStyleOptionViewItem& option, const QRect& rect, QPainter* painter,
                            const QWidget* widget, const QStyle* style)
{
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    // Works on a copy, so the caller's option keeps its rectangle and focus state for the drawing
    // that follows.
    QStyleOptionViewItem check(option);
    check.rect = rect;
    check.state &= ~QStyle::State_HasFocus;
    switch (option.checkState) {
        case Qt::Unchecked:
            check.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            check.state |= QStyle::State_NoChange;
            break;
        case Qt::Checked:
            check.state |= QStyle::State_On;
            break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

}  // namespace KOVXU
