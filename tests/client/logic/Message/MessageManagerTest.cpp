// The message manager and its send queue over a real user database, with the component host
// replaced by a recorder that answers commands from a script: what goes out for each send, how
// send results and receipts move the stored status, what the queue sends again and when it gives
// up, and what a received message becomes.
#include "client/api/MessageCallback.h"
#include "client/api/XmppApi.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageQueue.h"
#include "client/logic/Message/RecentMessageKeys.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/logic/Message/MessageTestSupport.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <memory>

using apitest::FakeHost;
using apitest::OneLine;

namespace {

const char kPeer[] = "20002";

class Services : public OfflineMessageServices
{
public:
    int MyStatus() const override { return status; }
    bool IsFriend(const QString& userId) const override { return friends.contains(userId); }
    int status = 1;
    QSet<QString> friends{QString::fromLatin1(kPeer)};
    QStringList profileRequests;
    void RequestFriendInfo(const QString& userId) override { profileRequests.append(userId); }
    bool IsGroupExist(const QString& groupId) const override { return groups.contains(groupId); }
    int GroupMsgPolicy(const QString& groupId) const override { return groups.value(groupId); }
    QMap<QString, int> groups;
};

struct StatusSeen
{
    QString msgId;
    int status;
};

class MessageManagerTest : public msgtest::MessageDb
{
protected:
    void SetUp() override
    {
        MessageDb::SetUp();
        MessageManagerServices::Set(&services);
        manager = std::make_unique<CMessageMgr>();
        QObject::connect(manager.get(), &CMessageMgr::Signal_MessageStatus,
                         [this](const CMessage& m, MessageStatus s) {
                             statuses.push_back({m.m_strMsgID, s});
                         });
        QObject::connect(manager.get(), &CMessageMgr::Signal_MessageSendFailed,
                         [this](const QString& id) { failed.append(id); });
        QObject::connect(manager.get(), &CMessageMgr::signalMulSendStatus, [this](const QString& id, int s) {
            mulStatus.append(id + ":" + QString::number(s));
        });
        QObject::connect(manager.get(), &CMessageMgr::Signal_RecvMessage,
                         [this](const CMessage& m) { received.push_back(m); });
        QObject::connect(manager->GetMessageQueue(), &MessageQueue::SendMsgSuccess,
                         [this](const QString& id) { succeeded.append(id); });
        NextId();
    }
    void TearDown() override
    {
        manager.reset();
        MessageManagerServices::Set(nullptr);
        MessageDb::TearDown();
    }

    // The component's next answer to 312: sent, with a fresh id.
    void NextId() { host.Answer(312, "<im><ret>0</ret><id>x-" + std::to_string(++seq) + "</id></im>"); }
    std::string LastSeq() const { return "x-" + std::to_string(seq); }

    // Hands an event to the manager and then to its queue, as the bus does.
    void Deliver(int msgId, const std::string& body)
    {
        KovBaseEvent toManager(msgId, 1000, QByteArray::fromStdString(body));
        QCoreApplication::sendEvent(manager.get(), &toManager);
        KovBaseEvent toQueue(msgId, 1000, QByteArray::fromStdString(body));
        QCoreApplication::sendEvent(manager->GetMessageQueue(), &toQueue);
    }
    void SendResult(const std::string& seqId, const std::string& code)
    {
        Deliver(MESSAGE_EVENT_SEND_RESULT, "<im><from>" + std::string(kPeer) + "@mirel.test/pc</from><id>" +
                                               seqId + "</id><error-code>" + code + "</error-code></im>");
    }
    int SendText(const QString& msgId, const QString& body, const QString& type = QStringLiteral("chat"))
    {
        MessageSendMsgRequest request;
        request.m_strFrom = QString::fromLatin1(msgtest::kMe);
        request.m_strTo = QString::fromLatin1(kPeer) + "@mirel.test";
        request.m_strType = type;
        request.m_strBody = body;
        request.m_strMsgId = msgId;
        return manager->SendOneToOneMessage(request);
    }
    MessageRecordRow Stored(const QString& msgId)
    {
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), QString::fromLatin1(kPeer), msgId, row);
        return row;
    }

    FakeHost host;
    Services services;
    std::unique_ptr<CMessageMgr> manager;
    int seq = 0;
    std::vector<StatusSeen> statuses;
    std::vector<CMessage> received;
    QStringList failed, mulStatus, succeeded;
};

TEST_F(MessageManagerTest, TextIsStoredSentAndConfirmedBySendResult)
{
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(SendText("m1", QStringLiteral("hello")), 0);
    ASSERT_EQ(host.Count(312), 1u);
    const std::string doc = OneLine(host.commands.back().input);
    EXPECT_NE(
        doc.find("<to>" + (QString::fromLatin1(kPeer) + GetZorvclientXmppDomain()).toStdString() + "</to>"),
        std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<body>hello</body>"), std::string::npos) << doc;
    MessageRecordRow row = Stored("m1");
    EXPECT_EQ(row.msgStatus, MessageStatus_Sent);
    EXPECT_EQ(row.msgSequence.toStdString(), LastSeq());
    EXPECT_TRUE(manager->GetMessageQueue()->Holds("m1"));

    SendResult(LastSeq(), "0");
    EXPECT_EQ(succeeded, QStringList{"m1"});
    EXPECT_FALSE(manager->GetMessageQueue()->Holds("m1"));
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].status, MessageStatus_Sent);
    EXPECT_EQ(mulStatus, QStringList{"m1:2"});

    // A result nobody waits for changes nothing, whatever its code.
    SendResult("unknown", "1");
    EXPECT_EQ(host.Count(312), 1u);
    EXPECT_EQ(Stored("m1").msgStatus, MessageStatus_Sent);
}

TEST_F(MessageManagerTest, FiveFailedResultsGiveTheMessageUp)
{
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(SendText("m2", QStringLiteral("again")), 0);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        ASSERT_EQ(host.Count(312), static_cast<size_t>(attempt));
        const std::string sent = LastSeq();
        NextId();
        SendResult(sent, "1");
    }
    EXPECT_EQ(host.Count(312), 5u);
    EXPECT_EQ(failed, QStringList{"m2"});
    EXPECT_EQ(mulStatus, QStringList{"m2:3"});
    EXPECT_FALSE(manager->GetMessageQueue()->Holds("m2"));
    EXPECT_EQ(Stored("m2").msgStatus, MessageStatus_Failed);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, MessageStatus_Failed);
}

