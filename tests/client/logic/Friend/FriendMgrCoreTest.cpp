// The friend manager's core: loading from the user database, the section lists with the secretary
// contact and the waiting pseudo section, the lookups, removing and merging friends, the downloaded
// picture, and what a new login or a reload keeps and drops.
#include "client/db/DBMessage.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Friend/FriendDisplay.h"

#include "FriendMgrTestSupport.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

using friendtest::kOwn;

namespace {

// Checks what the friend manager holds in memory and how lookups answer from it. Tests store rows
// with the fixture helpers and call Init, which loads them. GetFriendSectionList then builds the
// sections and, as a side effect, makes the secretary account 90001 a friend, so tests of her
// presence call it first. Changes go through UpdateFriend, RemoveFriend or the picture callback,
// and are observed by lookups, by the tables and by a recorded summary signal. LoadFromDB keeps
// the presence of friends who stay, while Init starts afresh.
class FriendMgrCore : public friendtest::FriendFixture
{
};

// The rows are written before Init, since that is when the manager reads them. One person of each
// kind is stored, and each must land in the right map or in none.
TEST_F(FriendMgrCore, LoadsFriendsAndBothWaitingSidesFromTheDatabase)
{
    StoreFriend("s1", "alice", 0, "13800000000");
    StoreFriend("s2", "bob", 2);  // a stranger
    StoreWaiting("s3", "carol", 1);
    StoreWaiting("s4", "dave", 2);
    // Stored under the keys that the manager reads its time stamp and version from.
    ConfigPair stamp(QStringLiteral("ContactListTimeStamp"), QStringLiteral("T1"));
    ConfigPair version(QStringLiteral("ContactListVersion"), QStringLiteral("V1"));
    DBUserConfig::DB_Config_SaveConfig({stamp, version});

    mgr->Init(kOwn);

    EXPECT_EQ(mgr->GetFriendList(), QList<QString>{QStringLiteral("alice")});
    EXPECT_FALSE(mgr->isFriend("bob"));
    // Rows from the database do not make the list ready.
    EXPECT_FALSE(mgr->IsFriendListReady());
    const CFriendSummary alice = mgr->GetFriendSummaryInfo("alice");
    EXPECT_EQ(alice.m_strSysID, "s1");
    EXPECT_EQ(alice.m_strNickName, "nick-alice");
    EXPECT_EQ(alice.m_strMobile, "13800000000");
    // StoreFriend sets no mail address. It is the user id joined to the MailDomain of the
    // fixture's settings.
    EXPECT_EQ(alice.m_strEmail, "alice@mail.test");
    // Without a stored face the default picture is used.
    EXPECT_EQ(alice.m_strFacePath, DefaultFriendFacePath());
    EXPECT_EQ(CFriendMgrTestAccess::TimeStamp(mgr), "T1");
    EXPECT_EQ(CFriendMgrTestAccess::Version(mgr), "V1");

    ASSERT_TRUE(CFriendMgrTestAccess::NeedOtherConfirm(mgr).contains("carol"));
    // Stored with a T between date and time, loaded with a space.
    EXPECT_EQ(CFriendMgrTestAccess::NeedOtherConfirm(mgr)["carol"].m_strRequestTime, "2026-03-04 05:06:07");
    EXPECT_TRUE(CFriendMgrTestAccess::NeedSelfConfirm(mgr).contains("dave"));

    // Someone who is not a friend gets the default summary.
    const CFriendSummary none = mgr->GetFriendSummaryInfo("bob");
    // A null user id tells the default summary from a real one; the call itself reports no
    // failure.
    EXPECT_TRUE(none.m_strUserID.isNull());
    EXPECT_EQ(none.GetStatus(), 8);
}

// With no section rows the manager supplies section "0" itself. alice is a friend without a
// membership and is not put into it.
TEST_F(FriendMgrCore, WithoutStoredSectionsTheDefaultSectionHoldsOnlyTheSecretary)
{
    StoreFriend("s1", "alice");
    StoreWaiting("s3", "carol", 1);
    StoreWaiting("s4", "dave", 2);
    mgr->Init(kOwn);
    // The secretary is no friend until the section list has been built; the same check succeeds
    // further down.
    EXPECT_FALSE(mgr->isFriend("90001"));

    const QMap<QString, FriendSectionInfo> sections = mgr->GetFriendSectionList();
    // The empty id sorts before "0", so the waiting section comes first. It lists carol, whose
    // answer is awaited, but not dave, who awaits the user's.
    ASSERT_EQ(sections.keys(), (QList<QString>{QStringLiteral(""), QStringLiteral("0")}));
    const FriendSectionInfo waiting = sections.first();
    // The id must be empty without being null.
    EXPECT_TRUE(waiting.m_strSectionID.isEmpty() && !waiting.m_strSectionID.isNull());
    EXPECT_EQ(waiting.m_strName, QStringLiteral("等待对方确认"));
    EXPECT_EQ(waiting.m_iMemberCount, 1);
    EXPECT_EQ(waiting.m_mapMembers.keys(), QList<QString>{QStringLiteral("carol")});
    const FriendSectionInfo def = sections.value("0");
    EXPECT_EQ(def.m_strName, QStringLiteral("我的好友"));
    // In the section supplied here the secretary is a member but is not counted. In a stored
    // section "0" she is counted, as the next test shows.
    EXPECT_EQ(def.m_iMemberCount, 0);
    ASSERT_EQ(def.m_mapMembers.keys(), QList<QString>{QStringLiteral("90001")});
    EXPECT_EQ(def.m_mapMembers.first().m_strNickName, QStringLiteral("Mirel小秘书"));
    EXPECT_TRUE(mgr->isFriend("90001"));

    // The pure list leaves out both additions, the waiting section and the secretary.
    const QMap<QString, FriendSectionInfo> pure = mgr->GetPureFriendSectionList();
    ASSERT_EQ(pure.keys(), QList<QString>{QStringLiteral("0")});
    EXPECT_TRUE(pure.first().m_mapMembers.isEmpty());
}

// Also shows how a blocked friend is treated: bob stays in the full list and leaves the members of
// the pure one.
TEST_F(FriendMgrCore, SectionsComeInIdOrderAndSectionZeroGainsTheSecretary)
{
    StoreFriend("s1", "alice");
    StoreFriend("s2", "bob");
    StoreFriend("s5", "erin");
    StoreSection("0", "Friends", {"s1"});
    StoreSection("10", "Work", {"s2"});
    StoreSection("2", "Family", {"s5"});
    mgr->Init(kOwn);
    BlackListItem blocked;
    blocked.name = "bob";
    mgr->GetBlackList()->AddLocal(blocked);

    const QMap<QString, FriendSectionInfo> sections = mgr->GetFriendSectionList();
    // The ids are compared as strings, so "10" comes before "2".
    EXPECT_EQ(sections.keys(), (QList<QString>{"0", "10", "2"}));
    // alice and the secretary.
    EXPECT_EQ(sections["0"].m_iMemberCount, 2);
    EXPECT_EQ(sections["0"].m_mapMembers.keys(), (QList<QString>{"90001", "alice"}));
    EXPECT_EQ(sections["10"].m_mapMembers.keys(), QList<QString>{"bob"});
    // The section id is found on the friend's own summary too, not just in the section's member
    // map.
    EXPECT_EQ(mgr->GetFriendSummaryInfo("erin").m_strSectionID, "2");

    // A second build does not add the secretary twice.
    EXPECT_EQ(mgr->GetFriendSectionList()["0"].m_iMemberCount, 2);

    const QMap<QString, FriendSectionInfo> pure = mgr->GetPureFriendSectionList();
    EXPECT_EQ(pure["0"].m_mapMembers.keys(), QList<QString>{"alice"});
    EXPECT_TRUE(pure["10"].m_mapMembers.isEmpty());
    // The count is not lowered with the members: bob is hidden from the map but still counted.
    EXPECT_EQ(pure["10"].m_iMemberCount, 1);
}

// Her presence is not stored but follows the user's own: 7 while the user is online, 8 after a
// login as offline.
TEST_F(FriendMgrCore, SecretaryShowsOnlineWhileTheUserIsOnline)
{
    mgr->Init(kOwn);
    // Needed before the lookups, because it puts the secretary into the friend map.
    mgr->GetFriendSectionList();
    QStringList seen;
    QObject::connect(mgr, &CFriendMgr::signalFriendSummaryChanged,
                     [&seen](const QString& userID, const CFriendSummary& s) {
                         seen << userID + QLatin1Char(':') + QString::number(s.GetStatus());
                     });
    EXPECT_EQ(mgr->GetFriendSummaryInfo("90001").GetStatus(), 7);
    // The first lookup raises her to online and reports it. The second finds nothing to change and
    // stays silent, so one signal is all there is.
    EXPECT_EQ(seen, QStringList{"90001:7"});
    EXPECT_EQ(mgr->GetFriendSummaryInfo("90001").GetStatus(), 7);
    EXPECT_EQ(seen.size(), 1);

    Login(8);
    // Drops the secretary who was already raised to online; the section list then adds her anew.
    mgr->Init(kOwn);
    mgr->GetFriendSectionList();
    EXPECT_EQ(mgr->GetFriendSummaryInfo("90001").GetStatus(), 8);
    EXPECT_EQ(seen.size(), 1);
}

// No row is stored and no Init is called: the profile comes from fixed values and the settings.
TEST_F(FriendMgrCore, SecretaryProfileIsBuiltIn)
{
    CFriendBaseInfo base;
    ASSERT_TRUE(mgr->GetFriendBaseInfo("90001", base));
    EXPECT_EQ(base.m_strUserName, QStringLiteral("Mirel小秘书"));
    EXPECT_EQ(base.m_strSignature, QStringLiteral("阳光、热情、自信、大方就是我！"));
    CFriendDetailInfo detail;
    ASSERT_TRUE(mgr->GetFriendDetailInfo("90001", detail));
    EXPECT_EQ(detail.m_strBirthday, "1987-8-15");
    // A fixed number that is not worked out from the birthday, so the check holds whatever the day
    // of the run.
    EXPECT_EQ(detail.m_iAge, 25);
    // Mail address and company are the ServiceMail and CompanyName of the fixture's settings.
    EXPECT_EQ(detail.m_strEmail, "svc@mail.test");
    EXPECT_EQ(detail.m_strCompany, "TestCo");
    EXPECT_EQ(detail.m_strCity, QStringLiteral("北京"));
}

// The prefix goes only if exactly eleven digits follow it. +86 or 86 before 13800000000 is cut,
// +86 before the ten digits 1380000000 stays, and so does 86 before the twelve digits
// 138000000001.
TEST_F(FriendMgrCore, DetailMobileLosesTheCountryPrefixOfAFullNumber)
{
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"+8613800000000", "13800000000"},  {"8613800000000", "13800000000"},
        {"+861380000000", "+861380000000"}, {"86138000000001", "86138000000001"},
        {"13800000000", "13800000000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString sys = QStringLiteral("m%1").arg(n);
        // The counter moves on here, after the system id was formed, so both ids of a case share
        // one number.
        const QString user = QStringLiteral("mob%1").arg(n++);
        StoreFriend(sys, user);
        // The mobile is put in the detail record, which is saved apart from the friend row that
        // StoreFriend writes.
        ContactInfoRow detail;
        detail.sysID = sys;
        detail.userID = user;
        detail.primaryMobile = QString::fromLatin1(c.stored);
        ASSERT_EQ(DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo(kOwn, detail), 1);
    }
    mgr->Init(kOwn);
    // Restarted so that the second loop meets the users in the order they were stored.
    n = 0;
    for (const auto& c : cases) {
        CFriendDetailInfo out;
        ASSERT_TRUE(mgr->GetFriendDetailInfo(QStringLiteral("mob%1").arg(n++), out)) << c.stored;
        EXPECT_EQ(out.m_strMobile, QString::fromLatin1(c.shown)) << c.stored;
    }
    CFriendDetailInfo out;
    EXPECT_FALSE(mgr->GetFriendDetailInfo("nobody", out));
    CFriendBaseInfo base;
    EXPECT_FALSE(mgr->GetFriendBaseInfo("nobody", base));
}

