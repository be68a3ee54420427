// The main panel's small dialogs: the about window, the new-mail popup, the application tiles
// with their launch address and badge, and the application centre.
#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/AboutMirelDlg.h"
#include "client/UI/Dialog/AddAppDlg.h"
#include "client/UI/Dialog/ApplicationToolButton.h"
#include "client/UI/Dialog/NewEmailTipsDlg.h"
#include "client/UI/Dialog/ui_AboutMirelDlg.h"
#include "client/UI/Dialog/ui_AddAppDlg.h"
#include "client/UI/Dialog/ui_NewEmailTipsDlg.h"
#include "client/UI/Widget/ClickLabel.h"

#include <gtest/gtest.h>

#include "tests/client/UI/common/FakePanelServices.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Records the addresses the program hands to the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // The handlers belong to the whole process: while a catcher lives, http and https addresses
    // passed to QDesktopServices::openUrl go to open() and no browser starts. Qt finds the slot by
    // its name "open", so renaming it must be matched in both calls here, and the class needs its
    // moc output, included at the end of the file.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlCatcher() override
    {
        // Takes the handlers out again so that a later test does not deliver into a destroyed
        // object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

// Waits until a widget that deletes itself is really destroyed, which the QPointer shows by
// turning null. Deferred deletes are flushed inside the polled condition, not once before it,
// because the delete may be posted only during the wait, for example after the popup's timer has
// fired.
bool Gone(const QPointer<QWidget>& w)
{
    return mireltest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    });
}

class PanelDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed screen area makes positions computable. It starts away from the origin, at
        // 100,50, so a dialog that ignored the offset of the area would land in the wrong place.
        KOVXU::ScreenInfo::setProvider([] { return QRect(100, 50, 1000, 700); });
    }
    void TearDown() override { KOVXU::ScreenInfo::setProvider({}); }
    uitest::FakePanelServices session;
};

TEST_F(PanelDialogTest, AboutShowsVersionAndClosesItself)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.7"));
    // Allocated with new and never deleted here, because the click on the button must make the
    // dialog delete itself. After Gone() the raw pointer dlg dangles and must not be used.
    QPointer<QWidget> about = new KOVXU::AboutMirelDlg;
    auto* dlg = static_cast<KOVXU::AboutMirelDlg*>(about.data());
    EXPECT_EQ(dlg->form()->labelVersion->text(), QStringLiteral("3.1.7"));
    EXPECT_TRUE(dlg->form()->textEdit->isReadOnly());
    EXPECT_EQ(dlg->form()->pushButtonOk->text(), QStringLiteral("确定"));
    dlg->show();
    QTest::mouseClick(dlg->form()->pushButtonOk, Qt::LeftButton);
    EXPECT_TRUE(Gone(about));
}

