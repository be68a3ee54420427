// The manager's transfer and address-book results (group and tree logos, member pictures, the
// profiles of members who are not friends or who left), each request's context let go on every
// road; the own presence and profile changes; group searches; the chat-bar notices; the spacing
// of the tree-group owners' requests.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBGroup.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABResults.h"
#include "tests/client/logic/Group/GroupTestSupport.h"
#include "tests/client/logic/fakes/FakeGroupTransfers.h"
#include "tests/platform/compframe/ScriptHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

// Serialises a record through its QDataStream operator into the bytes an event carries. The tests
// use it for download, upload and profile results, while group service answers and address-book
// pictures are posted as XML text instead.
template <typename Record>
QByteArray Encode(const Record& record)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << record;
    return body;
}

// Works from both ends of the manager: results come in as posted events through Post, and what the
// manager asks for in return is read from the recorded calls of transfers and host. A test usually
// starts a request, takes the context recorded for it and posts a result carrying that context.
class GroupManagerResultsTest : public grouptest::ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Both groups are written with the same two members, the own user and bob, before Init
        // runs, so that the manager knows them when a test begins. The tests count on this:
        // vecIsInGroup finds bob in g1 and g2, whereas g9 stays a group the manager has never
        // heard of.
        for (const char* id : {"g1", "g2"}) {
            GroupInfoRow row;
            row.groupID = QString::fromLatin1(id);
            row.groupName = QStringLiteral("Team ") + row.groupID;
            row.groupType = 1;
            row.affiliation = QStringLiteral("member");
            ASSERT_EQ(DBGroup::DB_Group_SaveSingleGroupInfo(QString(), row), 1);
            CGroup::SaveGroupMembers2DB(row.groupID, {Member("me", 2), Member("bob", 2)});
        }
        ASSERT_TRUE(mgr->Init());
    }
    // Without a nick the detail keeps its empty default, which the chat-bar notices need to show
    // that the user id stands in for a missing name.
    static CGroupMemberDetail Member(const char* id, int affiliation, const char* nick = nullptr)
    {
        CGroupMemberDetail member;
        member.m_strUserID = QString::fromLatin1(id);
        member.m_nAffiliation = affiliation;
        if (nick)
            member.m_strNick = QString::fromUtf8(nick);
        return member;
    }
    // Delivers the event at once: postEvent takes ownership of it and sendPostedEvents hands it to
    // the manager before returning, so a test can check the effects on the next line. With ok
    // false the event itself is marked as failed, whatever its body says.
    void Post(int event, const QByteArray& body, bool ok = true)
    {
        QCoreApplication::postEvent(mgr, new KovBaseEvent(event, 1000, body, ok));
        QCoreApplication::sendPostedEvents(mgr);
    }
    // Answers a recorded download with its own url, path and context. The context is what ties the
    // result to the pending request, so passing the same transfer twice plays a result that
    // arrives again after its context was let go.
    void Downloaded(const FakeGroupTransfers::Transfer& t, bool ok)
    {
        DownloadFileResultInfo result;
        result.m_strUrl = t.url;
        result.m_strLocalPath = t.path;
        result.m_context = t.context;
        result.m_result = ok ? DownloadFileResult_Success : DownloadFileResult_Failure;
        Post(0x7009, Encode(result));
    }
    // Joins the stored picture name and its source address, so one comparison covers both columns.
    // A lone "|" means both are empty, which is also what a group without a row gives.
    static QString StoredFace(const char* groupId)
    {
        GroupInfoRow row;
        DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QString::fromLatin1(groupId));
        return row.face + QLatin1Char('|') + row.faceURL;
    }

    // Both fakes are members of the fixture and so exist before SetUp runs, which lets them see
    // what Init sends as well.
    FakeGroupTransfers transfers;
    compframe::ScriptHost host;
};

