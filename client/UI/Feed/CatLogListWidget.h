// A scroll area that stacks item widgets vertically (the feed items of the feed list, the comment
// items of a broadcast's detail view). It keeps the items in display order above an empty fill
// widget, keeps them as wide as the visible area so that no horizontal scroll bar is needed, and
// removes or deletes them on request. It knows nothing of what the items show.
//
// The items belong to the scroll area's widget while they are listed. Items put in while the list
// shows are shown together on the next pass of the event loop, with the layout worked out once
// for all of them (shown one by one, each would lay out the whole list again). GUI thread only.
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QScrollArea>

class QVBoxLayout;

class CatLogListWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit CatLogListWidget(QWidget* parent = nullptr);
    ~CatLogListWidget() override;

    // Appends the item (just above the fill widget); the gap between items becomes 2 x spacing.
    void addItem(QWidget* item, int spacing);
    // Puts the item at position index (0 .. the number of items); the gap becomes 2 x spacing.
    void insertItem(QWidget* item, int spacing, int index);
    // Takes a listed item out and deletes it later; false (nothing changes) for an item not listed.
    bool removeItem(QWidget* item);
    // Deletes every listed item at once.
    void clear();
    // The width of the items' area.
    void setContentWidth(int width);
    QList<QWidget*> getItems() const { return m_listItems; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void initLayout();
    // Shows the items put in since the last pass, then lays the list out once.
    void showNewItems();
    // Gives the items the full width again when the scroll bar that showNewItems made room for
    // stayed hidden.
    void checkBarGuess();

    QVBoxLayout* m_pLayout = nullptr;
    QWidget* m_pMainWidget = nullptr;
    QWidget* m_pFillWidget = nullptr;
    QList<QWidget*> m_listItems;
    // The width given by setContentWidth (-1 before): new items start at it, so that their own
    // layout and texts are worked out at the width they keep.
    int m_iContentWidth = -1;
    bool m_bShowPending = false;
    // The width leaves room for a vertical scroll bar that has not shown yet.
    bool m_bBarGuessed = false;
};
