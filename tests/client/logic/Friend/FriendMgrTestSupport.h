// Fixture of the friend manager suites: a private user data root and program folder (the settings
// fixture), the current user logged in as "me" with system id "sys-me", and helpers that store
// friends, strangers, sections and waiting requests the way the address-book answers leave them.
#pragma once

#include "client/core/KovAuthMgr.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBSection.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "tests/client/db/SettingsTestSupport.h"

#include <QtCore/QStringList>

// Gives the friend manager suites a door to the manager's private members and a fixture with a
// logged-in user and table-writing helpers. The order in a test matters: the helpers write rows
// under the account kOwn, and a following Init or LoadFromDB makes the manager see them. The
// manager is a singleton shared by the tests, so the fixture resets it at the end. The accessors
// return references, so a write through them changes the live state directly, without signals or
// database writes.
class CFriendMgrTestAccess
{
public:
    static QMap<QString, CFriendSummary>& Friends(CFriendMgr* m) { return m->m_mapFriend; }
    static QMap<QString, CFriendSummary>& NeedSelfConfirm(CFriendMgr* m) { return m->m_mapNeedSelfConfirm; }
    static QMap<QString, CFriendSummary>& NeedOtherConfirm(CFriendMgr* m) { return m->m_mapNeedOtherConfirm; }
    static QString& TimeStamp(CFriendMgr* m) { return m->m_strTimeStamp; }
    static QString& Version(CFriendMgr* m) { return m->m_strVersion; }
    static QList<AddrBookFriend>& AddrBookFriends(CFriendMgr* m) { return m->m_listAddrBookFriend; }
    static AddrBookInfoMap& AddrBook(CFriendMgr* m) { return m->m_mapAddrBook; }
    static QList<QString>& AddOrRestore(CFriendMgr* m) { return m->m_listAddOrRestore; }
    // The map holds raw pointers, so taking an entry out does not delete the request; whoever
    // takes it has to.
    static QMap<QString, AddFriendReq*>& AddSended(CFriendMgr* m) { return m->m_mapAddSended; }
};

namespace friendtest {

inline const QString kOwn = QStringLiteral("sys-me");

// The helpers are static and need no manager, so rows can be stored before it has been
// initialised.
class FriendFixture : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Written after the base has made the private folder and before the manager is fetched.
        // Tests rely on these values, such as 90001 for the secretary.
        WriteConfig(
            "[Friend]\nSecretaryAccount=90001\nMailDomain=mail.test\nServiceMail=svc@mail.test\n"
            "CompanyName=TestCo\n");
        // Online by default; a test that needs another presence logs in again.
        Login(7);
        mgr = CFriendMgr::GetInstance();
    }

    void TearDown() override
    {
        // Comes before Init: slots connected by tests may refer to locals that are gone by now,
        // and a signal during the reset would reach them.
        QObject::disconnect(mgr, nullptr, nullptr, nullptr);
        // An empty account leaves no friends behind for the next test.
        mgr->Init(QString());
        SettingsFixture::TearDown();
    }

    // The current user logged in with a presence (8 is offline).
    static void Login(int show)
    {
        // The session and the current user are kept in two singletons, and both must name the same
        // account.
        KovAuthMgr::GetInstance().SetAuthInfo(kOwn, QStringLiteral("me"), QStringLiteral("tok"), 30);
        CUser::GetInstance()->Init(kOwn, QStringLiteral("me"), QStringLiteral("tok"), show);
    }

    // friendtype 0 is a friend and 2 a stranger. Nickname and signature are derived from the user
    // id, so bob gets nick-bob and sign-bob.
    static void StoreFriend(const QString& sysID, const QString& userID, int friendtype = 0,
                            const QString& mobile = QString())
    {
        FriendBaseInfo row;
        row.sysID = sysID;
        row.userID = userID;
        row.friendtype = friendtype;
        row.nickName = QStringLiteral("nick-") + userID;
        row.signature = QStringLiteral("sign-") + userID;
        row.primaryMobile = mobile;
        // A fatal assertion leaves this helper but not the calling test, which goes on without the
        // row.
        ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendInfo(kOwn, row), 1);
    }

    // Adds one section and its memberships to those already there. Both saves take a complete
    // list, so the stored entries are read first and handed back with the new ones. An id stored
    // twice is not merged.
    static void StoreSection(const QString& id, const QString& name, const QStringList& memberSysIDs)
    {
        QList<ContactSectionInfo> sections;
        DBSection::DB_Section_GetSectionInfo(kOwn, sections);
        ContactSectionInfo s;
        s.contactSectionID = id;
        s.name = name;
        sections.append(s);
        DBSection::DB_Section_SaveSection(kOwn, sections);
        QList<ContactSectionMemberInfo> members;
        DBSection::DB_Section_GetSectionMemberList(kOwn, members);
        for (const QString& sys : memberSysIDs) {
            ContactSectionMemberInfo m;
            m.contactSectionID = id;
            m.friendSysID = sys;
            members.append(m);
        }
        DBSection::DB_Section_SaveSectionMemberList(kOwn, members);
    }

    // friendShip 1: waiting for the other side; 2: waiting for the user.
    static void StoreWaiting(const QString& sysID, const QString& userID, int friendShip,
                             const QString& time = QStringLiteral("2026-03-04T05:06:07"))
    {
        OtherContactInfoRow row;
        row.friendSysID = sysID;
        row.friendUserID = userID;
        row.nickName = QStringLiteral("wait-") + userID;
        row.friendShip = friendShip;
        // Kept in the ISO form with a T, which the manager shows with a space.
        row.addFriendTime = time;
        ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(kOwn, row), 1);
    }

    CFriendMgr* mgr = nullptr;
};

}  // namespace friendtest