// A message gets five counted attempts, not six, whichever way it comes back to the queue: handed
// in with its count, or sent again by ReSend after the component refused it.
TEST_F(MessageManagerTest, AMessageGetsFiveCountedAttemptsAndNoSixth)
{
    const auto message = [](const QString& id, int count) {
        CMessage m;
        m.m_strMsgID = id;
        m.m_fromMessagePartner = CMessagePartner(msgtest::kMe, Partner_User);
        m.m_toMessagePartner = CMessagePartner(kPeer, Partner_User);
        m.m_eType = MessageKind_OneToOne;
        m.m_strMsgType = "chat";
        m.m_iMsgContentType = 1;
        m.m_strBody = "counted";
        m.m_iSendCount = count;
        return m;
    };
    MessageQueue* queue = manager->GetMessageQueue();
    const struct
    {
        int network;
        int count;  // attempts made before
        bool sent;
    } cases[] = {{1, 0, true}, {1, 4, true}, {1, 5, false}, {1, 6, false}, {0, 4, true}, {0, 5, false}};
    for (const auto& c : cases) {
        const QString id = QStringLiteral("c%1-%2").arg(c.network).arg(c.count);
        queue->NetWorkEnabled(c.network);
        const size_t before = host.Count(312);
        CMessage m = message(id, c.count);
        EXPECT_EQ(queue->OnSendMessage(m), 0) << qPrintable(id);
        EXPECT_EQ(host.Count(312), before + (c.sent ? 1 : 0)) << qPrintable(id);
        EXPECT_EQ(queue->Holds(id), c.sent) << qPrintable(id);
        EXPECT_EQ(failed.contains(id), !c.sent) << qPrintable(id);
        if (c.sent && c.network)
            SendResult(LastSeq(), "0");
        NextId();
    }
    // The message parked offline after four attempts goes out as its fifth when the network returns.
    const size_t parked = host.Count(312);
    queue->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(312), parked + 1);
    SendResult(LastSeq(), "0");
    EXPECT_FALSE(queue->Holds("c0-4"));

    // The component refuses every send: each ReSend is one more attempt until the fifth, and the
    // next one gives the message up.
    failed.clear();
    queue->NetWorkEnabled(1);
    host.Answer(312, "<im><ret>1104</ret></im>");
    const size_t before = host.Count(312);
    ASSERT_EQ(SendText("r1", QStringLiteral("refused")), -1);
    for (int attempt = 2; attempt <= 5; ++attempt) {
        queue->CompelSendMessage();
        EXPECT_EQ(host.Count(312), before + attempt) << attempt;
        EXPECT_TRUE(queue->Holds("r1")) << attempt;
    }
    EXPECT_TRUE(failed.isEmpty());
    queue->CompelSendMessage();
    EXPECT_EQ(host.Count(312), before + 5);
    EXPECT_EQ(failed, QStringList{"r1"});
    EXPECT_FALSE(queue->Holds("r1"));

    // A message handed on whose result never came is sent again from the sent map on each return
    // of the network, also only up to its fifth attempt.
    failed.clear();
    NextId();
    ASSERT_EQ(SendText("s1", QStringLiteral("unanswered")), 0);
    for (int attempt = 2; attempt <= 6; ++attempt) {
        queue->NetWorkEnabled(0);
        queue->NetWorkEnabled(1);
        EXPECT_EQ(host.Count(312), before + 5 + std::min(attempt, 5)) << attempt;
    }
    EXPECT_EQ(failed, QStringList{"s1"});
    EXPECT_FALSE(queue->Holds("s1"));
}

// A send the component did not see acknowledged in time (1003) goes again at once, under the id
// it went under first, and keeps the time and the one row of its first send; so does a message
// that a later run sends again. A one-to-many message's two requests each keep theirs.
TEST_F(MessageManagerTest, AResendGoesUnderItsFirstIdAtItsFirstTimeInItsOneRow)
{
    ASSERT_TRUE(SetServerDateTime("2026-03-01T08:00:00Z"));  // the login's server time
    MessageQueue* queue = manager->GetMessageQueue();
    queue->NetWorkEnabled(1);
    const auto idsFrom = [this](size_t first) {
        std::vector<std::string> ids;
        for (size_t i = first; i < host.commands.size(); ++i) {
            const std::string doc = OneLine(host.commands[i].input);
            const size_t start = doc.find("<id>");
            ids.push_back(start == std::string::npos ? "-"
                                                     : doc.substr(start + 4, doc.find("</id>") - start - 4));
        }
        return ids;
    };
    const auto rowsWith = [](const QString& peer) {
        QList<MessageRecordRow> rows;
        DBMessage::DB_MSG_GetMsgRecord(QString(), peer, rows, -1, 0);
        return rows;
    };

    ASSERT_EQ(SendText("t1", QStringLiteral("stalled")), 0);
    const MessageRecordRow first = Stored("t1");
    ASSERT_EQ(first.msgSequence.toStdString(), LastSeq());
    ASSERT_FALSE(first.msgTime.isEmpty());
    QThread::msleep(5);
    SendResult(LastSeq(), "1003");  // the component answers a resend with the id it names
    EXPECT_EQ(idsFrom(0), (std::vector<std::string>{"-", LastSeq()}));
    ASSERT_EQ(rowsWith(kPeer).size(), 1);
    EXPECT_EQ(Stored("t1").msgTime, first.msgTime);
    EXPECT_EQ(Stored("t1").msgSequence, first.msgSequence);

    // Given up after its fifth attempt, it goes again at the next run's login, still under it.
    for (int attempt = 2; attempt <= 5; ++attempt)
        SendResult(LastSeq(), "1003");
    ASSERT_EQ(failed, QStringList{"t1"});
    manager = std::make_unique<CMessageMgr>();
    size_t before = host.commands.size();
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(idsFrom(before), std::vector<std::string>{LastSeq()});
    EXPECT_EQ(rowsWith(kPeer).size(), 1);
    EXPECT_EQ(Stored("t1").msgTime, first.msgTime);
    SendResult(LastSeq(), "0");

    // To a user and a number: the chat and the short-message request each go again under theirs.
    NextId();
    before = host.commands.size();
    manager->SendOneToMoreMessage("mm", {"20003", "13800000000"}, QStringLiteral("to both"),
                                  CMultiMediaInfo());
    const std::string many = LastSeq();
    const QString manyTime = rowsWith("20003").value(0).msgTime;
    ASSERT_FALSE(manyTime.isEmpty());
    QThread::msleep(5);
    SendResult(many, "1003");
    EXPECT_EQ(idsFrom(before), (std::vector<std::string>{"-", many + "-sm", many, many + "-sm"}));
    ASSERT_EQ(rowsWith("20003").size(), 1);
    EXPECT_EQ(rowsWith("20003").value(0).msgTime, manyTime);
    EXPECT_EQ(rowsWith("13800000000").size(), 1);
}

