// The current user: how a profile is applied (null keeps, empty clears), the own rows saved and
// loaded again, the presence and custom status rules, the network listeners, and the answers of
// the address book and the portal.
#include "client/core/MsgHeader.h"
#include "client/db/DBUserConfig.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginTexts.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/Portal/PortalAccountDocuments.h"
#include "tests/client/api/ApiTestSupport.h"

#include "CurrentUserFixture.h"

#include <gtest/gtest.h>

using apitest::FakeHost;
using logintest::RecordingServices;

namespace {

// Adds scripted acceptance of the component commands and a text log of the two status signals, so
// a test can check both what was sent and what was announced.
class CUserTest : public logintest::CurrentUserFixture
{
protected:
    void SetUp() override
    {
        CurrentUserFixture::SetUp();
        // A ret of 0 accepts the command. Command 201 carries the presence documents that
        // Published collects; a test replaces its answer to play a refusal.
        host->Answer(106, "<reg><ret>0</ret></reg>");
        host->Answer(201, "<ps><ret>0</ret></ps>");
        host->Answer(202, "<ps><ret>0</ret></ps>");
        QObject::connect(user.get(), &CUser::SigSetShowStatus, [this](bool ok, int show) {
            signals_ << QStringLiteral("show %1 %2").arg(ok).arg(show);
        });
        QObject::connect(user.get(), &CUser::SigSetCustomStatus, [this](bool ok, const QString& text) {
            signals_ << QStringLiteral("status %1 %2").arg(ok).arg(text);
        });
    }
    // The presence documents sent so far.
    std::vector<std::string> Published() const
    {
        // Built anew from the host's command list on each call, so a count taken earlier can be
        // compared with a later one. Other commands are skipped and do not disturb the counts.
        std::vector<std::string> out;
        for (const apitest::Command& c : host->commands)
            if (c.id == 201)
                out.push_back(apitest::OneLine(c.input));
        return out;
    }
    QStringList signals_;
};

// Records the statuses in the order they arrive, so that a test can check the sequence and not
// just the last value.
class Listener : public NetObserver
{
public:
    void NetStatusChange(int status) override { seen.push_back(status); }
    std::vector<int> seen;
};

}  // namespace

TEST_F(CUserTest, ProfileRulesAndTheOwnRows)
{
    // A first login on this machine: no own rows yet.
    user->Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    EXPECT_EQ(user->LoadMyInfo(), -1);
    EXPECT_TRUE(user->GetStatusText().isEmpty());

    CABProfile profile;
    profile.DisplayName = QStringLiteral("Ali");
    profile.Notes = QStringLiteral("sign");
    profile.Gender = 2;
    profile.PrimaryMobile = QStringLiteral("+8613800000001");
    profile.City = QStringLiteral("Hangzhou");
    // The first number is read back as the privacy setting and the third as the friend
    // confirmation; -1 in either place keeps the present value, as the second call shows.
    user->setUserInfo(profile, 1, -1, 2);
    // The country prefix is taken off: "+8613800000001" is kept as "13800000001". The shorter
    // "1380000" below has no prefix and stays as it is.
    EXPECT_EQ(user->GetPrimaryMobile(), QStringLiteral("13800000001"));
    EXPECT_EQ(user->GetPrivacy(), 1);
    EXPECT_EQ(user->GetAutoConfirmFriend(), 2);

    CABProfile second;  // Notes empty clears, DisplayName null keeps, Gender -1 keeps
    second.Notes = QStringLiteral("");
    second.PrimaryMobile = QStringLiteral("1380000");
    user->setUserInfo(second, -1, -1, -1);
    EXPECT_EQ(user->GetDisplayName(), QStringLiteral("Ali"));
    EXPECT_TRUE(user->GetSignature().isEmpty());
    EXPECT_EQ(user->GetGender(), 2);
    EXPECT_EQ(user->GetPrimaryMobile(), QStringLiteral("1380000"));
    EXPECT_EQ(user->GetPrivacy(), 1);

    // Saved after both profiles, so the rows hold the merged state: the name from the first and
    // the cleared signature from the second.
    ASSERT_EQ(user->SaveMyInfo(), 0);
    ASSERT_TRUE(
        DBUserConfig::DB_Config_SaveSingleConfig({QStringLiteral("online"), QStringLiteral("at work")}));
    ASSERT_TRUE(
        DBUserConfig::DB_Config_SaveSingleConfig({QStringLiteral("xa"), QStringLiteral("not loaded")}));
    // A second object on the same database: what it shows after Init can come from the saved rows
    // alone, not from the memory of the first.
    CUser again(manager.get());
    again.Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    EXPECT_EQ(again.GetDisplayName(), QStringLiteral("Ali"));
    EXPECT_EQ(again.GetCity(), QStringLiteral("Hangzhou"));
    EXPECT_EQ(again.GetGender(), 2);
    EXPECT_EQ(again.GetStatusText(), QStringLiteral("at work"));
    // Of the two saved texts the one for "online" is taken up, while the row for "xa" is left out
    // of the custom texts.
    EXPECT_FALSE(again.CustomStatusTexts().contains(QStringLiteral("xa")));
    EXPECT_EQ(again.GetShowName(), QStringLiteral("Ali"));
}

