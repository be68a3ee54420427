// The message commands: what each returns for the replies and host failures it can meet, and what
// the file offer hands back to its caller.
#include "client/api/MessageApi.h"
#include "client/api/MessageCallback.h"
#include "client/api/MessageData.h"
#include "client/api/MessageXmlObj.h"
#include "client/api/XmppApi.h"

#include "ApiTestSupport.h"

#include <gtest/gtest.h>

using apitest::EventSink;
using apitest::FakeHost;
using apitest::OneLine;

// Each row pairs a reply to command 312 with a host result. Success takes all three: host result
// 0, a ret of exactly "0" and an id element. The ret "00" fails although its number is zero, so
// the text is compared. Every other row gives -1, even the one whose good reply comes with host
// result -108.
TEST(MessageApi, SendMessageNeedsRetZeroAndAnId)
{
    struct Case
    {
        const char* answer;
        int hostResult;
        int expected;
        const char* id;
    } cases[] = {
        {"<im><ret>0</ret><id>m-77</id></im>", 0, 0, "m-77"},
        {"<im><ret>0</ret></im>", 0, -1, "before"},
        {"<im><ret>00</ret><id>m</id></im>", 0, -1, "before"},
        {"<im><ret>1104</ret><id>m</id></im>", 0, -1, "before"},
        {"<im><ret>0</ret><id>m</id></im>", -108, -1, "before"},
        {"", 0, -1, "before"},
    };
    MessageSendMsgRequest request;
    request.m_strFrom = QStringLiteral("a@x");
    request.m_strTo = QStringLiteral("b@x");
    request.m_strBody = QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD");
    request.m_strType = QStringLiteral("chat");
    for (const Case& c : cases) {
        // A new host for each row keeps the command list at one entry, so commands[0] is the
        // command of this row.
        FakeHost host;
        host.Answer(312, c.answer, c.hostResult);
        // The preset text shows whether the id was written: the failing rows expect "before" to
        // survive the call.
        QString id = QStringLiteral("before");
        EXPECT_EQ(Message_SendMessage(1001, request, &id), c.expected) << c.answer;
        EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.answer;
        // A fatal check, because the lines below index commands[0].
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_EQ(host.commands[0].component, XMPP_MESSAGE_ID);
        // The input must equal what the request's own coder writes, byte for byte. This ties the
        // call to the coder; the element layout itself is not checked here.
        CXML written;
        request.coder(&written);
        EXPECT_EQ(host.commands[0].input, written.GetDoc());
    }
}

TEST(MessageApi, ReceiptsAndFileCommands)
{
    FakeHost host;
    host.Answer(313, "", -108);
    host.Answer(314, "", -1);  // the service has no command 314
    MessageSendReadReport report;
    report.m_strFrom = QStringLiteral("a@x");
    report.m_strId = QStringLiteral("m1");
    report.m_strTo = QStringLiteral("b@x");
    // The host fails with -108 here, yet the call returns 1, so this return value does not tell
    // whether the receipt went out.
    EXPECT_EQ(Message_SendReadReport(1001, report), 1);
    MessageSendReadResponse response;
    EXPECT_EQ(Message_SendMessageResponse(1001, response), 1);
    // m_strReport was left unset, and the receipt still carries an empty report element.
    EXPECT_EQ(OneLine(host.commands[0].input), "<im><from>a@x</from><id>m1</id><to>b@x</to><report/></im>");
    EXPECT_EQ(host.commands[1].id, 314);

    // The reply holds just ret, id and size. The id comes back as the session id, while the
    // recipient and file name checked below can come from the offer alone.
    host.Answer(301, "<im><ret>0</ret><id>s-9</id><size>123</size></im>");
    MessageSendFile offer;
    offer.m_strFrom = QStringLiteral("a@x");
    offer.m_strTo = QStringLiteral("b@x");
    offer.m_strFile = QString::fromUtf8("/tmp/\xE6\x96\x87 1.txt");
    MessageSendFileResultEvent result;
    EXPECT_EQ(Message_SendFile(1001, offer, &result), 0);
    EXPECT_EQ(OneLine(host.commands[2].input),
              "<im><from>a@x</from><to>b@x</to><file>/tmp/\xE6\x96\x87 1.txt</file></im>");
    EXPECT_EQ(result.m_strRet, QStringLiteral("0"));
    EXPECT_EQ(result.m_strSessionId, QStringLiteral("s-9"));
    EXPECT_EQ(result.m_strFileSize, QStringLiteral("123"));
    EXPECT_EQ(result.m_strMsgToId, offer.m_strTo);
    EXPECT_EQ(result.m_strFilename, offer.m_strFile);
    // A refusal by the service is still a command that ran: 0, with the code in the record.
    host.Answer(301, "<im><ret>1104</ret></im>");
    // A new record, so that the empty session id below cannot be hidden by the "s-9" of the
    // accepted offer.
    MessageSendFileResultEvent refused;
    EXPECT_EQ(Message_SendFile(1001, offer, &refused), 0);
    EXPECT_EQ(refused.m_strRet, QStringLiteral("1104"));
    EXPECT_TRUE(refused.m_strSessionId.isEmpty());

    // Unlike the offer, these three commands return the ret itself as a number: 1104 comes back as
    // 1104. A missing ret or one that is not a number, such as "x", counts as 0. A host failure is
    // passed through, so -108 stays -108.
    struct Case
    {
        const char* answer;
        int hostResult;
        int expected;
    } answers[] = {{"<im><ret>0</ret></im>", 0, 0},
                   {"<im/>", 0, 0},
                   {"<im><ret>1104</ret></im>", 0, 1104},
                   {"<im><ret>x</ret></im>", 0, 0},
                   {"", -108, -108}};
    MessageAcceptFileTrans accept;
    accept.m_strSessionId = QStringLiteral("s-9");
    accept.m_strFileName = QStringLiteral("f.txt");
    accept.m_strOffset = QStringLiteral("0");
    MessageRejectFileTrans reject;
    reject.m_strSessionId = QStringLiteral("s-9");
    MessageCancelFileTrans cancel;
    cancel.m_strSessionId = QStringLiteral("s-9");
    for (const Case& c : answers) {
        for (int id : {302, 303, 304})
            host.Answer(id, c.answer, c.hostResult);
        EXPECT_EQ(Message_AcceptFileTrans(1001, accept), c.expected) << c.answer;
        EXPECT_EQ(Message_RejectFileTrans(1001, reject), c.expected) << c.answer;
        EXPECT_EQ(Message_CancelFileTrans(1001, cancel), c.expected) << c.answer;
    }
    // The host has already collected the commands of the steps above, so the check compares counts
    // instead of expecting an empty list.
    const size_t before = host.commands.size();
    EXPECT_EQ(Message_FileServiceDiscover(0), 0);
    EXPECT_EQ(host.commands.size(), before);  // nothing is sent
}

TEST(MessageApi, RecommendPostsNothing)
{
    EventSink sink;
    CXML document("<im/>");
    // The document and the message id are both given, so the -1 does not come from a null
    // argument.
    EXPECT_EQ(MESSAGECALLBACK::Recommend(XMPP_MESSAGE_ID, 4100, &document), -1);
    sink.Drain();
    EXPECT_TRUE(sink.events.empty());
}
