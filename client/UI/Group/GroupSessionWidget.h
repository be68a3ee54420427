// The group tab of the main window: two page buttons over the group list ("群组") and the
// chat-bar list ("聊吧"), the group search, and the create menu with "创建群" and "创建聊吧", each
// refused once the user owns the configured number of groups or chat bars (MaxCreateGroupSize,
// MaxCreateTempGroupSize). It creates fixed groups through the creation dialog and chat bars
// through the member picker (with an automatic name when none was typed), and on the creation
// answer adds the group to its list, or adds the chat bar, opens its window and invites the
// chosen members. It also opens the answer windows of other users' requests to join a group the
// user manages, tells the user of a rejected request, looks a group up by id and shows the error
// answers of the group service. Names from the server are shown escaped in every rich text.
// Modal boxes and runs go through GroupUiServices.
//
// GUI thread only.
#pragma once

#include "client/UI/Group/GroupSessionWidgetForm.h"
#include "client/logic/Group/GroupRecords.h"

#include "client/logic/Group/GroupAdapter.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <cstddef>
#include <initializer_list>
#include <string>

class QMenu;

namespace eLum {
class ELumNotifyInfo;
}

namespace KOVXU {

class AdmReceiveInFGrpDlg;
class FGroupDetailsDlg;

class GroupSessionWidget : public QWidget, public Ui_GroupSessionWidget
{
    Q_OBJECT
public:
    explicit GroupSessionWidget(QWidget* parent = nullptr);
    ~GroupSessionWidget() override;

    // The one instance (the broadcast composer connects to its share signal); null before it is made.
    static GroupSessionWidget* instance();

    GroupListWidget* groupListWidget() const { return grpGrpWidget; }
    SessionListWidget* sessionListWidget() const { return tmpSessionWidget; }
    QMenu* createMenu() const { return m_createMenu; }
    bool slideIdle() const { return m_slideIdle; }
    // The last network status the main window passed on (0 before the first).
    int netStatus() const { return m_netStatus; }
    // The chosen members of the chat bar whose creation answer is awaited.
    QMap<QString, QStringList> pendingMembers() const { return m_pendingMembers; }
    AdmReceiveInFGrpDlg* answerWindow(const QString& applicantId) const
    {
        return m_answerWindows.value(applicantId);
    }
    FGroupDetailsDlg* lookupWindow(const QString& groupId) const { return m_detailsWindows.value(groupId); }

    // The message the tab shows for an error code of the group service, per answer kind; empty for
    // an answer kind that shows nothing. A code the table does not know gets the general text.
    enum class ErrorKind { Apply, Invite, AcceptInvite, Quit, ChangeNick };
    static QString ErrorText(ErrorKind kind, uint code, bool chatBar);
    // The text of the box that tells of a rejected join request.
    static QString RejectionText(const QString& groupId, const QString& reason);

    // Cuts `bytes` (the code page's bytes) to at most `maxBytes`, on a character boundary.
    static void SplitTempGroupName(std::string& bytes, std::size_t maxBytes);

public slots:
    void on_gsTopButtonGroup_clicked(int buttonID);
    void onShowAnimationFinished();
    void onButtonMenuTriggered(QAction* action);
    void onCreateFGroupRequest();
    void onGetUiDataToCreateFGroup(const QStringList& texts);
    void onCreateTmpFGroupRequest(const QString& friendID);
    void onCreateRide8FromFGrpChatDlg(const QString& friendID) { onCreateTmpFGroupRequest(friendID); }
    void onCreateTmpGroup(const QMap<QString, QStringList>& members, const QString& groupId,
                          const QString& name);
    void onSucceedCreateFGroupReturn(const QString& error, const QString& groupId);
    void slot_NetworkStatus(int status);

    // Join requests, look-ups and errors.
    void onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group, const CGroupMemberDetail& applicant,
                                             const QString& message);
    void onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& reason);
    void onChangeReceiveDlg(const QString& userId, const QString& headPath);
    void onRemoveReceiveDlgMap(QObject* window);
    void onRemoveGroupDetailsDlgMap(QObject* window);
    void lookupProfile(const QString& groupID);
    void onGetGroupDetailByGroupId(const QString& error, const SearchListVec& items);
    void onFGroupApplyerReceiveErrorRequest(const CGroupDetail& group, uint code, const QString& reason);
    void onFGroupInviteReceiveErrorRequest(const CGroupDetail& group, uint code, const QString& reason);
    void onFGroupAcceptInviteReceiveErrorRequest(uint code, const QString& reason);
    void onQuitGroupReceiveErrorRequest(const CGroupDetail& group, uint code, const QString& reason);
    void onChangeMemberNickReceiveErrorRequest(uint code, const QString& reason);

signals:
    void signalShareToFriendGrpListWt_2(QString urlAndId, QString usedType);
    void signalShareToBroadcastGrpListWt_2(QString urlAndId, QString usedType);
    void sig_openFriendProInfo(QString systemId, QString userId);
    void sig_UpdateReceiveDlgHeadPic(QString strUserID, QString strHeadPath);

private:
    void initCreateMenu();
    void startSlideAnimation(QWidget* page);
    int ownedCount(std::initializer_list<int> types) const;
    void createTmpGroup(const QString& name);
    void showError(const QString& text, bool tipBox);
    void askToJoinLookedUp(const QStringList& ids);
    static void strangerInfoCallBack(void* context, eLum::ELumNotifyInfo* info);

    QMenu* m_createMenu = nullptr;
    bool m_slideIdle = true;
    QMap<QString, QStringList> m_pendingMembers;
    int m_netStatus = 0;
    QMap<QString, AdmReceiveInFGrpDlg*> m_answerWindows;
    QMap<QString, FGroupDetailsDlg*> m_detailsWindows;
    QMap<QString, GroupSearchItem> m_groupInfo;
    QString m_lookedUpGroupId;
    QStringList m_strangers;  // applicants whose stranger objects call back to this tab
};

}  // namespace KOVXU
