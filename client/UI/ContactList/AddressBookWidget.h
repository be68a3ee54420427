// The address-book tab of the main window: the address book that the friend manager assembled,
// shown as one list (users who are not friends, then friends, then contacts who do not use the
// service), with a loading animation while it is fetched. The main window connects the friend
// manager's signalAddrbookInfo to slotShowAddressBook and signalEndLoading to IsShowLoading.
// GUI thread only.
#pragma once

#include "client/UI/ContactList/AddressBookView.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtWidgets/QWidget>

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

signals:
    void signalStrangerFaceChanged(const QString& userID, const QString& nickName, const QString& facePath);

public slots:
    void IsShowLoading(bool show);
    void slotShowAddressBook(const QList<AddrBookFriend>& friends, const QList<AddrBookFriend>& strangers,
                             const QList<AddrBookFriend>& nonUsers);
    void FriendAdded(const CFriendSummary& summary);
    void OnStrangerFaceChanged(const QString& userID, const QString& nickName, const QString& facePath);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void strangerFaceCallback(void* context, eLum::ELumNotifyInfo* info);

    AddressBookItemModel* mAddressBookModel = nullptr;
    AddressBookView* mView = nullptr;
    eLum::SendStatusLabel* mLoadingLabel = nullptr;
    int mStrangerCount = 0;
};

}  // namespace KOVXU
