// The friend manager's black-list answers, the hermit display, the status lookups around the
// user's own presence, the trimming of stored stranger conversations and the login's two entry
// points into the friend manager.
#include "tests/client/logic/Friend/FriendRequestFixture.h"

#include "client/core/ClientConfig.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/FriendHermitTimer.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/logic/Login/LoginServices.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Panel/SessionPanelServices.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QElapsedTimer>

using friendtest::FriendOf;
using friendtest::FriendRequestFixture;

namespace {

BlackListItem Entry(const QString& name)
{
    BlackListItem item;
    item.name = name;
    return item;
}

class FriendPresenceTest : public FriendRequestFixture
{
protected:
    void SetUp() override
    {
        FriendRequestFixture::SetUp();
        BlackList::Sender sender;
        sender.setList = [this](quint32, const eLum::ReqSetBlackdata& r) {
            setRequests << r;
            return 0;
        };
        sender.getList = [](quint32, const eLum::ReqGetBlackList&) { return 0; };
        BlackList::SetSender(sender);
        QObject::connect(manager, &CFriendMgr::signalSetBlackListResp, &context,
                         [this](const eLum::RespSetBlackdata& r) {
                             seen << QStringLiteral("set %1 %2").arg(r.oprType).arg(r.retCode);
                         });
        QObject::connect(manager, &CFriendMgr::signalGetBlackListResp, &context,
                         [this] { seen << QStringLiteral("got list"); });
        QObject::connect(manager, &CFriendMgr::signalFriendSummaryChanged, &context,
                         [this](const QString& userID, const CFriendSummary& s) {
                             changes << QStringLiteral("%1 %2").arg(userID).arg(s.GetStatus());
                         });
    }

    void TearDown() override
    {
        BlackList::SetSender(BlackList::Sender());
        manager->GetBlackList()->SetLocalList({});
        manager->StopAllHermitTimers();
        FriendRequestFixture::TearDown();
    }

    void AddFriend(const QString& userID, int presence)
    {
        CFriendSummary s = FriendOf(userID, QStringLiteral("sys-") + userID);
        s.SetPresence(presence);
        access().Friends().insert(userID, s);
    }
    int Status(const QString& userID) { return access().Friends().value(userID).GetStatus(); }

    // A black-list change answer as the feed-and-settings worker posts it.
    void SetAnswer(int operation, const QString& code, const QStringList& names, bool flag = false)
    {
        eLum::RespSetBlackdata answer;
        answer.oprType = operation;
        answer.flag = flag;
        answer.retCode = code;
        for (const QString& name : names)
            answer.entries << Entry(name);
        Deliver(kMsgSetBlackList, answer);
    }

    // Runs the event loop for a while.
    static void Pause(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Runs the posted hermit events.
    static void Drain() { QCoreApplication::sendPostedEvents(nullptr, 0); }

    QList<eLum::ReqSetBlackdata> setRequests;
    QStringList changes;
};

}  // namespace

TEST_F(FriendPresenceTest, BlackListChangesAreUndoneWhenTheServerRefusesThem)
{
    AddFriend(QStringLiteral("bob"), 4);
    BlackList* list = manager->GetBlackList();
    manager->MoveToBlackList(QStringLiteral("bob"));
    ASSERT_EQ(setRequests.size(), 1);
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("bob")));  // at once, before the answer

    // A refused add takes the user out again; the friend never was marked.
    SetAnswer(1, QStringLiteral("5001"), {QStringLiteral("bob")});
    EXPECT_FALSE(list->IsInBlackList(QStringLiteral("bob")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 4);

    // An accepted add marks the friend, who shows offline but keeps his presence.
    manager->MoveToBlackList(QStringLiteral("bob"));
    SetAnswer(1, QStringLiteral("0"), {QStringLiteral("bob")});
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("bob")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);

    // A refused remove puts the user back on the local list; he stays blocked.
    manager->RemoveFromBlackList(QStringLiteral("bob"), false);
    EXPECT_FALSE(list->IsInBlackList(QStringLiteral("bob")));
    SetAnswer(3, QStringLiteral("-1"), {QStringLiteral("bob")});
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("bob")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);

    // An answer without a body is a failure too.
    manager->MoveToBlackList(QStringLiteral("carl"));
    DeliverRaw(kMsgSetBlackList, QByteArray(), false);
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("carl")));

    EXPECT_EQ(seen, (QStringList{QStringLiteral("set 1 5001"), QStringLiteral("set 1 0"),
                                 QStringLiteral("set 3 -1"), QStringLiteral("set 1 ")}));
    EXPECT_EQ(changes, QStringList{QStringLiteral("bob 8")});
}

