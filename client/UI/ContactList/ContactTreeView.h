// The contact tree of the friends tab: a header-less, indentation-free tree view whose left press
// on a contact prepares a drag to another group and whose click on a group opens or closes it; its
// item painter (three-line contact rows with avatar and presence badge, tiled group rows with an
// arrow and a counted title, tooltips); and a standard item model whose drop only reports the
// group the dragged contact was dropped on. The friends tab fills the model and performs moves,
// chats and short messages. GUI thread only.
#pragma once

#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

class QDrag;
class QHelpEvent;

namespace RCS {

class ContactStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ContactStyledItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The option's width; 58 high for a contact row, 22 for a group row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setStatusIconSize(const QSize& size) { mStatusIconSize = size; }
    QSize statusIconSize() const { return mStatusIconSize; }

    // The group title as drawn: "name [members]" for the waiting section and the stranger group,
    // "name [online/members]" otherwise; empty while the title blinks off.
    static QString GroupTitle(const QModelIndex& index);

signals:
    void iconTipRequested(const QModelIndex& index, bool overHead);
    void iconToolRequested(const QModelIndex& index, bool flag, int number);

public slots:
    // Tooltips of contact and group rows; true when the event was handled.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QSize mStatusIconSize;
};

class ContactTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ContactTreeView(QWidget* parent = nullptr);

    // The contact of the last left press that allowed a drag (invalid after a release).
    QModelIndex dragIndex() const { return mPressedIndex; }
    bool canDrag() const { return mCanDrag; }
    ContactStyledItemDelegate* contactDelegate() const { return mDelegate; }
    // The short-message zone of a contact row with visual rectangle r: 16 columns from r.left + 60,
    // the lowest third of the row (below the two text lines).
    static QRect ShortMessageZone(const QRect& r);

signals:
    void buttonClicked(const QModelIndex& index, const QString& button);
    void iconTipRequested(const QModelIndex& index, bool overHead);

public slots:
    void onClicked(const QModelIndex& index);
    void onMouseMove(const QModelIndex& index);
    void iconToolRequested(const QModelIndex& index, bool flag, int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void collapseAllGroups();
    void setModelDragActions(Qt::DropActions actions);

    bool mCanDrag = true;
    QModelIndex mPressedIndex;
    QPoint mDragHotSpot;
    QDrag* mDrag = nullptr;
    ContactStyledItemDelegate* mDelegate = nullptr;
    QSize mStatusIconSize;
    bool mToolFlag = false;
    int mToolNumber = 0;
};

class ContactTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit ContactTreeModel(QObject* parent = nullptr);

    // Reports the group dropped on (its id) and moves nothing; false for a drop outside a group
    // row or on the waiting section (empty id).
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override { return mDragActions; }
    void setSupportedDragActions(Qt::DropActions actions) { mDragActions = actions; }

signals:
    void signals_tragetGroupModelIndex(const QString& groupId);

private:
    Qt::DropActions mDragActions = Qt::CopyAction;
};

// The common style's item-view text drawing: the text laid out in the rectangle (narrowed by the
// focus-frame margin plus 1 on both sides), the last line that fits elided with the option's
// elide mode, the block aligned by the option's alignment.
void DrawItemViewText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                      const QString& text);

}  // namespace RCS
