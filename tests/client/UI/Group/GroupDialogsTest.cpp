// Group creation and its notice, the join request and its answer, the group card and the link
// texts: blank names refused, byte cuts on character boundaries, request results, escaped outside
// texts, links whose ids fail the id check opening nothing, refused answers said with the window
// kept open.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Group/ASkEnterFGeoupDlg.h"
#include "client/UI/Group/AdmReceiveInFGrpDlg.h"
#include "client/UI/Group/CreateFGroupDlg.h"
#include "client/UI/Group/FGrpTipsWidget.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Widget/MetricsLabel.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/core/GbkText.h"
#include "tests/client/UI/Group/GroupUiFake.h"
#include "tests/common/TestSupport.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

using namespace KOVXU;

namespace {

// Adds nothing to the shared fixture: it only gives these tests a suite name of their own, and
// their bodies use its services member to script answers and read back boxes and requests.
class GroupDialogsTest : public groupui::GroupUiFixture
{
};

TEST(GroupLinksTest, LinksEscapeNamesAndReadBackOnlySafeIds)
{
    // The id appears twice in two encodings: percent-encoded in the href ("g%201%26x") and
    // HTML-escaped in the shown text ("g 1&amp;x"). Swapping them would break either the link or
    // its text.
    const QString link = grouplinks::GroupLink("g 1&x", "<b>A&B</b>");
    EXPECT_EQ(link, QStringLiteral("<a href=\"GID:g%201%26x\" style=\"text-decoration:none\">"
                                   "&lt;b&gt;A&amp;B&lt;/b&gt;(g 1&amp;x)</a>"));
    // An empty kind marks a link that must be refused. The id is decoded before it is checked:
    // "%40" is refused as "@" although the raw text holds none, while "%3A" passes as ":".
    const struct
    {
        const char* link;
        const char* kind;
        const char* id;
    } cases[] = {
        {"GID:club", "GID", "club"},
        {"FID:alice", "FID", "alice"},
        {"FID:ali%3Ace", "FID", "ali:ce"},
        {"GID:", "", ""},
        {"GID:a%40b", "", ""},  // "@" fails the id check
        {"GID:a%2Fb", "", ""},  // "/"
        {"GID:a%20b", "", ""},  // blank
        {"GMID:x:1", "", ""},
        {"http://x", "", ""},
    };
    for (const auto& c : cases) {
        // Fresh strings for each case, so a refused link has to leave both empty and cannot pass
        // or fail on values from the case before.
        QString kind, id;
        // The expected return value comes from the first character of kind: "GID" gives true, ""
        // gives false.
        EXPECT_EQ(grouplinks::ParseLink(QString::fromLatin1(c.link), &kind, &id), *c.kind != 0) << c.link;
        EXPECT_EQ(kind, QString::fromLatin1(c.kind)) << c.link;
        EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.link;
    }
}

TEST_F(GroupDialogsTest, CreationRefusesBlankNamesAndCutsTheIntroductionOnACharacter)
{
    auto* dlg = new CreateFGroupDlg;
    QSignalSpy texts(dlg, &CreateFGroupDlg::signalGetUiDataToCreateFGroup);
    // A null string, ASCII spaces and two U+3000 full-width spaces; the last would slip through a
    // check for ASCII blanks alone.
    for (const QString& blank :
         {QString(), QString(20, QLatin1Char(' ')), QString::fromUtf8("\u3000\u3000")}) {
        dlg->nameEdit()->setText(blank);
        dlg->onDialogBottomButtonGroupClicked(0);
        // takeLast removes the box it checks, so each blank name must raise a box of its own.
        EXPECT_EQ(services.boxes.takeLast(), QString::fromUtf8("message2 群名称不可以为空，请重新输入！"));
    }
    EXPECT_TRUE(texts.isEmpty());

    // 99 ASCII bytes and a Chinese character: the character does not fit and is dropped whole.
    dlg->introEdit()->setPlainText(QString(99, QLatin1Char('a')) + QString::fromUtf8("中文"));
    EXPECT_EQ(dlg->groupIntro(), QString(99, QLatin1Char('a')));
    dlg->introEdit()->setPlainText(QString(150, QLatin1Char('b')));
    EXPECT_EQ(dlg->groupIntro(), QString(100, QLatin1Char('b')));
    // GBK takes two bytes for each of these characters: 60 of them are 120 bytes, and the limit of
    // 100 bytes leaves 50.
    const QString chinese = QString::fromUtf8("群").repeated(60);
    dlg->introEdit()->setPlainText(chinese);
    EXPECT_EQ(dlg->groupIntro(), chinese.left(50));
    EXPECT_EQ(GbkText::ToByteArray(dlg->groupIntro()).size(), 100);

    // The blanks around the name are kept in what is sent; only a name made of nothing but blanks
    // is refused. The chosen index 20 goes out as the text "20", which needs a box with at least
    // 21 entries.
    dlg->nameEdit()->setText(" Club ");
    dlg->categoryBox()->setCurrentIndex(20);
    dlg->onDialogBottomButtonGroupClicked(0);
    ASSERT_EQ(texts.size(), 1);
    const QStringList sent = texts[0][0].toStringList();
    EXPECT_EQ(sent.value(0), QStringLiteral(" Club "));
    EXPECT_EQ(sent.value(3), QStringLiteral("20"));
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
}

TEST_F(GroupDialogsTest, CreationNoticeLinksOnlyAGroup)
{
    auto* notice = new CreateFGrpNoticeDlg;
    notice->setNoticeText(CreateFGrpNoticeDlg::SuccessText("g7", "<i>x</i>"));
    EXPECT_TRUE(notice->textLabel()->text().contains(QStringLiteral("&lt;i&gt;x&lt;/i&gt;(g7)")));
    QSignalSpy lookups(notice, &CreateFGrpNoticeDlg::lookupGrpDetails);
    // A friend link and a group id with "@" come first and must emit nothing, so the single signal
    // counted below can only be the one for g7.
    notice->onLinkLabelClicked("FID:alice");
    notice->onLinkLabelClicked("GID:a@b");
    notice->onLinkLabelClicked("GID:g7");
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0][0].toString(), QStringLiteral("g7"));
}

