// The chat file transfer manager with the component host replaced by a recorder: the documents of
// the transfer commands, what an offline user sends (nothing), the notices of the message service
// turned into signals, mail notices believed only from the mail service, and the unread mail count.
#include "client/api/MessageCallback.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/services/AAS/struGetUnReadEmail.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/logic/Message/MessageTestSupport.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>

#include <gtest/gtest.h>

#include <memory>

using apitest::FakeHost;
using apitest::OneLine;

namespace filetranstest {

class Services : public OfflineMessageServices
{
public:
    int MyStatus() const override { return status; }
    int status = 1;
};

class ChatFileTransferManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageManagerServices::Set(&services);
        manager = std::make_unique<MessageManager>();
    }
    void TearDown() override
    {
        manager.reset();
        MessageManagerServices::Set(nullptr);
    }
    void Deliver(int msgId, const QByteArray& body)
    {
        KovBaseEvent event(msgId, 1000, body);
        QCoreApplication::sendEvent(manager.get(), &event);
    }
    std::string Input(int commandId) const
    {
        for (auto it = host.commands.rbegin(); it != host.commands.rend(); ++it)
            if (it->id == commandId)
                return OneLine(it->input);
        return std::string();
    }

    FakeHost host;
    Services services;
    std::unique_ptr<MessageManager> manager;
};

TEST_F(ChatFileTransferManagerTest, CommandsCarryExactlyTheirFields)
{
    host.Answer(301, "<im><ret>0</ret><id>17</id><size>4096</size></im>");
    MessageSendFile offer;
    offer.m_strFrom = QStringLiteral("10001@mirel.test/pc");
    offer.m_strTo = QStringLiteral("20002@mirel.test/pc");
    offer.m_strFile = QStringLiteral("/home/u/报告 1.doc");
    MessageSendFileResultEvent answer;
    manager->SendMessageSendFile(&offer, &answer);
    ASSERT_EQ(host.Count(301), 1u);
    EXPECT_EQ(Input(301),
              "<im><from>10001@mirel.test/pc</from><to>20002@mirel.test/pc</to><file>/home/u/"
              "报告 1.doc</file></im>");
    EXPECT_EQ(answer.m_strRet, QStringLiteral("0"));
    EXPECT_EQ(answer.m_strSessionId, QStringLiteral("17"));
    EXPECT_EQ(answer.m_strFileSize, QStringLiteral("4096"));
    EXPECT_EQ(answer.m_strMsgToId, offer.m_strTo);
    EXPECT_EQ(answer.m_strFilename, offer.m_strFile);

    manager->slotSendAcceptFtRequest(QStringLiteral("s1"), QStringLiteral("C:/in/a.txt.tmp"),
                                     QStringLiteral("0"));
    EXPECT_EQ(Input(302), "<im><id>s1</id><file>C:/in/a.txt.tmp</file><offset>0</offset></im>");
    manager->slotSendRejectFtRequest(QStringLiteral("s2"));
    EXPECT_EQ(Input(303), "<im><id>s2</id></im>");
    manager->slotSendCancelFtRequest(QStringLiteral("s3"));
    EXPECT_EQ(Input(304), "<im><id>s3</id></im>");
}