// What waited for the network goes out in the order it was typed, whatever its ids.
TEST_F(MessageManagerTest, WhatWaitedGoesOutInTheOrderTyped)
{
    host.Answer(312, "<im><ret>1104</ret></im>");  // not logged in
    const QStringList typed{"z-first", "m-second", "a-third"};
    for (const QString& id : typed) {
        SendText(id, "body " + id);
        QThread::msleep(3);
    }
    NextId();
    const size_t before = host.commands.size();
    manager->GetMessageQueue()->NetWorkEnabled(1);
    QStringList sent;
    for (size_t i = before; i < host.commands.size(); ++i) {
        const std::string doc = OneLine(host.commands[i].input);
        const size_t body = doc.find("body ");
        sent.append(QString::fromStdString(doc.substr(body + 5, doc.find("</body>", body) - body - 5)));
    }
    EXPECT_EQ(sent, typed);
}

TEST_F(MessageManagerTest, OfflineSendIsParkedAndSentWhenTheNetworkReturns)
{
    host.Answer(312, "<im><ret>1104</ret></im>");  // not logged in
    ASSERT_EQ(SendText("m3", QStringLiteral("later")), -1);
    EXPECT_EQ(host.Count(312), 1u);
    EXPECT_EQ(Stored("m3").msgStatus, MessageStatus_Failed);
    EXPECT_TRUE(manager->GetMessageQueue()->Holds("m3"));

    NextId();
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(312), 2u);
    EXPECT_EQ(Stored("m3").msgStatus, MessageStatus_Sent);
    SendResult(LastSeq(), "0");
    EXPECT_EQ(succeeded, QStringList{"m3"});
    // A second online notice has nothing left to send.
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(312), 2u);
}

TEST_F(MessageManagerTest, HelpRequestIsSentOnceAndNotTracked)
{
    manager->GetMessageQueue()->NetWorkEnabled(1);
    manager->GetHelpFromSecretary();
    ASSERT_EQ(host.Count(312), 1u);
    EXPECT_NE(OneLine(host.commands.back().input).find("im-usage"), std::string::npos);
    SendResult(LastSeq(), "1");
    EXPECT_EQ(host.Count(312), 1u);
    EXPECT_TRUE(failed.isEmpty());

    services.status = 8;
    manager->GetHelpFromSecretary();
    EXPECT_EQ(host.Count(312), 1u);
}

TEST_F(MessageManagerTest, StoredButUnsentMessagesGoOutOnceAtTheFirstLogin)
{
    // What a run killed between store and send leaves behind: the row at status 1.
    CMessage left;
    left.m_strMsgID = "m4";
    left.m_fromMessagePartner = CMessagePartner(msgtest::kMe, Partner_User);
    left.m_toMessagePartner = CMessagePartner(kPeer, Partner_User);
    left.m_strMsgType = "chat";
    left.m_iMsgContentType = 1;
    left.m_strBody = "survivor";
    left.m_strTime = "2026-01-01 10:00:00:000";
    left.m_iStatus = MessageStatus_Sending;
    ASSERT_EQ(left.SaveToMsgDB(), 1);
    ASSERT_EQ(left.SaveToSessionDB(), 1);
    CMessage delivered = left;
    delivered.m_strMsgID = "m5";
    delivered.m_iStatus = MessageStatus_Sent;
    ASSERT_EQ(delivered.SaveToMsgDB(), 1);

    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(host.Count(312), 1u);
    EXPECT_NE(OneLine(host.commands.back().input).find("<body>survivor</body>"), std::string::npos);
    EXPECT_EQ(Stored("m4").msgStatus, MessageStatus_Sent);
    SendResult(LastSeq(), "0");
    manager->GetMessageQueue()->NetWorkEnabled(0);
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(312), 1u);
}

TEST_F(MessageManagerTest, OneToManyRoutesUsersAndNumbers)
{
    struct Case
    {
        QStringList receivers;
        std::vector<std::string> types;
    } cases[] = {
        {{"20002", "20003"}, {"chat"}},
        {{"13800000000", "13900000000"}, {"sm"}},
        {{"20002", "13800000000"}, {"chat", "sm"}},  // both go: no receiver is dropped
    };
    manager->GetMessageQueue()->NetWorkEnabled(1);
    int n = 0;
    for (const Case& c : cases) {
        const size_t before = host.commands.size();
        manager->SendOneToMoreMessage(QStringLiteral("mm%1").arg(++n), c.receivers, QStringLiteral("hi all"),
                                      CMultiMediaInfo());
        std::vector<std::string> types;
        for (size_t i = before; i < host.commands.size(); ++i) {
            const std::string doc = OneLine(host.commands[i].input);
            if (host.commands[i].id == 312)
                types.push_back(doc.find("type=\"sm\"") != std::string::npos ? "sm" : "chat");
        }
        EXPECT_EQ(types, c.types) << c.receivers.join(",").toStdString();
    }
}

