// The own-mobile short-message window on the real page: waiting messages after the page has
// loaded, what a send hands to the message manager and what it shows, and the refusals.
#include "client/UI/Dialog/FSendIToIDlg/FSendIToIDlg.h"
#include "tests/client/UI/Dialog/FSendDlg/ScriptedSendServices.h"
#include "tests/client/UI/common/InputServicesForTests.h"
#include "tests/client/UI/common/ServicesBeforeEveryTest.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>

using KOVXU::FSendIToIDlg;

namespace {

// The dialogs' text boxes are the chat input's: a user who is online.
const bool kInputServices = uitest::InstallBeforeEveryTest([] {
    // Static because its address is handed on and has to stay valid after this lambda returns.
    static uitest::OnlineInputServices input;
    KOVXU::RichInputServices::setInstance(&input);
});

// Builds an incoming message from account 10001. All of them carry the same time, so a test of
// their order depends on the order of the list and not on the clock.
CMessage Received(const QString& id, const QString& body)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_strBody = body;
    m.m_strTime = QStringLiteral("2026-12-17 10:00:00");
    m.m_fromMessagePartner = CMessagePartner(QStringLiteral("10001"), Partner_User);
    m.m_iMsgContentType = 1;
    return m;
}

class OwnMobile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current directory belongs to the whole process. It is saved before the first
        // assertion, because TearDown restores it even when SetUp fails part way.
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
        // Installed before the window is built, so that it finds these services from its
        // constructor on.
        KOVXU::SendDialogServices::Install(&services);
        dialog = new FSendIToIDlg();
        dialog->setSMSMode();
        dialog->setTargetAccount("10001");
    }
    void TearDown() override
    {
        // A window that has already deleted itself leaves the pointer null, and deleting null does
        // nothing. The window goes before the services it may still call.
        delete dialog.data();
        KOVXU::SendDialogServices::Install(nullptr);
        QDir::setCurrent(oldCurrent);
    }
    // Shows the window and waits for the page (and the waiting messages).
    void ShowLoaded()
    {
        // The spy has to be in place before the window is shown, or a load that finishes early
        // would go unnoticed.
        QSignalSpy loaded(dialog->form()->MsgShowWidget, &KOVXU::MsgListWidget::signalLoadFinished);
        dialog->show();
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
    }
    // The page once the event loop has come round: the messages waiting for it go in first.
    QWebFrame* Frame() const
    {
        // Messages are queued before they enter the page; without this flush a check could read
        // the page as it was before the last one.
        dialog->form()->MsgShowWidget->flushInserts();
        return dialog->form()->MsgShowWidget->webView->page()->mainFrame();
    }
    // The page's text, with the non-breaking spaces of typed blanks as blanks.
    QString Page() const
    {
        QString text = Frame()->toPlainText();
        // Typed blanks reach the page as non-breaking spaces, so a search for text with two blanks
        // in a row would fail without this.
        return text.replace(QChar(0xA0), QLatin1Char(' '));
    }

    sendtest::ScriptedSendServices services;
    QPointer<FSendIToIDlg> dialog;
    QString oldCurrent;
};

TEST_F(OwnMobile, WaitingMessagesShowOnceThePageHasLoaded)
{
    services.mobile = QStringLiteral("13800000001");
    // Handed over before the window is shown, so the messages have to wait until there is a page
    // to take them.
    dialog->setPendingMessages({Received("r1", "first"), Received("r2", "second")});
    EXPECT_FALSE(dialog->isLoaded());
    ShowLoaded();
    EXPECT_TRUE(dialog->isLoaded());
    const QString page = Page();
    ASSERT_TRUE(page.contains("first") && page.contains("second")) << page.toStdString();
    // The page keeps the order of the list: r1 stands above r2.
    EXPECT_LT(page.indexOf("first"), page.indexOf("second"));
    EXPECT_TRUE(page.contains("13800000001"));
}

TEST_F(OwnMobile, WithoutAMobileNumberTheAccountNamesTheSender)
{
    dialog->setPendingMessages({Received("r1", "first")});
    ShowLoaded();
    EXPECT_TRUE(Page().contains("10001"));
}

TEST_F(OwnMobile, SendsTextToTheUserAndShowsItAsTyped)
{
    ShowLoaded();
    // Emitting the input box's signal stands in for pressing send; it carries the message id, the
    // text and a picture path.
    emit dialog->form()->inputWidget->signalToSendedContent("m1", "a  <b> & \"q\"\nline", QString());
    ASSERT_EQ(services.sends.size(), 1);
    EXPECT_TRUE(services.sends.first().shortMessage);
    // The receiver is the account id and not a mobile number, which is empty in this test.
    EXPECT_EQ(services.sends.first().receivers, QStringList{"10001"});
    EXPECT_TRUE(mireltest::WaitFor([&] { return Page().contains("a  <b> & \"q\""); }))
        << Page().toStdString();
    // Checked apart from the first part because the line break separates the two on the page.
    EXPECT_TRUE(Page().contains("line"));
    // No b element may exist: the typed tag has to appear as text and not become markup.
    EXPECT_TRUE(Frame()->findFirstElement("b").isNull());
}

TEST_F(OwnMobile, APictureAloneIsNotSentNorShown)
{
    ShowLoaded();
    emit dialog->form()->inputWidget->signalToSendedContent("m1", QString(), "/tmp/p.png");
    // The refusal comes before the services are called, so not even a failed send is recorded.
    EXPECT_TRUE(services.sends.isEmpty());
    EXPECT_TRUE(services.boxes.last().startsWith(QStringLiteral("tooltip:发送内容不能为空")));
    // The page may hold pictures of its own, so an img element alone is no failure as long as the
    // path does not appear in the text.
    EXPECT_TRUE(Frame()->findAllElements("img").count() == 0 || !Page().contains("p.png"));
}

TEST_F(OwnMobile, ARefusedSendIsMarkedAndOfflineCloses)
{
    ShowLoaded();
    // The scripted send now reports failure, and the page has to gain the notice that the short
    // message was not sent.
    services.sendResult = -1;
    emit dialog->form()->inputWidget->signalToSendedContent("m1", "hello", QString());
    EXPECT_TRUE(mireltest::WaitFor([&] { return Page().contains(QStringLiteral("短消息发送失败")); }));
    // The state is asked for at the time of the send, so going offline affects a window that is
    // already open: it shows a tip and then deletes itself.
    services.offline = true;
    emit dialog->form()->inputWidget->signalToSendedContent("m2", "again", QString());
    EXPECT_TRUE(services.boxes.last().startsWith(QStringLiteral("tip:")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