TEST_F(FriendPresenceTest, TakingAFriendOffTheBlackListShowsHisOwnPresence)
{
    AddFriend(QStringLiteral("bob"), 4);
    AddFriend(QStringLiteral("dan"), 8);
    manager->MoveToBlackList(QStringLiteral("bob"));
    manager->MoveToBlackList(QStringLiteral("dan"));
    SetAnswer(1, QStringLiteral("0"), {QStringLiteral("bob"), QStringLiteral("dan")});
    // While blocked, bob's presence notices keep what he really is under the flag.
    DeliverRaw(0x3006, "<ps><from>bob@mirel.test/pc</from><presence><show>away</show></presence></ps>");
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);

    // Without the flag the friend shows his own presence again: bob away, dan still offline
    // (never forced online); with the flag he is shown offline.
    SetAnswer(3, QStringLiteral("0"), {QStringLiteral("bob"), QStringLiteral("dan")});
    EXPECT_EQ(Status(QStringLiteral("bob")), 1);
    EXPECT_EQ(Status(QStringLiteral("dan")), 8);
    SetAnswer(1, QStringLiteral("0"), {QStringLiteral("bob")});
    SetAnswer(3, QStringLiteral("0"), {QStringLiteral("bob")}, true);
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);
    EXPECT_FALSE(access().Friends().value(QStringLiteral("bob")).m_bBlocked);
}

TEST_F(FriendPresenceTest, TheServersListReplacesTheLocalOneOnlyWhenItIsAccepted)
{
    AddFriend(QStringLiteral("bob"), 7);
    AddFriend(QStringLiteral("eve"), 7);
    BlackList* list = manager->GetBlackList();
    list->SetLocalList({Entry(QStringLiteral("old"))});

    eLum::RespGetBlackList answer;
    answer.retCode = QStringLiteral("1");
    answer.blackList << Entry(QStringLiteral("bob"));
    Deliver(kMsgGetBlackList, answer);
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("old")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 7);
    EXPECT_TRUE(seen.isEmpty());

    answer.retCode = QStringLiteral("0");
    answer.blackList << Entry(QStringLiteral("stranger"));
    Deliver(kMsgGetBlackList, answer);
    EXPECT_FALSE(list->IsInBlackList(QStringLiteral("old")));
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("stranger")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);
    EXPECT_EQ(Status(QStringLiteral("eve")), 7);
    EXPECT_EQ(seen, QStringList{QStringLiteral("got list")});
}

TEST_F(FriendPresenceTest, WithoutASenderTheBlackListIsKeptOnThisMachineAcrossLogins)
{
    BlackList::SetSender(BlackList::Sender());
    AddFriend(QStringLiteral("bob"), 4);
    BlackList* list = manager->GetBlackList();
    manager->MoveToBlackList(QStringLiteral("bob"));
    EXPECT_TRUE(setRequests.isEmpty());
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("bob")));
    EXPECT_EQ(list->GetBlackList().value(0).userID, QStringLiteral("sys-bob"));
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);
    EXPECT_EQ(seen, QStringList{QStringLiteral("set 1 0")});

    // The next login finds him on the list again, shown offline, before any server answers.
    manager->Init(friendtest::kOwn);
    EXPECT_FALSE(list->IsInBlackList(QStringLiteral("bob")));
    AddFriend(QStringLiteral("bob"), 4);
    manager->ReqToGetBlackList();
    EXPECT_TRUE(list->IsInBlackList(QStringLiteral("bob")));
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);

    // Taken off again, he shows his own presence and stays off after the next login.
    manager->RemoveFromBlackList(QStringLiteral("bob"), false);
    EXPECT_EQ(Status(QStringLiteral("bob")), 4);
    manager->Init(friendtest::kOwn);
    manager->ReqToGetBlackList();
    EXPECT_TRUE(list->GetBlackList().isEmpty());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("set 1 0"), QStringLiteral("got list"),
                                 QStringLiteral("set 3 0"), QStringLiteral("got list")}));
}

