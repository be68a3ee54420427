// The member objects: a member loaded from its stored row with its picture and presence, its
// display name, the member stores, and the requests for the own nick, details and a private
// message; and the member names the message logic asks the group manager for.
#include "client/core/KovPathFunctions.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBGroup.h"
#include "client/db/DBMessage.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/GroupAdapter.h"
#include "client/logic/Message/GroupMemberNames.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/platform/compframe/ScriptHost.h"

#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace {

// Most tests write rows first, with StoreMember into the group tables and StoreProfile into the
// contact table, then build a CGroupMember from a group id and a user id and check what it took
// from each. The store test goes the other way, through the static saves of CGroupMember and
// CGroup, and reads the result back. Requests run against a scripted host that records the
// commands. The own user is "me", with the system id "sys-me" as the key of the contact rows.
class CGroupMemberTest : public grouptest::ManagerFixture
{
protected:
    // Puts the member in group g1 with the status "invite", which the loading test expects back as
    // the member's proceeding. A failed ASSERT_EQ leaves only this helper, not the test that
    // called it, so later expectations still run.
    static void StoreMember(const char* userId, const QString& nick, const char* affiliation = "member")
    {
        GroupMemberRow row;
        row.groupID = QStringLiteral("g1");
        row.memberUserID = QString::fromLatin1(userId);
        row.memberNick = nick;
        row.affiliation = QString::fromLatin1(affiliation);
        row.status = QStringLiteral("invite");
        ASSERT_EQ(DBGroup::DB_Group_SaveGroupSingleMemberInfo(QString(), row), 1);
    }
    // The profile belongs to the user and not to a group: it is saved under "sys-me" and meets the
    // member row through the same user ID.
    static void StoreProfile(const char* userId, const char* nick, const QString& face, const char* faceUrl)
    {
        OtherContactInfoRow row;
        row.friendUserID = QString::fromLatin1(userId);
        row.nickName = QString::fromUtf8(nick);
        row.face = face;
        row.faceURL = QString::fromLatin1(faceUrl);
        ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(QStringLiteral("sys-me"), row), 1);
    }
};

