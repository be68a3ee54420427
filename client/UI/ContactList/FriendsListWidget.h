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
#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/logic/Friend/BlackList.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Friend/SortCoalescer.h"
#include "client/logic/Friend/SummaryThrottle.h"
#include "client/logic/Message/CMessage.h"
#include "client/services/CAB/CABResults.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStandardItem;

namespace eLum {
class Person;
class ELumNotifyInfo;
}  // namespace eLum

namespace KOVXU {

class KovChatDlg;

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

    // ---- Chat windows (FriendsListChats.cpp) ----
    // Chat windows by the peer's bare user id; a window leaves the map when it is destroyed.
    bool hasOpenChatDlg() const { return !mKovChatDlgMap.isEmpty(); }
    // Enters a chat window made elsewhere under the peer, wired as the tab wires its own.
    void AddChatDlg(const QString& userID, KovChatDlg* dlg);
    // Opens (or finds) the chat window of an account (an "@" suffix is cut) and shows it; always
    // true.
    bool openChatDlgByAccount(const QString& account);
    KovChatDlg* isCatDlgContains(const QString& account) const;
    // The window stored under the id exactly as passed.
    KovChatDlg* getChatDlg(const QString& userID) const { return mKovChatDlgMap.value(userID); }
    void currentCatDlgShow(const QString& account);
    // Closes every chat window without questions (quitting); entries leave when windows go.
    void ForceCloseDlg();
    // Closes one friend's chat window without questions.
    void ForceCloseDlg(const QString& userID);
    // A short message or mail to an address-book contact: kinds 1, 2 and 3 open the short-message
    // window for the id.
    void openShortMessageDlg(const QString& id, const QString& name, int kind);
    void openShortMessageForAddrBook(const QString& number, const QString& name, int kind)
    {
        openShortMessageDlg(number, name, kind);
    }
    void addSplashItem(const QString& userID);
    void removeSplashItem(const QString& userID);
    const QStringList& splashList() const { return mSplashList; }
    static int flickerState() { return s_flickerState; }
    // The blink intervals (100 ms and 320 ms); tests shorten them.
    static void setFlickerIntervals(int shortMs, int longMs);

    // ---- File-transfer and call sessions (FriendsListCalls.cpp) ----
    void addFtSessiontoUserItem(const QString& sessionID, const QString& userID);
    void delFtSessiontoUserItem(const QString& sessionID);
    void cancelAllFileTransfers();
    void AddFtSession(const QString& sessionID, const QString& userID)
    {
        addFtSessiontoUserItem(sessionID, userID);
    }
    int ftSessionCount() const { return mFtSessionMap.size(); }
    void cancelAllFtSession() { cancelAllFileTransfers(); }
    void addVoIPSessiontoUserItem(int sessionID, const QString& remoteID);
    void delVoIPSessiontoUserItem(int sessionID);
    void CllerInitVoIPData(int sessionID, const QString& remoteID, int role);
    void onRecvedVoipCall(const VoIPMessage& event);
    void acceptVoipByMainWindow();
    void onShowLostVoipMsg();
    void onReceiveVoipGone(const QString& remoteID);
    void onCancelVoIPCall();
    void AddVoIPNote(const QString& text, const QString& peerID);
    bool isCurrentVoipSession(int sessionID) const { return sessionID == mVoipMessage.m_sessionId; }
    int checkVoipEvent(const VoIPMessage&) { return 0; }
    void handleVoipEvent(const VoIPMessage&) {}
    void setMediaUnlocked(bool unlocked);
    void openFriendStatusNotify() { mFriendStatusNotify = true; }
    void closeFriendStatusNotify() { mFriendStatusNotify = false; }
    bool friendStatusNotify() const { return mFriendStatusNotify; }
    bool voipBusy() const { return mVoipBusy; }
    const VoIPMessage& voipMessage() const { return mVoipMessage; }
    QWidget* voipCallTip() const { return mVoipCallTipDlg; }