TEST_F(FriendPresenceTest, BlackListAnswersSurviveTheirByteForm)
{
    eLum::RespSetBlackdata set;
    set.oprType = 3;
    set.flag = true;
    set.retCode = QStringLiteral("0");
    set.retDesc = QStringLiteral("成功");
    BlackListItem item = Entry(QStringLiteral("bob"));
    item.userID = QStringLiteral("92");
    item.retCode = QStringLiteral("0");
    set.entries << item << Entry(QStringLiteral("amy"));
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(set, &bytes, &length);
    const QByteArray body(bytes, length);
    delete[] bytes;
    eLum::RespSetBlackdata back;
    ObjectFromByteStream(body.constData(), body.size(), &back);
    EXPECT_EQ(back.oprType, 3);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.retDesc, set.retDesc);
    ASSERT_EQ(back.entries.size(), 2);
    EXPECT_EQ(back.entries[0].userID, QStringLiteral("92"));
    EXPECT_EQ(back.entries[0].retCode, QStringLiteral("0"));
    EXPECT_EQ(back.entries[1].name, QStringLiteral("amy"));

    // Cut short, a list keeps the entries its bytes hold; a count the bytes cannot back costs
    // nothing.
    eLum::RespSetBlackdata cut;
    ObjectFromByteStream(body.constData(), body.size() - 4, &cut);
    EXPECT_EQ(cut.entries.size(), 1);
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        out.setVersion(kByteStreamVersion);
        out << QString() << QString() << quint32(0xFFFFFFF0);
    }
    eLum::RespGetBlackList get;
    ObjectFromByteStream(huge.constData(), huge.size(), &get);
    EXPECT_TRUE(get.blackList.isEmpty());
}

TEST_F(FriendPresenceTest, AnActiveFriendWhoLooksAbsentIsShownOnlineForAWhile)
{
    access().HermitPeriodMs() = 500;
    AddFriend(QStringLiteral("bob"), 8);
    AddFriend(QStringLiteral("amy"), 2);

    // A message: online at once, offline again when the period ends.
    manager->StartFriendHermitTimer(QStringLiteral("bob"));
    Drain();
    EXPECT_EQ(Status(QStringLiteral("bob")), 7);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(mireltest::WaitFor([&] { return Status(QStringLiteral("bob")) == 8; }));
    EXPECT_GE(clock.elapsed(), 400);

    // A second message within the period starts it again.
    manager->StartFriendHermitTimer(QStringLiteral("bob"));
    Drain();
    Pause(300);
    manager->StartFriendHermitTimer(QStringLiteral("bob"));
    Drain();
    Pause(300);
    EXPECT_EQ(Status(QStringLiteral("bob")), 7);
    ASSERT_TRUE(mireltest::WaitFor([&] { return Status(QStringLiteral("bob")) == 8; }));

    // While an exchange runs (a transfer or a call) the period's end leaves him online.
    manager->StartFriendHermitTimer(QStringLiteral("bob"));
    manager->MarkFriendHermit(QStringLiteral("bob"));
    Drain();
    Pause(800);
    EXPECT_EQ(Status(QStringLiteral("bob")), 7);

    // A friend who is online is never touched, nor is anyone while the user is offline.
    changes.clear();
    manager->StartFriendHermitTimer(QStringLiteral("amy"));
    manager->MarkFriendHermit(QStringLiteral("amy"));
    Drain();
    EXPECT_EQ(Status(QStringLiteral("amy")), 2);
    EXPECT_FALSE(access().HermitTimers().contains(QStringLiteral("amy")));
    EXPECT_TRUE(changes.isEmpty());

    // Going offline stops every period and shows each friend as his presence says.
    manager->StopAllHermitTimers();
    EXPECT_TRUE(access().HermitTimers().isEmpty());
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);
    EXPECT_FALSE(access().Friends().value(QStringLiteral("bob")).m_bHermit);
    SetOnline(false);
    manager->StartFriendHermitTimer(QStringLiteral("bob"));
    Drain();
    EXPECT_EQ(Status(QStringLiteral("bob")), 8);
}