TEST_F(GroupManagerResultsTest, GroupLogoIsStoredWhenItsDownloadEnds)
{
    QList<CGroupDetail> updates;
    QObject::connect(mgr, &CGroupMgr::Signal_GroupConfigUpdate, [&](const CGroupDetail& g) { updates << g; });

    CGroup group(QStringLiteral("g1"));
    QString local;
    // The call returns true and fills in the target path as soon as the download is under way. The
    // path therefore names where the logo will be, and the folder for it has been created already.
    ASSERT_TRUE(group.RefreshGroupLogo(QStringLiteral("http://files/logo.png"), &local));
    const QString folder = GetClientPath(kPathUserGroupFace, QStringLiteral("me"), QStringLiteral("g1"));
    EXPECT_EQ(local, folder + QStringLiteral("GroupLogo.jpg"));
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_EQ(transfers.downloads.size(), 1);
    EXPECT_EQ(transfers.downloads[0].context.kind, CGroupMgr::kContextLogoDownload);
    EXPECT_EQ(StoredFace("g1"), QStringLiteral("|"));  // nothing stored before the file is there

    // A result with a context the manager never gave out, and one of another requester's kind.
    DownloadFileResultInfo forged;
    forged.m_context = TransferContext{CGroupMgr::kContextLogoDownload, 987654};
    forged.m_result = DownloadFileResult_Success;
    Post(0x7009, Encode(forged));
    // The number is the one of the pending download but the kind differs, so the manager has to
    // compare both. The mismatch must not use up the entry either: the count below stays at 1 and
    // the real result can still find it.
    forged.m_context = TransferContext{4, transfers.downloads[0].context.data};
    Post(0x7009, Encode(forged));
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(mgr->PendingContextCount(), 1);

    // The genuine result finds its entry, stores the logo and announces the group once. The row
    // gets the bare file name GroupLogo.jpg beside the address, while the announced detail carries
    // the full local path.
    Downloaded(transfers.downloads[0], true);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].m_strLogoPath, local);
    EXPECT_EQ(StoredFace("g1"), QStringLiteral("GroupLogo.jpg|http://files/logo.png"));
    EXPECT_EQ(mgr->PendingContextCount(), 0);
    // The same result again finds nothing to act on.
    Downloaded(transfers.downloads[0], true);
    EXPECT_EQ(updates.size(), 1);
}

TEST_F(GroupManagerResultsTest, FailedOrRefusedLogoDownloadsStoreNothingAndKeepNoContext)
{
    QList<CGroupDetail> updates;
    QObject::connect(mgr, &CGroupMgr::Signal_GroupConfigUpdate, [&](const CGroupDetail& g) { updates << g; });
    CGroup group(QStringLiteral("g1"));
    ASSERT_TRUE(group.RefreshGroupLogo(QStringLiteral("http://files/logo.png"), nullptr));
    // A failed result stores and announces nothing, yet it still ends its request. The context
    // count checked below would otherwise stay above 0.
    Downloaded(transfers.downloads[0], false);
    // With -1 the fake refuses to start the transfer. RefreshGroupLogo still returns true, but no
    // result will ever arrive to release the context, so it has to be dropped on the spot.
    transfers.answer = -1;
    ASSERT_TRUE(group.RefreshGroupLogo(QStringLiteral("http://files/other.png"), nullptr));
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(StoredFace("g1"), QStringLiteral("|"));
    EXPECT_EQ(mgr->PendingContextCount(), 0);

    // A portrait needs no download; a group not in the manager's map is announced, not stored.
    transfers.answer = 0;
    // A name with the PortraitID_ prefix is a built-in picture: PortraitID_3 is stored as
    // PortraitID_3.png with an empty address, and no context is created for it.
    ASSERT_TRUE(group.RefreshGroupLogo(QStringLiteral("PortraitID_3"), nullptr));
    EXPECT_EQ(StoredFace("g1"), QStringLiteral("PortraitID_3.png|"));
    CGroupDetail unknown;
    unknown.m_strGroupID = QStringLiteral("g9");
    ASSERT_TRUE(CGroup::RefreshGroupLogo(unknown, QStringLiteral("http://files/g9.png"), nullptr));
    // The list still holds the earlier transfers of this test, so the last entry is the one for
    // g9. That exactly one update follows also shows that the portrait change before it was stored
    // without this signal.
    Downloaded(transfers.downloads.last(), true);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].m_strGroupID, QStringLiteral("g9"));
    GroupInfoRow row;
    DBGroup::DB_Group_GetSingleGroupInfo(QString(), row, QStringLiteral("g9"));
    // An empty id after the lookup means no row was found: the result did not create a group the
    // user is not in.
    EXPECT_TRUE(row.groupID.isEmpty());
}