TEST_F(MessageManagerTest, ShortMessagesAddressTheFirstFifty)
{
    QStringList receivers;
    for (int i = 0; i < 60; ++i)
        receivers.append(QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
    EXPECT_EQ(manager->SendOneToMoreSMMessage(QString(), receivers, QStringLiteral("sms"), QString()), 0);
    ASSERT_EQ(host.Count(312), 1u);
    const std::string doc = host.commands.back().input;
    EXPECT_NE(doc.find("13800000049"), std::string::npos);
    EXPECT_EQ(doc.find("13800000050"), std::string::npos);
    EXPECT_EQ(manager->SendOneToMoreSMMessage(QString(), QStringList(), QStringLiteral("sms"), QString()),
              -1);
}

TEST_F(MessageManagerTest, SendResultsAndReportsMoveTheStoredStatus)
{
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(SendText("m6", QStringLiteral("status")), 0);
    const std::string seqId = LastSeq();
    struct Step
    {
        const char* report;
        int status;
    } steps[] = {{"received", 3}, {"read", 4}, {"received", 4}};
    for (const Step& step : steps) {
        Deliver(MESSAGE_EVENT_READ_REPORT, "<im><from>" + std::string(kPeer) + "@mirel.test/pc</from><id>" +
                                               seqId + "</id><report>" + step.report + "</report></im>");
        EXPECT_EQ(Stored("m6").msgStatus, step.status) << step.report;
    }
    // A report on a message that is not stored changes nothing.
    const size_t seen = statuses.size();
    Deliver(MESSAGE_EVENT_READ_REPORT,
            "<im><from>20002@mirel.test/pc</from><id>nope</id><report>read</report></im>");
    EXPECT_EQ(statuses.size(), seen);
}

TEST_F(MessageManagerTest, AReportCountsOnlyFromThePeerTheMessageIsWith)
{
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(SendText("m7", QStringLiteral("to 20002 only")), 0);
    const std::string seqId = LastSeq();
    SendResult(seqId, "0");
    ASSERT_EQ(Stored("m7").msgStatus, 2);
    const size_t seen = statuses.size();
    // 20012 shares the message's table (same last digit); 30002 and a bare name do not. None of them
    // is the peer: their reports with the message's id move nothing.
    for (const char* forger : {"20012", "30002", "x2", "mallory"}) {
        for (const char* report : {"received", "read", "recvandread"}) {
            Deliver(MESSAGE_EVENT_READ_REPORT, "<im><from>" + std::string(forger) +
                                                   "@mirel.test/pc</from><id>" + seqId + "</id><report>" +
                                                   report + "</report></im>");
            EXPECT_EQ(Stored("m7").msgStatus, 2) << forger << " " << report;
        }
    }
    EXPECT_EQ(statuses.size(), seen);
    // The peer's own report still counts.
    Deliver(MESSAGE_EVENT_READ_REPORT, "<im><from>" + std::string(kPeer) + "@mirel.test/pc</from><id>" +
                                           seqId + "</id><report>read</report></im>");
    EXPECT_EQ(Stored("m7").msgStatus, 4);
}

// A receipt is looked up only under an id the user sent: this run's sends, and the sends of an
// earlier run that a receipt may still move, taken from the store with the first receipt. A row
// that neither knows (here one planted after that) is not looked for, so a flood of receipts for
// made-up ids costs no look-up each.
TEST_F(MessageManagerTest, AReceiptIsLookedUpOnlyUnderAnIdTheUserSent)
{
    const auto plant = [](const QString& msgId, const QString& sequence) {
        MessageRecordRow row;
        row.msgID = msgId;
        row.msgSequence = sequence;
        row.friendUserID = QString::fromLatin1(kPeer);
        row.msgSendOrRecv = 1;
        row.msgTime = QStringLiteral("2026-03-01 10:00:00");
        row.msgStatus = 2;
        row.msgType = 1;
        row.msgContent = QStringLiteral("earlier");
        ASSERT_EQ(DBMessage::DB_MSG_SaveMsgRecord(QString(), QString::fromLatin1(kPeer), row), 1);
    };
    const auto report = [this](const std::string& id) {
        Deliver(MESSAGE_EVENT_READ_REPORT, "<im><from>" + std::string(kPeer) + "@mirel.test/pc</from><id>" +
                                               id + "</id><report>read</report></im>");
    };
    plant(QStringLiteral("earlier-run"), QStringLiteral("e-1"));
    manager->GetMessageQueue()->NetWorkEnabled(1);
    ASSERT_EQ(SendText("m9", QStringLiteral("this run")), 0);
    const std::string sent = LastSeq();
    report("never-sent");
    plant(QStringLiteral("planted"), QStringLiteral("p-1"));
    report("p-1");
    EXPECT_EQ(Stored("planted").msgStatus, 2);
    report("e-1");
    EXPECT_EQ(Stored("earlier-run").msgStatus, 4);
    report(sent);
    EXPECT_EQ(Stored("m9").msgStatus, 4);
}

// A message with nothing to show (a typing state) is answered when it asks for a receipt, and
// neither stored nor shown.
TEST_F(MessageManagerTest, AStateWithNothingToShowIsNeitherStoredNorShown)
{
    for (const char* report : {"", "delivery"})
        Deliver(
            MESSAGE_EVENT_RECV_MESSAGE,
            "<im><message id=\"st-1\" from=\"" + std::string(kPeer) +
                "@mirel.test/pc\" type=\"chat\"><composing xmlns=\"http://jabber.org/protocol/chatstates\"/>"
                "</message><report>" +
                report + "</report></im>");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(host.Count(313), 1u);
    QList<MessageRecordRow> rows;
    DBMessage::DB_MSG_GetMsgRecord(QString(), QString::fromLatin1(kPeer), rows, 0, 100);
    EXPECT_TRUE(rows.isEmpty());
}

// While the user is invisible the receipts held back for one peer are bounded: the oldest go.
TEST_F(MessageManagerTest, ReceiptsHeldWhileInvisibleAreBoundedPerPeer)
{
    services.status = 6;
    for (int n = 0; n < 501; ++n)
        Deliver(MESSAGE_EVENT_RECV_MESSAGE, "<im><message id=\"h-" + std::to_string(n) + "\" from=\"" +
                                                std::string(kPeer) +
                                                "@mirel.test/pc\" type=\"chat\"><body>b</body></message>"
                                                "<report>all</report></im>");
    const size_t before = host.Count(313);
    manager->ReleasePeerReports(kPeer);
    EXPECT_EQ(host.Count(313) - before, 500u);
    EXPECT_NE(host.commands[host.commands.size() - 500].input.find("h-1<"), std::string::npos);
}

TEST_F(MessageManagerTest, ReceivedMessagesAreStoredShownAndAcknowledged)
{
    auto incoming = [](const std::string& from, const std::string& type, const std::string& report,
                       const std::string& extra = std::string()) {
        return "<im><message id=\"in-1\" from=\"" + from + "@mirel.test/pc\" type=\"" + type +
               "\"><body>hi</body>" + extra + "</message><report>" + report + "</report></im>";
    };
    Deliver(MESSAGE_EVENT_RECV_MESSAGE,
            incoming(kPeer, "chat", "all", "<delay stamp=\"2026-03-01T02:30:00Z\"/>"));
    ASSERT_EQ(received.size(), 1u);
    const CMessage& shown = received[0];
    EXPECT_EQ(shown.m_strBody, QStringLiteral("hi"));
    const QDateTime utc(QDate(2026, 3, 1), QTime(2, 30), Qt::UTC);
    EXPECT_EQ(shown.m_strTime, utc.toLocalTime().toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(Stored(shown.m_strMsgID).msgContent, QStringLiteral("hi"));
    ASSERT_EQ(host.Count(313), 1u);
    EXPECT_NE(host.commands.back().input.find("received"), std::string::npos);
    // The server hands it out again (the program ended before acknowledging it): not stored or
    // shown twice.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE,
            incoming(kPeer, "chat", "", "<delay stamp=\"2026-03-01T02:30:00Z\"/>"));
    EXPECT_EQ(received.size(), 1u);

    // A type that is none of the chat types asks for its receipt and is then dropped; the feed
    // and mail types reach nothing here.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, incoming(kPeer, "im-other", "delivery"));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, incoming(kPeer, "im-fndbrdcst", "all"));
    EXPECT_EQ(host.Count(313), 2u);
    EXPECT_EQ(received.size(), 1u);

    // One's own message from another device is signalled only.
    std::vector<CMessage> own;
    QObject::connect(manager.get(), &CMessageMgr::Signal_IToIMessage,
                     [&](const CMessage& m) { own.push_back(m); });
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, incoming(msgtest::kMe, "chat", ""));
    EXPECT_EQ(own.size(), 1u);
    EXPECT_EQ(received.size(), 1u);
}

