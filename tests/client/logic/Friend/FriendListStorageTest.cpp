// Storing a changed friend list and a friend's profile: sections and memberships, friends that
// vanished, the face columns of each kind of picture value, the people on either side of a
// pending request, the stored versions, and which pictures are fetched again.
#include "client/core/UrlConfigMap.h"
#include "client/db/DBMessage.h"
#include "client/db/DBSection.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/services/CAB/CABApi.h"

#include "FriendMgrTestSupport.h"

#include <QtCore/QFile>

using friendtest::kOwn;

namespace {

// Runs the storing half of the friend manager against a per-test database. A test builds a contact
// list answer or a profile by hand, passes it to UpdateDB or SaveFriendDetailToFriendDB, and reads
// the tables back through the DB classes. Storing and loading are separate steps: UpdateDB writes
// rows, and LoadFromDB brings rows into the manager's maps, so a check of friends or pending
// people after a new list needs the reload in between. The fixture also replaces the picture
// download with a recorder, which turns "is fetched again" into a comparison of URLs.
AddingFriendInfo Profile(const QString& sysID, const QString& userID, const QString& photo = QString())
{
    AddingFriendInfo p;
    p.ID = sysID;
    p.A = userID;
    p.DN = QStringLiteral("dn-") + userID;
    p.N = QStringLiteral("n-") + userID;
    p.PU = photo;
    p.HL = QStringLiteral("1");
    p.M.DN = QStringLiteral("memo-") + userID;
    p.M.PNs = QStringLiteral("139");
    return p;
}

// The members are system ids, the value Profile puts in ID, not the user ids it puts in A.
ContactListItem List(const QString& id, const QString& name, const QStringList& sysIDs)
{
    ContactListItem l;
    l.ContactListID = id;
    l.Name = name;
    l.FriendIDs = sysIDs;
    return l;
}

// Adds a known picture server and a recording download hook to the friend fixture, plus readers
// that go straight to the tables and so do not depend on what the manager holds in memory.
class FriendListStorage : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        // The picture server the login answer names.
        UrlConfigMap::GetInstance().Replace({{"rifurl", "http://pics.example/"}});
        // The lambda captures this, so the hook must not outlive the fixture object; TearDown
        // takes it out again.
        CAB_SetAvatarTransferHooks(nullptr,
                                   [this](qint32, const QString& url, const QString&, const RequestContext&) {
                                       downloads << url;
                                       return 0;
                                   });
    }
    void TearDown() override
    {
        CAB_SetAvatarTransferHooks(nullptr, nullptr);
        // The URL map is a singleton, so the entry would otherwise stay for the next test.
        UrlConfigMap::GetInstance().Replace({});
        FriendFixture::TearDown();
    }

    static QList<ContactSectionInfo> Sections()
    {
        QList<ContactSectionInfo> out;
        DBSection::DB_Section_GetSectionInfo(kOwn, out);
        return out;
    }
    // Looks up by system id and ignores the call's result. A friend without a row comes back as
    // the default row, which is why the tests read an empty userID as "not stored".
    static FriendBaseInfo Row(const QString& sysID)
    {
        FriendBaseInfo row;
        DBContactInfo::DB_SNS_GetSingleFriendBaseInfo(kOwn, sysID, row);
        return row;
    }
    static QString Config(const QString& key)
    {
        ConfigPair pair;
        DBUserConfig::DB_Config_GetConfig(key, pair);
        return pair.second;
    }

    // Requested picture URLs in call order. A test with two phases clears it between them.
    QStringList downloads;
};