TEST_F(CUserTest, PresenceAndCustomStatus)
{
    user->Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    // Show 7 is sent as "online". This first presence also names the device and its voice ability,
    // which the later status changes in this test leave out.
    user->PublishPresence(7);
    EXPECT_TRUE(user->IsPresencePublished());
    ASSERT_EQ(Published().size(), 1u);
    EXPECT_EQ(Published()[0],
              "<ps><presence><show>online</show><device type=\"pc\"><voip audio=\"true\"/></device>"
              "</presence></ps>");

    signals_.clear();
    user->SetCustomStatus(QStringLiteral("coding"));
    EXPECT_EQ(Published().back(), "<ps><presence><show>online</show><status>coding</status></presence></ps>");
    EXPECT_EQ(user->GetStatusText(), QStringLiteral("coding"));
    // The custom text is kept per show, under the show's own name, so "coding" belongs to "online"
    // here.
    EXPECT_EQ(user->CustomStatusTexts().value(QStringLiteral("online")), QStringLiteral("coding"));
    // The display text of the show publishes an empty status and forgets the custom text.
    user->SetCustomStatus(PresenceStatusText(7));
    EXPECT_EQ(Published().back(), "<ps><presence><show>online</show><status/></presence></ps>");
    EXPECT_FALSE(user->CustomStatusTexts().contains(QStringLiteral("online")));
    EXPECT_EQ(user->GetStatusText(), PresenceStatusText(7));

    // Invisible: no custom text goes out.
    user->SetCustomStatus(QStringLiteral("coding"));
    user->SetShowStatus(6, false);
    EXPECT_EQ(user->GetMyStatus(), 6);
    EXPECT_EQ(Published().back(), "<ps><presence><show>invisible</show><status/></presence></ps>");
    // Counted after the switch to invisible. Of the two calls that follow, the repeated show sends
    // nothing and the custom text sends one document with an empty status, hence sent + 1.
    const size_t sent = Published().size();
    user->SetShowStatus(6, false);  // the same show: nothing
    user->SetCustomStatus(QStringLiteral("secret"));
    EXPECT_EQ(Published().back(), "<ps><presence><show>invisible</show><status/></presence></ps>");
    EXPECT_EQ(Published().size(), sent + 1);

    // A refused publish changes neither the show nor the text.
    host->Answer(201, "<ps><ret>1104</ret></ps>");
    signals_.clear();
    user->SetShowStatus(4, false);
    EXPECT_EQ(user->GetMyStatus(), 6);
    EXPECT_TRUE(signals_.filter(QStringLiteral("show")).isEmpty());
}

TEST_F(CUserTest, OfflineShowsAndTheNetworkListeners)
{
    user->Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    Listener a;
    Listener b;
    EXPECT_FALSE(user->RegisterNetStatusListener(nullptr));
    EXPECT_TRUE(user->RegisterNetStatusListener(&a));
    EXPECT_TRUE(user->RegisterNetStatusListener(&b));
    // Taken out before any status is emitted; the second removal reports false because the
    // listener is no longer registered.
    EXPECT_TRUE(user->UnRegisterNetStatusListener(&b));
    EXPECT_FALSE(user->UnRegisterNetStatusListener(&b));

    // The manager's signal is emitted directly, so no login is needed: the user object reacts to
    // the status and passes it to its listeners.
    emit manager->SigNetworkStatus(NET_STATUS_ONLINE);
    EXPECT_EQ(user->GetMyStatus(), 7);
    emit manager->SigNetworkStatus(NET_STATUS_LOST);
    emit manager->SigNetworkStatus(NET_STATUS_OFFLINE);
    EXPECT_EQ(user->GetMyStatus(), 8);
    // The listener gets each of the three statuses in order, even though the lost and the offline
    // status lead to the same show 8, which is announced once.
    EXPECT_EQ(a.seen, (std::vector<int>{1, -1, 3}));
    EXPECT_EQ(signals_.filter(QStringLiteral("show 1 8")).size(), 1);  // set offline once
    EXPECT_TRUE(user->IsOffline());

    // Offline without relogin: nothing; with relogin: the show is taken and a login starts.
    const size_t sent = host->commands.size();
    user->SetShowStatus(4, false);
    EXPECT_EQ(host->commands.size(), sent);
    EXPECT_TRUE(services.logins.isEmpty());
    // With relogin the new show is taken over before the login has been answered, so that the
    // login can carry it.
    user->SetShowStatus(4, true);
    EXPECT_EQ(user->GetMyStatus(), 4);
    EXPECT_EQ(services.logins.size(), 1);
}

