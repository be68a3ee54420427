// The VoIP client against the operator program: alice logs in at its authentication server, the
// client takes the login answer's registrar address and password, configures the real callsig and
// registers through the real regport at the operator's registrar; with no session left it
// de-registers on the tester; a wrong password ends in state 1.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/logic/voip/RcsVoipClient.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "platform/compframe/XSFrame.h"
#include "tests/client/core/ConfigFixture.h"
#include "tests/common/OperatorProcess.h"
#include "xml/CXML.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QEvent>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <regex>

using RcsVoIP::RcsVoipClient;

namespace {

// The notify callbacks are plain functions without a context argument, so they reach the client
// under test through this pointer. The test points it at a client before Start and clears it after
// Stop, and being atomic it can be read on another thread meanwhile.
std::atomic<RcsVoipClient*> g_client{nullptr};

int OnRegister(const char*, int, CXML* doc)
{
    // A single load into a local keeps the null test and the call on the same pointer, even if the
    // test clears g_client in between. With no client set the notification is answered with -1.
    RcsVoipClient* client = g_client.load();
    return client ? client->RegisterRspNtfProc(doc) : -1;
}

int OnDeRegister(const char*, int, CXML* doc)
{
    RcsVoipClient* client = g_client.load();
    return client ? client->DeRegisterRspNtfProc(doc) : -1;
}

// Listens on the event bus for as long as it lives and keeps the body of the login answer. The
// test polls seen, which is set only after body has been filled.
class LoginSink : public QObject
{
public:
    LoginSink() { KovEventMgr::GetInstance()->Attach(this); }
    ~LoginSink() override { KovEventMgr::GetInstance()->Detach(this); }
    QByteArray body;
    bool seen = false;

protected:
    void customEvent(QEvent* event) override
    {
        // The cast below is unchecked, so events of other types have to be turned away first.
        if (event->type() != static_cast<QEvent::Type>(eLum::KovEvent::kBaseEventType))
            return;
        const auto* e = static_cast<const KovBaseEvent*>(event);
        // 5 is the sequence number the test passes to AAS_Login; events with another number are
        // ignored.
        if (e->GetSeqId() == 5) {
            body = e->GetBody();
            seen = true;
        }
    }
};

// Binds to port 0, which lets the kernel pick an unused port, reads the choice back with
// getsockname and closes the socket so that the client can bind the port itself.
int FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Returns lowercase hex text, because the digest calculation hashes the hex form of the inner
// hashes and not their raw bytes.
std::string Md5(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Asks the registrar for alice's bindings (a REGISTER without Contact, answered with the digest)
// and returns the 200's text.
std::string QueryBindings(int port, const std::string& password, const std::string& domain)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // A lost reply ends recv after ten seconds, and exchange then returns an empty string instead
    // of blocking the test.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Sends one request and takes one datagram as its reply. The sequence number also goes into
    // the branch, which makes the second request a new transaction. The Via names port 9 and not
    // the socket's own port, so the reply has to come to the datagram's source address.
    auto exchange = [&](int cseq, const std::string& auth) {
        std::string text = "REGISTER sip:" + domain +
                           " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKq" + std::to_string(cseq) +
                           "\r\nFrom: <sip:alice@" + domain + ">;tag=q\r\nTo: <sip:alice@" + domain +
                           ">\r\nCall-ID: query@127.0.0.1\r\nCSeq: " + std::to_string(cseq) + " REGISTER\r\n";
        if (!auth.empty())
            text += "Authorization: " + auth + "\r\n";
        text += "Content-Length: 0\r\n\r\n";
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    };
    const std::string challenge = exchange(1, std::string());
    std::smatch m;
    std::string answer;
    // Without a nonce in the reply, a timeout included, no second request is sent and the result
    // stays empty.
    if (std::regex_search(challenge, m, std::regex("nonce=\"([0-9a-f]+)\""))) {
        const std::string nonce = m[1].str();
        const std::string uri = "sip:" + domain;
        // Digest without qop: for mirel.test the inner hashes cover "alice:mirel.test:PASSWORD"
        // and "REGISTER:sip:mirel.test", and the nonce joins them. The uri hashed here must equal
        // the one in the header.
        const std::string response =
            Md5(Md5("alice:" + domain + ":" + password) + ":" + nonce + ":" + Md5("REGISTER:" + uri));
        answer = exchange(2, "Digest username=\"alice\", realm=\"" + domain + "\", nonce=\"" + nonce +
                                 "\", uri=\"" + uri + "\", response=\"" + response + "\", algorithm=MD5");
    }
    ::close(fd);
    return answer;
}

class VoipRegistrationOperatorTest : public ConfigFixture
{
protected:
    // The pointer goes first, so a late notification finds no client. The operator is stopped only
    // after the frame and the login service are down.
    void TearDown() override
    {
        g_client = nullptr;
        if (frame)
            XSUninitializeFrame();
        AAS_Uninit();
        op.Stop();
        ConfigFixture::TearDown();
    }