// Covers a list with profiles but no sections, first on an empty store and then on one that has
// sections. The default section is made up in the first case and nothing is replaced in the
// second.
TEST_F(FriendListStorage, AFirstListWithoutContactListsStoresTheDefaultSectionAndEveryProfile)
{
    mgr->Init(kOwn);
    Msg_CAB2APP_GetContactLists answer;
    answer.FPs << Profile("s1", "alice") << Profile("s2", "bob");
    answer.T = "T1";
    answer.LV = "V1";
    EXPECT_EQ(mgr->UpdateDB(answer), 0);

    const QList<ContactSectionInfo> sections = Sections();
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].contactSectionID, "0");
    EXPECT_EQ(sections[0].name, QStringLiteral("我的好友"));
    EXPECT_EQ(Row("s1").userID, "alice");
    EXPECT_EQ(Row("s1").memoName, "memo-alice");
    EXPECT_EQ(Row("s1").memoPhone, "139");
    EXPECT_EQ(Row("s2").nickName, "dn-bob");
    EXPECT_EQ(Config("ContactListTimeStamp"), "T1");
    EXPECT_EQ(Config("ContactListVersion"), "V1");
    // The members are not changed here; the reload reads the stored values.
    EXPECT_TRUE(CFriendMgrTestAccess::TimeStamp(mgr).isEmpty());

    // A later list without contact lists leaves the stored sections alone.
    mgr->LoadFromDB(kOwn);
    // Appended to the stored default section, so two sections exist before the next update.
    StoreSection("7", "Seven", {});
    answer.T = "T2";
    mgr->UpdateDB(answer);
    // Still "0" and "7". Had the second list been handled like the first, "7" would be gone.
    EXPECT_EQ(Sections().size(), 2);
    EXPECT_TRUE(mgr->isFriend("alice") && mgr->isFriend("bob"));
}

// A list with sections is taken as the whole truth: stored sections give way to the listed ones,
// and a friend it no longer names loses the row, the membership and the message session.
TEST_F(FriendListStorage, ContactListsReplaceSectionsAndVanishedFriendsLoseRowsAndMessages)
{
    StoreFriend("s1", "alice");
    // bob2 appears in neither the sections nor the profiles of the answer below, so he is the
    // friend that vanishes.
    StoreFriend("s2", "bob2");
    MessageSessionRow session;
    session.msgID = "m1";
    session.sessionID = "bob2";
    session.IDType = 0;
    session.msgTime = "2026-01-01 10:00:00";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kOwn, session), 1);
    // The second session belongs to the secretary account of the fixture's settings, which the
    // answer does not name either.
    session.msgID = "m2";
    session.sessionID = "90001";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kOwn, session), 1);
    mgr->Init(kOwn);
    // With 90001 among the friends but absent from the answer, the survival of its session shows
    // that the built-in contact is not treated as a vanished friend.
    mgr->GetFriendSectionList();  // the secretary joins the friends

    Msg_CAB2APP_GetContactLists answer;
    // Section "0" comes twice. The first entry decides the section, and its empty name becomes the
    // default name; the second adds no section and its name "Again" is dropped, but its member s9
    // still counts. Three entries thus give two sections and two memberships.
    answer.LMs << List("0", "", {"s1"}) << List("5", "Work", {}) << List("0", "Again", {"s9"});
    answer.FPs << Profile("s1", "alice") << Profile("s9", "zed");
    answer.T = "T1";
    mgr->UpdateDB(answer);

    const QList<ContactSectionInfo> sections = Sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].name, QStringLiteral("我的好友"));
    EXPECT_EQ(sections[1].contactSectionID, "5");
    QList<ContactSectionMemberInfo> members;
    DBSection::DB_Section_GetSectionMemberList(kOwn, members);
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[1].friendSysID, "s9");

    EXPECT_TRUE(Row("s2").userID.isEmpty());
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetMsgSessionRecord(kOwn, sessions);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].sessionID, "90001");
    // StoreFriend wrote nick-alice, so dn-alice shows that the row of a friend who stays is
    // updated from the profile.
    EXPECT_EQ(Row("s1").nickName, "dn-alice");
    EXPECT_EQ(Row("s9").userID, "zed");

    mgr->LoadFromDB(kOwn);
    // The ids come in string order, where digits sort before letters, so the secretary stands
    // first.
    EXPECT_EQ(mgr->GetFriendList(), (QList<QString>{"90001", "alice", "zed"}));
}