// A program that ended after storing a message but before the panel counted it unread: at the next
// run the server's repeat is not stored again, but announced once from the stored row; when the
// session counts it unread, the window takes it from the store and the repeat is dropped.
TEST_F(MessageManagerTest, RepeatOfAStoredMessageIsAnnouncedOnceWhenNothingCountsItUnread)
{
    const std::string repeat = "<im><message id=\"in-7\" from=\"" + std::string(kPeer) +
                               "@mirel.test/pc\" type=\"chat\"><body>are you awake</body><delay "
                               "stamp=\"2026-03-01T02:30:00Z\"/></message><report></report></im>";
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, repeat);
    ASSERT_EQ(received.size(), 1u);
    const QString storedId = received[0].m_strMsgID;
    for (const int unread : {0, 1}) {
        SCOPED_TRACE(unread);
        DBMessage::DB_MSG_SetMsgSessionUnread(QString::fromLatin1(kPeer), unread);
        // The next run: a manager of its own over the same store.
        received.clear();
        manager = std::make_unique<CMessageMgr>();
        QObject::connect(manager.get(), &CMessageMgr::Signal_RecvMessage,
                         [this](const CMessage& m) { received.push_back(m); });
        Deliver(MESSAGE_EVENT_RECV_MESSAGE, repeat);
        Deliver(MESSAGE_EVENT_RECV_MESSAGE, repeat);
        ASSERT_EQ(received.size(), unread ? 0u : 1u);
        if (!unread) {
            EXPECT_EQ(received[0].m_strMsgID, storedId);
            EXPECT_EQ(received[0].m_strBody, QStringLiteral("are you awake"));
            const QDateTime utc(QDate(2026, 3, 1), QTime(2, 30), Qt::UTC);
            EXPECT_EQ(received[0].m_strTime, utc.toLocalTime().toString("yyyy-MM-dd hh:mm:ss"));
        }
        QList<MessageRecordRow> rows;
        DBMessage::DB_MSG_GetMsgRecord(QString(), QString::fromLatin1(kPeer), rows, -1, 0);
        EXPECT_EQ(rows.size(), 1);
    }
}