TEST_F(CGroupMemberTest, DisplayNameFallsFromNickToOwnNameProfileNickAndUserId)
{
    StoreMember("me", QString());
    StoreMember("nicked", QStringLiteral("Nick"));
    StoreMember("profiled", QString());
    StoreProfile("profiled", "Pro", QString(), "");
    StoreMember("unknown", QString());
    // The rows take the sources away one by one: "nicked" has a nick in its member row, "profiled"
    // has an empty one and falls to the profile's "Pro", and "unknown" has neither and ends at its
    // user ID.
    const struct
    {
        const char* user;
        const char* name;
    } cases[] = {{"me", "me"}, {"nicked", "Nick"}, {"profiled", "Pro"}, {"unknown", "unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(CGroupMember(QStringLiteral("g1"), QString::fromLatin1(c.user)).GetDisplayName(),
                  QString::fromLatin1(c.name))
            << c.user;

    // The message logic's member names come from the manager: a stored member's display name,
    // nothing for a member that is not stored.
    EXPECT_EQ(GroupMemberNames::DisplayName(QStringLiteral("g1"), QStringLiteral("nicked")), "Nick");
    // "unknown" has a row but no name, so its ID is shown; "nobody" has no row and gives an empty
    // string. A caller can therefore tell a nameless member from one that is not stored.
    EXPECT_EQ(GroupMemberNames::DisplayName(QStringLiteral("g1"), QStringLiteral("unknown")), "unknown");
    EXPECT_TRUE(GroupMemberNames::DisplayName(QStringLiteral("g1"), QStringLiteral("nobody")).isEmpty());
}

TEST_F(CGroupMemberTest, LoadsRowPictureAndPresenceAndNeverAPathOutsideItsFolder)
{
    StoreMember("ann", QStringLiteral("Ann"), "admin");
    StoreMember("pat", QString());
    StoreMember("eve", QString());
    StoreMember("lone", QString());
    StoreProfile("ann", "", QStringLiteral("ann.jpg"), "http://faces/ann");
    StoreProfile("pat", "", QStringLiteral("PortraitID_3.png"), "");
    StoreProfile("eve", "", QStringLiteral("../../evil.jpg"), "http://faces/eve");
    // Presence is no part of the stored row. The manager holds it per group and user, so it is set
    // there before the member is loaded; pat gets none and must report the default 8.
    ASSERT_TRUE(mgr->SetMemberPresence(QStringLiteral("g1"), QStringLiteral("ann"), 1));

    CGroupMember ann(QStringLiteral("g1"), QStringLiteral("ann"));
    EXPECT_EQ(ann.GetMemberUserID(), "ann");
    EXPECT_EQ(ann.GetMemberNick(), "Ann");
    EXPECT_EQ(ann.GetMemberCode(), Affiliation_Admin);
    EXPECT_EQ(ann.GetMemberProceeding(), "invite");
    // An ordinary face name is looked up in the contact face folder of the own user "me", not in
    // one of ann's.
    EXPECT_EQ(ann.GetMemberLogoPath(), GetClientPath(kPathUserContactFace, QStringLiteral("me")) + "ann.jpg");
    EXPECT_EQ(ann.GetMemberLogoURL(), "http://faces/ann");
    EXPECT_EQ(ann.GetMemberPresence(), 1);

    CGroupMember pat(QStringLiteral("g1"), QStringLiteral("pat"));
    // A built-in portrait takes another road: its folder needs no user, and its file name also
    // serves as the logo URL, here where the profile has no URL.
    EXPECT_EQ(pat.GetMemberLogoPath(), GetClientPath(kPathFriendPortrait) + "PortraitID_3.png");
    EXPECT_EQ(pat.GetMemberLogoURL(), "PortraitID_3.png");
    EXPECT_EQ(pat.GetMemberPresence(), 8);

    // A stored face that is no single file name gives no picture.
    CGroupMember eve(QStringLiteral("g1"), QStringLiteral("eve"));
    // Joined to the face folder, "../../evil.jpg" would climb two levels out of it, so the name
    // has to be dropped and not appended.
    EXPECT_TRUE(eve.GetMemberLogoPath().isEmpty());

    // A non-friend without a stored profile: the row's fields, no picture, and false.
    CGroupMember lone;
    EXPECT_FALSE(lone.LoadGroupMemberFromDB(QStringLiteral("g1"), QStringLiteral("lone")));
    // The false above does not mean that nothing was loaded: lone's fields are filled all the
    // same. An empty user ID, as for "nobody" below, is what marks a member without a row.
    EXPECT_EQ(lone.GetMemberUserID(), "lone");
    EXPECT_TRUE(lone.GetMemberLogoPath().isEmpty());

    // A member that is not stored keeps the defaults.
    CGroupMember missing;
    EXPECT_FALSE(missing.LoadGroupMemberFromDB(QStringLiteral("g1"), QStringLiteral("nobody")));
    EXPECT_TRUE(missing.GetMemberUserID().isEmpty());
    EXPECT_EQ(missing.GetMemberPresence(), 8);
}

TEST_F(CGroupMemberTest, StoresWriteWhatIsKnownAndQuotesReadBackIntact)
{
    CGroupMemberDetail member;
    member.m_strUserID = QStringLiteral("q");
    // The quotes, the semicolon and the dashes would end or cut short an SQL statement made by
    // pasting the text in. Equality after the load shows that the nick was kept as plain data.
    member.m_strNick = QStringLiteral("O'Neil \"Q\"; --");
    member.m_nAffiliation = Affiliation_Admin;
    ASSERT_TRUE(CGroupMember::Save2DB(QStringLiteral("g1"), member));
    // A later save without an affiliation or nick keeps the stored ones.
    CGroupMemberDetail later;
    // Only the user ID and the description are set here. The save has to merge: an empty nick or
    // an unset affiliation means "not known", and writing them as they are would wipe the nick and
    // turn the admin into something else.
    later.m_strUserID = QStringLiteral("q");
    later.m_strDesc = QStringLiteral("desc");
    ASSERT_TRUE(CGroupMember::Save2DB(QStringLiteral("g1"), later));
    CGroupMember stored(QStringLiteral("g1"), QStringLiteral("q"));
    EXPECT_EQ(stored.GetMemberNick(), member.m_strNick);
    EXPECT_EQ(stored.GetMemberCode(), Affiliation_Admin);
    EXPECT_EQ(stored.GetMemberDesc(), "desc");

    // The same through the batch store of a member page: a new row and a stored one.
    CGroupMemberDetail fresh;
    fresh.m_strUserID = QStringLiteral("r");
    fresh.m_strNick = QStringLiteral("\"R\" ') or 1=1 --");
    fresh.m_nAffiliation = Affiliation_Member;
    CGroupMemberDetail again;
    // This entry has no nick, so q's stored one must survive the batch as well, while the
    // proceeding changes to "apply". The batch thus inserts r and updates q in one call.
    again.m_strUserID = QStringLiteral("q");
    again.m_strProceeding = QStringLiteral("apply");
    again.m_nAffiliation = Affiliation_Admin;
    ASSERT_TRUE(CGroup::SaveGroupMembers2DB(QStringLiteral("g1"), {fresh, again}));
    EXPECT_EQ(CGroupMember(QStringLiteral("g1"), QStringLiteral("r")).GetMemberNick(), fresh.m_strNick);
    const CGroupMember both(QStringLiteral("g1"), QStringLiteral("q"));
    EXPECT_EQ(both.GetMemberNick(), member.m_strNick);
    EXPECT_EQ(both.GetMemberCode(), Affiliation_Admin);
    EXPECT_EQ(both.GetMemberProceeding(), "apply");
    // A second row for q would also satisfy the field checks above, so the ID is counted: the
    // batch must have updated the row and not added one.
    EXPECT_EQ(CGroup::StoredMemberIDs(QStringLiteral("g1")).count(QStringLiteral("q")), 1);

    // The user ID comes first and the group second, the reverse of the constructor and of Save2DB.
    // Both are strings, so the compiler does not notice a swap.
    ASSERT_TRUE(CGroupMember::DeleteFromDB(QStringLiteral("q"), QStringLiteral("g1")));
    EXPECT_TRUE(CGroupMember(QStringLiteral("g1"), QStringLiteral("q")).GetMemberUserID().isEmpty());

    // The picture as the profile: the file name of the path; a built-in portrait has no address.
    const struct
    {
        // The cases run in order on the same profile row, each overwriting the one before. The
        // last has an empty path and must clear the "PortraitID_2.png" left by the second, and its
        // URL is not stored either, as there is no picture for it.
        const char* path;
        const char* url;
        const char* face;
        const char* faceUrl;
    } faces[] = {{"/x/ContactFace/q.jpg", "http://faces/q", "q.jpg", "http://faces/q"},
                 {"/res/FriendPortrait/PortraitID_2.png", "PortraitID_2.png", "PortraitID_2.png", ""},
                 {"", "http://faces/q", "", ""}};
    for (const auto& f : faces) {
        CGroupMemberDetail face;
        face.m_strUserID = QStringLiteral("q");
        face.m_strLogoPath = QString::fromLatin1(f.path);
        face.m_strLogoURL = QString::fromLatin1(f.url);
        // The member row of q is already deleted at this point. The save still works, since the
        // picture goes into the contact row and needs no group membership.
        ASSERT_TRUE(CGroupMember::SaveFace2DB(face));
        // A new row for each case keeps values of the previous read from passing as stored ones.
        OtherContactInfoRow row;
        DBContactInfo::DB_SNS_GetSingleOtherContactInfo(QStringLiteral("sys-me"), row, QStringLiteral("q"));
        EXPECT_EQ(row.face, QString::fromLatin1(f.face)) << f.path;
        EXPECT_EQ(row.faceURL, QString::fromLatin1(f.faceUrl)) << f.path;
    }
}

TEST_F(CGroupMemberTest, RequestsGoAsTheirCommandsAndAPrivateMessageIsStoredWithADatedRow)
{
    compframe::ScriptHost host;
    StoreMember("me", QStringLiteral("Old"));
    StoreMember("bob", QStringLiteral("Bob"));
    CGroupMember self(QStringLiteral("g1"), QStringLiteral("me"));
    CGroupMemberDetail nick;
    nick.m_strUserID = QStringLiteral("me");
    nick.m_strNick = QStringLiteral("Old");
    EXPECT_FALSE(self.Request_SetMemberNick(nick));  // unchanged: nothing sent
    EXPECT_TRUE(host.CallsOf("ExecuteCommand").empty());
    nick.m_strNick = QStringLiteral("New");
    EXPECT_TRUE(self.Request_SetMemberNick(nick));
    CGroupDetail group;
    group.m_strGroupID = QStringLiteral("g1");
    group.m_nMsgPolicy = 2;
    CGroupMemberDetail detail;
    detail.m_strDesc = QStringLiteral("about me");
    EXPECT_TRUE(self.Request_SetDetail(group, detail));

    CGroupMember bob(QStringLiteral("g1"), QStringLiteral("bob"));
    EXPECT_TRUE(
        bob.Request_SendPrivateMessage(QStringLiteral("psst"), QString(), QString(), QString(), QString()));
    const auto calls = host.CallsOf("ExecuteCommand");
    // Three calls, as the unchanged nick added none: 430 sets the nick, 431 the details and 433
    // sends the private message. The assertion stops the test before the indexing below could run
    // past the end.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].id, 430);
    EXPECT_NE(calls[0].input.find("New"), std::string::npos);
    EXPECT_EQ(calls[1].id, 431);
    EXPECT_NE(calls[1].input.find("about me"), std::string::npos);
    EXPECT_EQ(calls[2].id, 433);
    EXPECT_NE(calls[2].input.find("psst"), std::string::npos);

    // The stored row has an id of its own and a dated time stamp.
    QList<MessageRecordRow> rows;
    DBMessage::DB_MSG_GetMsgRecord(QStringLiteral("me"), QStringLiteral("bob"), rows, -1, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].msgID.isEmpty());
    EXPECT_EQ(rows[0].msgContent, "psst");
    // The parse is valid only if the whole text fits the pattern, so a time without its date would
    // fail here.
    EXPECT_TRUE(QDateTime::fromString(rows[0].msgTime, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid())
        << rows[0].msgTime.toStdString();

    // A refused send stores nothing; offline nothing is sent.
    host.SetCommandAnswer(kGroupServiceId, 433, -1, std::string());
    EXPECT_FALSE(
        bob.Request_SendPrivateMessage(QStringLiteral("again"), QString(), QString(), QString(), QString()));
    // Emptied so that the row of the first query cannot count towards the second.
    rows.clear();
    DBMessage::DB_MSG_GetMsgRecord(QStringLiteral("me"), QStringLiteral("bob"), rows, -1, 0);
    EXPECT_EQ(rows.size(), 1);
    // Status 8 puts the own user offline. CUser is a singleton, so this holds for all requests
    // after it and has to come last.
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 8);
    EXPECT_FALSE(self.Request_SetDetail(group, detail));
    EXPECT_FALSE(
        bob.Request_SendPrivateMessage(QStringLiteral("late"), QString(), QString(), QString(), QString()));
    // Three accepted calls and the refused one make four; the two offline requests must not add to
    // them.
    EXPECT_EQ(host.CallsOf("ExecuteCommand").size(), 4u);
}

}  // namespace

