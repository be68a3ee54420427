// Short messages end to end: the send-to-many window and the own-mobile window hand their short
// messages to a signed-in message manager, which sends them through chatlink to the operator's
// XMPP server; its short-message gateway writes each recipient to its log, which the test reads.
// Nothing leaves the machine.
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "operator/xmpp/ShortMessageModule.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/client/UI/common/InputServicesForTests.h"
#include "tests/client/UI/common/ServicesBeforeEveryTest.h"
#include "tests/client/logic/Message/peer/MessageSession.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// The dialogs' text boxes are the chat input's: a user who is online.
const bool kInputServices = uitest::InstallBeforeEveryTest([] {
    // A local static outlives the call of this lambda, so the address passed on the next line
    // stays valid during the tests.
    static uitest::OnlineInputServices input;
    KOVXU::RichInputServices::setInstance(&input);
});

const char kMe[] = "10001";

// The real message manager of the session behind the window; the user is online.
class SessionSendServices : public KOVXU::SendDialogServices
{
public:
    explicit SessionSendServices(msgpeer::Session& session) : m_session(session) {}
    bool IsOffline() const override { return false; }
    QString UserId() const override { return QString::fromLatin1(kMe); }
    bool IsMyNumRNSection() const override { return true; }
    QString HomeLocation() const override { return QStringLiteral("1"); }
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    bool IsFreeSM(const QString&) override { return false; }
    QString FriendBoundToNumber(const QString&) override { return QString(); }
    bool AskWarning(QWidget*, const QString&) override { return true; }
    // Kept rather than shown, so the test can check that a send brought up no message box.
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    int SendOneToMoreSMMessage(const QString& msgId, const QStringList& receivers,
                               const QString& text) override
    {
        // This is the one override that does real work: it passes the dialog's call to the
        // session's manager and hands its result back, so the dialog reacts to the real outcome.
        return m_session.Manager()->SendOneToMoreSMMessage(msgId, receivers, text, QString());
    }
    QStringList messages;

private:
    msgpeer::Session& m_session;
};

class ShortMessagePeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        log = tmp.path() + "/sms.log";
        ASSERT_TRUE(server.Start(mirelpeers::XmppServerOptions()));
        server.AddModule(std::make_shared<mirelpeers::ShortMessageModule>(log));
        server.AddAccount({QStringLiteral("10001@mirel.test"), "", QStringLiteral("token-a")});
        ASSERT_TRUE(session.Open(tmp.path(), kMe, QStringLiteral("token-a"), server.Port()));
        KOVXU::SendDialogServices::Install(&services);
        // Read before the login starts, so that a login which completes during the call itself
        // still counts as a rise.
        const int before = session.logins;
        ASSERT_EQ(session.Login(), 0);
        // A result of 0 from Login is not taken as being signed in; the test body may start only
        // once the counter has gone up.
        ASSERT_TRUE(Pump([&] { return session.logins > before; }));
    }
    void TearDown() override
    {
        // Taken down in reverse: the services reach into the session, and the session talks to the
        // server, so each goes before what it depends on.
        KOVXU::SendDialogServices::Install(nullptr);
        session.Close();
        server.Stop();
    }
    bool Pump(const std::function<bool()>& done)
    {
        return mireltest::WaitFor(
            [&] {
                // Queued events are delivered before each look at the condition, since the
                // condition may depend on work they carry.
                QCoreApplication::sendPostedEvents();
                return done();
            },
            20000);
    }

    QTemporaryDir tmp;
    QString log;
    mirelpeers::XmppServer server;
    msgpeer::Session session;
    // Holds a reference to the session, so it must stay declared after it: members are built in
    // order and destroyed in reverse.
    SessionSendServices services{session};
};

TEST_F(ShortMessagePeer, SendToManyReachesTheGatewayLogForTheFirstFifty)
{
    QPointer<KOVXU::FSendDlg> dialog = new KOVXU::FSendDlg();
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    QStringList numbers;
    // The index is padded to eight digits, giving 13800000000 up to 13800000051, two numbers more
    // than the fifty that may go out.
    for (int i = 0; i < 52; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    QApplication::clipboard()->setText(numbers.join(QLatin1Char(',')));
    // Pasting takes the comma-separated list through the window's own parsing instead of adding
    // receivers one by one.
    dialog->form()->scrollAreaWidgetContents->PasteFromClipBoard();
    // Even with this box ticked, exactly fifty records are expected, and the first is still the
    // first pasted number.
    dialog->form()->inputWidget->send2meBox->setChecked(true);
    // The angle brackets, the ampersand and the Chinese text must survive the trip through XML and
    // reach the log unchanged.
    dialog->onClickedSendMsg("sm_1", QStringLiteral("短信 <test> & more"), QString());
    // Dropping the two surplus numbers brings up no message box.
    EXPECT_TRUE(services.messages.isEmpty());

    QList<mirelpeers::ShortMessageRecord> records;
    ASSERT_TRUE(Pump([&] {
        // The log is read whole on each round and replaces the earlier result, so no record is
        // counted twice.
        records = mirelpeers::ReadShortMessageLog(log);
        // Waiting for at least fifty lets a larger count end the wait as well, and the exact check
        // below then reports it.
        return records.size() >= 50;
    }));
    ASSERT_EQ(records.size(), 50);
    EXPECT_EQ(records.first().from, "10001@mirel.test");
    EXPECT_EQ(records.first().body, QStringLiteral("短信 <test> & more"));
    EXPECT_TRUE(records.first().to.contains(QStringLiteral("13800000000")));
    EXPECT_TRUE(records.last().to.contains(QStringLiteral("13800000049")));
    // The window asks for its own deletion after a send; delivering that request here makes the
    // pointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