TEST_F(CUserTest, AnswersOfTheAddressBookAndThePortal)
{
    user->Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    QStringList results;
    QObject::connect(user.get(), &CUser::SigGetMyDetailInfoResult, [&](bool ok, const QString& text) {
        results << QStringLiteral("%1 %2").arg(ok).arg(text);
    });
    Msg_CAB2APP_GetSelfInfoRst self;
    self.Profile.DisplayName = QStringLiteral("Alice A.");
    self.Profile.HomeLocation = QStringLiteral("0");
    // The record is complete but the event is marked as failed: the user gets the network text and
    // the name in the record must not be applied.
    Deliver(0x200A, self, false);
    EXPECT_EQ(results, QStringList{QString::fromUtf8("0 网络异常，请稍后重试！")});
    EXPECT_TRUE(user->GetDisplayName().isEmpty());
    // The same record marked as successful, so the result flag is the one difference between the
    // two deliveries.
    Deliver(0x200A, self);
    EXPECT_EQ(results.last(), QStringLiteral("1 "));
    EXPECT_EQ(user->GetDisplayName(), QStringLiteral("Alice A."));
    EXPECT_FALSE(user->IsMyNumRNSection());
    CUser again(manager.get());
    again.Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    EXPECT_EQ(again.GetDisplayName(), QStringLiteral("Alice A."));  // saved as the own rows

    bool section = false;
    QObject::connect(user.get(), &CUser::SigGetMyNumIsRNSection, [&] { section = true; });
    Res_Query_RNSMS_Section answer;
    answer.retCode = QStringLiteral("0");
    // The flag was false after the profile answer above, so the change to true comes from this
    // answer with its code 0.
    Deliver(0xA006, answer);
    EXPECT_TRUE(section);
    EXPECT_TRUE(user->IsMyNumRNSection());
}

// A profile change the address book took goes out to the friends online as a presence carrying
// the new name and signature (both, so that a signature emptied on purpose is emptied for them
// too); offline or before the first presence nothing goes out, and a refused change sends nothing.
TEST_F(CUserTest, AChangedProfileIsPublishedWithTheCurrentPresence)
{
    user->Init(QStringLiteral("800000001"), QStringLiteral("alice"), QStringLiteral("tok"), 7);
    Msg_CAB2APP_UpdateSelfInfoRst changed;
    changed.Request.Profile.DisplayName = QStringLiteral("Alice Z");
    changed.Request.Profile.Notes = QStringLiteral("晴 & <云>");
    Deliver(0x2009, changed);
    EXPECT_TRUE(Published().empty()) << "no presence published yet";

    user->PublishPresence(7);
    user->SetCustomStatus(QStringLiteral("coding"));
    // Counted after the custom text was published, so the refused change must leave the number as
    // it is and the accepted one must raise it by one.
    const size_t before = Published().size();
    Deliver(0x2009, changed, false);
    EXPECT_EQ(Published().size(), before);
    Deliver(0x2009, changed);
    ASSERT_EQ(Published().size(), before + 1);
    // The current show and custom text are repeated next to the new name and signature, so friends
    // do not lose them. The signature is escaped for XML: "&" becomes "&amp;" and "<" becomes
    // "&lt;".
    EXPECT_EQ(
        Published().back(),
        "<ps><presence><show>online</show><status>coding</status><person nick=\"Alice Z\" "
        "sign=\"晴 &amp; &lt;云&gt;\"/><device type=\"pc\"><voip audio=\"true\"/></device></presence></ps>");
    EXPECT_EQ(user->GetMyStatus(), 7);

    Msg_CAB2APP_UpdateSelfInfoRst emptied;
    emptied.Request.Profile.Notes = QStringLiteral("");
    Deliver(0x2009, emptied);
    // An emptied signature must still appear as an attribute with an empty value; leaving it out
    // would not tell the friends that it was cleared.
    EXPECT_NE(Published().back().find("sign=\"\""), std::string::npos) << Published().back();

    emit manager->SigNetworkStatus(NET_STATUS_LOST);
    // Counted after the loss was signalled, so that anything the loss itself might send is not
    // blamed on the profile change.
    const size_t offline = Published().size();
    Deliver(0x2009, changed);
    EXPECT_EQ(Published().size(), offline);
}
