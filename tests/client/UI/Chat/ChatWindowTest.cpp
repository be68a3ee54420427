// The one-to-one chat window over scripted services: its title and presence notices, a stranger's
// notice, the call page asked for, the buttons offline and for a blacklisted peer, what it sends and refuses,
// received messages with the queue before the first show, read reports (minimised, invisible), receipts,
// resends, the automatic reply, and closing with Escape.
#include "client/UI/Chat/KovChatDlg.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QTextDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using KOVXU::KovChatDlg;

namespace {

const QString kOffline = QString::fromUtf8("对方不在线，您的消息将以离线消息保存，48小时内对方上线可查阅！");
const QString kOnline = QString::fromUtf8("对方在线！");
const QString kSms = QString::fromUtf8("对方短信在线，您的消息将以免费短信方式发送至对方手机！");
const QString kBlocked = QString::fromUtf8("黑名单好友不能发送消息！");

class ChatWindowTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        KovChatDlg::SetReportWindowMs(300000);
    }
    void TearDown() override
    {
        delete window.data();
        ChatFixture::TearDown();
    }
    KovChatDlg* Open(const QString& peer = QStringLiteral("bob"))
    {
        window = new KovChatDlg(nullptr);
        window->setTitleData({peer, QString(), QStringLiteral("Bob"), QStringLiteral("sign")});
        return window;
    }
    // Shows the window and waits for the first page load of its view.
    void Show()
    {
        QSignalSpy loaded(window->msgWidget, &KOVXU::MsgChatWidget::signalLoadFinished);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
    }
    KOVXU::MsgListWidget* view() const { return window->msgWidget->msgListWidget; }
    // The window closed and deleted itself (its deletion waits for the event loop).
    bool Closed()
    {
        return mireltest::WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        });
    }

    QPointer<KovChatDlg> window;
};