TEST_F(ChatFileTransferManagerTest, OfflineUserSendsNothing)
{
    host.Answer(301, "<im><ret>0</ret><id>17</id><size>4096</size></im>");
    for (int status : {8, 0}) {
        services.status = status;
        MessageSendFile offer;
        offer.m_strTo = QStringLiteral("20002@mirel.test/pc");
        offer.m_strFile = QStringLiteral("/tmp/a");
        MessageSendFileResultEvent answer;
        manager->SendMessageSendFile(&offer, &answer);
        EXPECT_TRUE(answer.m_strRet.isEmpty());
        EXPECT_TRUE(answer.m_strSessionId.isEmpty());
        manager->slotSendAcceptFtRequest("s1", "/tmp/b", "0");
        manager->slotSendRejectFtRequest("s1");
        manager->slotSendCancelFtRequest("s1");
        EXPECT_EQ(manager->requestUnReadEmailNum(), 0);
    }
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(ChatFileTransferManagerTest, NoticesBecomeSignalsWithMissingFieldsEmpty)
{
    QStringList seen;
    QObject::connect(manager.get(), &MessageManager::signalRecvFileTransInvite,
                     [&](const MessageFileInvite& i) {
                         seen << "invite " + QStringList{i.m_strFrom,     i.m_strTo,       i.m_strSessionId,
                                                         i.m_strFileName, i.m_strFileSize, i.m_strFileDate,
                                                         i.m_strFileHash}
                                                 .join('|');
                     });
    QObject::connect(manager.get(), &MessageManager::signalRecvFileAccepted,
                     [&](const MessageFileAcceptedNotify& n) {
                         seen << "accepted " + n.m_strSessionId + "|" + n.m_strOffset;
                     });
    QObject::connect(manager.get(), &MessageManager::signalRecvFileState, [&](const MessageFileState& n) {
        seen << "state " + n.m_strSessionId + "|" + n.m_strBytes;
    });
    QObject::connect(manager.get(), &MessageManager::signalRecvCloseFileTrans,
                     [&](const MessageCloseFileTransNotify& n) {
                         seen << "closed " + n.m_strSessionId + "|" + n.m_strStatusCode + "|" + n.m_strReason;
                     });
    QObject::connect(manager.get(), &MessageManager::signalEmailNotify, [&](const MessageNtfEMail& m) {
        seen << "mail " + m.m_strFrom + "|" + m.m_strTo + "|" + m.m_strId + "|" + m.m_strBody;
    });

    const struct
    {
        int event;
        const char* document;
        const char* signal;
    } cases[] = {
        {MESSAGE_EVENT_FILE_INVITE,
         "<im><from>20002@mirel.test/pc</from><to>10001@mirel.test/pc</to><id>5</id><file name=\"a b.txt\" "
         "size=\"12\" date=\"2026-12-01\" hash=\"ab\"/></im>",
         "invite 20002@mirel.test/pc|10001@mirel.test/pc|5|a b.txt|12|2026-12-01|ab"},
        {MESSAGE_EVENT_FILE_INVITE, "<im><id>6</id></im>", "invite ||6||||"},
        {MESSAGE_EVENT_FILE_ACCEPTED, "<im><id>5</id><offset>1024</offset></im>", "accepted 5|1024"},
        {MESSAGE_EVENT_FILE_STATE, "<im><id>5</id><bytes>2048</bytes></im>", "state 5|2048"},
        {MESSAGE_EVENT_FILE_CLOSED, "<im><id>5</id><status-code>0</status-code><reason>done</reason></im>",
         "closed 5|0|done"},
        {MESSAGE_EVENT_FILE_CLOSED, "<im><id>7</id><status-code>3</status-code></im>", "closed 7|3|"},
        {MESSAGE_EVENT_EMAIL,
         "<im><from>mailservice@mirel.test</from><to>10001@mirel.test</to><id>m1</id><message><body>x,y</"
         "body>"
         "</message></im>",
         "mail mailservice@mirel.test|10001@mirel.test|m1|x,y"},
        {0x4999, "<im><id>5</id></im>", nullptr},
    };
    for (const auto& c : cases) {
        seen.clear();
        Deliver(c.event, c.document);
        if (c.signal) {
            ASSERT_EQ(seen.size(), 1) << c.document;
            EXPECT_EQ(seen.first(), QString::fromUtf8(c.signal));
        } else {
            EXPECT_TRUE(seen.isEmpty()) << c.document;
        }
    }
}

TEST_F(ChatFileTransferManagerTest, MailNoticeMessagesOnlyFromTheMailService)
{
    QStringList mails;
    QObject::connect(manager.get(), &MessageManager::signalEmailNotify, [&](const MessageNtfEMail& m) {
        mails << m.m_strFrom + "|" + m.m_strBody + "|" + m.m_strId;
    });
    auto message = [](const QString& from, const char* type) {
        return ("<im><message id=\"in-1\" from=\"" + from + "\" type=\"" + type +
                "\"><body>3 new</body></message></im>")
            .toUtf8();
    };
    const QString service = MessageManager::MailServiceAddress();
    ASSERT_FALSE(service.isEmpty());
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, message(service + "/srv", "im-em"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first(), service + "/srv|3 new|");  // the id stays empty
    // A peer cannot raise the new-mail notice, and other types are the message manager's.
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, message("20002@mirel.test/pc", "im-em"));
    Deliver(MESSAGE_EVENT_RECV_MESSAGE, message(service, "chat"));
    EXPECT_EQ(mails.size(), 1);
}

TEST_F(ChatFileTransferManagerTest, UnreadCountPassesThroughUnchanged)
{
    QStringList counts;
    QObject::connect(manager.get(), &MessageManager::siganlGetEmailNum, [&](QString& n) { counts << n; });
    struGetUnReadEmailRes answer;
    answer.code = QStringLiteral("0");
    answer.parameter = QStringLiteral("3");
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kByteStreamVersion);
        out << answer;
    }
    Deliver(MessageManager::kUnreadMailEvent, body);
    Deliver(MessageManager::kUnreadMailEvent, QByteArray("\x00", 1));  // cut short: nothing
    EXPECT_EQ(counts, QStringList{QStringLiteral("3")});
}

}  // namespace filetranstest
