// The network and proxy dialog over a private settings store: loading each stored type, the type
// switch, storing on OK with its limits, and the password kept protected at rest.
#include "tests/client/UI/Settings/SettingsTestSupport.h"

#include "client/UI/Settings/KovNetWorkSetDlg.h"
#include "client/db/DBSysConfig.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

namespace {

using namespace settingsui;
using KOVXU::KovNetWorkSetDlg;

class NetWorkSetDlg : public SettingsDialogFixture
{
protected:
    static void StoreHttpProxy(const QString& server, int port, const QString& user, const QString& password)
    {
        KovSetting* store = KovSetting::GetInstance();
        store->SetProxyType(1);
        ProxyInfo info;
        ProxyInfoSetText(info.server, server);
        info.port = port;
        ProxyInfoSetText(info.userName, user);
        ProxyInfoSetText(info.password, password);
        store->SetProxyInfo(info);
        ASSERT_EQ(store->WriteAllSetting2DB(), 1);
    }
    static ProxyInfo StoredRecord()
    {
        ProxyInfo info;
        KovSetting::GetInstance()->GetProxyInfo(info);
        return info;
    }
    // Every row of the system configuration table as "key=value".
    static QString SysTable()
    {
        QList<ConfigPair> rows;
        DBSysConfig::DB_Config_GetConfig(rows);
        QStringList out;
        for (const ConfigPair& r : rows)
            out << r.first + "=" + r.second;
        return out.join('\n');
    }
};

TEST_F(NetWorkSetDlg, LoadsEachStoredType)
{
    StoreHttpProxy("proxy.example.org", 8888, "alice", "s3cret");
    {
        KovNetWorkSetDlg d;
        EXPECT_EQ(d.typeComboBox->currentIndex(), 1);
        EXPECT_EQ(d.addressEdit->text(), "proxy.example.org");
        EXPECT_EQ(d.portEdit->text(), "8888");
        EXPECT_EQ(d.usernameEdit->text(), "alice");
        EXPECT_EQ(d.passwordEdit->text(), "s3cret");
        EXPECT_EQ(d.passwordEdit->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(d.pushButtonTest->isVisibleTo(&d));
        // A return to the HTTP proxy discards what was typed.
        d.addressEdit->setText("typed");
        d.typeComboBox->setCurrentIndex(0);
        EXPECT_FALSE(d.addressEdit->isEnabled());
        EXPECT_TRUE(d.addressEdit->text().isEmpty());
        d.typeComboBox->setCurrentIndex(1);
        EXPECT_EQ(d.addressEdit->text(), "proxy.example.org");
    }
    // No port stored yet: the field is empty, so what the user types is the whole port.
    StoreHttpProxy("proxy.example.org", 0, "alice", "s3cret");
    {
        KovNetWorkSetDlg d;
        EXPECT_TRUE(d.portEdit->text().isEmpty());
        QTest::keyClicks(d.portEdit, "3999");
        EXPECT_EQ(d.portEdit->text(), "3999");
    }
    KovSetting::GetInstance()->SetProxyType(4);
    {
        KovNetWorkSetDlg d;
        EXPECT_EQ(d.typeComboBox->currentIndex(), 2);
        EXPECT_FALSE(d.passwordEdit->isEnabled());
        EXPECT_TRUE(d.passwordEdit->text().isEmpty());
    }
    KovSetting::GetInstance()->SetProxyType(7);
    {
        KovNetWorkSetDlg d;
        EXPECT_EQ(d.typeComboBox->currentIndex(), 0);
        EXPECT_TRUE(d.addressEdit->isEnabled());
        EXPECT_TRUE(d.addressEdit->text().isEmpty());
    }
}

TEST_F(NetWorkSetDlg, StoresOnOkWithItsLimits)
{
    QPointer<KovNetWorkSetDlg> d = new KovNetWorkSetDlg;
    d->typeComboBox->setCurrentIndex(1);
    d->addressEdit->clear();
    d->portEdit->setText("8080");
    EXPECT_EQ(BoxOf([&] { d->pushButtonOk->click(); }), U("http代理地址和端口不能为空"));
    EXPECT_EQ(KovSetting::GetInstance()->GetProxyType(), 0);
    ASSERT_FALSE(d.isNull());

    d->addressEdit->setText(QString(60, 'a'));
    d->portEdit->setText("80ab");
    d->usernameEdit->setText("alice");
    d->passwordEdit->setText("open sesame");
    d->pushButtonOk->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());  // deleted when it closed
    Reload();
    EXPECT_EQ(KovSetting::GetInstance()->GetProxyType(), 1);
    const ProxyInfo info = StoredRecord();
    EXPECT_EQ(ProxyInfoText(info.server), QString(49, 'a'));
    EXPECT_EQ(info.port, 0);
    EXPECT_EQ(ProxyInfoText(info.userName), "alice");
    EXPECT_EQ(ProxyInfoText(info.password), "open sesame");
    // At rest the password is not in the clear.
    const QString table = SysTable();
    EXPECT_TRUE(table.contains("ProxyType=1")) << table.toStdString();
    EXPECT_FALSE(table.contains("open sesame")) << table.toStdString();

    // No proxy keeps the record for a later return.
    d = new KovNetWorkSetDlg;
    d->typeComboBox->setCurrentIndex(0);
    d->pushButtonOk->click();
    Reload();
    EXPECT_EQ(KovSetting::GetInstance()->GetProxyType(), 0);
    EXPECT_EQ(ProxyInfoText(StoredRecord().userName), "alice");
    // Cancel stores nothing.
    d = new KovNetWorkSetDlg;
    d->typeComboBox->setCurrentIndex(2);
    d->pushButtonCancel->click();
    Reload();
    EXPECT_EQ(KovSetting::GetInstance()->GetProxyType(), 0);
}

}  // namespace