TEST_F(FriendMgrCore, StrangersAreReadAsOnline)
{
    StoreFriend("s2", "bob", 2);
    mgr->Init(kOwn);
    CFriendSummary s;
    ASSERT_TRUE(mgr->GetStrangerSummaryInfo("bob", s));
    // No presence was stored for bob; a stranger is given 7, unlike a friend, who loads as 8.
    EXPECT_EQ(s.GetStatus(), 7);
    EXPECT_EQ(s.m_strNickName, "nick-bob");
    // alice has no row at all, so the lookup reports failure.
    EXPECT_FALSE(mgr->GetStrangerSummaryInfo("alice", s));
    QMap<QString, CFriendSummary> all;
    EXPECT_TRUE(mgr->GetStrangersSummary(all));
    EXPECT_EQ(all.keys(), QList<QString>{"bob"});
}

// Removing a friend has to reach four places: the friend map, the friend row, the message sessions
// and the section membership.
TEST_F(FriendMgrCore, RemoveFriendDeletesRowMessagesAndMembership)
{
    // Message tables are chosen by the last digit of the id.
    StoreFriend("s1", "alice1");
    StoreSection("0", "Friends", {"s1"});
    MessageSessionRow session;
    session.msgID = "m1";
    session.sessionID = "alice1";
    session.IDType = 0;
    session.msgTime = "2026-01-01 10:00:00";
    ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(kOwn, session), 1);
    mgr->Init(kOwn);
    mgr->GetFriendSectionList();

    // 1 means there was no such friend, 0 means removed.
    EXPECT_EQ(mgr->RemoveFriend("nobody"), 1);
    EXPECT_EQ(mgr->RemoveFriend("alice1"), 0);
    EXPECT_FALSE(mgr->isFriend("alice1"));
    FriendBaseInfo row;
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID(kOwn, "alice1", row);
    EXPECT_TRUE(row.userID.isEmpty());
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetMsgSessionRecord(kOwn, sessions);
    EXPECT_TRUE(sessions.isEmpty());
    // Asks the section manager's memory, so the membership is gone without a reload.
    EXPECT_TRUE(CContactSectionMgr::GetInstance()->GetSections()["0"].members.isEmpty());
}