TEST_F(ChatWindowTest, TitleDataNeedsExactlyFourEntriesAndTheSecretaryHasNoCallButton)
{
    window = new KovChatDlg(nullptr);
    window->setTitleData({QStringLiteral("bob"), QString(), QStringLiteral("Bob")});
    window->setTitleData({QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QString(), QString()});
    EXPECT_TRUE(window->target().isEmpty());
    window->setTitleData({QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QStringLiteral("sign")});
    EXPECT_EQ(window->target(), QStringLiteral("bob"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bob"));
    EXPECT_EQ(window->idLabel_1->text(), QStringLiteral("bob"));
    EXPECT_EQ(window->idLabel_2->text(), QStringLiteral("alice"));
    EXPECT_FALSE(window->form().voipButton->isHidden());
    delete window.data();

    Open(QStringLiteral("10000"));
    EXPECT_TRUE(window->form().voipButton->isHidden());
}

// A nickname is the peer's text: the side card shows its markup as characters, to the eye and to
// the accessibility bus, and its tool tip too.
TEST_F(ChatWindowTest, ThePeersNicknameIsShownLiterally)
{
    const QString nick = QStringLiteral("<b>Bo</b><img src=\"x\">&amp;");
    window = new KovChatDlg(nullptr);
    window->setTitleData({QStringLiteral("bob"), QString(), nick, QStringLiteral("<i>sign</i>")});
    window->resize(900, 600);
    QLabel* card = window->nameLabel_1;
    EXPECT_EQ(card->textFormat(), Qt::PlainText);
    EXPECT_EQ(card->text(), card->fontMetrics().elidedText(nick, Qt::ElideRight, card->maximumWidth()));
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(QAccessible::Name), card->text());
    QTextDocument tip;
    tip.setHtml(card->toolTip());
    EXPECT_EQ(tip.toPlainText(), nick);
    for (QLabel* label : {window->nameLabel_2, window->idLabel_1, window->idLabel_2})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(ChatWindowTest, PresenceNoticesAndTheSendFileButton)
{
    Open();
    struct Case
    {
        const char* presence;
        QString notice;
        bool fileButton;
    } cases[] = {{"8", kOffline, false}, {"6", kOffline, false}, {"0", kOffline, false},
                 {"10", kSms, false},    {"7", kOnline, true},   {"3", kOnline, false}};
    for (const Case& c : cases) {
        window->setPrecenceStatus(QString::fromLatin1(c.presence));
        // The notice is shown whole, or cut with an ellipsis and whole in the line's tool tip.
        EXPECT_TRUE(window->msgWidget->warningText().contains(c.notice) ||
                    (window->msgWidget->warningText().contains(QChar(0x2026)) &&
                     window->msgWidget->labelWaring->toolTip() == c.notice))
            << c.presence;
        EXPECT_TRUE(window->msgWidget->warningVisible()) << c.presence;
        EXPECT_EQ(window->form().fileTsPushButton->isEnabled(), c.fileButton) << c.presence;
    }
    window->setPrecenceStatus(QStringLiteral("42"));
    EXPECT_FALSE(window->msgWidget->warningVisible());
}

// A stranger's window asks for the common settings and shows how the stranger found the user from
// the one answer to its query; a later answer (another window's or the settings dialog's query)
// leaves the bar alone.
TEST_F(ChatWindowTest, AStrangersWindowTakesOneSettingsAnswerPerQuery)
{
    const QString befriend = QString::fromUtf8("TA通过查找附近的人找到了您，回复此消息自动与TA成为好友。");
    const QString talk = QString::fromUtf8("TA通过查找附近的人找到了您，与TA聊聊。");
    auto shows = [&](const QString& text) {
        return window->msgWidget->warningText().contains(text) ||
               window->msgWidget->labelWaring->toolTip() == text;
    };
    Open(QStringLiteral("carol"));
    window->queryStrangerNoticeSetting();
    EXPECT_EQ(services.commonConfigQueries, 1);
    EXPECT_TRUE(window->msgWidget->warningVisible());
    emit services.CommonConfigAnswer(true);
    EXPECT_TRUE(shows(befriend)) << window->msgWidget->warningText().toStdString();

    window->setPrecenceStatus(QStringLiteral("7"));
    emit services.CommonConfigAnswer(false);
    EXPECT_TRUE(shows(kOnline)) << window->msgWidget->warningText().toStdString();

    window->queryStrangerNoticeSetting();
    emit services.CommonConfigAnswer(false);
    EXPECT_EQ(services.commonConfigQueries, 2);
    EXPECT_TRUE(shows(talk)) << window->msgWidget->warningText().toStdString();
}

// A call accepted in the call tip brings the call page forward over the page the window showed;
// the friends list asks for it by name, as the window offers it.
TEST_F(ChatWindowTest, TheCallPageComesForwardWhenAskedForByName)
{
    Open();
    window->onShowRightWidget(1, 0);
    ASSERT_EQ(window->stackedWidget_2->currentIndex(), 0);
    EXPECT_TRUE(QMetaObject::invokeMethod(window, "switchRightPanel", Qt::DirectConnection, Q_ARG(int, 2)));
    EXPECT_EQ(window->stackedWidget_2->currentIndex(), 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "switchRightPanel", Qt::DirectConnection, Q_ARG(int, 3)));
    EXPECT_EQ(window->stackedWidget_2->currentIndex(), 3);
    EXPECT_TRUE(window->voipTabButton->isChecked());
}

TEST_F(ChatWindowTest, OfflineDisablesAndComingBackEnablesTheCallButton)
{
    services.myStatus = 8;
    Open();
    EXPECT_TRUE(
        window->msgWidget->warningText().contains(QString::fromUtf8("您已处于离线状态，暂不可以发送消息。")));
    EXPECT_FALSE(window->form().voipButton->isEnabled());
    EXPECT_FALSE(window->form().ride8PushButton->isEnabled());

    services.myStatus = 1;
    window->NetStatusChange(1);
    EXPECT_TRUE(window->form().voipButton->isEnabled());
    EXPECT_TRUE(window->form().ride8PushButton->isEnabled());

    // Going offline again while the devices are busy: coming back leaves the call button off.
    services.myStatus = 8;
    window->NetStatusChange(0);
    services.mediaBusy = true;
    services.myStatus = 1;
    window->NetStatusChange(1);
    EXPECT_FALSE(window->form().voipButton->isEnabled());
}

TEST_F(ChatWindowTest, ABlacklistedPeerCannotBeWrittenToAndOtherPeersAnswersChangeNothing)
{
    services.blacklist.insert(QStringLiteral("bob"));
    Open();
    EXPECT_TRUE(window->isBlacklisted());
    EXPECT_TRUE(window->msgWidget->warningText().contains(kBlocked));
    EXPECT_FALSE(window->form().ride8PushButton->isEnabled());
    EXPECT_FALSE(window->form().voipButton->isEnabled());
    window->onSendMsg(QStringLiteral("m1"), QStringLiteral("hi"), QString());
    window->onSendEmojiFile(QStringLiteral("m2"), QStringLiteral("你好"), QStringLiteral("001/01.png"));
    EXPECT_TRUE(services.sent.isEmpty());
    EXPECT_EQ(services.tips.count(kBlocked), 2);
    // A presence refresh keeps the peer blocked.
    window->setPrecenceStatus(QStringLiteral("7"));
    EXPECT_TRUE(window->msgWidget->warningText().contains(kBlocked));

    // Another window, for carol, hears that bob left the list and that dave joined it: neither is
    // its peer, so nothing changes there.
    services.blacklist.clear();
    QPointer<KovChatDlg> carol = new KovChatDlg(nullptr);
    carol->setTitleData({QStringLiteral("carol"), QString(), QStringLiteral("Carol"), QString()});
    services.blacklist.insert(QStringLiteral("dave"));
    emit services.BlackListAnswer(QStringLiteral("0"));
    EXPECT_FALSE(carol->isBlacklisted());
    EXPECT_TRUE(carol->form().ride8PushButton->isEnabled());
    // bob's own window follows his entry: he is off the list now.
    EXPECT_FALSE(window->isBlacklisted());
    window->onSendMsg(QStringLiteral("m3"), QStringLiteral("hi again"), QString());
    EXPECT_EQ(services.sent.size(), 1);
    delete carol.data();
}

TEST_F(ChatWindowTest, WhatTheWindowSendsAndRefuses)
{
    Open();
    window->onSendMsg(QStringLiteral("m1"), QStringLiteral("hello"), QString());
    ASSERT_EQ(services.sent.size(), 1);
    const MessageSendMsgRequest& text = services.sent[0];
    EXPECT_EQ(text.m_strMsgId, QStringLiteral("m1"));
    EXPECT_EQ(text.m_strFrom, QStringLiteral("alice"));
    EXPECT_EQ(text.m_strTo, QStringLiteral("bob"));
    EXPECT_EQ(text.m_strBody, QStringLiteral("hello"));
    EXPECT_EQ(text.m_strType, QStringLiteral("chat"));
    EXPECT_EQ(text.m_strReport, QStringLiteral("all"));
    EXPECT_TRUE(text.m_strPerson.isEmpty());

    // Emoji and voice go to the peer's address; a voice file not just recorded has no play time.
    window->onSendEmojiFile(QStringLiteral("m2"), QStringLiteral("你好"), QStringLiteral("001/01.png"));
    window->onSendAudioRecordFile(QStringLiteral("/tmp/x.amr"), QStringLiteral("m3"));
    ASSERT_EQ(services.sent.size(), 3);
    EXPECT_TRUE(services.sent[1].m_strTo.startsWith(QStringLiteral("bob@")));
    EXPECT_EQ(services.sent[1].m_strEmojiTtid, QStringLiteral("001/01.png"));
    EXPECT_TRUE(services.sent[2].m_strTo.startsWith(QStringLiteral("bob@")));
    EXPECT_TRUE(services.sent[2].m_strPlayTime.isEmpty());

    // Empty: nothing. A stranger gets the own card.
    window->onSendMsg(QStringLiteral("m4"), QString(), QString());
    EXPECT_EQ(services.sent.size(), 3);
    services.friends.clear();
    window->onSendMsg(QStringLiteral("m5"), QStringLiteral("who?"), QString());
    ASSERT_EQ(services.sent.size(), 4);
    EXPECT_EQ(services.sent[3].m_strPerson, QStringLiteral("person"));
    EXPECT_EQ(services.sent[3].m_strNick, QStringLiteral("Alice"));

    // Offline: an emoji still goes; a text is refused with the tip and the window closes.
    services.myStatus = 8;
    Show();
    window->onSendEmojiFile(QStringLiteral("m6"), QStringLiteral("你好"), QStringLiteral("001/01.png"));
    EXPECT_EQ(services.sent.size(), 5);
    window->onSendMsg(QStringLiteral("m7"), QStringLiteral("hello"), QString());
    EXPECT_EQ(services.sent.size(), 5);
    EXPECT_TRUE(services.tips.contains(
        QString::fromUtf8("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！")));
    EXPECT_TRUE(Closed());
}

TEST_F(ChatWindowTest, MessagesBeforeTheFirstShowComeAfterItInOrderWithReadReports)
{
    Open();
    window->appendRecvMessage(Received(QStringLiteral("q1"), QStringLiteral("first")), QStringLiteral("Bob"));
    window->appendRecvMessage(Received(QStringLiteral("q2"), QStringLiteral("second"), QStringLiteral("all")),
                              QStringLiteral("Bobby"));
    EXPECT_TRUE(services.reports.isEmpty());
    Show();
    ASSERT_TRUE(mireltest::WaitFor([&] { return Exists(view(), QStringLiteral("msg_q2")); }));
    EXPECT_TRUE(Exists(view(), QStringLiteral("msg_q1")));
    EXPECT_TRUE(Html(view()).indexOf(QStringLiteral("msg_q1")) <
                Html(view()).indexOf(QStringLiteral("msg_q2")));
    EXPECT_TRUE(Html(view()).contains(QStringLiteral("Bobby")));
    // Both get a read report, the first although it asked for none.
    ASSERT_EQ(services.reports.size(), 2);
    EXPECT_EQ(services.reports[0], qMakePair(QStringLiteral("q1"), QStringLiteral("read")));
    EXPECT_EQ(services.reports[1], qMakePair(QStringLiteral("q2"), QStringLiteral("read")));

    // Shown: a message that asks for reports gets one at once; minimised, none.
    window->appendRecvMessage(Received(QStringLiteral("q3"), QStringLiteral("third"), QStringLiteral("read")),
                              QStringLiteral("Bob"));
    EXPECT_EQ(services.reports.size(), 3);
    window->showMinimized();
    ASSERT_TRUE(mireltest::WaitFor([&] { return window->isMinimized(); }));
    window->appendRecvMessage(Received(QStringLiteral("q4"), QStringLiteral("fourth"), QStringLiteral("all")),
                              QStringLiteral("Bob"));
    EXPECT_EQ(services.reports.size(), 3);
}

TEST_F(ChatWindowTest, WhileInvisibleReportsWaitUntilTheUserChatsWithThePeer)
{
    KovChatDlg::SetReportWindowMs(400);
    services.myStatus = 6;
    Open();
    Show();
    window->appendRecvMessage(Received(QStringLiteral("i1"), QStringLiteral("one"), QStringLiteral("all")),
                              QStringLiteral("Bob"));
    EXPECT_TRUE(services.reports.isEmpty());
    ASSERT_EQ(services.held.size(), 1);

    // A receipt without a send first changes nothing; after a send it puts the peer on the list.
    CMessage sent = Received(QStringLiteral("own1"), QStringLiteral("x"));
    window->onReceiveMessageReport(sent, MessageStatus_Delivered);
    EXPECT_TRUE(services.released.isEmpty());
    window->onSendMsg(QStringLiteral("own1"), QStringLiteral("hi"), QString());
    window->onReceiveMessageReport(sent, MessageStatus_Delivered);
    EXPECT_EQ(services.released, QStringList{QStringLiteral("bob")});
    window->appendRecvMessage(Received(QStringLiteral("i2"), QStringLiteral("two"), QStringLiteral("all")),
                              QStringLiteral("Bob"));
    EXPECT_EQ(services.reports.size(), 1);

    // The window ends: the peer leaves the list and reports are held again.
    ASSERT_TRUE(mireltest::WaitFor([&] { return !services.removed.isEmpty(); }, 5000));
    window->appendRecvMessage(Received(QStringLiteral("i3"), QStringLiteral("three"), QStringLiteral("all")),
                              QStringLiteral("Bob"));
    EXPECT_EQ(services.reports.size(), 1);
    EXPECT_EQ(services.held.size(), 2);
}

TEST_F(ChatWindowTest, ReceiptsFailuresAndTheResendLink)
{
    Open();
    Show();
    window->msgWidget->onClickedSendPushButton(QStringLiteral("s1"), QStringLiteral("hello"), QString());
    window->onSendMsg(QStringLiteral("s1"), QStringLiteral("hello"), QString());
    CMessage own;
    own.m_strMsgID = QStringLiteral("s1");
    window->onReceiveMessageReport(own, MessageStatus_Delivered);
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_s1")).contains(QString::fromUtf8("已送达")));
    window->onReceiveMessageReport(own, MessageStatus_Read);
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_s1")).contains(QString::fromUtf8("已阅读")));

    window->Slot_MessageSendFailed(QStringLiteral("s1"));
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_s1")).contains(QString::fromUtf8("重发！")));
    window->onClickedLinkUrl_toReSend(QStringLiteral("ChatImageFileUrl"), QStringLiteral("s1"));
    EXPECT_TRUE(services.resent.isEmpty());
    window->onClickedLinkUrl_toReSend(QStringLiteral("ReSendUrl"), QStringLiteral("s1"));
    ASSERT_EQ(services.resent.size(), 1);
    EXPECT_EQ(services.resent[0],
              (QStringList{QStringLiteral("s1"), QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_TRUE(TextOf(view(), QStringLiteral("msg_s1")).contains(QString::fromUtf8("发送中")));
}

TEST_F(ChatWindowTest, TheAutomaticReplyAnswersANewMessageOncePerPeriod)
{
    services.myStatus = 3;
    services.autoReply = true;
    Open();
    Show();
    CMessage usage = Received(QStringLiteral("r0"), QStringLiteral("help"));
    usage.m_strMsgType = QStringLiteral("im-usage");
    window->appendRecvMessage(usage, QStringLiteral("Bob"));
    EXPECT_TRUE(services.sent.isEmpty());
    CMessage again = Received(QStringLiteral("r1"), QString());
    again.m_bNewArrival = false;
    window->appendRecvMessage(again, QStringLiteral("Bob"));
    EXPECT_TRUE(services.sent.isEmpty());

    window->appendRecvMessage(Received(QStringLiteral("r2"), QStringLiteral("are you there?")),
                              QStringLiteral("Bob"));
    window->appendRecvMessage(Received(QStringLiteral("r3"), QStringLiteral("hello?")),
                              QStringLiteral("Bob"));
    ASSERT_EQ(services.sent.size(), 1);
    EXPECT_EQ(services.sent[0].m_strBody, QStringLiteral("away for now"));
    EXPECT_EQ(services.sent[0].m_strTo, QStringLiteral("bob"));
    EXPECT_TRUE(services.sent[0].m_strMsgId.isEmpty());

    // Online: no reply.
    services.myStatus = 7;
    KovChatDlg::SetReportWindowMs(1);
    window->appendRecvMessage(Received(QStringLiteral("r4"), QStringLiteral("hi")), QStringLiteral("Bob"));
    EXPECT_EQ(services.sent.size(), 1);
}

TEST_F(ChatWindowTest, EscapeAsksOnlyWithTextInTheInputBox)
{
    Open();
    Show();
    window->msgWidget->richTextWidget->textEdit->setPlainText(QStringLiteral("unsent words"));
    services.answer = false;
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(window->isVisible());
    // A message that arrives now is still shown.
    window->appendRecvMessage(Received(QStringLiteral("e1"), QStringLiteral("still here")),
                              QStringLiteral("Bob"));
    EXPECT_TRUE(Exists(view(), QStringLiteral("msg_e1")));

    window->msgWidget->richTextWidget->textEdit->clear();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(Closed());
}

TEST_F(ChatWindowTest, LinksOpenOnlyFilesOfTheUser)
{
    Open();
    const QString own = dir.filePath(QStringLiteral("data/Users/alice/Image/ok.png"));
    QDir().mkpath(QFileInfo(own).path());
    QFile(own).open(QIODevice::WriteOnly);
    const QString outside = dir.filePath(QStringLiteral("elsewhere.png"));
    QFile(outside).open(QIODevice::WriteOnly);

    window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), QStringLiteral("file://") + own);
    window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), outside);
    window->onClickedLinkUrl_toOpenImage(
        QStringLiteral("ChatImageFileUrl"),
        dir.filePath(QStringLiteral("data/Users/alice/../../elsewhere.png")));
    window->onClickedLinkUrl_toOpenFile(QStringLiteral("ReceiveFileUrl"), QStringLiteral("/etc/passwd"));
    window->onClickedLinkUrl_toOpenFileFloder(QStringLiteral("FloderUrl"), QStringLiteral("/etc"));
    EXPECT_EQ(services.opened, QStringList{own});
    EXPECT_TRUE(services.folders.isEmpty());
    EXPECT_EQ(services.tips.count(QString::fromUtf8("图片已经被删除或者图片路径非法！")), 2);
    EXPECT_EQ(services.questions, QStringList{QString::fromUtf8("文件不存在!")});

    // A picture the user sent from this window may be opened where it lies.
    window->onSendMsg(QStringLiteral("p1"), QString(), outside);
    window->onClickedLinkUrl_toOpenImage(QStringLiteral("ChatImageFileUrl"), outside);
    EXPECT_EQ(services.opened.size(), 2);
}

}  // namespace