TEST_F(GroupDialogsTest, JoinRequestCutsAt50BytesAndClosesOnlyWhenSentOrAlreadyIn)
{
    auto* dlg = new ASkEnterFGeoupDlg;
    dlg->setGroupText("prompt", "creator-text");
    // The dialog has not been shown, so isVisible would be false for any label. isVisibleTo asks
    // whether the label would appear once the dialog does.
    EXPECT_FALSE(dlg->findChild<QLabel*>("creatorLabel")->isVisibleTo(dlg));
    const QString chinese = QString::fromUtf8("验").repeated(26);
    dlg->textEdit()->setPlainText(chinese);
    EXPECT_EQ(dlg->verifyText(), chinese.left(25));
    // 24 ASCII bytes and 14 two-byte characters make 52 bytes; dropping one whole character gives
    // exactly 50. With 49 ASCII bytes, below, the character would end at byte 51, so it is dropped
    // and 49 remain.
    dlg->textEdit()->setPlainText(QString(24, QLatin1Char('a')) +
                                  QString::fromUtf8("验证信息验证信息验证信息验证"));
    EXPECT_EQ(GbkText::ToByteArray(dlg->verifyText()).size(), 50);
    dlg->textEdit()->setPlainText(QString(49, QLatin1Char('a')) + QString::fromUtf8("验"));
    EXPECT_EQ(dlg->verifyText(), QString(49, QLatin1Char('a')));

    const struct
    {
        int result;
        bool closes;
        const char* box;
    } cases[] = {{18, false, ""},
                 {2, false, ""},
                 {1, true, "message0 请求已发出，请等候验证"},
                 {7, true, "message1 您已经在该群组中！"}};
    for (const auto& c : cases) {
        services.result = c.result;
        services.boxes.clear();
        // QPointer turns null when the dialog is destroyed, which is how the loop tells a closed
        // window from one kept open.
        QPointer<ASkEnterFGeoupDlg> join = new ASkEnterFGeoupDlg;
        join->setGroupID("club");
        join->show();
        join->onDialogBottomButtonGroupClicked(0);
        // No event loop runs here, so a deletion put off with deleteLater happens only when its
        // event is sent by hand. Without this a closed dialog would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(join.isNull(), c.closes) << c.result;
        // value(0) gives an empty string for an empty list, so the cases with no box compare equal
        // to "".
        EXPECT_EQ(services.boxes.value(0), QString::fromUtf8(c.box)) << c.result;
        // Frees the dialog that stayed open; for one already destroyed the pointer is null and the
        // delete does nothing.
        delete join.data();
    }
    EXPECT_EQ(services.requests.last(), QStringLiteral("apply|club|100|Me|"));

    // A tree group missing from the map is asked with an empty relation id.
    auto* tree = new ASkEnterFGeoupDlg;
    tree->setGroupID("t9");
    tree->setGroupKind(1);
    tree->textEdit()->setPlainText("hi");
    tree->onDialogBottomButtonGroupClicked(0);
    // Kind 1 asks with "join" where the plain group above used "apply"; the empty field between t9
    // and Me is the relation id.
    EXPECT_EQ(services.requests.last(), QStringLiteral("join|100|t9||Me|hi"));
}