// Null strings and a presence of 0 mean "not known" and leave the stored value. An unknown user id
// adds a friend, and an empty one is refused with 1.
TEST_F(FriendMgrCore, UpdateFriendMergesOnlyFieldsThatCarryAValue)
{
    StoreFriend("s1", "alice");
    mgr->Init(kOwn);
    CFriendSummary empty;
    EXPECT_EQ(mgr->UpdateFriend(empty), 1);

    CFriendSummary fresh;
    fresh.m_strUserID = "alice";
    fresh.m_strSignature = "new sign";
    fresh.m_iPresenceShow = 0;  // no known presence: the stored one stays
    EXPECT_EQ(mgr->UpdateFriend(fresh), 0);
    CFriendSummary s = mgr->GetFriendSummaryInfo("alice");
    EXPECT_EQ(s.m_strSignature, "new sign");
    EXPECT_EQ(s.m_strNickName, "nick-alice");
    EXPECT_EQ(s.GetStatus(), 8);

    // Null now, yet the signature set by the first merge must survive the second.
    fresh.m_strSignature = QString();
    // 4 counts as a known presence, so this time the status does change from 8.
    fresh.SetPresence(4);
    mgr->UpdateFriend(fresh);
    s = mgr->GetFriendSummaryInfo("alice");
    EXPECT_EQ(s.GetStatus(), 4);
    EXPECT_EQ(s.m_strSignature, "new sign");

    fresh.m_strUserID = "newbie";
    EXPECT_EQ(mgr->UpdateFriend(fresh), 0);
    EXPECT_TRUE(mgr->isFriend("newbie"));
}