TEST_F(PanelDialogTest, MailPopupSitsBottomRightAndHandsBackItsReferenceOnce)
{
    QPointer<QWidget> popup = new KOVXU::NewEmailTipsDlg;
    auto* dlg = static_cast<KOVXU::NewEmailTipsDlg*>(popup.data());
    EXPECT_EQ(dlg->size(), QSize(281, 120));
    // QRect's right and bottom are left + width - 1 and top + height - 1: 100 + 1000 - 1 = 1099
    // and 50 + 700 - 1 = 749. The popup's top left corner is therefore 818,629.
    EXPECT_EQ(dlg->pos(), QPoint(1099 - 281, 749 - 120));
    EXPECT_EQ(dlg->closeTimer()->interval(), 5000);
    EXPECT_TRUE(dlg->closeTimer()->isActive());
    // The subject carries tags on purpose, for the plain text check below; "ref" is the reference
    // that the signal must return unchanged after the click.
    dlg->setEmailInfo(QStringLiteral("<b>Hi</b>"), QStringLiteral("a@b.c"), QStringLiteral("ref"));
    EXPECT_EQ(dlg->form()->emailAddressLabel->text(), QStringLiteral("来自 <a@b.c>"));
    EXPECT_EQ(dlg->form()->emailThemeLabel->textFormat(), Qt::PlainText);  // mail texts are not markup
    // A sender wider than the popup is cut with an ellipsis that fits; the tool tip has it whole.
    const QString longSender = QStringLiteral("wang.fang@example-enterprise-mail.com.cn");
    {
        KOVXU::NewEmailTipsDlg shown;
        shown.setEmailInfo(QStringLiteral("Hi"), longSender, QStringLiteral("ref"));
        // Shown before measuring, so that the label has the width the layout gives it when the cut
        // text is compared with it.
        shown.show();
        QLabel* from = shown.form()->emailAddressLabel;
        EXPECT_TRUE(from->text().endsWith(QChar(0x2026))) << from->text().toStdString();
        EXPECT_LE(from->fontMetrics().horizontalAdvance(from->text()), from->contentsRect().width());
        EXPECT_EQ(from->toolTip(), QStringLiteral("来自 <%1>").arg(longSender));
    }
    dlg->show();
    // The spy is connected before the click, and its count is read before Gone() lets the popup be
    // destroyed.
    QSignalSpy clicked(dlg, &KOVXU::NewEmailTipsDlg::signalToGetNewEmail);
    QTest::mouseClick(dlg->form()->emailAddressLabel, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("ref"));
    EXPECT_TRUE(Gone(popup));

    // Left alone it closes when its timer fires.
    QPointer<QWidget> later = new KOVXU::NewEmailTipsDlg;
    auto* second = static_cast<KOVXU::NewEmailTipsDlg*>(later.data());
    second->show();
    // Setting the interval of a running timer starts it anew, so the wait drops from 5000 ms to 1
    // ms.
    second->closeTimer()->setInterval(1);
    EXPECT_TRUE(Gone(later));
}

TEST_F(PanelDialogTest, LaunchAddressCarriesTheTokenOnlyForSingleSignOn)
{
    struct Case
    {
        const char* url;
        const char* sso;
        const char* expected;
    };
    // The token t+k=&x has to be escaped to t%2Bk%3D%26x, since a bare & would end the parameter.
    // It is joined with ? when the address has no query and with & when it has one. An sso value
    // of "0" or "" leaves the address as it is, and a scheme other than http or https gives an
    // empty address whatever the flag says.
    const Case cases[] = {
        {"http://apps.example/game", "1", "http://apps.example/game?_token=t%2Bk%3D%26x"},
        {"https://apps.example/a?x=1", "1", "https://apps.example/a?x=1&_token=t%2Bk%3D%26x"},
        {"http://apps.example/a?x=1", "0", "http://apps.example/a?x=1"},
        {"http://apps.example/a", "", "http://apps.example/a"},
        {"file:///etc/passwd", "1", ""},
        {"javascript:alert(1)", "0", ""},
        {"", "1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationToolButton::LaunchUrl(QString::fromLatin1(c.url), QString::fromLatin1(c.sso),
                                                   QStringLiteral("t+k=&x"))
                      .toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.expected))
            << c.url;

    // Must exist before the click, otherwise the tile's address would go to the real desktop.
    UrlCatcher catcher;
    session.token = QStringLiteral("tok");
    ApplicationToolButton tile;
    tile.setAppInfo(uitest::App("id1", "Game", "http://apps.example/g", "1"), 0);
    EXPECT_EQ(tile.text(), QStringLiteral("Game"));
    // Mode 0 makes a tile without a badge; the next test uses mode 1, which has one.
    EXPECT_EQ(tile.badge(), nullptr);
    tile.click();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.at(0).toString(), QStringLiteral("http://apps.example/g?_token=tok"));
}

