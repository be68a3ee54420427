// The account binding page: the rows after loading and after the profile, the offline refusals,
// the results of the bind dialog, the microblog's binding page, unbinding and result event.
#include "tests/client/UI/Settings/SettingsTestSupport.h"

#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/BindServices.h"
#include "client/core/UrlConfigMap.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace {

using namespace settingsui;
using KOVXU::BindOrUnBindEvent;

// The bind dialog that the page opens, without a session: it refuses everything.
class NoSessionBindServices : public KOVXU::BindServices
{
public:
    bool IsOffline() override { return true; }
    QString GetPrimaryMobile() override { return QString(); }
    QString GetEmail() override { return QString(); }
    QString GetLoginAccount() override { return QString(); }
    bool ApplyBindIdentity(const QString&, int) override { return false; }
    bool BindPhoneorMail(const QString&, const QString&) override { return false; }
    bool CancelBindPhoneorMail(const QString&, int) override { return false; }
    bool HasMicroblogService() override { return false; }
    bool HasMicroblogPlatform(const QString&) override { return false; }
    void SetMicroblogBindState(const QString&, int) override {}
    void BindThridPlatform(int, const QString&, const QString&, const QString&) override {}
    void UnBindThridPlatform(int, const QString&, const QString&, const QString&) override {}
};

class BindPage : public SettingsDialogFixture
{
protected:
    void SetUp() override
    {
        KOVXU::BindServices::setInstance(&bind);
        SettingsDialogFixture::SetUp();
    }
    void TearDown() override
    {
        SettingsDialogFixture::TearDown();
        KOVXU::BindServices::setInstance(nullptr);
    }

    NoSessionBindServices bind;
};

TEST_F(BindPage, RowsFollowTheProfile)
{
    const struct
    {
        const char* mobile;
        const char* email;
        const char* pending;
        const char* mobileRow;
        const char* mobileButton;
        const char* emailRow;
        const char* emailButton;
    } cases[] = {
        {"", "", "", "未绑定", "绑定手机", "未绑定", "绑定邮箱"},
        {"13800001111", "", "me@example.org", "13800001111", "解除绑定", "me@example.org\n待验证",
         "绑定邮箱"},
        {"", "bound@example.org", "me@example.org", "未绑定", "绑定手机", "bound@example.org", "解除绑定"},
    };
    for (const auto& c : cases) {
        services.mobile = c.mobile;
        services.email = c.email;
        services.toBeBind = c.pending;
        dlg->initData();
        EXPECT_EQ(dlg->label_MobileNum->text(), U(c.mobileRow));
        EXPECT_EQ(dlg->pushButton_MobileBind->text(), U(c.mobileButton));
        EXPECT_EQ(dlg->label_EmailAccount->text(), U(c.emailRow));
        EXPECT_EQ(dlg->pushButton_EmailBind->text(), U(c.emailButton));
    }
    // The profile's answer refills the rows (the mobile row's button stays as it was).
    services.mobile = "";
    services.email = "";
    services.toBeBind = "";
    emit services.SigGetMyDetailInfoResult(true, QString());
    EXPECT_EQ(dlg->label_MobileNum->text(), U("未绑定"));
    EXPECT_EQ(dlg->label_EmailAccount->text(), U("未绑定"));
}

TEST_F(BindPage, OfflineButtonsOnlyTellSo)
{
    services.offline = true;
    dlg->initData();
    EXPECT_EQ(
        BoxOf([&] { dlg->pushButton_MobileBind->setEnabled(true), dlg->pushButton_MobileBind->click(); }),
        U("您已经处于离线状态，暂时无法绑定手机，请上线后再次尝试！"));
    EXPECT_EQ(BoxOf([&] { dlg->pushButton_EmailBind->setEnabled(true), dlg->pushButton_EmailBind->click(); }),
              U("您已经处于离线状态，暂时无法绑定邮箱，请上线后再次尝试！"));
    EXPECT_EQ(BoxOf([&] { dlg->pushButton_SinaBind->click(); }),
              U("您已经处于离线状态，暂时无法绑定微博，请上线后再次尝试！"));
    EXPECT_TRUE(microblog.calls.isEmpty());
}

