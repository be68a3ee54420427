// What the program's managers hand the foundation's clients: the portal client's base address
// taken from a login answer, as the login manager passes it on.
#include "client/db/ServerAddressMap.h"
#include "client/logic/Login/LoginManager.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "operator/auth/AuthServer.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/client/logic/Login/LoginTestSupport.h"

#include "client/api/XQServerManager.h"
#include "client/api/XQXmppConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("pw-123");

// The login services with the addresses the clients were started on.
class ClientAddressServices : public logintest::RecordingServices
{
public:
    void InitClients(const QString& feedUrl, const QString& portalUrl) override
    {
        RecordingServices::InitClients(feedUrl, portalUrl);
        portalUrls << portalUrl;
    }
    QStringList portalUrls;
};

class LoginAnswerWiring : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        host.reset(new apitest::FakeHost);
        host->Answer(101, "<reg><ret>0</ret></reg>");
        host->Answer(102, "<reg><ret>0</ret></reg>");
        host->Answer(106, "<reg><ret>0</ret></reg>");
        host->Answer(202, "<ps><ret>0</ret></ps>");
        ResetServerAddressMap();
    }
    void TearDown() override
    {
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        host.reset();
        ResetServerAddressMap();
        SettingsFixture::TearDown();
    }

    // Logs "alice" in on a manager of its own and answers with the given server information;
    // returns the portal address the clients were started on.
    QString PortalAddressAfterLogin(const QByteArray& serverInfo)
    {
        ClientAddressServices services;
        LoginManager manager(&services);
        const qint32 show = 7;
        if (manager.Login(QStringLiteral("alice"), kPassword, &show) != 0)
            return QStringLiteral("login refused");
        SetLastLoginPassword(kPassword);
        const QByteArray doc =
            "<root><return>0</return><desc>ok</desc><loginfirsttime>0</loginfirsttime>"
            "<userid>800000001</userid><token>tok-1</token><expiretime>3600</expiretime>"
            "<user>alice</user><serverinfo><xmppaddr>127.0.0.1:5222</xmppaddr>" +
            serverInfo + "</serverinfo></root>";
        const QByteArray body =
            "<AASRequest>\r\n<root><user>alice</user></root></AASRequest>\r\n<AASRespones>" +
            mirelpeers::AuthServer::Protect(doc, kPassword) + "</AASRespones>";
        logintest::Deliver(manager, 0x1001, services.loginSeqs.last(), body);
        XQXmppConnection::DestroyInstance();
        XQServerManager::DestroyInstance();
        return services.portalUrls.value(0, QStringLiteral("clients not started"));
    }

    std::unique_ptr<apitest::FakeHost> host;
};

TEST_F(LoginAnswerWiring, ThePortalClientWorksOnTheServerAddressMapsPortalAddress)
{
    // The servlet paths are appended to the base, so it must end in "/"; without an address in
    // the answer the installation's service host on port 8080 answers; an address of the
    // installation's own configuration goes before the server's.
    const struct
    {
        const char* config;
        QByteArray serverInfo;
        const char* expected;
    } cases[] = {
        {"", "<portalurl>https://portal.test:9443</portalurl>", "https://portal.test:9443/"},
        {"", "<portalurl>https://portal.test:9443/</portalurl>", "https://portal.test:9443/"},
        {"[DefaultServiceHost]\nDefaultServiceHost=services.test\n", "", "http://services.test:8080/"},
        {"[PortalURL]\nPortalURL=https://own.test/p\n", "<portalurl>https://portal.test:9443/</portalurl>",
         "https://own.test/p/"},
    };
    for (const auto& c : cases) {
        WriteConfig(QByteArray("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n") + c.config);
        ResetServerAddressMap();
        EXPECT_EQ(PortalAddressAfterLogin(c.serverInfo).toStdString(), c.expected)
            << c.config << c.serverInfo.constData();
    }
}

}  // namespace