TEST_F(FriendPresenceTest, TheUsersOwnPresenceMovesTheSecretaryAndTheFriends)
{
    WriteConfig("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[Friend]\nSecretaryAccount=90001\n");
    const QString secretary = CFriendMgr::SecretaryAccount();
    ASSERT_EQ(secretary, QStringLiteral("90001"));
    AddFriend(secretary, 8);
    AddFriend(QStringLiteral("amy"), 2);
    AddFriend(QStringLiteral("sue"), 8);
    access().Friends()[QStringLiteral("sue")].m_iHomeLocation = 1;

    // After the friend list, the secretary shows online and operator subscribers on short messages.
    manager->InitSecretarySmsOnlinePs();
    EXPECT_EQ(Status(secretary), 7);
    EXPECT_EQ(Status(QStringLiteral("sue")), 10);
    int type = -1;
    ASSERT_TRUE(manager->GetFriendOnlineTypeByUserID(QStringLiteral("sue"), type));
    EXPECT_EQ(type, 2);

    // Offline: everyone visible goes offline; back online: only the secretary returns at once.
    manager->onUserStatusChanged(true, 8);
    EXPECT_EQ(Status(secretary), 8);
    EXPECT_EQ(Status(QStringLiteral("amy")), 8);
    EXPECT_TRUE(access().Friends().value(QStringLiteral("amy")).m_strStatusText.isEmpty());
    manager->onUserStatusChanged(false, 7);
    EXPECT_EQ(Status(secretary), 8);
    manager->onUserStatusChanged(true, 7);
    EXPECT_EQ(Status(secretary), 7);
    EXPECT_EQ(Status(QStringLiteral("amy")), 8);

    // Lookups of someone who is not a friend leave the output alone.
    int status = 42;
    EXPECT_FALSE(manager->GetOnlineStatusByUserID(QStringLiteral("zed"), status));
    EXPECT_EQ(status, 42);
    QString name = QStringLiteral("kept");
    EXPECT_FALSE(manager->GetDispalyNameByUserID(QStringLiteral("zed"), name));
    EXPECT_EQ(name, QStringLiteral("kept"));
}

TEST_F(FriendPresenceTest, StoredStrangerConversationsAreTrimmedOldestFirst)
{
    const QString own = QString::fromLatin1(friendtest::kOwnSysId);
    auto store = [&](const QStringList& usersAndTimes) {
        for (int i = 0; i + 1 < usersAndTimes.size(); i += 2) {
            MessageSessionRow row;
            row.msgID = QStringLiteral("m-") + usersAndTimes[i];
            row.sessionID = usersAndTimes[i];
            row.IDType = 9;
            row.msgTime = usersAndTimes[i + 1];
            row.msgType = 0;
            row.msgContent = QStringLiteral("hi");
            row.unreadmsg = 0;
            ASSERT_EQ(DBMessage::DB_MSG_SaveMsgSessionRecord(own, row), 1);
        }
    };
    auto left = [&] {
        QList<MessageSessionRow> rows;
        DBMessage::DB_MSG_GetStrangerMsgSessionRecord(own, rows);
        QStringList ids;
        for (const MessageSessionRow& r : rows)
            ids << r.sessionID;
        ids.sort();
        return ids;
    };
    // Stored newest first, so that the order of the store is not the order of the times.
    store({QStringLiteral("s3"), QStringLiteral("2026-12-03 10:00:00"), QStringLiteral("s1"),
           QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("s2"),
           QStringLiteral("2026-12-02 10:00:00")});
    const struct
    {
        const char* keep;
        QStringList left;
    } cases[] = {
        {"-1", {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}},
        {"5", {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}},
        {"2", {QStringLiteral("s2"), QStringLiteral("s3")}},
        {"0", {}},
    };
    for (const auto& c : cases) {
        WriteConfigString(QStringLiteral("MaxStrangerCount"), QStringLiteral("MaxStrangerCount"),
                          QString::fromLatin1(c.keep));
        manager->ClearStrangerSessions();
        EXPECT_EQ(left(), c.left) << "keep " << c.keep;
    }
}

TEST_F(FriendPresenceTest, TheLoginStartsTheFriendManager)
{
    // Init drops what the previous login left and loads the account from its database.
    AddFriend(QStringLiteral("ghost"), 7);
    DefaultLoginServices login;
    login.InitFriends(QString::fromLatin1(friendtest::kOwnSysId));
    EXPECT_FALSE(manager->isFriend(QStringLiteral("ghost")));
    services.Clear();
    login.RequestFriendList();
    EXPECT_EQ(services.contactLists.size(), 1);
}