TEST_F(BindPage, BindDialogResults)
{
    dlg->initData();
    services.Take();
    dlg->SlotBindMobileOk("13900002222");
    EXPECT_EQ(dlg->label_MobileNum->text(), "13900002222");
    EXPECT_EQ(dlg->pushButton_MobileBind->text(), U("解除绑定"));
    // The own profile is asked again 3 s after the last binding.
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.calls.contains("self info"); }, 10000));

    dlg->SlotUnBindMobileOk();
    EXPECT_FALSE(dlg->checkBoxNoDisturb->isEnabled());
    EXPECT_FALSE(dlg->checkBoxNoDisturb->isChecked());
    EXPECT_EQ(services.Take().last(), "dnd 0 0000-00-00 07:00 0000-00-00 09:00");

    dlg->SlotBindEmailOk("new@example.org");
    EXPECT_EQ(dlg->label_EmailAccount->text(), U("new@example.org\n待验证"));
    dlg->SlotUnBindEmailOk();
    EXPECT_EQ(services.Take(), QStringList{"profile [] [] -1 -1 -1"});
    EXPECT_EQ(dlg->label_EmailAccount->text(), U("未绑定"));
}

TEST_F(BindPage, MicroblogRowAndItsResult)
{
    dlg->initData();
    EXPECT_EQ(dlg->label_SinaBlog->text(), U("微博："));
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("未绑定"));
    EXPECT_EQ(dlg->pushButton_SinaBind->text(), U("绑定微博"));
    ASSERT_TRUE(microblog.listener);
    microblog.sina.bound = true;
    microblog.listener();  // the list's update
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("已绑定"));
    EXPECT_EQ(dlg->pushButton_SinaBind->text(), U("解除绑定"));

    // A result for a record at rest reads as failure; the row follows the record.
    dlg->pushButton_SinaBind->setEnabled(false);
    EXPECT_EQ(BoxOf([&] {
                  QCoreApplication::postEvent(dlg, new BindOrUnBindEvent(0, "SINA_WEIBO"));
                  QCoreApplication::sendPostedEvents(dlg);
              }),
              U("操作失败，请再次尝试！"));
    EXPECT_TRUE(dlg->pushButton_SinaBind->isEnabled());
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("已绑定"));
    microblog.sina.bound = false;
    EXPECT_TRUE(BoxOf([&] {
                    QCoreApplication::postEvent(dlg, new BindOrUnBindEvent(1, "SINA_WEIBO"));
                    QCoreApplication::sendPostedEvents(dlg);
                }).isEmpty());
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("未绑定"));
    // Another event of the same type number is not taken for a result.
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(dlg, &other);
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("未绑定"));

    // The destroyed dialog leaves the list's slot.
    delete dlg;
    EXPECT_FALSE(microblog.listener);
}

// The microblog button: the gateway's binding page opened over the dialog at the address that
// names the account and its token, the unbind request once bound, and the account dialog when
// the page is not there.
TEST_F(BindPage, MicroblogButtonFollowsTheGatewaysBindingPage)
{
    UrlConfigMap::GetInstance().Replace({{"mbplaturl", "http://gw.test/"}});
    const QString url =
        "http://gw.test/servlet/getOauth2urlServlet?kovaccount=u1&kovtoken=token"
        "&weiboid=SINA_WEIBO&terminalid=PC_TERMINAL";
    dlg->initData();
    services.Take();
    microblog.calls.clear();

    services.bindPageThere = true;
    dlg->pushButton_SinaBind->click();
    EXPECT_EQ(services.Take(), QStringList({"probe page " + url, U("open page 绑定微博 ") + url}));
    EXPECT_EQ(services.openedOver, dlg);
    EXPECT_EQ(microblog.calls, QStringList{"query list"});

    // Bound: the same button unbinds, without a page.
    microblog.calls.clear();
    microblog.sina.bound = true;
    microblog.listener();
    dlg->pushButton_SinaBind->click();
    EXPECT_EQ(services.Take(), QStringList{"probe page " + url});
    EXPECT_EQ(microblog.calls,
              QStringList({"state SINA_WEIBO 4", "unbind 7 SINA_WEIBO", "watch SINA_WEIBO"}));
    EXPECT_FALSE(dlg->pushButton_SinaBind->isEnabled());
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("请耐心等待若干分钟！"));

    // No page: the account dialog asks for the microblog account instead.
    services.bindPageThere = false;
    microblog.sina.bound = false;
    microblog.listener();
    dlg->pushButton_SinaBind->setEnabled(true);
    bool accountDialog = false;
    uitest::WhenModalShows(
        [&](QDialog* shown) {
            accountDialog = qobject_cast<KOVXU::BindMobileDlg*>(shown) != nullptr;
            shown->reject();
        },
        10000);
    dlg->pushButton_SinaBind->click();
    EXPECT_TRUE(accountDialog);
    EXPECT_FALSE(services.Take().join(' ').contains("open page"));
    EXPECT_EQ(dlg->label_SinaAccount->text(), U("未绑定"));
    UrlConfigMap::GetInstance().Replace({});
}

}  // namespace
