// The protocol layer against the real chatlink: the main program's commands go through the host to
// chatlink's services in this process, to the operator's XMPP server and on to a second chatlink in
// a process of its own; what comes back reaches the main program as application events on its GUI
// thread. Login and logout, a friendship with presence both ways, and a message each way.
#include "client/api/MessageApi.h"
#include "client/api/MessageCallback.h"
#include "client/api/MessageData.h"
#include "client/api/PresenceApi.h"
#include "client/api/PresenceData.h"
#include "client/api/RegisterCallback.h"
#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"
#include "client/api/XmppApi.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"
#include "tests/components/chatlink/remote/RemoteChatlink.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

using apitest::EventSink;
using apitest::SeenEvent;
using mireltest::ChildText;
using mireltest::RemoteNote;

namespace {

const char kAlice[] = "alice@mirel.test";
const char kBob[] = "bob@mirel.test";

class ApiPeerTest : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The test's XMPP server has no certificate: the setting says it offers no TLS.
        WriteConfig("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[XmppUseTls]\nXmppUseTls=0\n");
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddAccount({kAlice, "", "token-alice"});
        server.AddAccount({kBob, "", "token-bob"});
        server.AddModule(std::make_shared<mirelpeers::PresenceModule>());
        ASSERT_TRUE(local.Start());
        xmppApi_Init();
    }
    void TearDown() override
    {
        xmppApi_Uninit();
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        local.Stop();
        remote.Stop();
        server.Stop();
        SettingsFixture::TearDown();
    }

    // The next event of that id, delivered on this (the GUI) thread.
    bool NextEvent(int msgId, SeenEvent* out)
    {
        size_t seen = 0;
        const bool found = mireltest::WaitFor(
            [&] {
                sink.Drain();
                for (; seen < sink.events.size(); ++seen)
                    if (sink.events[seen].msgId == msgId)
                        return true;
                return false;
            },
            20000);
        if (found) {
            *out = sink.events[seen];
            sink.events.erase(sink.events.begin(), sink.events.begin() + static_cast<long>(seen) + 1);
        }
        return found;
    }

    void Login()
    {
        QMap<QString, QString> servers;
        servers.insert(QStringLiteral("xmppaddr"), QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        XQServerManager::GetInstance()->CreateServers(servers);
        XQXmppConnection* connection = XQXmppConnection::GetInstance();
        connection->SetServerManager(XQServerManager::GetInstance());
        ASSERT_EQ(connection->Register(QStringLiteral("alice"), QStringLiteral("token-alice")), 0);
        SeenEvent event;
        ASSERT_TRUE(NextEvent(XMPP_EVENT_LOGIN_RESULT, &event));
        EXPECT_EQ(event.seqId, XMPP_REGISTER_SEQ_ID);
        CXML document(event.body.constData());
        XMPPLoginResultNtf result;
        ASSERT_TRUE(result.parser(&document));
        ASSERT_EQ(result.m_iErrorCode, 0) << event.body.constData();
    }
    void LoginRemote()
    {
        ASSERT_TRUE(remote.Start()) << remote.Errors().toStdString();
        ASSERT_EQ(
            remote.Command("reg", 101,
                           mireltest::RegisterDocument("bob@mirel.test/pc", "token-bob", server.Port())),
            0);
        RemoteNote note;
        ASSERT_TRUE(remote.Next("reg", 4096, &note));
        ASSERT_EQ(ChildText(note.document, "error-code"), "0") << note.document;
    }

    mirelpeers::XmppServer server;
    mireltest::LocalChatlink local;
    mireltest::RemoteChatlink remote;
    EventSink sink;
};

}  // namespace