TEST_F(FriendPresenceTest, TheSessionsMessagesAndPanelAskTheSignedInUserAndTheFriendManager)
{
    // The login installs the message services: the records' own id is the signed-in user's, so a
    // message alice sends is stored under its addressee, where the conversation with bob reads it.
    UserMessageServices::Install();
    EXPECT_EQ(MessageEnvironment::Get().CurrentUserId(), QStringLiteral("alice"));
    CMessage sent;
    sent.m_strMsgID = QStringLiteral("m1");
    sent.m_eType = MessageKind_OneToOne;
    sent.m_fromMessagePartner = CMessagePartner(QStringLiteral("alice"), Partner_User);
    sent.m_toMessagePartner = CMessagePartner(QStringLiteral("bob"), Partner_User);
    sent.m_strBody = QStringLiteral("hi");
    sent.m_iMsgContentType = 1;
    CMessage::SetMyID(MessageEnvironment::Get().CurrentUserId());
    EXPECT_EQ(sent.GetPeerUserID(), QStringLiteral("bob"));
    EXPECT_EQ(sent.GetSendOrRecv(), 1);
    ASSERT_EQ(sent.SaveToMsgDB(), 1);
    MessageRecordRow row;
    DBMessage::DB_MSG_GetSingleMsgRecord(QString(), QStringLiteral("bob"), QStringLiteral("m1"), row);
    EXPECT_EQ(row.friendUserID, QStringLiteral("bob"));
    EXPECT_EQ(row.msgSendOrRecv, 1);

    // A friend's home location comes from the friend manager; a stranger has none.
    CFriendSummary bob = FriendOf(QStringLiteral("bob"), QStringLiteral("sys-bob"));
    bob.m_iHomeLocation = 1;
    access().Friends().insert(QStringLiteral("bob"), bob);
    EXPECT_EQ(MessageManagerServices::Get().FriendHomeLocation(QStringLiteral("bob")), 1);
    EXPECT_EQ(MessageManagerServices::Get().FriendHomeLocation(QStringLiteral("eve")), -1);

    // The panel's address-book tab and recommendations reach the friend manager's requests.
    SessionPanelServices panel;
    services.Clear();
    EXPECT_EQ(panel.ReqToGetAddrBookInfo(), 0);
    panel.ReqToGetMaybeFriend();
    EXPECT_EQ(services.addrBooks.size(), 1);
    EXPECT_EQ(services.suggests.size(), 1);
    // The share of a message from a chat window finds the stored message through the panel.
    CMessage shared;
    EXPECT_EQ(panel.GetMessageByIndex(MakeOneToOneMessageIndex(QStringLiteral("m1"), QStringLiteral("bob")),
                                      shared),
              0);
    EXPECT_EQ(shared.m_strBody, QStringLiteral("hi"));
    EXPECT_EQ(panel.GetMessageByIndex(MakeOneToOneMessageIndex(QStringLiteral("m9"), QStringLiteral("bob")),
                                      shared),
              -1);
    // Offline, the address book is refused (the tab shows no loading then).
    SetOnline(false);
    EXPECT_EQ(panel.ReqToGetAddrBookInfo(), 1);
    MessageEnvironment::Set(nullptr);
}

TEST_F(FriendPresenceTest, TheSecretaryContactAndTheMessageManagerShareOneAccount)
{
    // The contact the user writes to is the account whose messages and notices arrive as the
    // secretary's: one setting for both.
    WriteConfigString(QStringLiteral("Friend"), QStringLiteral("SecretaryAccount"), QStringLiteral("90001"));
    EXPECT_EQ(CFriendMgr::SecretaryAccount(), QStringLiteral("90001"));
    CFriendSummary secretary = FriendOf(QStringLiteral("90001"), QStringLiteral("90001"));
    secretary.m_iHomeLocation = 1;
    access().Friends().insert(QStringLiteral("90001"), secretary);
    UserMessageServices::Install();
    // No short messages to the secretary, whatever its record says.
    EXPECT_FALSE(CMessageMgr::GetInstance()->canSMFriends(QStringLiteral("90001")));
    MessageEnvironment::Set(nullptr);
}