namespace {

// A stranger's summary fills in a member's nick; the request outlives the object that asked, is
// let go when its answer comes, and one dropped at a login is never touched again.
TEST_F(CGroupMemberTest, StrangerSummaryStoresTheNickOnceAndOutlivesTheAsker)
{
    // The request goes through the strangers of this service, so it has to run first. It is a
    // singleton and is stopped again at the end of the test.
    eLum::PersonService::GetInstance().Start();
    QStringList nicks;
    // Each signal becomes one "group user nick" entry, so comparing the list checks how often the
    // signal came as well as what it carried.
    QObject::connect(mgr, &CGroupMgr::signalSetMemberNick,
                     [&](const QString& g, const QString& u, const QString& n) {
                         nicks << g + QLatin1Char(' ') + u + QLatin1Char(' ') + n;
                     });
    {
        // The asker lives only inside this block. The request is still pending after it, so it
        // cannot depend on any member object.
        CGroupMember asker(QStringLiteral("g1"), QStringLiteral("bob"));
        CGroupMember::RequestStrangerSummary(QStringLiteral("g1"), QStringLiteral("stranger"));
    }
    EXPECT_EQ(CGroupMember::PendingStrangerRequests(), 1);
    auto* stranger = dynamic_cast<eLum::Stranger*>(
        eLum::PersonService::GetInstance().GetStrangerManager()->GetPerson(QStringLiteral("stranger")));
    ASSERT_NE(stranger, nullptr);
    // The nick has to be in the summary before Notify, because the notification itself carries
    // only a result and the handler reads the name from the stranger.
    stranger->EnsureSummary()->SetNickName(QStringLiteral("Stran \"ger\""));
    eLum::ELumNotifyInfo info;
    info.Result = true;
    stranger->Notify(info);
    // The first answer has let the request go, so this second one must find no listener; otherwise
    // the list below would hold two entries.
    stranger->Notify(info);
    EXPECT_EQ(nicks, QStringList{QStringLiteral("g1 stranger Stran \"ger\"")});
    // This test stores no row for the stranger, so the nick read here was written by the answer.
    EXPECT_EQ(CGroupMember(QStringLiteral("g1"), QStringLiteral("stranger")).GetMemberNick(),
              QStringLiteral("Stran \"ger\""));
    EXPECT_EQ(CGroupMember::PendingStrangerRequests(), 0);

    // Asked again, then the next login drops the request: a late answer changes nothing.
    CGroupMember::RequestStrangerSummary(QStringLiteral("g2"), QStringLiteral("stranger"));
    ASSERT_TRUE(mgr->Init());
    EXPECT_EQ(CGroupMember::PendingStrangerRequests(), 0);
    // Were the dropped request still connected, this would add a "g2 stranger" entry and the size
    // would be 2.
    stranger->Notify(info);
    EXPECT_EQ(nicks.size(), 1);
    eLum::PersonService::GetInstance().Stop();
}

}  // namespace
