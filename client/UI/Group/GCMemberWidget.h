// The member panel beside a group's chat: one row per member (name, head picture, presence icon,
// the owner's and administrators' mark), kept current from the group manager, the friend manager
// and the login, ordered by one key (owner and administrators first, then presence, then the
// pinyin of the name), the members' presence asked every five minutes; its right-click menu
// (profile, friend invitation, the name in the group, removal) and double click. Every menu
// entry and confirmation works on the member the menu was opened for, looked up again by user id
// when it runs, so re-sorts and rebuilds meanwhile never make it act on another row. Rows are
// found through a user id hash. GUI thread only.
#pragma once

#include "client/UI/Group/ui_GCMemberWidget.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Login/LoginManager.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTimer;

namespace KOVXU {

class GCMemberWidget : public QWidget, public Ui::GCMemberWidget
{
    Q_OBJECT
public:
    static constexpr int kPresencePollMs = 300000;
    // After a login the members' presence is asked again this long after the list's own asking:
    // members who come back with the same restart of the operator are in by then.
    static constexpr int kRejoinPollMs = 30000;

    explicit GCMemberWidget(QWidget* parent = nullptr);
    ~GCMemberWidget() override;

    // Binds the panel to a group and asks for its member list.
    void setFGroupID(const QString& groupId);
    QString groupId() const { return m_groupId; }
    bool isChatBar() const { return m_chatBar; }
    // 0 chat bar, 1 fixed group, 2 pre-assigned group.
    int groupKind() const { return m_kind; }
    bool isManager() const { return m_manager; }

    void removeMember(const QString& userId);
    void setMemberDisplayName(const QString& userId, const QString& name);
    void setMemberActionsEnabled(bool enabled);
    // Rebuilds every row from the stored members.
    void readFGroupMemberList(const QString& groupId);
    // True when a member other than userId has the name as nick.
    bool isNoteNameUsed(const QString& name, const QString& userId) const;

    QStandardItemModel* memberModel() const { return m_model; }
    QMenu* memberMenu() const { return m_menu; }
    QStandardItem* findMemberItem(const QString& userId) const;
    // The member the last pop-up or double click was about (empty for none).
    QString savedMemberId() const { return m_savedId; }
    QTimer* presenceTimer() const { return m_presenceTimer; }
    QTimer* rejoinTimer() const { return m_rejoinTimer; }
    int openProfileCount() const { return m_profiles.size(); }

    static QString statusIconPath(int presence);
    static int presenceSortRank(int presence);
    // The one sort key of a row: "0" for owners and administrators, the presence rank, then the
    // lower-case pinyin of the name.
    static QString sortKey(int presence, const QString& name, bool manager);

signals:
    void siganlUpdateOnlineNumber(QString text, QString groupId, bool chatBar);
    void signalUpdateUserNickName(QString name);
    void sig_openFriendProInfo(QString sysId, QString userId);
    void sig_alterFGroupMemberNoteInfo(QString groupId, int page, bool flag);
    void sig_chatWithGMebmber(QString userId);
    void signalLookSelfDetails();

public slots:
    void onSucceedGetFGroupMemberList(const QString& groupId, const int& result, const QString& reason);
    void onSucceedGetPartFGroupMemberList(const QString& groupId, GroupMemberVec members);
    void onOtherMemberReceiveOtherMemberChangeNick(const CGroupDetail& group,
                                                   const CGroupMemberDetail& member);
    void onNewMemberEnter(const CGroupDetail& group, const CGroupMemberDetail& member, const QString& way);
    void onSucceedReceivedAlterNoteName(const QString& text, const CGroupDetail& group,
                                        const CGroupMemberDetail& member);
    void onSucceedAdmKickMemberResult(const QString& error, const QString& userId, const QString& groupId);
    void onMyDragedOutByAdmOtherReceiveNotice(const QString& error, const QString& groupId,
                                              const QString& userId);
    void onSucceedGetFGrpMemberPSstatus(const QString& groupId, const GroupMemberVec& members, int result,
                                        const QString& reason);
    void onSucceedReceiveFriendsStatus(const QString& userId, const CFriendSummary& summary);
    void onSucceedReceiveUserStatus(int show);
    void onGroupMemberFaceDownload(const QString& userId, const QString& path);
    void onGroupMemberInfo(const QString& userId);
    void onLoginResult(E_Login_Result result, const QString& text);
    void onTimerRequestMemberPsStatus();

    void onMemberTreeViewCustomContextMenuRequested(const QPoint& pos);
    void onMemberRightMenuTriggered(QAction* action);
    void onDoubleClickFMember(const QModelIndex& index);
    void lookFGroupMemberDetails(bool isFriend);
    void lookFGroupMemberDetails();
    void onRemoveFMemberDetailsDlgMap(QObject* dialog);
    void alterFGroupMemberNoteInfo(const QString& userId);
    void inviateFGroupMemberAsFriend();
    void AdmRequestDragOutMemberFromFGroup();

private:
    void requestMemberList();
    QStandardItem* appendRow(const QString& userId, const QString& name);
    void removeRowOf(const QString& userId);
    void setHead(QStandardItem* item, QString path, const char* error);
    void setManagerMark(QStandardItem* item, int affiliation);
    QString friendIcon(const QString& userId);
    void InsertDataItem(const CGroupMemberDetail& detail);
    void CompareModelMemberInfo(const QString& groupId, const CGroupMemberDetail& detail);
    void sortMembers();
    void emitOnlineNumber();
    QString ownId() const;
    // The saved member's row, looked up again; null when the member has no row any more.
    QStandardItem* savedItem() const;
    void offlineTip(const char* text);

    QString m_groupId;
    bool m_manager = false;
    bool m_chatBar = false;
    int m_kind = 1;
    QStandardItemModel* m_model;
    QHash<QString, QStandardItem*> m_rows;
    QString m_savedId;
    QMenu* m_menu;
    QTimer* m_presenceTimer = nullptr;
    QTimer* m_rejoinTimer = nullptr;  // the second asking after a login (single shot)
    QMap<QString, QPointer<QWidget>> m_profiles;
};

}  // namespace KOVXU