    int netStatus() const { return mNetStatus; }
    // The add-friend and profile dialogs open for users (tests and the answer handling).
    QWidget* addDlg(const QString& userID) const { return addDlgMap.value(userID); }
    QWidget* profileDlg(const QString& userID) const { return mFriendsDetailsDlgMap.value(userID); }
    QWidget* shortMessageDlg(const QString& id) const { return mFSendDlgMap.value(id); }
    QModelIndex currentMenuIndex() const { return mCurrentIndex; }
    QMenu* friendsMenu() const { return mFriendsRightMenu; }
    QMenu* groupMenu() const { return mGroupRightMenu; }
    QMenu* blankMenu() const { return mContactTreeViewRightMenu; }
    QMenu* moveToMenu() const { return mMoveToMenu; }
    // Fills the menu of a row as a right click on it does, without showing it (the click itself
    // pops it up).
    void prepareContextMenu(const QModelIndex& index);
    // The re-sort that presence changes ask for, run at the next event-loop turn.
    SortCoalescer* sortCoalescer() const { return mSortCoalescer; }
    SummaryThrottle* summaryThrottle() const { return mSummaryThrottle; }

    // ---- Removals, changes, menus, details and moves (FriendsListActions.cpp) ----
    void onRemoveFriend();
    void OnMoveToBlackList(const QModelIndex& index);
    QString OnDelFromBlackList(bool flag);
    void onCreateGroup();
    void onUpdateGroupName();
    void onRemoveGroup();
    void showFriendsDetails(const QString& text, const QString& userID, bool besideActive);

signals:
    void signal_StrangerBlackList(eLum::Person* person);
    void signal_SetBlackList(const QString& userID);
    void signalUpdateSessionList(const QString& userID);
    void signalStopFriendStatusNote();
    void signalLookSelfDetailsFriendListWidget();
    // The find dialog opened from the add button asks to invite a number nobody has.
    void sig_toInviteRegister(const QString& number);
    void signalShareFriendListWidget(const QString& ref, const QString& origin);
    void signalShareBroadcastListWidget(const QString& ref, const QString& origin);
    void signalIMGetBlockedMsg(QString peer, QList<CMessage>& messages);
    void signalCreateRide8FromKovChatDlg_2(const QString& userID);
    void signal_onDoubleClickedFriendViewItem(const QString& userID, KOVXU::KovChatDlg* window);
    void signalFriendsInformationChanged(const QString& userID, const QString& kind, const QString& content);
    void sig_FriendOnlineNotify(const QString& sysID, const QString& userID, const QString& showName,
                                const QString& facePath);
    void siganlItemIsDeletePassive(const QString& userID);
    void signal_VoipAcceptedOrRecjetd(bool accepted, const QString& remoteID);
    void signal_AppendOneVoipMsg(const CMessage& message);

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
    void onRemoveFriendsDetailsDlgMap(QObject* object);
    void onRemovemFSendDlgMap(QObject* object);
    void onInsertStrangerItem(const QString& userID);
    // Network status as the main window passes it on (1 online, 3 offline, -1 reconnecting): the
    // menus, the rows' network role and the add-friend button follow it.
    void slot_NetworkStatus(int status);
    void onDoubleClickedViewItem(const QModelIndex& index);
    void slot_openChatDlg(const QString& userID);
    void slot_chatWithGMebmber(const QString& userID);
    void OpenFriendDlg(const QString& userID);
    // False when the chat window refused the message.
    bool onRecvIMMessage(const CMessage& message);
    void onRecvFileInvite(const MessageFileInvite& invite);
    void onRecvFileServiceDiscover() {}
    void onRecvFileAccepted(const MessageFileAcceptedNotify& notice);
    void onRecvCloseFileTrans(const MessageCloseFileTransNotify& notice);
    void onRecvFileState(const MessageFileState& notice);
    void onRecvFileOffersDeclined(const QString& from);
    void onButtonClickIcon(const QModelIndex& index, const QString& which);
    void slot_SendShortMessageOrEmailFromRecentRecord(const QString& userID, int kind);
    void AddFriendRequest(const QString& userID);
    void requestAddStrangerAsFriend(const QString& userID);
    void slotFlicker();
    void slotVoipStatusChanged(bool started);
    void slt_VOIP_Accept();
    void slt_VOIP_Reject();