    bool LoadComponents()
    {
        if (XSInitializeFrame() != 0)
            return false;
        // Set before the components load, so that TearDown also uninitializes the frame when a
        // load or subscription fails.
        frame = true;
        for (const char* file : {"callsig.dll", "regport.dll", "callport.dll"}) {
            char identifier[XS_IDENTIFIER_SIZE] = {0};
            if (XSCMLoad(file, 0, identifier) != 0)
                return false;
        }
        return XSSubNotify(RcsVoIP::kRegPortId, RcsVoIP::kNtfRegisterRsp, &OnRegister) == 0 &&
               XSSubNotify(RcsVoIP::kRegPortId, RcsVoIP::kNtfDeRegisterRsp, &OnDeRegister) == 0;
    }

    // Needs voipAddress from the login answer, so it can only run after the login part of the
    // test.
    void Configure(RcsVoipClient& client, const std::string& password)
    {
        ASSERT_TRUE(client.SetUserInfo("alice", password));
        ASSERT_TRUE(client.SetVoIPDomain(domain));
        ASSERT_TRUE(client.SetIMPDomain(domain));
        ASSERT_TRUE(client.SetLocalNetInfo("127.0.0.1", static_cast<uint16_t>(FreeUdpPort())));
        ASSERT_EQ(client.SetVoIPServerInfo(voipAddress), 1);
    }

    // tmp belongs to the base class and is therefore constructed before this initializer uses its
    // path.
    mireltest::OperatorProgram op{tmp.path() + "/operator"};
    bool frame = false;
    std::string domain = "mirel.test";  // the operator's default domain, which SipDomain defaults to
    std::string voipAddress;
    std::string imsPassword;
};

TEST_F(VoipRegistrationOperatorTest, RegistersAtTheOperatorAndLeavesWhenIdle)
{
    ASSERT_TRUE(op.Start());
    ASSERT_TRUE(op.Printed({"auth", "sip", "ca"})) << op.Output().constData();
    WriteConfig(op.AuthConfig());

    // The login road: the answer names the registrar and the account's SIP password.
    LoginSink sink;
    AAS_Init();
    AASLoginInfo info;
    info.user = QStringLiteral("alice");
    info.random = QStringLiteral("r4nd0mText");
    info.password = QStringLiteral("alice-password");
    info.version = QStringLiteral("0.1.0");
    ASSERT_EQ(AAS_Login(5, &info), 0);
    ASSERT_TRUE(mireltest::WaitFor([&] { return sink.seen; }, 30000));
    // 13 is the length of the opening tag, so start is the first character behind it. With the tag
    // at 40 and the closing tag at 253, start is 53 and 200 characters go to the parser.
    const int start = sink.body.indexOf("<AASRespones>") + 13;
    Msg_AAS2APP_Login login;
    ASSERT_TRUE(
        login.parser(sink.body.mid(start, sink.body.lastIndexOf("</AASRespones>") - start).constData()));
    voipAddress = login.serverinfo.value("voipaddr").toStdString();
    imsPassword = login.serverinfo.value("imspwd").toStdString();
    ASSERT_EQ(voipAddress, op.Printed("sip").toStdString());
    ASSERT_FALSE(imsPassword.empty());
    const int sipPort = std::atoi(voipAddress.substr(voipAddress.find(':') + 1).c_str());

    ASSERT_TRUE(LoadComponents());
    {
        RcsVoipClient client;
        Configure(client, imsPassword);
        // Set before Start and Register, because an answer arriving while the pointer is null
        // would be dropped with -1.
        g_client = &client;
        ASSERT_TRUE(client.Start());
        client.Register("");
        ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 5; }, 30000)) << client.GetState();
        EXPECT_TRUE(client.IsRegistered());
        // Asks the registrar directly, so the binding is proved from the server's side and not
        // just by the client's own state.
        const std::string bound = QueryBindings(sipPort, imsPassword, domain);
        EXPECT_NE(bound.find("SIP/2.0 200"), std::string::npos) << bound;
        EXPECT_NE(bound.find("Contact:"), std::string::npos) << bound;
        EXPECT_NE(bound.find("alice@127.0.0.1"), std::string::npos) << bound;

        // No session: the tester de-registers after more than a second and the binding goes.
        ASSERT_TRUE(
            mireltest::WaitFor([&] { return client.GetState() == 1 && !client.IsRegistered(); }, 30000));
        // The registrar's list is separate from the client's state, so it is polled as well, with
        // a full challenge and answer each time.
        ASSERT_TRUE(mireltest::WaitFor(
            [&] { return QueryBindings(sipPort, imsPassword, domain).find("Contact:") == std::string::npos; },
            30000));
        EXPECT_TRUE(client.Stop());
        // Cleared while the client still exists, since the end of this block destroys it.
        g_client = nullptr;
    }
    {
        RcsVoipClient client;
        Configure(client, imsPassword + "-wrong");
        g_client = &client;
        ASSERT_TRUE(client.Start());
        client.Register("");
        // State 1 is also where the first client ended after de-registering, so waiting for it
        // alone would not show an attempt. Seeing 3 first does.
        ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 3; }, 30000));
        ASSERT_TRUE(mireltest::WaitFor([&] { return client.GetState() == 1; }, 30000)) << client.GetState();
        EXPECT_FALSE(client.IsRegistered());
        EXPECT_TRUE(client.Stop());
        g_client = nullptr;
    }
}

}  // namespace