// A received message is a copy only of a message received from the same sender under the same
// id, live or kept by the server, in this run or an earlier one: never of one's own message
// under that id, nor of another sender's, and every message that is shown is stored.
TEST_F(MessageManagerTest, ACopyIsOnlyOfWhatTheSameSenderSentUnderTheSameId)
{
    const char kOther[] = "20003";
    services.friends.insert(kOther);
    manager->GetMessageQueue()->NetWorkEnabled(1);
    host.Answer(312, "<im><ret>0</ret><id>tLbXoh30</id></im>");
    ASSERT_EQ(SendText("mine", QStringLiteral("my question")), 0);
    const auto in = [](const std::string& from, const std::string& id, const std::string& body, bool kept) {
        return "<im><message id=\"" + id + "\" from=\"" + from + "@mirel.test/pc\" type=\"chat\"><body>" +
               body + "</body>" + (kept ? "<delay stamp=\"2026-03-01T02:30:00Z\"/>" : "") +
               "</message><report></report></im>";
    };
    const auto rows = [](const char* peer) {
        QList<MessageRecordRow> stored;
        DBMessage::DB_MSG_GetMsgRecord(QString(), QString::fromLatin1(peer), stored, -1, 0);
        return stored;
    };
    const struct
    {
        const char* from;
        const char* id;
        bool kept;
        bool shown;
    } cases[] = {
        {kPeer, "tLbXoh30", true, true},    // his answer under the id of hers
        {kPeer, "tLbXoh30", false, false},  // and its copies, live or kept
        {kPeer, "tLbXoh30", true, false},
        {kPeer, "live-1", false, true},   // a live message
        {kPeer, "live-1", false, false},  // sent again under its first id
        {kPeer, "live-1", true, false},
        {kOther, "live-1", false, true},  // another sender's under the same id
        {kOther, "live-1", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        received.clear();
        Deliver(MESSAGE_EVENT_RECV_MESSAGE, in(c.from, c.id, "text " + std::to_string(n++), c.kept));
        ASSERT_EQ(received.size(), c.shown ? 1u : 0u);
        if (!c.shown)
            continue;
        MessageRecordRow row;
        DBMessage::DB_MSG_GetSingleMsgRecord(QString(), c.from, received[0].m_strMsgID, row);
        EXPECT_EQ(row.msgSendOrRecv, 2);
        EXPECT_EQ(row.msgContent, QString(received[0].m_strBody).replace(' ', "&nbsp;"));
    }
    EXPECT_EQ(rows(kPeer).size(), 3);  // hers and his two
    EXPECT_EQ(Stored("mine").msgContent, QStringLiteral("my&nbsp;question"));
    EXPECT_EQ(rows(kOther).size(), 1);

    // The next run takes a live copy for one too.
    manager = std::make_unique<CMessageMgr>();
    QObject::connect(manager.get(), &CMessageMgr::Signal_RecvMessage,
                     [this](const CMessage& m) { received.push_back(m); });
    received.clear();
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, in(kPeer, "live-1", "again", false));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(rows(kPeer).size(), 3);

    // A sender not known yet waits for his profile: his copy in the meantime is not kept twice.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, in("20009", "s-1", "from a stranger", false));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, in("20009", "s-1", "from a stranger", false));
    StrangerProfile profile;
    profile.m_strAccount = "20009";
    manager->Process_Cab_FriendDetail({profile});
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(rows("20009").size(), 1);
}

// A run that ended before its user read two messages leaves them counted in the peer's session
// entry; this run received one more that waits too. Only the two of the earlier run are handed
// over (this run's own one reaches the window as it came), oldest first, and only once.
TEST_F(MessageManagerTest, UnreadMessagesOfAnEarlierRunAreHandedOverOnce)
{
    auto store = [](const QString& id, const QString& body, const QString& time) {
        CMessage m;
        m.m_strMsgID = id;
        m.m_fromMessagePartner = CMessagePartner(kPeer, Partner_User);
        m.m_toMessagePartner = CMessagePartner(msgtest::kMe, Partner_User);
        m.m_strMsgType = "chat";
        m.m_iMsgContentType = 1;
        m.m_strBody = body;
        m.m_strTime = time;
        m.m_iStatus = MessageStatus_Sent;
        return m.SaveToMsgDB();
    };
    ASSERT_EQ(store("e1", "read long ago", "2026-01-01 09:00:00"), 1);
    ASSERT_EQ(store("e2", "first left\nunread", "2026-01-01 10:00:00"), 1);
    ASSERT_EQ(store("e3", "second left unread", "2026-01-01 10:00:01"), 1);
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, "<im><message id=\"in-7\" from=\"" + std::string(kPeer) +
                                            "@mirel.test/pc\" type=\"chat\"><body>this run</body>"
                                            "<delay stamp=\"2026-02-01T00:00:00Z\"/></message>"
                                            "<report></report></im>");
    ASSERT_EQ(received.size(), 1u);
    DBMessage::DB_MSG_SetMsgSessionUnread(kPeer, 3);

    const QList<CMessage> unread = manager->TakeStoredUnreadMessages(kPeer);
    ASSERT_EQ(unread.size(), 2);
    EXPECT_EQ(unread[0].m_strMsgID, QStringLiteral("e2"));
    EXPECT_EQ(unread[0].m_strBody, QStringLiteral("first left\nunread"));
    EXPECT_EQ(unread[1].m_strBody, QStringLiteral("second left unread"));
    EXPECT_EQ(unread[1].m_fromMessagePartner.GetUserID(), QString::fromLatin1(kPeer));
    EXPECT_TRUE(manager->TakeStoredUnreadMessages(kPeer).isEmpty());
    QList<MessageSessionRow> sessions;
    DBMessage::DB_MSG_GetMsgSessionRecord(QString(), kPeer, sessions);
    ASSERT_FALSE(sessions.isEmpty());
    EXPECT_EQ(sessions.last().unreadmsg, 0);
}

// What the run remembers of the messages it received is bounded per peer: of a long unread
// stream, the newest kReceivedKeptPerPeer reached the window as they came and stay out of the
// hand-over; the one before them, which the window holds back no more, is handed over once.
TEST_F(MessageManagerTest, TheRunRemembersTheNewestReceivedMessagesOfAPeerUpToItsBound)
{
    const int kept = CMessageMgr::kReceivedKeptPerPeer;
    for (int n = 0; n <= kept; ++n)
        Deliver(MESSAGE_EVENT_RECV_MESSAGE,
                "<im><message id=\"s-" + std::to_string(n) + "\" from=\"" + std::string(kPeer) +
                    "@mirel.test/pc\" type=\"chat\"><body>text " + std::to_string(n) +
                    "</body></message><report></report></im>");
    ASSERT_EQ(received.size(), static_cast<size_t>(kept + 1));
    DBMessage::DB_MSG_SetMsgSessionUnread(kPeer, kept + 1);
    const QList<CMessage> unread = manager->TakeStoredUnreadMessages(kPeer);
    ASSERT_EQ(unread.size(), 1);
    EXPECT_EQ(unread[0].m_strBody, QStringLiteral("text 0"));
}

