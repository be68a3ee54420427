// The group chat window: one per group, for a fixed group (types 1, 2), a pre-assigned enterprise
// group (4, 5) or a chat bar (3), kept by whoever opens it in a map keyed by the group and raised
// instead of opened twice. The left side is the chat area in group mode (message view and input
// panel); the right side is either the group panel (introduction, member count, member panel) at
// 160 pixels or, widened to 280, the history and video panel with its two tabs.
//
// Plain use by an opener (fixed group):
//   auto* w = new KovChatGroupDlg(nullptr);
//   w->setChatIdAndType(id, 1); w->setChatID(id);
//   w->setPreassignMode(false);               // or setIsPreassignGroup(true) and the notice
//   w->setFGroupID(id);                       // binds the window; shows the unread messages
//   w->setChatInfo({id, name, picture, introduction});
//   w->updateMsgPolicyIcon(detail);
//   w->show();
//   w->appendMessage(message);                // every later message of the group
// The window deletes itself when closed.
//
// The own role is read once, when the window is bound: the settings menu offers what an owner or
// administrator may do, or a member's entries, by group type. Actions that need the network are
// refused while offline with a tip, and most of them are disabled then as well.
//
// Messages (KovChatGroupDlgMessages.cpp): until the first show received messages wait in order;
// the first show reloads the view and shows them. Messages are shown from the event loop (a queue
// drained by a zero timer, at most kShowSliceMs per turn) so a window opened with many unread
// messages keeps their order and never holds the GUI thread for long.
//
// Links of the views (KovChatGroupDlgMedia.cpp): a voice or video link names a message by its
// media file's base name; what plays is the media file of that stored message, never the link's
// path. A picture opens only when it is a regular file inside the user's Image folder.
//
// Everything runs on the GUI thread.
#pragma once

#include "client/UI/Group/ui_KovChatGroupDlg.h"
#include "client/UI/Widget/BChatDialog.h"
#include "client/api/MediaObserver.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class QAction;
class QMenu;
class QPushButton;

