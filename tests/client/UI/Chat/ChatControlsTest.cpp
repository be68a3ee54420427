// The chat window's controls pressed with the mouse on a real X server, each with the effect it is
// made for: a request through the window's services, a dialog, a changed setting, or a line in the
// README's list of what is not built yet.
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/UI/Widget/Input/RichInputWidget.h"
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using KOVXU::KovChatDlg;

namespace {

// Presses the chat window's buttons one after another on a single shown window and checks what
// each press causes. The input area asks a globally registered services object for its settings
// and dialogs; this class is that object, and it records what was asked. Requests of the window
// itself end up in the fixture's services. Each table entry finds its button, prepares the answer,
// and after the click its effect is polled until it holds. The entries share the window and the
// recorded state, so their order matters.
class InputSettings : public KOVXU::RichInputServices
{
public:
    // Registers itself as the one global instance and withdraws in the destructor, so two of these
    // must not be alive at once.
    InputSettings() { setInstance(this); }
    ~InputSettings() override { setInstance(nullptr); }
    int GetShortCutKeyForMsg() override { return sendKey; }
    void SetShortCutKeyForMsg(int value) override { sendKey = value; }
    int GetVideoFunctionOption() override { return 1; }
    bool IsOffline() override { return false; }
    QString GetUserID() override { return QStringLiteral("alice"); }
    bool HasAudioInputDevice() override { return true; }
    bool HasVideoDevice() override { return true; }
    QStringList ShowPictureDialog() override
    {
        // Counted even when no picture is set, so a test can tell a dialog that was never asked
        // for from one that gave nothing.
        ++pictureDialogs;
        return picture.isEmpty() ? QStringList() : QStringList{picture};
    }
    QDateTime ServerDateTime() override { return QDateTime::currentDateTime(); }

    // Starts at 0, so the 1 expected later can only come from the send-options menu.
    int sendKey = 0;
    int pictureDialogs = 0;
    QString picture;
};

class ChatControls : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // 300000 ms is five minutes, set before the window is created.
        KovChatDlg::SetReportWindowMs(300000);
        window = new KovChatDlg(nullptr);
        window->setTitleData(
            {QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QStringLiteral("sign")});
        window->setPrecenceStatus(QStringLiteral("7"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        // The tracking pointer turns null if the window has already been destroyed, and deleting
        // null does nothing. The window goes before the base fixture is torn down.
        delete window.data();
        ChatFixture::TearDown();
    }
    KOVXU::RichInputWidget* input() const { return window->msgWidget->richTextWidget; }

    // As a member it is constructed before SetUp runs, so the services are registered by the time
    // the window is created.
    InputSettings settings;
    QPointer<KovChatDlg> window;
};

TEST_F(ChatControls, EachControlHasTheEffectItIsMadeFor)
{
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(file);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    services.filesToSend = QStringList{file};
    const QString picture = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(uitest::Solid(QSize(8, 8), Qt::red).save(picture));
    settings.picture = picture;

    struct Case
    {
        const char* control;
        // A function and not a pointer, so the button is looked up when its turn comes and not
        // when the table is built.
        std::function<QAbstractButton*()> button;
        std::function<void()> before;  // sets up what answers the control
        std::function<bool()> effect;  // the effect is there
        QString notBuilt = QString();  // or the README line that names it as not built yet
    };
    // The table's functions write these by reference, so they are declared ahead of it and outlive
    // the loop.
    bool captureShown = false;
    bool menuShown = false;
    int callNote = -1;
    QString chatBarWith;
    const Case cases[] = {
        {"file button in the title", [&] { return window->form().fileTsPushButton; },
         [&] { services.summaryStatus.insert(QStringLiteral("bob"), 7); },
         [&] { return services.offers.contains(file); }},
        {"screen capture", [&] { return input()->pushButton_5; },
         [&] {
             // A modal dialog runs its own event loop inside the click, so the code that answers
             // it has to be armed beforehand. Rejecting the dialog lets the click return.
             uitest::WhenModalShows([&](QDialog* d) {
                 captureShown = qobject_cast<ScreenCutDialog*>(d) != nullptr;
                 d->reject();
             });
         },
         [&] { return captureShown; }},
        {"send-options arrow", [&] { return input()->sendBtnDropdown; },
         [&] {
             // The timer fires while the popup menu is open, picks the Ctrl+Enter entry, which
             // stores 1 as the send key, and closes the menu so that the click can return. Without
             // an open popup nothing is triggered and the effect never holds.
             QTimer::singleShot(300, [&] {
                 QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 menuShown = menu == input()->sendKeyMenu();
                 if (menu) {
                     input()->ctrlEnterAction()->trigger();
                     menu->close();
                 }
             });
         },
         [&] { return menuShown && settings.sendKey == 1; }},
        {"emotions", [&] { return input()->pushButtonFace; }, [] {},
         [&] { return input()->faceWidget()->isVisible(); }},
        {"voice message", [&] { return input()->voiceRecordPushButton; }, [] {},
         [&] { return services.claimed.contains(1) && window->msgWidget->recordWidget_0->isVisible(); }},
        {"video message", [&] { return input()->pushButtonVideo; }, [] {},
         [&] { return services.claimed.contains(2); }},
        {"history", [&] { return input()->msgHistoryPushButton; }, [] {},
         [&] { return window->msgHistoryTab->isVisible(); }},
        {"send", [&] { return input()->sendMsgToolButton; },
         [&] {
             input()->textEdit->setFocus();
             QTest::keyClicks(input()->textEdit, QStringLiteral("hello bob"));
         },
         [&] {
             // Exactly one message must have gone out, so a double send fails too. The body is
             // searched and not compared, since it may hold more than the typed text.
             return services.sent.size() == 1 &&
                    services.sent[0].m_strBody.contains(QStringLiteral("hello bob"));
         }},
        {"picture", [&] { return input()->pushButton_4; }, [] {},
         [&] {
             // The picture is not sent by this button: it is placed in the editor, whose HTML then
             // names the file.
             return settings.pictureDialogs == 1 &&
                    input()->textEdit->toHtml().contains(QFileInfo(picture).fileName());
         }},
        // The group tab starts the chat bar with the peer (its own suites show that).
        {"create a chat bar", [&] { return window->form().ride8PushButton; },
         [&] {
             QObject::connect(window, &KOVXU::KovChatDlg::signalCreateRide8FromKovChatDlg, window,
                              [&](const QString& id) { chatBarWith = id; });
         },
         [&] { return chatBarWith == QLatin1String("bob"); }},
        // The VoIP service is not started here: the call panel reports the call as failed at once.
        {"voice call button", [&] { return window->form().voipButton; },
         [&] {
             // The note starts at -1, so the expected 3 has to come from the panel's signal.
             QObject::connect(window->voipcallwidget, &KOVXU::VoipCallDlg::sgnl_DisplayNote, window,
                              [&](int note) { callNote = note; });
         },
         [&] { return callNote == 3 && window->voipcallwidget->style() == 0; }},
    };
    for (const Case& c : cases) {
        QAbstractButton* button = c.button();
        // A hidden or disabled button would swallow the click and show up only as a missing
        // effect; stopping here names the real cause.
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << c.control;
        if (!c.effect) {
            EXPECT_TRUE(uitest::NotBuiltYetList().contains(c.notBuilt))
                << c.control << " is not listed as not built";
            continue;
        }
        c.before();
        QTest::mouseClick(button, Qt::LeftButton);
        // Some effects arrive through the event loop after the click has returned, so they are
        // polled for.
        EXPECT_TRUE(mireltest::WaitFor(c.effect)) << c.control;
    }
}

}  // namespace