TEST_F(MessageManagerTest, InvisibleHoldsReceiptsUntilThePeerIsReleased)
{
    services.status = 6;
    auto from = [](const char* id, int n) {
        return "<im><message id=\"a-" + std::to_string(n) + "\" from=\"" + id +
               "@mirel.test/pc\" type=\"chat\"><body>b</body></message><report>all</report></im>";
    };
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("20009", 1));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("20009", 2));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("20005", 3));
    EXPECT_EQ(host.Count(313), 0u);
    EXPECT_EQ(host.Count(314), 3u);

    manager->ReleasePeerReports("20009");
    ASSERT_EQ(host.Count(313), 2u);
    EXPECT_NE(host.commands[host.commands.size() - 2].input.find("a-1"), std::string::npos);
    EXPECT_NE(host.commands.back().input.find("a-2"), std::string::npos);
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("20009", 4));
    EXPECT_EQ(host.Count(313), 3u);
    manager->RemovePeer("20009");
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("20009", 5));
    EXPECT_EQ(host.Count(313), 3u);

    // Online again: every held report, peers in ascending order.
    services.status = 1;
    manager->SendAllPendingReports();
    ASSERT_EQ(host.Count(313), 5u);
    EXPECT_NE(host.commands[host.commands.size() - 2].input.find("a-3"), std::string::npos);
    EXPECT_NE(host.commands.back().input.find("a-5"), std::string::npos);
}

TEST_F(MessageManagerTest, StrangersWaitForTheirProfileAndComeInArrivalOrder)
{
    services.friends.clear();
    auto from = [](const std::string& body, bool card) {
        return "<im><message id=\"s-" + body + "\" from=\"30003@mirel.test/pc\" type=\"chat\"><body>" + body +
               "</body>" + (card ? "<person nick=\"Zed\"/>" : "") + "</message></im>";
    };
    // A message without a person card is kept as well: its sender is resolved like the others.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("no card", false));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("A", true));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("B", true));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(services.profileRequests, QStringList{"30003"});
    EXPECT_EQ(manager->WaitingStrangers(), 1);
    EXPECT_TRUE(manager->HoldsMessagesOf("30003"));

    StrangerProfile profile;
    profile.m_strAccount = "30003";
    profile.m_strName = "Zed Zee";
    EXPECT_EQ(manager->Process_Cab_FriendDetail({}), -1);
    EXPECT_EQ(manager->Process_Cab_FriendDetail({profile}), 0);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].m_strBody, QStringLiteral("no card"));
    EXPECT_EQ(received[1].m_strBody, QStringLiteral("A"));
    EXPECT_EQ(received[2].m_strBody, QStringLiteral("B"));
    for (const CMessage& m : received) {
        EXPECT_EQ(m.m_eType, MessageKind_Stranger);
        EXPECT_TRUE(m.m_bNoticeFlag);
    }
    // The card's name where the message had one, the profile's where it had none.
    EXPECT_EQ(received[0].m_strPersonNick, QStringLiteral("Zed Zee"));
    EXPECT_EQ(received[1].m_strPersonNick, QStringLiteral("Zed"));
    EXPECT_EQ(manager->WaitingStrangers(), 0);
}

// The messages that waited for a first login come before the friend list: kept until the list
// names their sender, then shown and stored as the friend's, in arrival order.
TEST_F(MessageManagerTest, MessagesOfASenderNotYetKnownAreTheFriendsOnceTheListNamesHim)
{
    services.friends.clear();
    auto from = [](const std::string& body) {
        return "<im><message id=\"w-" + body + "\" from=\"30004@mirel.test/pc\" type=\"chat\"><body>" + body +
               "</body></message></im>";
    };
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("first"));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, from("second"));
    EXPECT_TRUE(received.empty());
    manager->ReleaseKnownSenders();  // a list without him keeps them
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(manager->WaitingStrangers(), 1);

    services.friends.insert("30004");
    manager->ReleaseKnownSenders();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].m_strBody, QStringLiteral("first"));
    EXPECT_EQ(received[1].m_strBody, QStringLiteral("second"));
    for (const CMessage& m : received) {
        EXPECT_EQ(m.m_eType, MessageKind_OneToOne);
        EXPECT_FALSE(m.m_bNoticeFlag);
    }
    EXPECT_EQ(manager->WaitingStrangers(), 0);
}

TEST_F(MessageManagerTest, LookUpsByIndexAndEligibility)
{
    CMessage out;
    for (int kind : {2, 4, 7, 8, 9, 10, 11, 12}) {
        CMessageIndex key;
        key.m_eType = kind;
        key.m_strMsgID = "any";
        EXPECT_EQ(manager->GetMessageByIndex(key, out), -1) << kind;
    }
    EXPECT_FALSE(manager->canSMFriends(QString()));
    EXPECT_FALSE(manager->canSMFriends(GetSecretaryAccount()));
    EXPECT_FALSE(manager->IsFreeSM("13800000000"));
    EXPECT_EQ(manager->SendGroupPublicMessage("g1", "group-1", "hi", CMultiMediaInfo()), -1);
}

TEST_F(MessageManagerTest, GroupMessagesGoAsCommand433WithoutASender)
{
    services.groups.insert("g1", 2);
    manager->GetMessageQueue()->NetWorkEnabled(1);
    host.Answer(433, "<group><ret>0</ret><id>gx-1</id></group>");
    ASSERT_EQ(manager->SendGroupPublicMessage("g-1", "g1", "to the group", CMultiMediaInfo()), 0);
    ASSERT_EQ(host.Count(433), 1u);
    EXPECT_EQ(host.commands.back().component, XMPP_GROUP_ID);
    const std::string doc = OneLine(host.commands.back().input);
    EXPECT_EQ(doc.find("<from>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("type=\"im-gp-public\""), std::string::npos) << doc;
    EXPECT_NE(doc.find("<body>to the group</body>"), std::string::npos) << doc;
    GroupMsgRecord row;
    DBMessage::DB_MSG_GetSingleGroupMsgRecord(QString(), "g1", "g-1", row);
    EXPECT_EQ(row.msgStatus, MessageStatus_Sent);
    EXPECT_EQ(row.msgSequence, QStringLiteral("gx-1"));

    // The group service refuses it: the stored message is found by its sequence and reported failed.
    std::vector<std::pair<QString, int>> refused;
    QObject::connect(
        manager.get(), &CMessageMgr::Response_GroupMessage,
        [&](const QString& group, int code, const QString&) { refused.emplace_back(group, code); });
    Deliver(0x5015,
            "<group><from>g1@group.mirel.test</from><id>gx-1</id><error-code>403</error-code>"
            "<app-extend>im-gp-public</app-extend></group>");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].first, QStringLiteral("g1"));
    EXPECT_EQ(refused[0].second, 403);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().msgId, QStringLiteral("g-1"));
    EXPECT_EQ(statuses.back().status, MessageStatus_Failed);
    // The queue sends it again, under the id it went under, at its first time and in its row.
    ASSERT_EQ(host.Count(433), 2u);
    EXPECT_NE(OneLine(host.commands.back().input).find("<id>gx-1</id>"), std::string::npos)
        << OneLine(host.commands.back().input);
    EXPECT_EQ(Rows("GroupMessage"), 1);
    GroupMsgRecord again;
    DBMessage::DB_MSG_GetSingleGroupMsgRecord(QString(), "g1", "g-1", again);
    EXPECT_EQ(again.msgTime, row.msgTime);

    // An emotion to the group likewise keeps its one row.
    CMultiMediaInfo emoji;
    emoji.m_eType = MultiMedia_Emoji;
    emoji.m_strEmojiTtid = "smile";
    host.Answer(433, "<group><ret>0</ret><id>gx-2</id></group>");
    ASSERT_EQ(manager->SendGroupPublicMessage("g-2", "g1", QString(), emoji), 0);
    Deliver(0x5015,
            "<group><from>g1@group.mirel.test</from><id>gx-2</id><error-code>403</error-code>"
            "<app-extend>im-gp-public</app-extend></group>");
    EXPECT_EQ(host.Count(433), 4u);
    EXPECT_EQ(Rows("GroupMessage"), 2);
}

