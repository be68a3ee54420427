// What the group windows of this library ask of the rest of the program: the current user, the
// friend manager (contact sections, black list, user search, address book), the message manager's
// short-message test, the stored groups and tree groups, the membership requests, the stranger
// profile window, and every modal box and modal run. One replaceable object; the default asks the
// program's managers and runs the standard boxes, so tests install their own and script the answers.
// GUI thread only.
#pragma once

#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Group/GroupRecords.h"
#include "client/services/Portal/TreeGroupRecords.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

class LoginManager;
class QDialog;
class QWidget;

namespace KOVXU {

class GroupUiServices
{
public:
    virtual ~GroupUiServices();

    // The current user.
    virtual bool IsOffline() const;
    virtual QString UserId() const;
    virtual QString ShowName() const;
    virtual QString FacePath() const;
    virtual bool IsMyNumRNSection() const;

    // The friends: the contact sections with their members, the built-in service contact's
    // account (never offered), friendship and the black list.
    virtual QMap<QString, FriendSectionInfo> FriendSections();
    virtual QString ServiceContactAccount();
    virtual bool IsFriend(const QString& userId);
    // The friend list's record of a friend (its nickname, memo and show name); empty for a stranger.
    virtual CFriendSummary FriendSummary(const QString& userId);
    virtual bool IsInBlackList(const QString& userId);
    // Whether the friend may get short messages.
    virtual bool CanSendShortMessage(const QString& userId);
    // The three address-book lists when they are at hand (true); otherwise false and nothing filled.
    virtual bool AddrBookLists(QList<AddrBookFriend>* friends, QList<AddrBookFriend>* strangers,
                               QList<AddrBookFriend>* others);
    // Asks the address-book server for the lists (they arrive through the friend manager's signal).
    virtual void RequestAddrBook();
    // The friend manager's user search (answers through signalSearchUsersResult) and the
    // request that adds a user again who is on the black list; their results.
    virtual int SearchUsers(const QMap<QString, QString>& conditions);
    virtual int AddOrRestoreFriend(const QString& userId);
    // The largest chat bar.
    virtual int MaxTempGroupMembers();

    // The stored groups: the members of a group (also of a tree group the user is not in; empty
    // for an unknown group or id), a member's display name in it; the tree groups the group
    // manager knows.
    virtual QMap<QString, CGroupMemberSummary> GroupMembers(const QString& groupId);
    virtual QString MemberDisplayName(const QString& groupId, const QString& userId);
    virtual QStringList TreeGroupIds();
    virtual CTreeGroupItem TreeGroup(const QString& groupId);

    // The membership requests; each returns the group logic's result code (1 sent).
    virtual int ApplyGroup(const QString& groupId, const CGroupMemberDetail& applicant, const QString& text);
    virtual int JoinGroupTree(const QString& account, const QString& groupId, const QString& relationId,
                              const QString& nick, const QString& text);
    virtual int AcceptApply(const QString& groupId, const QString& applicantId);
    virtual int RejectApply(const QString& groupId, const QString& applicantId, const QString& reason);
    // Asks the portal for one page of a tree group's members (the group logic asks for the rest).
    virtual int RequestTreeMembers(const QString& ownerId, const QString& groupId, const QString& relationId,
                                   const QString& page, const QString& pageSize);

    // The login manager whose login results and network changes the group windows follow; null
    // for none (the default is the program's).
    virtual LoginManager* Login();

    // A new profile window of a user who is no friend, loading the user's information, not shown;
    // null when the program has none.
    virtual QWidget* CreateStrangerProfile(const QString& userId);

    // Boxes. Icon types: 0 success, 1 warning, 2 failure, 3 none. ShowTip and AskQuestion return 1
    // for the left button ("确定"), 0 otherwise.
    virtual int ShowTip(QWidget* parent, const QString& title, const QString& text, int iconType);
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text, int iconType);
    // ShowMessage without waiting: the caller goes on (and may close) while the box is up.
    virtual void NoteMessage(QWidget* parent, const QString& title, const QString& text, int iconType);
    virtual int AskQuestion(QWidget* parent, const QString& title, const QString& text, int iconType);
    virtual void ShowToolTip(const QPoint& globalPos, const QString& text);
    // Runs any dialog modally; its exec result.
    virtual int Exec(QDialog* dialog);

    // The installed object, which the program's wiring installs (a window that finds none stops
    // the program).
    static GroupUiServices& Get();
    // Installs services (not owned; null removes them).
    static void Install(GroupUiServices* services);
};

}  // namespace KOVXU