    void onSucceedDeleteFriend(const QString& userID, bool ok, const QString& reason);
    void onSucceedWasDeletedFromOther(const PSDelFriendRequest& request);
    void onFriendSummaryChanged(const QString& userID, const CFriendSummary& summary);
    void onRestoreTheBlockedStatus(const QString& userID, const CFriendSummary& summary);
    void onNewFriendAdding(const CFriendSummary& summary);
    void onNewFriendNeedAdd(const CFriendSummary& summary);
    void onSucceedAddfriendResult(const AddConfirmResult& result);
    void onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request);
    void onUpdateFriendNotesName();
    void onSucceedAlterFriendNotesInfo(const QString& userID, bool ok, const CFriendMemoInfo& memo,
                                       const QString& reason);
    void onContactTreeViewCustomContextMenuRequested(const QPoint& point);
    void onGroupRightMenuTriggered(QAction* action);
    void onFriendsRightMenuTriggered(QAction* action);
    void onSucceedCreateAGroup(const Msg_CAB2APP_CreateContaceListRst& result, bool ok,
                               const QString& reason);
    void onSucceedUpdateGroupName(const Msg_CAB2APP_UpdateContaceListRst& result);
    void onSucceedDeleteAGroup(const Msg_CAB2APP_DeleteContaceListRst& result);
    void onFriendHeadPicTipWidget(const QModelIndex& index, bool show);
    void onLookFeiendsDetails(const QString& sysID, const QString& userID);
    void onLookFeiendsDetails_2(const QString& userID);
    void onContactTreeViewRightMenu(QAction* action);
    void onFriendMoveToGroupMenu(QAction* action);
    void slot_tragetGroupModelIndex(const QString& targetGroupID);
    void onMoveFriendToNewGroup(const Msg_CAB2APP_Move2ContaceListRst& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The accepted call handed to the caller's chat window (from the call tip or the main window).
    void handOverAcceptedCall(bool fromCallTip);
    void intializeUI();
    // Keeps the index of friend rows by id (findItemByFriendID) true to the tree.
    void watchRowIndex();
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
    // A friend's head picture scaled for a row (the default picture for a missing or broken file),
    // decoded once per version of the file.
    static QIcon headIcon(const QString& path);
    void adjustOnline(QStandardItem* group, const QStandardItem* row, int delta);
    // Chat windows: the wiring of a new window (full set, or without the call and blocked-status
    // connections), and the window made for a peer by kind.
    void connectChatDlg(KovChatDlg* dlg, bool full);
    // The modal questions and refusals of the tab's flows.
    int askAboutPerson(const QString& text);
    void refuseOffline(const QString& action);
    bool refusedOffline(const QString& text);
    QString personLink(const QString& showName, const QString& userID) const;
    QString activityNote(const QString& userID) const;
    void closePersonWindows(const QString& userID, bool chatToo);
    void hideHeadTip();
    void showShortMessageDlg(const QString& id, const QString& name);
    void connectAddFriendDlg(QWidget* dlg);
    void resetVoipMessage();
    void rejectRingingCall(bool unlockMedia);

    RCS::ContactTreeModel* mContactTreeModel = nullptr;
    QMenu* mGroupRightMenu = nullptr;
    QMenu* mFriendsRightMenu = nullptr;
    QMenu* mContactTreeViewRightMenu = nullptr;
    QMenu* mMoveToMenu = nullptr;
    QMap<QString, KovChatDlg*> mKovChatDlgMap;
    QMap<QString, QWidget*> addDlgMap;
    QMap<QString, QWidget*> mFriendsDetailsDlgMap;
    QMap<QString, QWidget*> mFSendDlgMap;
    QMap<QString, QString> mFtSessionMap;
    QMap<int, QString> mVoIPSessionMap;
    QStringList mSplashList;
    VoIPMessage mVoipMessage;
    QString mVoipPeerId;
    bool mCallerDlgOpen = false;
    bool mCallerDlgForeground = false;
    bool mVoipBusy = false;
    QPointer<QWidget> mVoipCallTipDlg;
    bool mFriendStatusNotify = false;
    SortCoalescer* mSortCoalescer = nullptr;
    // The friend manager's summary changes reach the rows through it, a few times a second at most.
    SummaryThrottle* mSummaryThrottle = nullptr;
    static int s_flickerState;
    static bool s_flickerLastUp;
    QModelIndex mCurrentIndex;
    QStandardItem* mDefaultGroupItem = nullptr;
    QStandardItem* mUnconfirmedGroupItem = nullptr;
    QListWidget* searchListWidget = nullptr;
    QStringList mGroupNameList;
    QStandardItem* mBlackListGroupItem = nullptr;
    int mNetStatus = 1;
    QStandardItem* mStrangerGroupItem = nullptr;
    // Friend rows (and their groups) by user id, built at the first look-up after a change of the
    // tree's rows.
    mutable QHash<QString, QPair<QStandardItem*, QStandardItem*>> mRowsById;
    mutable bool mRowsByIdValid = false;
};

}  // namespace KOVXU
