// The transports' proxy reader over the settings store: the stored record reaches a new transport,
// password opened, and other proxy types carry no record.
#include "client/services/AAS/StoredProxySetting.h"

#include "client/db/KovSetting.h"
#include "tests/client/core/ConfigFixture.h"

namespace {

class StoredProxySettingTest : public ConfigFixture
{
protected:
    void TearDown() override
    {
        XMLHttpTransport::SetProxySettingReader(nullptr);
        KovSetting::GetInstance()->SetProxyType(0);
        KovSetting::GetInstance()->SetProxyInfo(ProxyInfo());
        ConfigFixture::TearDown();
    }
};

TEST_F(StoredProxySettingTest, TheStoredProxyReachesNewTransports)
{
    KovSetting* store = KovSetting::GetInstance();
    ProxyInfo info;
    ProxyInfoSetText(info.server, QStringLiteral("proxy.example"));
    info.port = 3128;
    ProxyInfoSetText(info.userName, QStringLiteral("alice"));
    ProxyInfoSetText(info.password, QStringLiteral("s3cret"));
    store->SetProxyInfo(info);
    store->SetProxyType(1);
    XMLHttpTransport::SetProxySettingReader(&ReadStoredProxySetting);

    const TransportProxySetting setting = ReadStoredProxySetting();
    EXPECT_EQ(setting.proxyType, 1);
    EXPECT_TRUE(setting.recordReadable);
    EXPECT_EQ(setting.password, "s3cret");
    {
        XMLHttpTransport transport(QStringLiteral("Mozilla/5.0"));
        const httpkit::ProxyConfig& proxy = transport.Connection()->Proxy();
        EXPECT_EQ(proxy.mode, 1);
        EXPECT_EQ(proxy.host, "proxy.example");
        EXPECT_EQ(proxy.port, 3128);
        EXPECT_EQ(proxy.auth.User(), "alice");
        EXPECT_EQ(proxy.auth.Password(), "s3cret");
    }

    store->SetProxyType(4);
    EXPECT_EQ(ReadStoredProxySetting().server, "");
    XMLHttpTransport system(QStringLiteral("Mozilla/5.0"));
    EXPECT_EQ(system.Connection()->Proxy().mode, 2);
    store->SetProxyType(0);
    XMLHttpTransport direct(QStringLiteral("Mozilla/5.0"));
    EXPECT_EQ(direct.Connection()->Proxy().mode, 0);
}

}  // namespace