namespace KOVXU {

class KovChatGroupDlg : public BChatDialog,
                        public Ui::KovChatGroupDlg,
                        public NetObserver,
                        public MediaObserver
{
    Q_OBJECT
public:
    explicit KovChatGroupDlg(QWidget* parent = nullptr);
    ~KovChatGroupDlg() override;

    // ---- Binding (the openers call these once, in order) ----
    void setFGroupID(const QString& groupId);
    void setChatID(const QString& groupId);
    void setHeadIcon(const QString& path);
    void setBulletin(const QString& text);
    // Group id, name, picture path and introduction; a missing introduction shows the
    // placeholder; fewer than three texts change nothing.
    void setChatInfo(const QStringList& info);
    void updateMsgPolicyIcon(const CGroupDetail& detail);
    void setPreassignMode(bool on);
    void setIsPreassignGroup(bool on) { m_bShowNoticeBar = on; }
    void setHasNotice(bool on) { m_bHasNotice = on; }
    void showGroupNotice(const QString& notice);
    void appendMessage(const CMessage& message);
    void removeMember(const QString& userId);
    void updateMemberName(const QString& userId, const QString& name);
    // The member panel's name setter for a new member's row; no opener uses it.
    void insertMember(const CGroupMemberDetail& member);

    // NetObserver, MediaObserver.
    void NetStatusChange(int status) override;
    void CloseAudioOrVedioOrVoIP() override;

    // ---- State, for the openers and the tests ----
    QString groupId() const { return m_strFGroupID; }
    bool isManager() const { return m_bIsFGrpManager; }
    bool hasBeenShown() const { return m_bShownOnce; }
    int pendingCount() const { return m_lstPendingMsg.size(); }
    // Messages waiting for their turn in the view.
    int queuedCount() const { return m_showQueue.size(); }
    QString noticeBarText() const { return m_strNoticeBarText; }
    bool showsNoticeBar() const { return m_bShowNoticeBar; }
    bool elidesNoticeOnResize() const { return m_bElideNoticeOnResize; }
    int videoUploadState() const { return m_iVideoUploadState; }
    int recordSeconds() const { return m_iRecordSeconds; }
    QString recordingFile() const { return m_strRecordingFile; }
    QString playingAudioFile() const { return m_strPlayingAudioFile; }
    QString openVideoLink() const { return m_strOpenVideoLink; }
    QMenu* settingsMenu() const { return m_pFGrpSettingMenu; }
    QMenu* msgPolicyMenu() const { return m_pFGrpMsgSettingMenu; }
    // The five policy entries, policy 1 first.
    QList<QAction*> policyActions() const;
    QAction* settingsAction(const char* objectName) const;
    // The policy whose entry carries the mark (0 for none).
    int markedPolicy() const;
    // The picture of the input panel's message-setting button.
    QString policyIconPath() const { return m_strPolicyIcon; }

    // How long one turn of the event loop may spend showing waiting messages.
    static constexpr int kShowSliceMs = 50;

    // Texts that become the window's own messages; the same for every window.
    static QStringList GroupMessageFields(const CMessage& message, const QString& senderName);
    // The message id a media link names: the base name of its file.
    static QString LinkMessageId(const QString& data);

signals:
    void signalLookFGrpDetails(QString groupId, int lookType = 0, bool flag = false);
    void signalAddMemberFromDlg(QString groupId, QString groupName);
    void signalAdmDeleteFGrpFromDlg(QString groupId);
    void signalMemberDrogOutFGrpFromDlg(QString groupId);
    void sig_openFriendProInfo(QString sysId, QString userId);
    void sig_chatWithGMebmber(QString userId);
    void signalLookSelfDetails();
    void signalAddMember2TmpGroup(QString groupId);
    void signalShareFriendGrpChatDlg(QString urlAndId, QString usedType);
    void signalShareBroadcastGrpChatDlg(QString urlAndId, QString usedType);
    // The receiver fills the list synchronously with the messages it held back for the group.
    void signalGroupGetBlockedMsg(QString groupId, QList<CMessage>& list);
    // Declared for the openers; the window does not emit them.
    void signalMemberManagerFGrpFromDlg(QString groupId);
    void sig_modifyHeadPic();
    void signalChangeName(QString groupId, QString name);

public slots:
    void slotDownloadVideoFile(const QStringList& playInfo);
    void onClickSendMsgPushButton(const QString& localId, const QString& text, const QString& picture);
    void onClickedDisplayNameToLookFGrpDetails(const QString& id);
    void onClickTitleBarFunctionButton(int index, const QString& id);
    void onMousePressedChatBaseDlg(const QString& id);
    void onFGrpSettingMenu(QAction* action);
    void onUpdateMemberNumber(const QString& text, const QString& groupId, bool isChatBar);
    void onAlterFGroupInfo(const QString& error, const CGroupDetail& detail);
    void onFGroupUpdateInfo(const CGroupDetail& detail);
    void onFGroupMsgSettingMenu(QAction* action);
    void onmsgSetButtonClicked();
    void onXLeftChatWidgetFunctionButtonClicked(int code, bool on);
    void onClickedLinkUrl_toDelete_aMsgHistory(const QString& scheme, const QString& messageId);
    void onRightButtonGroupClicked(int id);
    void onShowRightWidget(int page, int subPage = 0);
    void onSendRecordAudioFile(const QString& file, const QString& localId);
    void onSendEmojiFile(const QString& localId, const QString& emotionText, const QString& emotionId);
    void onSendRecordVideoFile(const QString& pictureFile, const QString& videoFile, const QString& localId);
    void onMessageMultiMediaFileUploadEvent(const CMessage& message, int result, bool isFrame);
    void onClickedLinkUrl_toPalyAudio(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toPalyVideo(const QString& scheme, const QString& data);
    void onClickedLinkUrl_toOpenImage(const QString& scheme, const QString& path);
    void onClickedLinkUrl_toReSend(const QString& scheme, const QString& data);
    void onRightButtonClickedX(bool checked);
    void onRightButtonClickedX(bool checked, QPushButton* tab);
    void onCancelAudioRec();
    void onRecvGroupUpdateInfomation(const CGroupDetail& detail);
    void slotMediaEvent(int type, int mediaType, const QString& text);
    void slotStartVedio();
    void slotMediaRecordFinished(const QString& file, int mediaType, int milliseconds);
    void slotShareFriendChatGroupDlg(const QString& text);
    void slotShareBroadcastChatGroupDlg(const QString& text);
    void onUpdateUserNickName(const QString& name);
    void slotRefreshfromDisplayName(const QString& groupId, int error, const QString& reason);
    void slotNetStatus(int status);
    void slotChangeMsgIcon(const CGroupDetail& detail);
    void slotHistoryDeleted(const QString& messageId);
    void slotGrupHistoryClear();
    void OnShowHistoryGroupNotice();
    void onLoadFinished();
    void slotLookGroupInfo(const QString& id, int lookType);
    void updateMsgPolicyChecks(const QString& groupId);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void pruneSettingsMenu();
    void RefreshButtonStatus();
    void showNoticePlaceholder();
    void refitNoticeBar();
    void chooseHeadPicture(const CGroupDetail& detail);
    void offlineTip(const char* text);
    // Hands one own message to the message manager; one it refuses (a group the user is no longer
    // in, a message that cannot be queued) is marked failed in the view instead of looking sent.
    void sendToGroup(const QString& localId, const QString& text, const CMultiMediaInfo& media);
    void showOrQueue(const CMessage& message);
    void drainShowQueue();
    void closeVideoTab();
    // Closes a tab of the right-hand panel by its close mark (byMark) or directly.
    void closeTab(QPushButton* tab, bool byMark);
    void setRecordButtons(bool enabled);
    void runAudioScript(const QString& function, const QString& anchor);
    void stopAudioAnimation(const QString& anchor);
    // The stored message of a media link, with the message id; false when none is stored.
    bool storedMessageOfLink(const QString& data, QString& messageId, CMessage& stored);

    QString m_strFGroupID;
    QString m_strNoticeBarText;
    QString m_strPolicyIcon;
    QMenu* m_pFGrpSettingMenu = nullptr;
    QMenu* m_pFGrpMsgSettingMenu = nullptr;
    QList<QAction*> m_settingsOrder;
    bool m_bIsFGrpManager = false;
    bool m_bShownOnce = false;
    QList<CMessage> m_lstPendingMsg;
    QString m_strPlayingAudioFile;
    QString m_strOpenVideoLink;
    QString m_strRecordingFile;
    int m_iRecordSeconds = 0;
    int m_iVideoUploadState = 0;
    bool m_bShowNoticeBar = false;
    bool m_bHasNotice = false;
    bool m_bElideNoticeOnResize = true;
    // Messages waiting for their turn in the view, in order.
    QList<CMessage> m_showQueue;
    // The pictures the user sent from this window, by canonical path.
    QSet<QString> m_ownPictures;
    QTimer m_showTimer;
    // Whether the view puts its waiting messages in once the queue is drained (the messages that
    // waited for the first show).
    bool m_flushWhenDrained = false;
};

}  // namespace KOVXU