TEST_F(ApiPeerTest, RegisterPresenceAndMessageRoads)
{
    Login();
    LoginRemote();

    // Alice asks bob; bob accepts; alice learns both.
    PSAddFriendRequest ask;
    ask.m_strFrom = QString::fromLatin1(kAlice);
    ask.m_strTo = QString::fromLatin1(kBob);
    ask.m_strNick = QString::fromUtf8("\xE7\x88\xB1\xE4\xB8\xBD\xE4\xB8\x9D");
    ask.m_strReason = QStringLiteral("hello");
    ASSERT_EQ(PS_AddFriend(1, ask), 0);
    RemoteNote asked;
    ASSERT_TRUE(remote.Next("ps", 4099, &asked));
    EXPECT_EQ(ChildText(asked.document, "from"), kAlice);
    SeenEvent added;
    ASSERT_TRUE(NextEvent(PS_EVENT_ADD_RESPONSE, &added));
    ASSERT_EQ(remote.Command("ps", 204, "<ps><to>alice@mirel.test</to><presence type=\"subscribed\"/></ps>"),
              0);
    SeenEvent answered;
    ASSERT_TRUE(NextEvent(PS_EVENT_AUTH_REQUEST, &answered));
    CXML answer(answered.body.constData());
    PSAuthFriendRequest auth;
    auth.parser(&answer);
    EXPECT_EQ(auth.m_agree, 1);
    EXPECT_EQ(auth.m_strFrom, QString::fromLatin1(kBob));

    // Presence both ways.
    PSPresenceInfo own;
    own.m_iShow = PRESENCE_SHOW_BUSY;
    own.m_strStatus = QString::fromUtf8("\xE5\xBC\x80\xE4\xBC\x9A");
    own.m_strDeviceType = QStringLiteral("pc");
    ASSERT_EQ(PS_PublishPresence(2, own), 0);
    RemoteNote presence;
    ASSERT_TRUE(remote.Next("ps", 4096, &presence));
    EXPECT_EQ(ChildText(presence.document, "from"), kAlice);
    EXPECT_NE(presence.document.find("\xE5\xBC\x80\xE4\xBC\x9A"), std::string::npos);
    ASSERT_EQ(
        remote.Command("ps", 201, "<ps><to>alice@mirel.test</to><presence><show>chat</show></presence></ps>"),
        0);
    SeenEvent bobs;
    ASSERT_TRUE(NextEvent(PS_EVENT_FRIEND_STATUS, &bobs));
    EXPECT_EQ(bobs.thread, QCoreApplication::instance()->thread());
    CXML bobsDocument(bobs.body.constData());
    PSFriendStatus status;
    status.parser(&bobsDocument);
    EXPECT_EQ(status.m_iShow, PRESENCE_SHOW_CHAT);

    // A message each way.
    MessageSendMsgRequest message;
    message.m_strFrom = QString::fromLatin1(kAlice);
    message.m_strTo = QString::fromLatin1(kBob);
    message.m_strType = QStringLiteral("chat");
    message.m_strBody = QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD, bob");
    QString id;
    ASSERT_EQ(Message_SendMessage(1001, message, &id), 0);
    EXPECT_FALSE(id.isEmpty());
    RemoteNote received;
    ASSERT_TRUE(remote.Next("msg", 4106, &received));
    EXPECT_NE(received.document.find("\xE4\xBD\xA0\xE5\xA5\xBD, bob"), std::string::npos)
        << received.document;
    SeenEvent sent;
    ASSERT_TRUE(NextEvent(MESSAGE_EVENT_SEND_RESULT, &sent));

    MessageSendMsgRequest reply;
    reply.m_strFrom = QString::fromLatin1(kBob);
    reply.m_strTo = QString::fromLatin1(kAlice);
    reply.m_strType = QStringLiteral("chat");
    reply.m_strBody = QStringLiteral("hi alice");
    CXML replyDocument;
    reply.coder(&replyDocument);
    ASSERT_EQ(remote.Command("msg", 312, replyDocument.GetDoc()), 0);
    SeenEvent incoming;
    ASSERT_TRUE(NextEvent(MESSAGE_EVENT_RECV_MESSAGE, &incoming));
    CXML incomingDocument(incoming.body.constData());
    MessageRecvdMessage parsed;
    ASSERT_TRUE(parsed.parser(&incomingDocument));
    EXPECT_EQ(parsed.m_strBody, QStringLiteral("hi alice"));

    // Logout: the result event, and the waiting logout released.
    AutoResetEvent wait;
    SetDeregisterWaitEvent(&wait);
    ASSERT_EQ(PS_Unavailable(), 0);
    EXPECT_EQ(XQXmppConnection::GetInstance()->UnRegister(), 0);
    EXPECT_TRUE(wait.Wait(20000));
    SetDeregisterWaitEvent(nullptr);
    SeenEvent logout;
    ASSERT_TRUE(NextEvent(XMPP_EVENT_LOGOUT_RESULT, &logout));
    CXML logoutDocument(logout.body.constData());
    XMPPLogoutResultNtf result;
    result.parser(&logoutDocument);
    EXPECT_EQ(result.m_iErrorCode, 0);
}