// Presence is not in the database, so a reload that built the friends from rows alone would show
// them all offline. It is carried over from the old map, together with status text and device.
TEST_F(FriendMgrCore, AReloadKeepsThePresenceOfFriendsThatStay)
{
    StoreFriend("s1", "alice");
    mgr->Init(kOwn);
    CFriendSummary online;
    online.m_strUserID = "alice";
    online.SetPresence(7);
    online.m_strStatusText = "here";
    online.m_strDeviceType = "pc";
    mgr->UpdateFriend(online);

    mgr->LoadFromDB(kOwn);
    const CFriendSummary s = mgr->GetFriendSummaryInfo("alice");
    EXPECT_EQ(s.GetStatus(), 7);
    EXPECT_EQ(s.m_strStatusText, "here");
    // The device type "pc" gives client type 0.
    EXPECT_EQ(s.GetClientType(), 0);

    // A new login starts from the database alone.
    mgr->Init(kOwn);
    EXPECT_EQ(mgr->GetFriendSummaryInfo("alice").GetStatus(), 8);
}

// The rows of the friend list are not built again at an automatic re-login: the friends loaded
// then must stand in their sections already, or their badges show the waiting sign.
TEST_F(FriendMgrCore, ALoginPutsTheStoredFriendsInTheirSectionsAtOnce)
{
    StoreFriend("s1", "alice");
    StoreFriend("s2", "bob");
    StoreSection("0", "Friends", {"s1"});
    StoreSection("3", "Work", {"s2"});
    // GetFriendSectionList is deliberately not called afterwards: the section ids must be there
    // from Init alone.
    mgr->Init(kOwn);
    CFriendSummary online;
    online.m_strUserID = "alice";
    online.SetPresence(7);
    mgr->UpdateFriend(online);
    EXPECT_EQ(mgr->GetFriendSummaryInfo("alice").m_strSectionID, "0");
    EXPECT_EQ(mgr->GetFriendSummaryInfo("bob").m_strSectionID, "3");
    // alice is online and stands in section "0", so her badge is the online one and not the
    // waiting sign.
    EXPECT_EQ(FriendStatusIcon(mgr->GetFriendSummaryInfo("alice")),
              ":/Status/Skins_1/Icon/FriendStatus_Online.png");
}