// One profile for each form of picture value: a built-in portrait id, a server address, an address
// of another form, and none.
TEST_F(FriendListStorage, FaceColumnsFollowThePictureValue)
{
    mgr->Init(kOwn);
    Msg_CAB2APP_GetContactLists answer;
    answer.FPs << Profile("s1", "alice", "PortraitID_3")
               << Profile("s2", "bob", "http://ab.example/v1/photos/profiles/bob?size=1")
               << Profile("s3", "carol", "ftp://odd") << Profile("s4", "dave");
    mgr->UpdateDB(answer);

    // A portrait id names a local picture: it goes to the face column with .png added, and the URL
    // column stays empty.
    EXPECT_EQ(Row("s1").face, "PortraitID_3.png");
    EXPECT_EQ(Row("s1").faceURL, "");
    // Scheme and host are cut off and the owner is appended as a query parameter. The id added is
    // the system id s2, not the user id bob.
    EXPECT_EQ(Row("s2").faceURL, "/v1/photos/profiles/bob?size=1&DorvexUserID=s2");
    // An address of a form that is not recognised is stored unchanged.
    EXPECT_EQ(Row("s3").faceURL, "ftp://odd");
    EXPECT_EQ(Row("s4").faceURL, "");
}

// Starts with carol waiting for the other side and dave waiting for the user. The first answer
// names erin and dave, so carol must go, and an empty answer then removes the rest.
TEST_F(FriendListStorage, PendingPeopleAreStoredAndWithdrawnOnesRemoved)
{
    StoreWaiting("s3", "carol", 1);
    StoreWaiting("s4", "dave", 2);
    mgr->Init(kOwn);

    Msg_CAB2APP_GetContactLists answer;
    PendingFriendInfo sub;
    sub.Profile = Profile("s5", "erin");
    // Stored one higher: 3 in the profile is read back as 4 in addfriendPrivacy.
    sub.Profile.FP = 3;
    sub.CT = "2026-05-06T07:08:09";
    // Subs holds people who have yet to answer the user, stored with friendShip 1 and loaded into
    // NeedOtherConfirm.
    answer.Subs << sub;
    PendingFriendInfo wat;
    wat.Profile = Profile("s4", "dave");
    // Wats holds people the user has yet to answer, loaded into NeedSelfConfirm.
    answer.Wats << wat;
    mgr->UpdateDB(answer);

    OtherContactInfoRow row;
    DBContactInfo::DB_SNS_GetSingleOtherContactInfo(kOwn, row, "erin");
    EXPECT_EQ(row.friendShip, 1);
    EXPECT_EQ(row.addfriendPrivacy, 4);
    EXPECT_EQ(row.addFriendTime, "2026-05-06T07:08:09");
    mgr->LoadFromDB(kOwn);
    // Comparing the complete key list also proves that carol, who was in this map's rows before,
    // has been withdrawn.
    EXPECT_EQ(CFriendMgrTestAccess::NeedOtherConfirm(mgr).keys(), QList<QString>{"erin"});
    EXPECT_EQ(CFriendMgrTestAccess::NeedSelfConfirm(mgr).keys(), QList<QString>{"dave"});

    // Neither side listed any more: every stored pending row of those users goes.
    mgr->UpdateDB(Msg_CAB2APP_GetContactLists());
    mgr->LoadFromDB(kOwn);
    EXPECT_TRUE(CFriendMgrTestAccess::NeedOtherConfirm(mgr).isEmpty());
    EXPECT_TRUE(CFriendMgrTestAccess::NeedSelfConfirm(mgr).isEmpty());
}

// The time stamp equals the stored one while the version differs. The result T1 and V2 shows that
// an equal time stamp does not hold back a new version.
TEST_F(FriendListStorage, UnchangedVersionsAreNotWrittenAgain)
{
    DBUserConfig::DB_Config_SaveConfig(
        {ConfigPair("ContactListTimeStamp", "T1"), ConfigPair("ContactListVersion", "V1")});
    mgr->Init(kOwn);
    Msg_CAB2APP_GetContactLists answer;
    answer.T = "T1";
    answer.LV = "V2";
    mgr->UpdateDB(answer);
    EXPECT_EQ(Config("ContactListTimeStamp"), "T1");
    EXPECT_EQ(Config("ContactListVersion"), "V2");
}