// A group message handed on while the client counted itself offline waits for a resend; its
// acknowledgement takes it off the queue, so the return of the network sends nothing.
TEST_F(MessageManagerTest, AnAcknowledgedGroupSendIsNotSentAgain)
{
    services.groups.insert("g1", 2);
    host.Answer(433, "<group><ret>0</ret><id>gx-9</id></group>");
    ASSERT_EQ(manager->SendGroupPublicMessage("g-9", "g1", "while away", CMultiMediaInfo()), 0);
    ASSERT_TRUE(manager->GetMessageQueue()->Holds("g-9"));
    Deliver(0x5015,
            "<group><from>g1@group.mirel.test</from><id>gx-9</id><error-code>0</error-code>"
            "<app-extend>im-gp-public</app-extend></group>");
    EXPECT_FALSE(manager->GetMessageQueue()->Holds("g-9"));
    manager->GetMessageQueue()->NetWorkEnabled(1);
    EXPECT_EQ(host.Count(433), 1u);
    EXPECT_EQ(Rows("GroupMessage"), 1);
}

// The keys of lately received messages are kept up to their bound, the oldest going first.
TEST(RecentMessageKeys, KeepTheNewestUpToTheirBound)
{
    RecentMessageKeys keys(2);
    EXPECT_TRUE(keys.Note("a"));
    EXPECT_TRUE(keys.Note("b"));
    EXPECT_FALSE(keys.Note("a"));  // at the bound both are held
    EXPECT_FALSE(keys.Note("b"));
    EXPECT_TRUE(keys.Note("c"));  // one past it: "a" goes
    EXPECT_FALSE(keys.Note("b"));
    EXPECT_TRUE(keys.Note("a"));
}

// A member who sends his message again under its first id is shown and stored once; another
// member's message under an id a member used is his own message, in this run and the next.
TEST_F(MessageManagerTest, AGroupCopyIsOnlyOfTheSameMembersMessageUnderItsId)
{
    services.groups.insert("g1", 2);
    const auto from = [](const char* member, const std::string& body) {
        return "<group><from>g1@group.mirel.test/" + std::string(member) +
               "</from><id>7</id><message type=\"im-gp-public\"><body>" + body + "</body></message></group>";
    };
    const struct
    {
        const char* member;
        size_t shown;
    } cases[] = {{"20002", 1}, {"20003", 1}, {"20003", 0}, {"20002", 0}};
    for (const auto& c : cases) {
        received.clear();
        Deliver(0x5016, from(c.member, std::string("from ") + c.member));
        EXPECT_EQ(received.size(), c.shown) << c.member;
    }
    EXPECT_EQ(Rows("GroupMessage"), 2);
    manager = std::make_unique<CMessageMgr>();
    QObject::connect(manager.get(), &CMessageMgr::Signal_RecvMessage,
                     [this](const CMessage& m) { received.push_back(m); });
    received.clear();
    for (const char* member : {"20003", "20002"})
        Deliver(0x5016, from(member, "again"));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(Rows("GroupMessage"), 2);
}

TEST_F(MessageManagerTest, GroupPoliciesDecideWhatIsShown)
{
    struct Case
    {
        int policy;
        const char* type;
        size_t shown;
        size_t notices;
        int recvFlag;
    } cases[] = {
        {0, "im-gp-public", 1, 0, 0},  // 0 counts as 2
        {4, "im-gp-public", 1, 0, 1}, {5, "im-gp-public", 0, 0, 0},
        {5, "headline", 1, 1, 0},     {9, "im-gp-public", 0, 0, 0},
    };
    std::vector<CMessage> notices;
    QObject::connect(manager.get(), &CMessageMgr::Signal_GroupNoticeCome,
                     [&](const CMessage& m) { notices.push_back(m); });
    int n = 0;
    for (const Case& c : cases) {
        const QString group = QStringLiteral("g%1").arg(++n);
        services.groups.insert(group, c.policy);
        received.clear();
        notices.clear();
        Deliver(0x5016, "<group><from>" + group.toStdString() +
                            "@group.mirel.test/20002</from><id>7</id>"
                            "<message type=\"" +
                            c.type + "\"><body>news</body></message></group>");
        EXPECT_EQ(received.size(), c.shown) << c.policy << c.type;
        EXPECT_EQ(notices.size(), c.notices) << c.policy << c.type;
        if (!received.empty()) {
            EXPECT_EQ(received[0].m_iRecvFlag, c.recvFlag);
            EXPECT_EQ(received[0].m_fromMessagePartner.GetUserID(), QStringLiteral("20002"));
        }
    }
    // A group the client does not know.
    received.clear();
    Deliver(0x5016,
            "<group><from>nogroup@group.mirel.test/20002</from><id>7</id>"
            "<message type=\"im-gp-public\"><body>x</body></message></group>");
    EXPECT_TRUE(received.empty());
}

}  // namespace
