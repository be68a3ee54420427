// The address-book tab of the main window: the address book that the friend manager assembled,
// shown as one list (users who are not friends, then friends, then contacts who do not use the
// service), with a loading animation while it is fetched. A search line above the list filters the
// entries by name into a drop-down; double clicks, the row buttons and a context menu add friends,
// show profiles, invite contacts to register, open chats and move users to the black list. The main
// window connects the friend manager's signalAddrbookInfo to slotShowAddressBook and
// signalEndLoading to IsShowLoading. GUI thread only.
#pragma once

#include "client/UI/ContactList/AddressBookView.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QModelIndex>
#include <QtWidgets/QWidget>

class QAction;
class QListView;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class WLineEdit;

namespace eLum {
class ELumNotifyInfo;
class SendStatusLabel;
}  // namespace eLum

namespace KOVXU {

class AddressBookWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddressBookWidget(QWidget* parent = nullptr);
    ~AddressBookWidget() override;

    AddressBookView* addressBookView() const { return mView; }
    AddressBookItemModel* model() const { return mAddressBookModel; }
    bool isShowingLoading() const;
    int strangerCount() const { return mStrangerCount; }
    WLineEdit* searchLineEdit() const { return mSearchLineEdit; }
    QListView* filterView() const { return mFilterView; }
    QSortFilterProxyModel* filterModel() const { return mFilterModel; }
    QMenu* contextMenu() const { return mContextMenu; }
    // Fills the context menu for a list entry as a right click does, without showing it.
    void prepareContextMenu(const QModelIndex& index);

    // Contact actions: 1 add as friend, 2 view profile, 3 invite to register, 4 chat.
    enum ContactAction : int { kActionAdd = 1, kActionProfile = 2, kActionInvite = 3, kActionChat = 4 };
    void handleContactAction(const QModelIndex& index, int code);

signals:
    void signalStrangerFaceChanged(const QString& userID, const QString& nickName, const QString& facePath);

public slots:
    void IsShowLoading(bool show);
    void slotShowAddressBook(const QList<AddrBookFriend>& friends, const QList<AddrBookFriend>& strangers,
                             const QList<AddrBookFriend>& nonUsers);
    void FriendAdded(const CFriendSummary& summary);
    void OnStrangerFaceChanged(const QString& userID, const QString& nickName, const QString& facePath);
    void slotSearchConditionChanged(const QString& text);
    void slotFilterViewClicked(const QModelIndex& index);
    void slotAddrViewDoubleClicked(const QModelIndex& index);
    void OnClicked(const QModelIndex& index);
    void slotContextMenuRequest(const QPoint& pos);
    void slotContextMenuTriggered(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void strangerFaceCallback(void* context, eLum::ELumNotifyInfo* info);
    void InitSerchAddrBookWidget();
    bool holdsInBlackList(const QString& userID) const;

    AddressBookItemModel* mAddressBookModel = nullptr;
    AddressBookView* mView = nullptr;
    eLum::SendStatusLabel* mLoadingLabel = nullptr;
    int mStrangerCount = 0;
    QWidget* mSearchWidget = nullptr;
    WLineEdit* mSearchLineEdit = nullptr;
    QPushButton* mPushButtonSearch = nullptr;
    QSortFilterProxyModel* mFilterModel = nullptr;
    QListView* mFilterView = nullptr;
    AddressBookStyledItemDelegate* mFilterDelegate = nullptr;
    QMenu* mContextMenu = nullptr;
    QModelIndex mContextIndex;
    QAction* mActionAdd = nullptr;
    QAction* mActionChat = nullptr;
    QAction* mActionProfile = nullptr;
    QAction* mActionBlackList = nullptr;
};

}  // namespace KOVXU
