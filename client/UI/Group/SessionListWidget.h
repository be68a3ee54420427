// The chat-bar page of the group tab: one row per chat bar (temporary group, type 3) the user
// belongs to, owned ones first, each part in pinyin order. The rows keep what they show in item
// roles (GroupTreeView.h, the chat-bar roles) and the list's painter draws them; the context menu
// offers sending, the message setting, renaming, adding members and dissolving to the owner, and
// sending, the message setting and quitting to the members. The list keeps one chat window per
// chat bar, the unread mark of a row and the blinking of rows whose messages wait, and follows
// the group manager's answers and notices about chat bars. Names, nicks and ids from the server
// are shown escaped in every rich text. Modal boxes and runs go through GroupUiServices.
//
// GUI thread only.
#pragma once

#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QMap>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class QAction;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTimer;

namespace Ui {
class SessionListWidget;
}

namespace KOVXU {

class ChoiceGroupMembers;
class KovChatGroupDlg;
class SessionTreeView;

class SessionListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SessionListWidget(QWidget* parent = nullptr);
    ~SessionListWidget() override;

    QStandardItemModel* model() const { return mModel; }
    SessionTreeView* treeView() const;
    QMenu* contextMenu() const { return mRightKeyMenu; }
    QMenu* policyMenu() const { return mMsgMenu; }
    Ui::SessionListWidget* form() const { return ui; }
    // The action the group tab puts into its create menu.
    QAction* createAction() const;

    // The row of a chat bar, or null.
    QStandardItem* onFindItem(const QString& groupId) const;
    // The ids of the rows, top first.
    QStringList rowIds() const;

    // A chat bar the user has just created: its row, then its window (through a double click).
    void createATmpFGroup(const QString& groupId);

    // ---- Chat windows ----
    KovChatGroupDlg* isCatDlgContains(const QString& groupId) const;
    // Raises the open window (restoring a minimised one) or opens a new one.
    void currentCatDlgShow(const QString& groupId);
    // Opens the window of a chat bar whose messages the main window held, or raises the open one.
    void onShowReceivedSessionMsg(const QString& groupId);

    // ---- Unread mark and blinking ----
    void setTmpGroupUnreadCount(const QString& groupId);
    void appendOneFlicker(const QString& groupId);
    void removeOneFlicker(const QString& groupId);
    QStringList flickerList() const { return mFlickerList; }
    // The blink phase the blinking rows show now (process-wide).
    static int flickerPhase();
    // The open member pickers, by chat bar.
    ChoiceGroupMembers* memberPicker(const QString& groupId) const { return mSelectMemDlgMap.value(groupId); }

    // "<bold>text</bold>" with the text escaped, as the tips set names.
    static QString Bold(const QString& text);

signals:
    void signalShareToFriendGrpListWt(QString _urlAndId, QString _usedType);
    void signalShareToBroadcastGrpListWt(QString _urlAndId, QString _usedType);
    void sig_chatWithGMebmber(QString userId);
    void signalLookSelfDetails();
    void onDoubleClickedSessionViewItem(QString groupId, KOVXU::KovChatGroupDlg* window);
    void sig_openFriendProInfo(QString systemId, QString userId);
    void signalSessionMsgReaded2RecentSession(QString groupId);
    void signalGroupGetBlockedMsg(QString groupId, QList<CMessage>& messages);

public slots:
    void onReceiveFGroupMsg(const CMessage& message);
    void selectFriendAsTmpGroupMember(const QString& groupId);
    void slot_NetworkStatus(int status);
    void onSessionTreeViewCustomContextMenuRequested(const QPoint& pos);
    void onRightKeyMenuTriggered(QAction* action);
    void onDoubleClickedViewItem(const QModelIndex& index);
    void onTmpGroupMsgMenu(QAction* action);
    void onRemoveIteratorKovChatGroupDlgMap(QObject* window);
    void onGetTmpGroupListResult(const QString& error);
    void onNewMemberEnter(const CGroupDetail& detail, const CGroupMemberDetail& member, const QString& way);
    void onDeleteATmpFGroupResult(const QString& error, const CGroupSummary& summary);
    void onTmpFGroupDeletedResult(const CGroupSummary& summary, const QString& userId, const QString& reason);
    void onSelectFriensAsTmpFGroupMember(const QMap<QString, QStringList>& chosen, const QString& groupId);
    void onMemberKickedFromTmpGroup(const QString& groupId, const QString& actorId, const QString& reason);
    void onQuitTmpFGroupResult(const CGroupSummary& summary, const QString& error, const QString& groupId);
    void onOtherFGrpMemberReceiveXXXExitTmpFGroup(const CGroupDetail& detail,
                                                  const CGroupMemberDetail& member);
    void onSetTmpFGroupName(const QString& error, const CGroupDetail& detail);
    void onRcvTmpFGroupName(const CGroupDetail& detail);
    void onRemoveSelectMemDlgMap(QObject* picker);
    void ChangeSessionMsgUI(const CGroupDetail& detail);
    void onRecentTmpGrpMsgAlreadyReaded(const QString& groupId, bool isGroup);
    void slotFlicker();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // How a window was made: which of the relays it got at once.
    enum class Opened { ByList, ByRaise, ByNotice, ByMessage };

    void intializeUI();
    void appendRow(const QString& groupId);
    void renameRow(QStandardItem* item, const CGroupDetail& detail);
    // The chat bar's row goes, and its window closes.
    void dropChatBar(const QString& groupId);
    KovChatGroupDlg* createChatWindow(const QString& groupId, Opened how);
    void relayMemberActions(KovChatGroupDlg* window);
    void requestSetTmpFGroupName();
    void requestDeleteTmpFGroup();
    void requestQuitTmpFGroup();
    bool refuseOffline(const char* tip);
    QList<QAction*> policyActions() const;

    Ui::SessionListWidget* ui;
    QStandardItemModel* mModel = nullptr;
    // The row under the pointer at the last right click (follows the row when the list re-sorts;
    // invalid when the row goes).
    QPersistentModelIndex mContextIndex;
    QMenu* mRightKeyMenu = nullptr;
    QMenu* mMsgMenu = nullptr;
    QMap<QString, KovChatGroupDlg*> mTmpChatDlgMap;
    QMap<QString, ChoiceGroupMembers*> mSelectMemDlgMap;
    // Windows whose member-chat and own-profile requests are relayed already.
    // Compared by address only: an entry is removed while its window is being destroyed.
    QList<const QObject*> mRelayed;
    int mNetStatus = 0;
    QStringList mFlickerList;
    // The next blink step (one pending step at a time).
    QTimer* mBlinkTimer = nullptr;
};

}  // namespace KOVXU