TEST_F(GroupManagerResultsTest, HostileIdsNameNoFileOutsideTheUserFolders)
{
    const QString root = GetUserDataRoot();
    // Each id would change the folder when put into a path, either by a pair of dots or by a
    // separator. For example a/../../b enters a, leaves it again and then climbs one level above
    // the starting folder before naming b. The group logo and the tree logo must both refuse such
    // an id.
    for (const char* id : {"../x", "..", "a/../../b", "a\\b"}) {
        CGroupDetail detail;
        detail.m_strGroupID = QString::fromLatin1(id);
        QString local;
        EXPECT_FALSE(CGroup::RefreshGroupLogo(detail, QStringLiteral("http://files/l.png"), &local)) << id;
        CTreeGroupItem tree;
        tree.groupid = detail.m_strGroupID;
        tree.logourl = QStringLiteral("http://files/l.png");
        EXPECT_FALSE(CGroup::RefreshGroupTreeLogo(tree, &local)) << id;
        CGroupMember member(QStringLiteral("g1"), QStringLiteral("bob"));
        CGroupMember hostile;
        EXPECT_FALSE(hostile.RefreshUserFace(QStringLiteral("http://files/f.png"))) << id;
    }
    // A member id with a dot pair and a portrait name that climbs out are refused as well.
    CGroupMemberDetail detail = Member("..", 2);
    // The row is stored first, so the refusal below concerns the id itself and not a member that
    // cannot be found.
    CGroupMember::Save2DB(QStringLiteral("g1"), detail);
    CGroupMember dots(QStringLiteral("g1"), QStringLiteral(".."));
    EXPECT_FALSE(dots.RefreshUserFace(QStringLiteral("http://files/f.png")));
    CGroupMember bob(QStringLiteral("g1"), QStringLiteral("bob"));
    // Here the member id is harmless and the picture name is the problem: what follows the prefix
    // would become part of a file path.
    EXPECT_FALSE(bob.RefreshUserFace(QStringLiteral("PortraitID_../../x")));
    // The refusals come before any transfer is requested, so none of the addresses above was ever
    // passed on.
    EXPECT_TRUE(transfers.downloads.isEmpty());
    EXPECT_FALSE(QDir(root + QStringLiteral("/x")).exists());
}

TEST_F(GroupManagerResultsTest, UploadedLogoIsSubmittedAndAFailedOneReported)
{
    QList<CGroupDetail> failed;
    QObject::connect(mgr, &CGroupMgr::SignalUploadGroupLogoFailed,
                     [&](const CGroupDetail& g) { failed << g; });
    // The entry is built by hand, since only the end of an upload is tested. AddTransferContext
    // keeps it and returns the context that the result must bring back; the group in it is how the
    // manager knows whose logo was uploaded.
    CGroupMgr::PendingContext pending;
    pending.kind = CGroupMgr::kContextLogoUpload;
    pending.group.m_strGroupID = QStringLiteral("g1");
    pending.group.m_strGroupName = QStringLiteral("Team");

    UploadFileResultInfo result;
    result.m_context = mgr->AddTransferContext(pending);
    result.m_result = UploadFileResult_Failure;
    Post(0x7006, Encode(result));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].m_strGroupID, QStringLiteral("g1"));

    // The failure above used up its context, so the second result needs a new one even though the
    // pending data are the same.
    result.m_context = mgr->AddTransferContext(pending);
    result.m_result = UploadFileResult_Success;
    result.m_strDownloadUrl = QStringLiteral("http://files/new.jpg");
    Post(0x7006, Encode(result));
    // The successful upload must lead to exactly one command 426 to the group service, carrying
    // the address the upload returned. Other components are called through the same host, hence
    // the check of the service id as well.
    int submitted = 0;
    for (const auto& call : host.CallsOf("ExecuteCommand"))
        if (call.name == kGroupServiceId && call.id == 426) {
            ++submitted;
            EXPECT_NE(call.input.find("http://files/new.jpg"), std::string::npos) << call.input;
        }
    EXPECT_EQ(submitted, 1);
    // Still the one failure from the first result; the success reported none.
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(mgr->PendingContextCount(), 0);
}