TEST_F(PanelDialogTest, BadgeShowsWhileHoveredAndReportsItsMode)
{
    ApplicationToolButton tile;
    tile.setAppInfo(uitest::App("id2", "Mail"), 1);
    ASSERT_NE(tile.badge(), nullptr);
    EXPECT_EQ(tile.badge()->geometry(), QRect(44, 2, 16, 16));
    tile.show();
    // isVisible() is true only if the parents are shown too, so the tile is shown first; otherwise
    // this check would pass without proving anything.
    EXPECT_FALSE(tile.badge()->isVisible());
    // Enter and leave are sent straight to the tile, which keeps the result independent of the
    // real pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.badge()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_FALSE(tile.badge()->isVisible());
    QSignalSpy spy(&tile, &ApplicationToolButton::TopRightButtonClicked);
    // The badge is hidden again by now, so its signal is emitted directly; the tile must add its
    // own id and mode to it.
    emit tile.badge()->clicked();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("id2"));
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
}

TEST_F(PanelDialogTest, CentreListsSystemAppsAndAddsOneAtATime)
{
    QPointer<KOVXU::AddAppDlg> centre = new KOVXU::AddAppDlg;
    // Building the dialog is enough to request the list, here kind 0, the same kind the answers
    // below carry.
    EXPECT_TRUE(session.calls.contains("sysApps 0"));
    AppInfoMap cached;
    cached.insert("1", uitest::App("a", "A"));
    emit session.SigGetSysAppInfoResult(true, QString(), cached, 0);
    AppInfoMap server;
    server.insert("1", uitest::App("a", "A"));
    server.insert("2", uitest::App("b", "B"));
    // Key 3 repeats the id "b" of key 2, and "a" was already in the first answer, so tiles must be
    // kept unique by application id and not by map key.
    server.insert("3", uitest::App("b", "B twice"));
    emit session.SigGetSysAppInfoResult(true, QString(), server, 0);
    emit session.SigGetSysAppInfoResult(true, QString(), AppInfoMap(), 4);  // the hot list is not its list
    // A failed answer with an empty map must not clear the tiles that are already there.
    emit session.SigGetSysAppInfoResult(false, QString(), AppInfoMap(), 0);
    ASSERT_EQ(centre->tiles().size(), 2);
    // Counts the real child buttons as well, which would reveal tiles left over from the first
    // answer.
    EXPECT_EQ(centre->form()->scrollAreaWidgetContentsAllApp->findChildren<ApplicationToolButton*>().size(),
              2);

    // The user's own application shows no add badge.
    centre->setMyAppIds({QStringLiteral("a")});
    centre->show();
    ApplicationToolButton* own = centre->tiles().at(0);
    ApplicationToolButton* other = centre->tiles().at(1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(own, &enter);
    QApplication::sendEvent(other, &enter);
    EXPECT_FALSE(own->badge()->isVisible());
    EXPECT_TRUE(other->badge()->isVisible());

    emit other->TopRightButtonClicked(QStringLiteral("b"), 2);
    // The first request is still unanswered, so the second click is dropped and the count stays at
    // 1. The failed answer below ends the wait, and the next click raises it to 2.
    emit other->TopRightButtonClicked(QStringLiteral("b"), 2);
    EXPECT_EQ(session.count("add b"), 1);
    emit session.SigAddAppResult(false, QString());
    emit other->TopRightButtonClicked(QStringLiteral("b"), 2);
    EXPECT_EQ(session.count("add b"), 2);
    // Ends the pending request before the offline part; otherwise the click there could be dropped
    // for being the second one and not for being offline.
    emit session.SigAddAppResult(true, QString());

    // Offline nothing is sent, and the badges stay usable for when the user is back.
    session.offline = true;
    emit other->TopRightButtonClicked(QStringLiteral("b"), 2);
    EXPECT_EQ(session.count("add b"), 2);
    EXPECT_TRUE(centre->addAllowed());

    emit session.SignalAppIcon(QStringLiteral("b"), true, QStringLiteral(":/Other/Skins_1/Icon/Logo.png"));
    centre->close();
    // Gone() takes a QPointer<QWidget>, hence the second pointer to the same dialog, which has to
    // delete itself once closed.
    QPointer<QWidget> gone = centre.data();
    EXPECT_TRUE(Gone(gone));
}

}  // namespace

#include "PanelDialogsTest.moc"
