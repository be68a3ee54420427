// The two lists of the group tab and their row painters: GroupTreeView (the fixed groups under
// "我的群" and the enterprise tree under "我的企业群", four row kinds by role 42) and
// SessionTreeView (the flat list of chat bars). The list widgets put everything shown into item
// roles; the views react to presses and hand sizes to the painters, which draw each row from its
// roles alone. One row is lit at a time: the row under the pointer, else the selected row.
// Pictures named by path (marks, badges, the node background) are loaded once per path and kept
// in the process-wide pixmap cache.
//
// GUI thread only.
#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QSize>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

class QHelpEvent;

namespace KOVXU {

// Item roles of the group lists.
enum GroupItemRole {
    kRoleGroupId = 33,
    kRoleUnread = 34,
    kRolePicturePath = 35,
    kRoleSortKey = 36,
    kRoleMark = 37,
    kRolePolicy = 38,
    kRoleBadge = 39,
    kRoleGroupKind = 40,
    kRoleSign = 41,
    kRoleNodeKind = 42,
    kRoleMemberType = 43,
    kRoleBlink = 44,
    // The chat-bar list's own roles.
    kRoleSessionUnread = 35,
    kRoleSessionPolicy = 37,
    kRoleSessionMark = 49,
    kRoleSessionBlink = 50,
};

// A picture file by path, loaded on first use and kept (a missing file gives an empty pixmap).
QPixmap CachedPicture(const QString& path);

class GroupStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GroupStyledItemDelegate(QObject* parent);
    void setMarkSize(const QSize& size) { m_markSize = size; }
    void setBadgeSize(const QSize& size) { m_badgeSize = size; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

public slots:
    // Tool-tip events ask for the group card instead of a tool tip: true while the pointer rests
    // on the head picture.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void iconTipRequested(const QModelIndex& index, bool show);

private:
    void paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintTreeRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QSize m_markSize;
    QSize m_badgeSize;
};

class GroupTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit GroupTreeView(QWidget* parent = nullptr);
    ~GroupTreeView() override;
    void setMarkSize(const QSize& size);
    void setBadgeSize(const QSize& size);
    GroupStyledItemDelegate* painter() const { return m_delegate; }
    // The row under the pointer, or an invalid index while the pointer rests on no row.
    QModelIndex hoveredRow() const { return m_hovered; }

signals:
    // A press on a top node or on an enterprise group row.
    void buttonClicked(const QModelIndex& index);
    // Shows (true, with the row) or hides the group card: from the painter's tool tip events, and a
    // hide whenever the pointer moves over no row.
    void iconTipRequested(const QModelIndex& index, bool show);

public slots:
    // Toggles a top node (and reports the press).
    void onClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    GroupStyledItemDelegate* m_delegate;
    QSize m_markSize;
    QSize m_badgeSize;
    QPersistentModelIndex m_hovered;
};

class SessionStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SessionStyledItemDelegate(QObject* parent);
    void setMarkSize(const QSize& size) { m_markSize = size; }
    void setBadgeSize(const QSize& size) { m_badgeSize = size; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

public slots:
    // The chat-bar list shows no tool tips.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QSize m_markSize;
    QSize m_badgeSize;
};

class SessionTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit SessionTreeView(QWidget* parent = nullptr);
    ~SessionTreeView() override;
    void setMarkSize(const QSize& size);
    void setBadgeSize(const QSize& size);
    // The row under the pointer, or an invalid index while the pointer rests on no row.
    QModelIndex hoveredRow() const { return m_hovered; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    SessionStyledItemDelegate* m_delegate;
    QSize m_markSize;
    QSize m_badgeSize;
    QPersistentModelIndex m_hovered;
};

}  // namespace KOVXU
