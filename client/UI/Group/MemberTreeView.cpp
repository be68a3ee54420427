#include "client/UI/Group/MemberTreeView.h"

#include "client/UI/Widget/XStyledItemDelegate.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>

namespace KOVXU {

namespace {

bool GreyedPresence(int presence)
{
    return presence == 6 || presence == 8 || presence == 10;
}

// The item text as the standard item views lay it out: margins of the focus frame, the option's
// wrapping, direction and alignment, the last line that fits elided.
void DrawItemText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                  const QStyle* style)
{
    const QWidget* widget = option.widget;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect work = rect.adjusted(margin, 0, -margin, 0);
    if (work.width() <= 0)
        return;
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, option.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(work.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    const QFontMetrics metrics(option.font);
    qreal width = 0;
    qreal height = 0;
    int elidedIndex = -1;
    QString elided;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool nextOverflows = i + 1 < layout.lineCount() &&
                                   layout.lineAt(i + 1).y() + layout.lineAt(i + 1).height() > work.height();
        if (nextOverflows || line.naturalTextWidth() > work.width()) {
            const int end = nextOverflows
                                ? layout.lineAt(i + 1).textStart() + layout.lineAt(i + 1).textLength()
                                : line.textStart() + line.textLength();
            elided = metrics.elidedText(text.mid(line.textStart(), end - line.textStart()),
                                        option.textElideMode, work.width());
            height += line.height();
            width = work.width();
            elidedIndex = i;
            break;
        }
        width = qMax(width, line.naturalTextWidth());
        height += line.height();
    }
    const QRect block =
        QStyle::alignedRect(option.direction, option.displayAlignment, QSize(int(width), int(height)), work);
    painter->setFont(option.font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (i == elidedIndex) {
            painter->drawText(QPointF(block.left() + line.x(), block.top() + line.y() + line.ascent()),
                              elided);
            break;
        }
        line.draw(painter, block.topLeft());
    }
}

}  // namespace

MemberStyledItemDelegate::MemberStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QPixmap& MemberStyledItemDelegate::markPicture(const QString& path) const
{
    auto it = m_marks.find(path);
    if (it == m_marks.end())
        it = m_marks.insert(path, QPixmap(path));
    return *it;
}

const QIcon& MemberStyledItemDelegate::statusIcon(const QString& path) const
{
    auto it = m_icons.find(path);
    if (it == m_icons.end())
        it = m_icons.insert(path, QIcon(path));
    return *it;
}

void MemberStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);

    const QRect checkRect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);

    if (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->fillRect(opt.rect.adjusted(0, 0, 0, -1), QColor(QStringLiteral("#fff4dc")));
    } else {
        painter->setPen(QColor(QStringLiteral("#fae9c2")));
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    }

    DrawItemCheckIndicator(opt, checkRect, painter, widget, style);

    const int presence = index.data(kMemberPresenceRole).toInt();
    QIcon::Mode mode = QIcon::Normal;
    if (!(opt.state & QStyle::State_Enabled) || GreyedPresence(presence))
        mode = QIcon::Disabled;
    else if (opt.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
    opt.icon.paint(painter, iconRect, opt.decorationAlignment, mode, state);
    const QString statusPath = index.data(kMemberStatusIconRole).toString();
    if (!statusPath.isEmpty())
        statusIcon(statusPath)
            .paint(painter, iconRect.adjusted(13, 12, -2, 0), opt.decorationAlignment, mode, state);

    if (opt.state & QStyle::State_Editing) {
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                           : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                 : QPalette::Normal;
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->drawRect(textRect.adjusted(0, 0, -1, -1));
    }
    painter->setPen(QColor(QStringLiteral("#000")));
    DrawItemText(painter, opt, textRect.adjusted(0, 0, -25, 0), style);

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    const QString markPath = index.data(kMemberMarkRole).toString();
    if (!markPath.isEmpty()) {
        const QPixmap& mark = markPicture(markPath);
        if (!mark.isNull())
            painter->drawPixmap(QRect(opt.rect.right() - 24, opt.rect.top() + 13, 12, 12), mark);
    }
    painter->restore();
}

QSize MemberStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kRowHeight);
}

MemberTreeView::MemberTreeView(QWidget* parent) : QTreeView(parent)
{
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setHeaderHidden(true);
    setIndentation(0);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    setIconSize(QSize(25, 25));
    m_delegate = new MemberStyledItemDelegate(this);
    setItemDelegateForColumn(0, m_delegate);
}

}  // namespace KOVXU
