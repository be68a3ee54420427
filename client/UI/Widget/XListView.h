// Drop-down list of the account combo box with a magnifying layout: the row under the mouse (H) is
// 55 pixels tall, its neighbours 45, the others 35 and the trailing spacer row 5. visualRect lays
// the rows out from the hover row and the scroll state; a press on the enlarged row's delete box
// reports the row through XButtonClicked. Row numbers in the comments are 1-based.
#pragma once

#include "client/UI/Base/InputMethodGuard.h"

#include <QtWidgets/QListView>

namespace KOVXU {

class XStyledItemDelegate;

class XListView : public QListView
{
    Q_OBJECT
public:
    explicit XListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;

    // The hit box of the delete button in a row rectangle (10 x 11 for a 200 x 55 row).
    static QRect deleteBox(const QRect& row);

    int hoverRow() const { return m_hoverRow; }
    QRect hoverRect() const { return m_hoverRect; }
    int scrollRows() const { return m_scrollRows; }
    int scrollOffset() const { return m_scrollOffset; }

signals:
    void XButtonClicked(const QModelIndex& index);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    XStyledItemDelegate* m_delegate;
    int m_scrollRows;             // S
    mutable int m_scrollOffset;   // Y
    mutable int m_enlargedAbove;  // E
    mutable int m_firstVisible;   // F
    mutable QRect m_hoverRect;
    int m_hoverRow;  // H
    InputMethodGuard m_imeGuard;
};

}  // namespace KOVXU