TEST_F(GroupManagerResultsTest, ProfilesOfMembersWhoLeftOrAreNotFriends)
{
    QStringList quits;
    QObject::connect(
        mgr, &CGroupMgr::Signal_Member_Quit, [&](const CGroupDetail& g, const CGroupMemberDetail& m) {
            quits << g.m_strGroupID + QLatin1Char(' ') + m.m_strUserID + QLatin1Char(' ') + m.m_strNick;
        });
    QStringList infos;
    QObject::connect(mgr, &CGroupMgr::Signal_MemberInfo, [&](const QString& u) { infos << u; });

    CGroupMgr::PendingContext quit;
    // This kind marks a profile asked for because a member left. The profile answer names no
    // group, so the group has to come from this entry.
    quit.kind = CGroupMgr::kContextQuitProfile;
    quit.group.m_strGroupID = QStringLiteral("g1");
    struFriendDetiailInfoSet answer;
    Msg_CAB2APP_GetFriendDetails profile;
    // UserID and Account differ on purpose: the signals and the stored rows must use carol and not
    // sys-carol. The quotes and the apostrophe in the display name must come through the signal
    // and the database unchanged.
    profile.UserID = QStringLiteral("sys-carol");
    profile.Account = QStringLiteral("carol");
    profile.DisplayName = QStringLiteral("Carol \"C\" O'Neil");
    profile.PhotoURL = QStringLiteral("http://files/carol.png");
    answer.ProfileList << profile;

    // A failed answer still ends its request; an empty one emits nothing.
    answer.Context = mgr->AddRequestContext(quit);
    Post(0x2003, Encode(answer), false);
    struFriendDetiailInfoSet empty;
    empty.Context = mgr->AddRequestContext(quit);
    Post(0x2003, Encode(empty));
    EXPECT_TRUE(quits.isEmpty());
    EXPECT_EQ(mgr->PendingContextCount(), 0);

    // With a successful, non-empty answer the departure is announced, combining g1 from the
    // pending entry with the account and display name from the profile.
    answer.Context = mgr->AddRequestContext(quit);
    Post(0x2003, Encode(answer));
    EXPECT_EQ(quits, QStringList{QStringLiteral("g1 carol Carol \"C\" O'Neil")});

    // The members who are not friends: the request names only those who joined and are not the
    // own user; the answer stores their profiles and fetches a picture that is missing.
    GroupMemberVec members{Member("me", 2), Member("carol", 2), Member("dave", 1), Member("erin", 3)};
    CGroup::RefreshMemberFace(members);
    ASSERT_EQ(transfers.profiles.size(), 1);
    EXPECT_EQ(transfers.profiles[0].userIds, (QStringList{QStringLiteral("carol"), QStringLiteral("erin")}));
    // The answer lists carol only, although erin was asked for too. One signal follows, for carol,
    // so the manager goes by the profiles it receives and not by the ids it requested.
    answer.Context = transfers.profiles[0].context;
    Post(0x2003, Encode(answer));
    EXPECT_EQ(infos, QStringList{QStringLiteral("carol")});
    // The profile row is looked up under the own system id. Its picture name is already set
    // although the download has not ended, and it is made from the account: carol.jpg, even though
    // the address ends in carol.png.
    OtherContactInfoRow row;
    DBContactInfo::DB_SNS_GetSingleOtherContactInfo(QStringLiteral("sys-me"), row, QStringLiteral("carol"));
    EXPECT_EQ(row.nickName, profile.DisplayName);
    EXPECT_EQ(row.face, QStringLiteral("carol.jpg"));
    // The profile answer used up its context and started a new transfer with a context of another
    // kind, so the picture's result takes a different road from the profile's.
    ASSERT_EQ(transfers.downloads.size(), 1);
    EXPECT_EQ(transfers.downloads[0].context.kind, CGroupMgr::kContextMemberFace);
    EXPECT_EQ(transfers.downloads[0].path,
              GetClientPath(kPathUserContactFace, QStringLiteral("me")) + QStringLiteral("carol.jpg"));

    QStringList faces;
    QObject::connect(mgr, &CGroupMgr::Signal_MemberFaceDownload,
                     [&](const QString& u, const QString& p) { faces << u + QLatin1Char(' ') + p; });
    // Only when the file has arrived is the picture announced, with the member and the local path.
    // With that the chain of profile and picture is over and no context may be left.
    Downloaded(transfers.downloads[0], true);
    EXPECT_EQ(faces, QStringList{QStringLiteral("carol ") + transfers.downloads[0].path});
    EXPECT_EQ(mgr->PendingContextCount(), 0);

    // With only friends' or the own entries nothing is asked.
    CGroup::RefreshMemberFace({Member("me", 4), Member("dave", 1)});
    EXPECT_EQ(transfers.profiles.size(), 1);
}