// Fills the address book, the add-or-restore list and the black list, then logs in again. Nothing
// of the earlier account may show up in the next one.
TEST_F(FriendMgrCore, ANewLoginDropsThePreviousAccountsState)
{
    mgr->Init(kOwn);
    AddrBookFriend entry;
    entry.m_contact.ContactID = "c1";
    // These containers are filled directly, since just their clearing matters here.
    CFriendMgrTestAccess::AddrBookFriends(mgr).append(entry);
    CFriendMgrTestAccess::AddrBook(mgr).insert("c1", entry);
    CFriendMgrTestAccess::AddOrRestore(mgr).append("someone");
    mgr->SetAddrBookRequested(true);
    BlackListItem blocked;
    blocked.name = "bob";
    mgr->GetBlackList()->AddLocal(blocked);

    mgr->Init(kOwn);
    QList<AddrBookFriend> friends, users, others;
    // False because the mark set by SetAddrBookRequested(true) is dropped too.
    EXPECT_FALSE(mgr->GetPureAddrBookSectionList(friends, users, others));
    EXPECT_TRUE(friends.isEmpty());
    EXPECT_TRUE(CFriendMgrTestAccess::AddrBook(mgr).isEmpty());
    EXPECT_TRUE(CFriendMgrTestAccess::AddOrRestore(mgr).isEmpty());
    EXPECT_FALSE(mgr->GetBlackList()->IsInBlackList("bob"));
}

// The callback must change nothing for an unknown user or a file that is not there. For a friend
// it updates the summary, the row and the error flag.
TEST_F(FriendMgrCore, DownloadedPictureIsStoredForFriendsOnly)
{
    StoreFriend("s1", "alice");
    mgr->Init(kOwn);
    QStringList seen;
    QObject::connect(
        mgr, &CFriendMgr::signalFriendSummaryChanged,
        [&seen](const QString& userID, const CFriendSummary& s) { seen << userID + ":" + s.m_strFace; });

    const QString folder = ContactFaceFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // A PNG saved under a .jpg name is renamed to its real kind.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The format argument makes the content PNG whatever the name says.
    ASSERT_TRUE(picture.save(folder + "alice.jpg", "PNG"));

    mgr->onFriendHeadPicDownload("nobody", true, folder + "alice.jpg");
    // Success is reported, but the file does not exist, so it is not taken over.
    mgr->onFriendHeadPicDownload("alice", true, folder + "missing.jpg");
    EXPECT_TRUE(seen.isEmpty());

    mgr->onFriendHeadPicDownload("alice", true, folder + "alice.jpg");
    // The file carries its real kind's suffix now.
    EXPECT_EQ(seen, QStringList{"alice:alice.PNG"});
    const CFriendSummary s = mgr->GetFriendSummaryInfo("alice");
    EXPECT_EQ(s.m_strFacePath, folder + "alice.PNG");
    EXPECT_EQ(s.m_iFaceErrFlag, 0);
    FriendBaseInfo row;
    DBContactInfo::DB_SNS_GetSingleFriendBaseInfo(kOwn, "s1", row);
    // The row holds the bare file name, while the summary's path includes the folder.
    EXPECT_EQ(row.face, "alice.PNG");

    // A failed download sets the flag that lets the picture be asked for again, and emits no
    // signal.
    mgr->onFriendHeadPicDownload("alice", false, QString());
    EXPECT_EQ(mgr->GetFriendSummaryInfo("alice").m_iFaceErrFlag, 1);
    EXPECT_EQ(seen.size(), 1);
}

}  // namespace
