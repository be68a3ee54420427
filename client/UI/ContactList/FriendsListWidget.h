// The friends tab of the main window: the user's friends grouped by contact sections in the
// contact tree, with the waiting-for-confirmation section, the black-list group and a hidden
// stranger group; above the tree the add-friend button and the local search with its drop-down
// result list. The main window's form makes the one instance; other windows reach it through
// s_instance (null while there is none). It listens to the friend manager and keeps the chat
// windows opened from the list and the running file-transfer sessions. GUI thread only.
//
// The members are implemented in several files: structure, form, item model helpers and sort keys
// (FriendsListWidget.cpp), tree building, black list and add-friend answers (FriendsListTree.cpp),
// the local search (FriendsListSearch.cpp).
#pragma once

#include "client/UI/ContactList/ui_FriendsListWidget.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/FriendRecords.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QListWidget;
class QListWidgetItem;
class QMenu;
class QStandardItem;

namespace eLum {
class Person;
class ELumNotifyInfo;
}  // namespace eLum

namespace KOVXU {

class FriendsListWidget : public QWidget, public Ui::FriendsListWidget
{
    Q_OBJECT
public:
    explicit FriendsListWidget(QWidget* parent = nullptr);
    ~FriendsListWidget() override;

    static FriendsListWidget* s_instance;

    RCS::ContactTreeModel* model() const { return mContactTreeModel; }
    QListWidget* searchList() const { return searchListWidget; }

    // The friend row and its group row (both null when the user has no row outside the stranger
    // group); user ids compare exactly.
    QList<QStandardItem*> findItemByFriendID(const QString& userID) const;
    QStandardItem* findGroupItemByID(const QString& groupID) const;
    QStandardItem* findBlackListItem(const QString& userID) const;
    // The names of the groups a friend of `index` can move to.
    void getGroupNameAction(const QModelIndex& index, QStringList& names) const;
    void onOrderFriend();
    // The two-digit sort prefix of a presence code; lower sorts first.
    static QString statusForPriority(const QString& code);
    // 0 no change, 1 came online, 2 went offline, 3 a change between two shown states.
    static int isStatusChanged(const QString& oldCode, const QString& newCode);
    // The lower-case pinyin of a show name, as the sort keys carry it.
    static QString SortPinyin(const QString& showName);

    // Rebuilds the whole tree from the friend manager.
    void Refresh();
    void createStrangerGroup();
    void removeStrangerItem(const QString& userID);
    void removeBlackListItem(const QString& userID);
    void removeFriendItemFromGroup(const QString& userID);
    static void StrangerBlackListCallBack(void* context, eLum::ELumNotifyInfo* info);

    // Chat windows opened from the list, by friend user id; a window leaves the map when it is
    // destroyed.
    bool hasOpenChatDlg() const { return !mKovChatDlgMap.isEmpty(); }
    void AddChatDlg(const QString& userID, QWidget* dlg);
    QWidget* chatDlg(const QString& userID) const { return mKovChatDlgMap.value(userID); }
    // Closes every chat window opened from the list.
    void ForceCloseDlg();
    // Running file-transfer sessions (session id -> friend user id).
    void AddFtSession(const QString& sessionID, const QString& userID)
    {
        mFtSessionMap.insert(sessionID, userID);
    }
    int ftSessionCount() const { return mFtSessionMap.size(); }
    void cancelAllFtSession() { mFtSessionMap.clear(); }
    int netStatus() const { return mNetStatus; }
    // A short message to an address-book contact (nothing for an empty number).
    void openShortMessageForAddrBook(const QString& number, const QString& name, int kind);
    // The add-friend dialogs open for users (tests and the answer handling).
    QWidget* addDlg(const QString& userID) const { return addDlgMap.value(userID); }

signals:
    void signal_StrangerBlackList(eLum::Person* person);
    void signal_SetBlackList(const QString& userID);
    void signalUpdateSessionList(const QString& userID);
    void signalStopFriendStatusNote();
    void signalLookSelfDetailsFriendListWidget();
    void signalShareFriendListWidget(const QString& ref, const QString& origin);
    void signalShareBroadcastListWidget(const QString& ref, const QString& origin);

public slots:
    void OnGetBlackList();
    void OnSetBlackList(const eLum::RespSetBlackdata& answer);
    void OnAddBlackList(const QString& userID);
    void OnAddFriend(const QString& userID);
    void OnUpdateStangerBlackList(eLum::Person* person);
    void onAddFriendRespones(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type);
    void onKovLoginSuccess(int flag);
    void on_findFriendButton_clicked();
    void onFaceDownloadResult(const QString& userID, bool ok, const QString& path);
    void onFriendSetionInfoChanged();
    void ReflashFriendListAfterGetMyDetail();
    void slotSearchLocalFriends(const QString& text);
    void slotSearchFriendsFinished();
    void slotOnSearchListWidgetClicked(QListWidgetItem* item);
    void onRemoveaddDlgMap(QObject* object);
    void onRemoveKovChatDlgMap(QObject* object);
    void onInsertStrangerItem(const QString& userID);
    // Network status as the main window passes it on (1 online, 3 offline, -1 reconnecting): the
    // rows' network role and the add-friend button follow it.
    void slot_NetworkStatus(int status);
    // Expands the friend's group, selects the friend and opens the chat with the friend.
    void onDoubleClickedViewItem(const QModelIndex& index);
    void slot_openChatDlg(const QString& userID);
    void slot_chatWithGMebmber(const QString& userID);
    void OpenFriendDlg(const QString& userID);
    void onLookFeiendsDetails(const QString& sysID, const QString& userID);
    void onLookFeiendsDetails_2(const QString& userID);
    void slot_SendShortMessageOrEmailFromRecentRecord(const QString& userID, int kind);
    void AddFriendRequest(const QString& userID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void intializeUI();
    void intializeSearchLocalFriendListWidget();
    // Row recipes of the tree (see FriendsListTree.cpp).
    QStandardItem* makeGroupItem(const QString& name, const QString& id, const QString& sortKey);
    QStandardItem* makeSectionRow(CFriendSummary summary, bool waiting);
    QStandardItem* makeBlackListFriendRow(CFriendSummary summary, bool showUserID);
    QStandardItem* makeStrangerRow(const CFriendSummary& summary, bool typed);
    static void setSearchForms(QStandardItem* item, const QString& showName, const QString& nickName);
    // The row's icon, the face path (or the default picture) and the path role.
    static QIcon faceIcon(const QString& facePath, QString& usedPath);
    static QIcon logoIcon(const QString& path);
    void adjustOnline(QStandardItem* group, const QStandardItem* row, int delta);

    RCS::ContactTreeModel* mContactTreeModel = nullptr;
    QMenu* mGroupRightMenu = nullptr;
    QMenu* mFriendsRightMenu = nullptr;
    QMenu* mContactTreeViewRightMenu = nullptr;
    QMenu* mMoveToMenu = nullptr;
    QMap<QString, QWidget*> mKovChatDlgMap;
    QMap<QString, QWidget*> addDlgMap;
    QMap<QString, QString> mFtSessionMap;
    QModelIndex mCurrentIndex;
    QStandardItem* mDefaultGroupItem = nullptr;
    QStandardItem* mUnconfirmedGroupItem = nullptr;
    QListWidget* searchListWidget = nullptr;
    QStringList mGroupNameList;
    QStandardItem* mBlackListGroupItem = nullptr;
    int mNetStatus = 1;
    QStandardItem* mStrangerGroupItem = nullptr;
};

}  // namespace KOVXU
