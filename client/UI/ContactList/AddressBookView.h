// The address-book list of the address-book tab: one flat list of the user's phone contacts as the
// address-book service returned them (users who are not friends, friends, contacts who do not use
// the service). A list model of address-book items, a list view that turns a row's button (add or
// invite) and its short-message zone into clicks, and the item painter with the product badge.
// GUI thread only.
#pragma once

#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtGui/QIcon>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

namespace KOVXU {

// Kinds of an address-book item.
enum AddressBookKind : int {
    kAddrBookNonUser = 1,  // does not use the service: invite
    kAddrBookUser = 2,     // uses the service and is not a friend: add
    kAddrBookFriend = 3,
};

// Roles of the address-book model.
enum AddressBookRole : int {
    kAddrRoleUserId = 33,
    kAddrRoleContactId = 35,
    kAddrRoleMobile = 36,
    kAddrRoleKind = 41,
    kAddrRoleSysId = 42,
    kAddrRoleHeadPath = 43,
    kAddrRoleCanSms = 44,
};

struct AddressBookItem
{
    QIcon icon;
    int kind = 0;
    AddrBookFriend contact;
};

class AddressBookItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit AddressBookItemModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void appendItem(const AddressBookItem& item);
    void clearItems();
    // Every row of the user gets the head picture of facePath (the default picture when it does
    // not load).
    void updateFace(const QString& userId, const QString& nickName, const QString& facePath);
    // A contact became a friend: its rows take the kind and move to the first place after the
    // remaining stranger rows; firstFriendRow (the number of stranger rows) is updated in place.
    void markAsFriend(const QString& userId, int kind, int& firstFriendRow);
    const AddressBookItem& item(int row) const { return mItems.at(row); }

private:
    QList<AddressBookItem> mItems;
};

class AddressBookStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AddressBookStyledItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setItemHeight(int height) { mItemHeight = height; }

    // The caption's bounding rectangle for the font centred in rect, its baseline at the bottom.
    static void drawCenteredText(QPainter* painter, const QString& text, const QFont& font,
                                 const QRect& rect);

private:
    int mItemHeight = -1;
};

class AddressBookView : public QListView
{
    Q_OBJECT
public:
    explicit AddressBookView(QWidget* parent = nullptr);

    AddressBookStyledItemDelegate* delegate() const { return mDelegate; }
    // The add or invite button of a row with visual rectangle r (50 x 20 at r.width - 60).
    static QRect ButtonRect(const QRect& r, int height);
    // The short-message zone of a row, as the friend tree's.
    static QRect ShortMessageZone(const QRect& r);
    // Asks the friends tab to open a short message to the contact of index.
    static void openShortMessage(const QModelIndex& index);

signals:
    void sig_OnClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AddressBookStyledItemDelegate* mDelegate = nullptr;
};

}  // namespace KOVXU
