// The member list of a group: a flat tree view with one 34-pixel row per member and its painter.
// A row shows a light fill under the mouse and when selected (a thin line under the others), the
// member's head picture (greyed for members not visibly online: presence 6, 8 and 10), the presence
// icon over the head's lower right corner, the name in black and, for the owner and
// administrators, a 12x12 mark near the right edge. The painter reads the roles the member panel
// writes (GroupMemberRoles below) and keeps the pictures it loaded by path, so a paint never reads
// a file twice. GUI thread only.
#pragma once

#include <QtCore/QHash>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeView>

namespace KOVXU {

// The item roles of a member row.
enum GroupMemberRoles : int {
    kMemberIdRole = Qt::UserRole + 1,           // 33: user id
    kMemberMarkRole = Qt::UserRole + 2,         // 34: path of the owner or administrator mark
    kMemberPresenceRole = Qt::UserRole + 3,     // 35: presence code
    kMemberStatusIconRole = Qt::UserRole + 4,   // 36: path of the presence icon
    kMemberAffiliationRole = Qt::UserRole + 7,  // 39: affiliation 3 or 4, absent for plain members
    kMemberSortRole = Qt::UserRole + 8,         // 40: sort key
};

class MemberStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;

    explicit MemberStyledItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The picture or icon of a path, loaded once.
    const QPixmap& markPicture(const QString& path) const;
    const QIcon& statusIcon(const QString& path) const;

    mutable QHash<QString, QPixmap> m_marks;
    mutable QHash<QString, QIcon> m_icons;
};

class MemberTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit MemberTreeView(QWidget* parent = nullptr);

    MemberStyledItemDelegate* memberDelegate() const { return m_delegate; }

private:
    MemberStyledItemDelegate* m_delegate;
};

}  // namespace KOVXU