TEST_F(FriendListStorage, AProfileIsStoredForFriendsOnly)
{
    StoreFriend("s1", "alice");
    mgr->Init(kOwn);
    QStringList seen;
    // The lambda refers to a local of this test. The fixture's TearDown disconnects the manager
    // before it resets it, so no signal reaches the list after it is gone.
    QObject::connect(mgr, &CFriendMgr::signalFriendSummaryChanged,
                     [&seen](const QString& userID, const CFriendSummary& s) {
                         seen << userID + ":" + s.m_strNickName + ":" + QString::number(s.GetStatus());
                     });

    // No row exists for s2, so the profile must leave the table as it is and emit nothing; the
    // comparison of seen further down covers the signal.
    Msg_CAB2APP_GetFriendDetails stranger;
    stranger.UserID = "s2";
    stranger.Account = "bob";
    mgr->SaveFriendDetailToFriendDB(stranger);
    EXPECT_TRUE(Row("s2").userID.isEmpty());

    Msg_CAB2APP_GetFriendDetails profile;
    // In this message UserID carries the system id and Account the user id.
    profile.UserID = "s1";
    profile.Account = "alice";
    profile.DisplayName = "Alice";
    profile.Notes = "hello";
    // Marks alice as an operator subscriber, which turns her offline status 8 into 10 below.
    profile.HomeLocation = "1";
    profile.City = "Here";
    profile.PhotoURL = "PortraitID_7";
    mgr->SaveFriendDetailToFriendDB(profile);

    EXPECT_EQ(Row("s1").nickName, "Alice");
    EXPECT_EQ(Row("s1").face, "PortraitID_7.png");
    ContactInfoRow detail;
    DBContactInfo::DB_SNS_GetSingleFriendDetailInfo(kOwn, "s1", detail);
    EXPECT_EQ(detail.city, "Here");
    // An operator subscriber who is not online shows as SMS online.
    EXPECT_EQ(seen, QStringList{"alice:Alice:10"});
    EXPECT_EQ(mgr->GetFriendSummaryInfo("alice").GetStatus(), 10);
    EXPECT_EQ(mgr->GetFriendSummaryInfo("alice").m_strSignature, "hello");
}

// A picture is left alone when the URL is the known one, the file is there and the last download
// did not fail. alice meets all three at first, then loses the third.
TEST_F(FriendListStorage, PicturesAreFetchedAgainOnlyWhenSomethingChanged)
{
    StoreFriend("s1", "alice");
    StoreFriend("s2", "bob");
    mgr->Init(kOwn);
    const QString folder = ContactFaceFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file stays empty: its presence is enough here, its content is not looked at.
    QFile file(folder + "alice.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CFriendSummary alice;
    alice.m_strUserID = "alice";
    alice.m_strFaceURL = "http://pics.example/a.png";
    alice.m_iFaceErrFlag = 0;
    // Merges the URL into the friend already loaded, so the profile below carries an address the
    // manager knows.
    mgr->UpdateFriend(alice);

    QList<AddingFriendInfo> profiles;
    // Of the four, bob alone has an address that is new. alice's is known, carol has a portrait id
    // that needs no download, and dave has no picture.
    profiles << Profile("s1", "alice", "http://pics.example/a.png")
             << Profile("s2", "bob", "http://pics.example/b.png") << Profile("s3", "carol", "PortraitID_2")
             << Profile("s4", "dave");
    mgr->CheckFaceUrlIfChanged(profiles);
    EXPECT_EQ(downloads, QStringList{"http://pics.example/b.png"});

    // The same friend after a failed download is asked for again.
    alice.m_iFaceErrFlag = 1;
    alice.m_strFaceURL = "http://pics.example/a.png";
    // Set on the live entry through the test access, as a failed download would leave it.
    CFriendMgrTestAccess::Friends(mgr)["alice"].m_iFaceErrFlag = 1;
    downloads.clear();
    mgr->CheckFaceUrlIfChanged(profiles.mid(0, 1));
    EXPECT_EQ(downloads, QStringList{"http://pics.example/a.png"});
}

TEST_F(FriendListStorage, FriendBySystemIdIsTheFirstInUserIdOrder)
{
    StoreFriend("same", "zoe");
    StoreFriend("other", "amy");
    mgr->Init(kOwn);
    // Copies the whole summary, system id included, so two friends now share "same". Only the user
    // id is changed afterwards.
    CFriendMgrTestAccess::Friends(mgr)["bea"] = CFriendMgrTestAccess::Friends(mgr)["zoe"];
    CFriendMgrTestAccess::Friends(mgr)["bea"].m_strUserID = "bea";
    CFriendSummary out;
    ASSERT_EQ(mgr->GetFriendSummaryBySysID("same", out), 0);
    // The map is walked in key order: amy comes first but has another system id, bea is the first
    // match, and zoe is not reached.
    EXPECT_EQ(out.m_strUserID, "bea");
    EXPECT_EQ(mgr->GetFriendSummaryBySysID("none", out), -1);
}

}  // namespace

