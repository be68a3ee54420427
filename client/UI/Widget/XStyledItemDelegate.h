// Paints one row of the account list by its height: the enlarged row (55) with a large head
// picture, a light orange background and the delete button; its neighbours (45) with a middle-sized
// picture; the others (35, and the 5-pixel spacer) as plain rows.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

namespace KOVXU {

class XStyledItemDelegate : public QStyledItemDelegate
{
public:
    explicit XStyledItemDelegate(QObject* parent = nullptr);

    // The option's width and 33 pixels: Qt's own item layout of the list; where rows are drawn
    // is decided by the list's visualRect.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the delete button is drawn in a row rectangle.
    static QRect deleteButtonRect(const QRect& row);
};

// Draws the row's check box at `rect` when the item has one, in its check state and without the
// focus frame: the painters of the member, contact and picker lists share it.
void DrawItemCheckIndicator(const QStyleOptionViewItem& option, const QRect& rect, QPainter* painter,
                            const QWidget* widget, const QStyle* style);

}  // namespace KOVXU