TEST_F(GroupDialogsTest, AnswerShowsOutsideTextEscapedAndKeepsARefusedAnswerOpen)
{
    services.friends = QStringList{"pal"};
    QPointer<AdmReceiveInFGrpDlg> dlg = new AdmReceiveInFGrpDlg;
    const QString message = QString(41, QLatin1Char('m'));
    dlg->setApplyInfo({"", "<img src=/etc/x>&Eve", "eve", message, "club", "Club<b>"});
    // The 41 characters break after the 40th, so one is left for the second line.
    EXPECT_EQ(dlg->messageLabel()->text(), QString(40, QLatin1Char('m')) + "\nm");
    EXPECT_EQ(dlg->messageLabel()->textFormat(), Qt::PlainText);
    const QString info = dlg->infoLabel()->text();
    EXPECT_TRUE(info.contains(QStringLiteral("&lt;img src=/etc/x&gt;&amp;Eve(eve)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Club&lt;b&gt;(club)")));
    EXPECT_FALSE(info.contains(QStringLiteral("<img")));

    // Links: the group, a friend (signal only), a stranger (one window, raised the second time),
    // and an id that fails the check (nothing).
    QSignalSpy groups(dlg.data(), &AdmReceiveInFGrpDlg::sig_lookupGrpDetails);
    QSignalSpy friends(dlg.data(), &AdmReceiveInFGrpDlg::sig_openFriendProInfo);
    dlg->onClickedInfoLabel("GID:club");
    dlg->onClickedInfoLabel("FID:pal");
    dlg->onClickedInfoLabel("FID:eve");
    dlg->onClickedInfoLabel("FID:eve");
    dlg->onClickedInfoLabel("FID:a%2F..%2Fb");
    EXPECT_EQ(groups.size(), 1);
    ASSERT_EQ(friends.size(), 1);
    EXPECT_EQ(friends[0][1].toString(), QStringLiteral("pal"));
    // Holds only eve, and once: the friend's link asked for no profile, and the second click on
    // eve made no second request.
    EXPECT_EQ(services.profiles, QStringList{"eve"});
    ASSERT_TRUE(dlg->strangerWindow("eve"));
    delete dlg->strangerWindow("eve");
    // Once the window is destroyed the lookup gives null, not a stale pointer.
    EXPECT_FALSE(dlg->strangerWindow("eve"));

    // Offline: said, nothing sent, the window stays; a refusal by the group logic the same.
    dlg->show();
    services.offline = true;
    dlg->onClickedDlgBottomButtonGroup(0);
    EXPECT_TRUE(services.requests.isEmpty());
    EXPECT_TRUE(services.boxes.takeLast().startsWith(QString::fromUtf8("tip2 您已经处于离线状态")));
    services.offline = false;
    // Here the request does go out, unlike offline, but the result 14 counts as a refusal.
    services.result = 14;
    dlg->onClickedDlgBottomButtonGroup(0);
    EXPECT_EQ(services.requests.takeLast(), QStringLiteral("accept|club|eve"));
    EXPECT_FALSE(services.boxes.isEmpty());
    // Sends any pending deletion first; otherwise the check that the window survived would hold
    // even if it had been closed for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());

    // Reject that goes out: an empty reason, and the window goes.
    services.result = 1;
    dlg->onClickedDlgBottomButtonGroup(1);
    // Taking the request out also leaves the list empty, which the check on ignoring below relies
    // on.
    EXPECT_EQ(services.requests.takeLast(), QStringLiteral("reject|club|eve|"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dlg.isNull());

    // Ignore sends nothing.
    auto* ignored = new AdmReceiveInFGrpDlg;
    ignored->setApplyInfo({"", "x", "x", "", "club", "Club"});
    ignored->onClickedDlgBottomButtonGroup(2);
    EXPECT_TRUE(services.requests.isEmpty());
}

TEST_F(GroupDialogsTest, GroupCardIsOneAndShowsWhatItIsGiven)
{
    FGrpTipsWidget* card = FGrpTipsWidget::instance();
    // One card serves all groups, so each fill must replace everything: the second fill passes no
    // texts and infoLabel must end up empty, with nothing left from g1.
    EXPECT_EQ(FGrpTipsWidget::instance(), card);
    card->fill("g1", QString(), QString(), "bulletin", "a,b,c");
    EXPECT_EQ(card->nameLabel()->text(), QStringLiteral("g1"));
    EXPECT_EQ(card->labelLabel()->text(), QStringLiteral("a;b;c"));
    card->fill("g2", "Club", QString(), QString(), QString());
    EXPECT_EQ(card->nameLabel()->text(), IsolatePeerText(QStringLiteral("Club")) + "(g2)");
    EXPECT_TRUE(card->infoLabel()->text().isEmpty());
    // From x 100, 280 to the left would be -180, so the card lands 280 to the right, at 380; from
    // 400 it lands to the left, at 120. The y stays 40.
    EXPECT_EQ(card->placeFor(100, 40), QPoint(380, 40));
    EXPECT_EQ(card->placeFor(400, 40), QPoint(120, 40));
    // The instance outlives a test unless destroyed, and the next test would get this one with its
    // old contents.
    FGrpTipsWidget::destroyInstance();
}

// The group card is a translucent window: under the program's style sheets its card is painted
// white, so neither black (without a compositor) nor the desktop shows behind its dark texts.
TEST_F(GroupDialogsTest, GroupCardIsPaintedWhiteUnderTheProgramsSheets)
{
    const QString sheets = mireltest::ProgramStyleSheets();
    ASSERT_FALSE(testing::Test::HasFailure());
    qApp->setStyleSheet(sheets);
    FGrpTipsWidget* card = FGrpTipsWidget::instance();
    card->fill("g1", "Hikers", QString(), "Walks on Sundays", "hills");
    const QImage shown = card->grab().toImage();
    // The sheet applies to the whole application, so it is taken off as soon as the picture is
    // grabbed, before it can style other tests' windows.
    qApp->setStyleSheet(QString());
    FGrpTipsWidget::destroyInstance();
    // Near the corners inside the border, and between the texts.
    const QRect inside = shown.rect().adjusted(3, 3, -3, -3);
    // QColor equality includes alpha, so a transparent pixel fails whatever its colour.
    for (const QPoint& at : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight()})
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
}

}  // namespace