// Follows a remark from the server's acceptance to the table and back. The edit is written without
// waiting for another contact list.
TEST_F(FriendListStorage, AnAcceptedRemarkIsStoredAtOnceAndComesBackWithTheNextLoad)
{
    mgr->Init(kOwn);
    Msg_CAB2APP_GetContactLists answer;
    answer.FPs << Profile("s2", "bob");
    // clear() makes the string null, so bob starts without a stored remark and the later name can
    // come from the edit alone.
    answer.FPs[0].M.DN.clear();
    ASSERT_EQ(mgr->UpdateDB(answer), 0);
    mgr->LoadFromDB(kOwn);

    Msg_CAB2APP_EditFriendInfo edit;
    FriendRemarkInfo item;
    // The edit names the friend by system id, as the table does; the lookup at the end uses the
    // user id bob.
    item.UserID = QStringLiteral("s2");
    item.DisplayName = QStringLiteral("Bobby");
    // The accepted values are taken from the request that the message carries along.
    edit.Request.Friendmemos << item;
    EXPECT_EQ(mgr->Process_MsgCAB2APP_EditFriend(edit), 0);
    EXPECT_EQ(Row("s2").memoName, "Bobby");
    EXPECT_EQ(Row("s2").memoPhone, "139");  // a null field keeps its value

    // The next run (or a run after a crash) finds it in the store.
    mgr->LoadFromDB(kOwn);
    // The reload has rebuilt the summary from the table, and the remark is preferred to the
    // nickname dn-bob as the shown name.
    EXPECT_EQ(mgr->GetFriendSummaryInfo(QStringLiteral("bob")).GetShowName(), QStringLiteral("Bobby"));
}

// A changed list whose profile of a listed friend lacks keys (no remark, no signature, no name)
// keeps what is stored for them; keys it carries, an empty remark among them, replace it.
TEST_F(FriendListStorage, AProfileWithoutRemarkOrSignatureKeepsTheStoredOnes)
{
    mgr->Init(kOwn);
    Msg_CAB2APP_GetContactLists first;
    first.LMs << List("0", "", {"s2"});
    first.FPs << Profile("s2", "bob");
    first.T = "T1";
    ASSERT_EQ(mgr->UpdateDB(first), 0);
    mgr->LoadFromDB(kOwn);
    ASSERT_EQ(Row("s2").memoName, "memo-bob");

    Msg_CAB2APP_GetContactLists bare;
    bare.LMs << List("0", "", {"s2"});
    AddingFriendInfo p;
    // Just the two ids are set. The other strings stay null, which stands for a key the answer did
    // not carry.
    p.ID = QStringLiteral("s2");
    p.A = QStringLiteral("bob");
    bare.FPs << p;
    bare.T = "T2";
    ASSERT_EQ(mgr->UpdateDB(bare), 0);
    FriendBaseInfo kept = Row("s2");
    EXPECT_EQ(kept.memoName, "memo-bob");
    EXPECT_EQ(kept.memoPhone, "139");
    // The field N ends up as the signature and DN as the nickname, which is easy to mix up.
    EXPECT_EQ(kept.signature, "n-bob");
    EXPECT_EQ(kept.nickName, "dn-bob");
    EXPECT_EQ(kept.homeLocation, 1);

    Msg_CAB2APP_GetContactLists cleared = bare;
    // Empty but not null, so it counts as a carried key and erases memo-bob. A QString() here
    // would keep it.
    cleared.FPs[0].M.DN = QStringLiteral("");
    cleared.FPs[0].N = QStringLiteral("new sign");
    cleared.T = "T3";
    ASSERT_EQ(mgr->UpdateDB(cleared), 0);
    kept = Row("s2");
    EXPECT_TRUE(kept.memoName.isEmpty());
    EXPECT_EQ(kept.signature, "new sign");
    // The copy still has a null display name, so the name from the first list survives a second
    // bare update.
    EXPECT_EQ(kept.nickName, "dn-bob");
}