TEST_F(GroupManagerResultsTest, AddressBookPictureOfAMember)
{
    QStringList faces;
    QObject::connect(mgr, &CGroupMgr::Signal_MemberFaceDownload,
                     [&](const QString& u, const QString& p) { faces << u + QLatin1Char(' ') + p; });
    const QString folder = GetClientPath(kPathUserContactFace, QStringLiteral("me"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Real pictures are written both inside and outside the contact folder. As the two files are
    // equally valid, only the location can make the manager turn down the outer one.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + QStringLiteral("carol.jpg"), "JPG"));
    const QString outside = FilePath(QStringLiteral("outside.jpg"));  // beside the user data root
    ASSERT_TRUE(image.save(outside, "JPG"));

    // The picture result travels as UTF-8 XML and not as a data stream, so it does not go through
    // Encode.
    auto result = [](const QString& path, int type, bool ok) {
        CAB_GetFaceResult r;
        r.friendUserID = QStringLiteral("carol");
        r.facePath = path;
        r.faceType = type;
        r.isSuccess = ok;
        return r.ToXml().toUtf8();
    };
    Post(0x2018, result(folder + QStringLiteral("carol.jpg"), 1, true));  // a friend's face
    // From here each result differs from the accepted one in a single point: the result reports
    // failure, the path lies outside the contact folder, or the event itself is marked as failed.
    // None of them may announce a picture.
    Post(0x2018, result(folder + QStringLiteral("carol.jpg"), 2, false));
    Post(0x2018, result(outside, 2, true));
    Post(0x2018, result(folder + QStringLiteral("carol.jpg"), 2, true), false);
    EXPECT_TRUE(faces.isEmpty());
    // The same values with everything in order: type 2, success in both the result and the event,
    // and a file inside the contact folder.
    Post(0x2018, result(folder + QStringLiteral("carol.jpg"), 2, true));
    EXPECT_EQ(faces, QStringList{QStringLiteral("carol ") + folder + QStringLiteral("carol.jpg")});
    // Turning down a path must leave the file it names alone.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(GroupManagerResultsTest, GoingOfflineMarksEveryMemberOffline)
{
    QStringList seen;
    QObject::connect(mgr, &CGroupMgr::Response_GetMemberPresence,
                     [&](const QString& g, const GroupMemberVec& members, int, const QString&) {
                         QStringList ids;
                         for (const CGroupMemberDetail& m : members)
                             ids << m.m_strUserID + QLatin1Char('=') + QString::number(m.m_nPresence);
                         seen << g + QLatin1Char(':') + ids.join(QLatin1Char(','));
                     });
    QList<int> shows;
    QObject::connect(mgr, &CGroupMgr::Signal_UserShowChanged, [&](int s) { shows << s; });
    // Gives bob a presence other than 8, so that the 8 read at the end can only come from the
    // change of the own status.
    mgr->SetMemberPresence(QStringLiteral("g1"), QStringLiteral("bob"), 1);

    // With false as first argument the change is ignored altogether: the value 8 from this call is
    // missing from the list of shows checked below.
    emit CUser::GetInstance()->SigSetShowStatus(false, 8);
    EXPECT_TRUE(seen.isEmpty());
    // Status 2 is passed on through Signal_UserShowChanged but leaves the members alone; only 8
    // resets them.
    emit CUser::GetInstance()->SigSetShowStatus(true, 2);
    EXPECT_TRUE(seen.isEmpty());
    emit CUser::GetInstance()->SigSetShowStatus(true, 8);
    EXPECT_EQ(shows, (QList<int>{2, 8}));
    // One answer per group is expected, with the own user included. The texts also fix the order:
    // bob comes before me, although SetUp lists me first.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("g1:bob=8,me=8"), QStringLiteral("g2:bob=8,me=8")}));
    EXPECT_EQ(mgr->GetMemberPresence(QStringLiteral("g1"), QStringLiteral("bob")), 8);

    EXPECT_EQ(mgr->vecIsInGroup(QStringLiteral("bob")),
              (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    EXPECT_TRUE(mgr->vecIsInGroup(QStringLiteral("nobody")).isEmpty());
}

TEST_F(GroupManagerResultsTest, SearchKeepsFixedGroupsAndNamesItsKind)
{
    QStringList seen;
    // Builds a slot that tags its results with the signal it is connected to. The inner lambda
    // outlives this call, so kind is captured by value; a reference to the parameter would dangle
    // once record returns.
    auto record = [&](const char* kind) {
        return [&seen, kind](const QString&, const SearchListVec& results) {
            QStringList ids;
            for (const GroupSearchItem& item : results)
                ids << item.group.m_strGroupID;
            seen << QLatin1String(kind) + QLatin1Char(' ') + ids.join(QLatin1Char(','));
        };
    };
    QObject::connect(mgr, &CGroupMgr::Response_SearchGroup, record("search"));
    QObject::connect(mgr, &CGroupMgr::Response_SearchGroupInfo, record("info"));

    // The last argument asks for group information. It is written into the request as
    // IsGetInfo=true, and the service's answer carries the same text back in app-extend, which is
    // how the manager picks the signal to raise.
    EXPECT_EQ(mgr->Request_SearchGroup(SearchMode_Exact, {QStringLiteral("g1")}, 1, 20, true), 1);
    // Must be a fatal check, because back() on an empty list is undefined.
    ASSERT_FALSE(host.CallsOf("ExecuteCommand").empty());
    EXPECT_NE(host.CallsOf("ExecuteCommand").back().input.find("IsGetInfo=true"), std::string::npos);

    // One item of each kind, with a placeholder for the marker, so that the two answers differ in
    // nothing else. The session group b and the preassigned group c must be dropped from the
    // results.
    const char* answer =
        "<group><app-extend>%1</app-extend><query>"
        "<item jid=\"a@group.mirel.test\" type=\"open\"/>"
        "<item jid=\"b@group.mirel.test\" type=\"session\"/>"
        "<item jid=\"c@group.mirel.test\" type=\"fixed\" fixtype=\"preassign\"/>"
        "<item jid=\"d@group.mirel.test\" type=\"close\"/></query></group>";
    Post(0x5014, QString::fromLatin1(answer).arg(QStringLiteral("IsGetInfo=true")).toUtf8());
    Post(0x5014, QString::fromLatin1(answer).arg(QString()).toUtf8());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].section(QLatin1Char(' '), 0, 0), QStringLiteral("info"));
    EXPECT_EQ(seen[1].section(QLatin1Char(' '), 0, 0), QStringLiteral("search"));
    // Both answers must give the same groups. This also lets the letter checks below look at the
    // first entry only: the word "search" itself contains a c, while "info" contains neither
    // letter.
    EXPECT_EQ(seen[0].section(QLatin1Char(' '), 1), seen[1].section(QLatin1Char(' '), 1));
    EXPECT_FALSE(seen[0].contains(QLatin1Char('b')));
    EXPECT_FALSE(seen[0].contains(QLatin1Char('c')));

    // After the user is initialised with 8 as the last argument, the search is refused with 18 and
    // not sent.
    CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 8);
    EXPECT_EQ(mgr->Request_SearchGroup(SearchMode_Fuzzy, {QStringLiteral("x")}, 1, 20, false), 18);
}

TEST_F(GroupManagerResultsTest, ChatBarNotices)
{
    // The own user has the nick Me here, but the notices must address him as 您 instead. cy has no
    // nick and appears under the id.
    const GroupMemberVec members{Member("ann", 4, "Ann"), Member("bob", 2, "Bob"), Member("me", 2, "Me"),
                                 Member("cy", 2)};
    // Mode 1 is worded as the user's own invitation, mode 2 as others joining, mode 3 as an
    // invitation by the member with affiliation 4. In mode 3 the own user moves to the front: the
    // list ann, bob, me, cy becomes Ann邀请您,Bob,cy. A mode without a wording, such as 4, gives an
    // empty text.
    struct Case
    {
        int mode;
        GroupMemberVec members;
        const char* text;
    } cases[] = {
        {1, {Member("bob", 2, "Bob"), Member("cy", 2)}, "您邀请Bob,cy加入了聊吧."},
        {2, {Member("bob", 2, "Bob"), Member("cy", 2, "Cy")}, "Bob,Cy加入了聊吧."},
        {3, members, "Ann邀请您,Bob,cy加入聊吧."},
        {3, {Member("ann", 4, "Ann"), Member("me", 2)}, "Ann邀请您加入聊吧."},
        {4, members, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mgr->GetTmpGroupNewMemberText(c.mode, c.members), QString::fromUtf8(c.text)) << c.mode;

    // The notice is built like a message from the group to the own user and gets an id of its own,
    // so it can be handled as a group message.
    const CMessage message = mgr->MakeTmpGroupNewMemberMessage(QStringLiteral("g1"), QStringLiteral("hello"));
    EXPECT_EQ(message.m_fromMessagePartner.GetGroupID(), QStringLiteral("g1"));
    EXPECT_EQ(message.m_toMessagePartner.GetUserID(), QStringLiteral("me"));
    EXPECT_EQ(message.m_eType, MessageKind_Group);
    EXPECT_EQ(message.m_iMsgContentType, 4);
    EXPECT_FALSE(message.m_strMsgID.isEmpty());
}

TEST_F(GroupManagerResultsTest, TreeOwnersAreAskedOneAtATimeWithoutBlocking)
{
    // t1 and t2 share the owner boss, t3 belongs to chief, and in t4 the user has affiliation
    // none. This must lead to two requests: one for boss, one for chief and none for other.
    const char* list =
        "<group><query>"
        "<item jid=\"t1@group.mirel.test\" type=\"tree_preassign\" affiliation=\"member\">"
        "<owner jid=\"boss@mirel.test\"/></item>"
        "<item jid=\"t2@group.mirel.test\" type=\"tree_preassign\" affiliation=\"member\">"
        "<owner jid=\"boss@mirel.test\"/></item>"
        "<item jid=\"t3@group.mirel.test\" type=\"tree_preassign\" affiliation=\"member\">"
        "<owner jid=\"chief@mirel.test\"/></item>"
        "<item jid=\"t4@group.mirel.test\" type=\"tree_preassign\" affiliation=\"none\">"
        "<owner jid=\"other@mirel.test\"/></item>"
        "</query></group>";
    // Started before the list is posted, so the waiting time measured at the end cannot come out
    // too short.
    QElapsedTimer clock;
    clock.start();
    Post(0x500E, QByteArray(list));
    // Handling the list has to return before one spacing has passed, which it could not do if it
    // slept between the requests.
    EXPECT_LT(clock.elapsed(), CGroupMgr::kTreeRequestSpacingMs);
    // The first owner was asked at once; the second waits for the timer.
    EXPECT_EQ(mgr->PendingTreeOwners(), QStringList{QStringLiteral("chief")});
    // The timer fires only while events are processed, so the test has to run the loop itself. The
    // limit of 5000 ms keeps it from hanging if the queue never empties.
    while (!mgr->PendingTreeOwners().isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(mgr->PendingTreeOwners().isEmpty());
    // The second request must not come early either; 50 ms are allowed for the inaccuracy of the
    // timer.
    EXPECT_GE(clock.elapsed(), CGroupMgr::kTreeRequestSpacingMs - 50);
}

}  // namespace

namespace {

// The error answers to the own membership requests: each announces its code and reason (with the
// group where its signal names one); an answer with code 0 announces nothing.
TEST_F(GroupManagerResultsTest, MembershipErrorAnswersAreAnnounced)
{
    QStringList seen;
    // Two makers of slots, because some of these signals carry a group and others only code and
    // reason. Both write the same four-part text, with a dash in place of the group where the
    // signal has none.
    const auto with = [&seen](const char* name) {
        return [&seen, name](const CGroupDetail& g, uint code, const QString& reason) {
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(QLatin1String(name), g.m_strGroupID)
                        .arg(code)
                        .arg(reason);
        };
    };
    const auto without = [&seen](const char* name) {
        return [&seen, name](uint code, const QString& reason) {
            seen << QStringLiteral("%1 - %2 %3").arg(QLatin1String(name)).arg(code).arg(reason);
        };
    };
    QObject::connect(mgr, &CGroupMgr::SignalError_Invited, with("invite"));
    QObject::connect(mgr, &CGroupMgr::SignalError_Invited_Accept, without("accept"));
    QObject::connect(mgr, &CGroupMgr::SignalError_Invited_Reject, without("decline"));
    QObject::connect(mgr, &CGroupMgr::SignalError_Applyed, with("apply"));
    QObject::connect(mgr, &CGroupMgr::SignalError_Applyed_Reject, with("reject"));
    QObject::connect(mgr, &CGroupMgr::SignalError_Quit_Group, with("quit"));

    const struct
    {
        int event;
        const char* expected;
    } cases[] = {
        {0x5019, "invite g1 206100107 满了"}, {0x501A, "accept - 206100107 满了"},
        {0x501B, "decline - 206100107 满了"}, {0x501C, "apply g1 206100107 满了"},
        {0x501D, "reject g1 206100107 满了"}, {0x501E, "quit g1 206100107 满了"},
    };
    // Each event is posted first with an error and then with code 0. The list must hold exactly
    // one text afterwards, which proves both that the error is announced once and that the second
    // answer stays silent.
    for (const auto& c : cases) {
        seen.clear();
        Post(c.event, QByteArray("<group><from>g1@group.mirel.test</from><error-code>206100107</error-code>"
                                 "<error-reason>满了</error-reason></group>"));
        Post(c.event,
             QByteArray("<group><from>g1@group.mirel.test</from><error-code>0</error-code></group>"));
        // Prints the event number in hexadecimal on failure, so it can be found in the table
        // above.
        EXPECT_EQ(seen, QStringList{QString::fromUtf8(c.expected)}) << std::hex << c.event;
    }
}

}  // namespace
