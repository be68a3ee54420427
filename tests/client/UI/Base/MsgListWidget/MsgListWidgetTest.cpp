// The view's page and blocks: combining by side and time, the cap on message divs, status and
// resend link, removal, history entries, batches of stored messages and the menus.
#include "tests/client/UI/Base/MsgListWidget/MsgViewFixture.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "tests/client/logic/fakes/FakeGroupMemberNames.h"
#include "tests/common/TestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>

using KOVXU::MsgListWidget;

namespace {

TEST_F(MsgViewTest, EveryLoadIsReportedAfterItFinishes)
{
    QSignalSpy loaded(view.get(), &MsgListWidget::signalLoadFinished);
    view->loadPage();
    EXPECT_TRUE(mireltest::WaitFor([&] { return loaded.count() == 1; }));
    view->clearView();
    EXPECT_TRUE(mireltest::WaitFor([&] { return loaded.count() == 2; }));
}

// A window that does not wait for the page, or a load that outlasts clearView's wait, appends
// while the page is loading: the entries show once it has loaded, in their order, and not twice.
TEST_F(MsgViewTest, EntriesAppendedWhileThePageLoadsShowOnceItHasLoaded)
{
    QSignalSpy loaded(view.get(), &MsgListWidget::signalLoadFinished);
    view->loadPage();
    view->appendHtml(QStringLiteral("<div id=\"early_1\">first</div>"));
    view->appendHtml(QStringLiteral("<div id=\"early_2\">second</div>"));
    ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() == 1; }));
    EXPECT_EQ(Count(QStringLiteral("#early_1")), 1);
    EXPECT_EQ(Count(QStringLiteral("#early_2")), 1);
    EXPECT_TRUE(Js(QStringLiteral("document.getElementById('early_1').compareDocumentPosition("
                                  "document.getElementById('early_2')) & 4"))
                    .toBool());
    // After the load they go straight in.
    view->appendHtml(QStringLiteral("<div id=\"late\">third</div>"));
    EXPECT_EQ(Count(QStringLiteral("#late")), 1);
    EXPECT_EQ(Count(QStringLiteral("#early_1")), 1);
}

TEST_F(MsgViewTest, MessagesOfOneSideShareABlockUntilCombiningEnds)
{
    view->appendMsgContent(false, QStringLiteral("10:00"), QStringLiteral("one"), QStringLiteral("Ann"), 0,
                           QStringLiteral("m1"), true);
    view->appendMsgContent(false, QStringLiteral("10:00"), QStringLiteral("two"), QStringLiteral("Ann"), 0,
                           QStringLiteral("m2"), true);
    ASSERT_EQ(Blocks().size(), 1);
    EXPECT_EQ(MessagesIn(Blocks().first()), 2);
    EXPECT_EQ(Count(QStringLiteral("#") + Blocks().first() + QStringLiteral(" > #title")), 1);
    // The combining timer's 60 s run out: the next message opens a new block.
    view->onStopCombine();
    view->appendMsgContent(false, QStringLiteral("10:01"), QStringLiteral("three"), QStringLiteral("Ann"), 0,
                           QStringLiteral("m3"), true);
    EXPECT_EQ(Blocks().size(), 2);
    // The other side opens its own block, titled in its colour, with the sending status.
    view->appendMsgContent(true, QStringLiteral("10:02"), QStringLiteral("mine"), QStringLiteral("Me"), 0,
                           QStringLiteral("m4"), true);
    ASSERT_EQ(Blocks().size(), 3);
    const QString title =
        Js(QStringLiteral("document.getElementById('%1').firstChild.style.color").arg(Blocks().last()))
            .toString();
    EXPECT_EQ(title, QStringLiteral("rgb(98, 167, 3)"));
    EXPECT_EQ(Text(QStringLiteral("Status_m4")), QStringLiteral("发送中"));
    // A voice message gets a block of its own and ends combining.
    view->appendMsgContent(true, QStringLiteral("10:02"), QStringLiteral("voice"), QStringLiteral("Me"), 2,
                           QStringLiteral("m5"), true);
    view->appendMsgContent(true, QStringLiteral("10:02"), QStringLiteral("after"), QStringLiteral("Me"), 0,
                           QStringLiteral("m6"), true);
    EXPECT_EQ(Blocks().size(), 5);
}

TEST_F(MsgViewTest, ShareLinksAndTheOwnWidth)
{
    view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("Ann"), 0,
                           QString(), true);
    EXPECT_TRUE(Exists(QStringLiteral("msg_")));
    EXPECT_EQ(Count(QStringLiteral("#msg_ a")), 0);
    view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("Ann"), 0,
                           QStringLiteral("id7"), true);
    EXPECT_EQ(Js(QStringLiteral("document.querySelector('#msg_id7 a').getAttribute('href')")).toString(),
              QStringLiteral("ShareUrl://URLLINK//id7;;;0"));
    view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("Ann"), 0,
                           QStringLiteral("id8"), false);
    EXPECT_EQ(Count(QStringLiteral("#msg_id8 a")), 0);

    const QString wide = QString(400, QLatin1Char('W'));
    view->appendMsgContent(true, QStringLiteral("t"), wide, QStringLiteral("Me"), 0, QStringLiteral("own"),
                           true);
    const int expected = static_cast<int>(0.75 * view->webView->width());
    const QString style =
        Js(QStringLiteral("document.getElementById('msg_own').children[1].getAttribute('style')")).toString();
    EXPECT_TRUE(style.contains(QStringLiteral("width:%1;").arg(expected))) << style.toStdString();
    EXPECT_FALSE(Attr(QStringLiteral("msg_own"), QStringLiteral("style")).contains(QStringLiteral("autot")));
}

TEST_F(MsgViewTest, TheCapRemovesTheOldestMessageOrItsWholeBlock)
{
    // Oldest block: three messages; then single-message blocks up to 109 message divs.
    for (int i = 0; i < 3; ++i)
        view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("Ann"), 0,
                               QStringLiteral("a%1").arg(i), false);
    for (int i = 0; i < 106; ++i)
        view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("N%1").arg(i),
                               0, QStringLiteral("b%1").arg(i), false);
    const QStringList before = Blocks();
    const auto insert = [&](const char* id) {
        view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("c"), QString::fromLatin1(id), 0,
                               QString::fromLatin1(id), false);
    };
    // From the 110th message div on, each insertion first removes the oldest message ...
    insert("c0");
    EXPECT_FALSE(Exists(QStringLiteral("msg_a0")));
    EXPECT_TRUE(Exists(QStringLiteral("msg_a1")));
    insert("c1");
    EXPECT_FALSE(Exists(QStringLiteral("msg_a1")));
    EXPECT_TRUE(Blocks().contains(before.first()));
    // ... or, when the oldest block holds one message, the whole block.
    insert("c2");
    EXPECT_FALSE(Exists(QStringLiteral("msg_a2")));
    EXPECT_FALSE(Blocks().contains(before.first()));
    EXPECT_EQ(Count(QStringLiteral("div[id^=msg_a], div[id^=msg_b], div[id^=msg_c]")), 109);
}

// A burst of messages goes into the page in one insertion: the page then holds what it holds when
// each of them goes in on its own, from a page just below its cap (joins to its last block, new
// blocks, blocks of other kinds, the oldest on the page removed, and the ones the cap would remove
// again at once).
TEST_F(MsgViewTest, ABurstInOneInsertionLeavesThePageAsOneByOne)
{
    auto single = std::make_unique<MsgListWidget>();
    single->resize(600, 400);
    single->show();
    QSignalSpy loaded(single.get(), &MsgListWidget::signalLoadFinished);
    single->clearView();
    ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
    const auto append = [](MsgListWidget& to, int i) {
        // Runs of seven from one sender; every 23rd a video, which stands in a block of its own.
        const QString name = (i / 7) % 2 ? QStringLiteral("Ann") : QStringLiteral("Bob");
        to.appendMsgContent(false, QStringLiteral("t"), QStringLiteral("m%1").arg(i), name, i % 23 ? 0 : 3,
                            QStringLiteral("m%1").arg(i), false);
    };
    int next = 0;
    for (; next < 108; ++next) {
        append(*view, next);
        view->flushInserts();
        append(*single, next);
        single->flushInserts();
    }
    for (const int burst : {5, 250}) {
        for (const int end = next + burst; next < end; ++next) {
            append(*view, next);
            append(*single, next);
            single->flushInserts();
        }
        // Nothing waits for a call into the view: the event loop puts the burst in.
        const QString last = QStringLiteral("#msg_m%1").arg(next - 1);
        EXPECT_TRUE(mireltest::WaitFor(
            [&] { return !view->webView->page()->mainFrame()->findFirstElement(last).isNull(); }));
        const QString html = QStringLiteral("document.getElementById('msg_root').innerHTML");
        EXPECT_EQ(Js(html).toString(),
                  single->webView->page()->mainFrame()->evaluateJavaScript(html).toString())
            << burst;
    }
    EXPECT_EQ(Count(QStringLiteral("div[id^=msg_m]")), 109);
    EXPECT_TRUE(Exists(QStringLiteral("msg_m254")));
    EXPECT_FALSE(Exists(QStringLiteral("msg_m253")));
}

TEST_F(MsgViewTest, StatusResendLinkAndRemovalMatchIdsWithoutCase)
{
    view->appendMsgContent(true, QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("Me"), 0,
                           QStringLiteral("AbC"), true);
    view->setMessageStatus(QStringLiteral("已发送"), QStringLiteral("abc"));
    EXPECT_EQ(Inner(QStringLiteral("Status_AbC")), QStringLiteral("已发送"));
    view->setMessageStatus(QStringLiteral("重发！"), QStringLiteral("ABC"));
    EXPECT_EQ(Js(QStringLiteral("document.querySelector('#Status_AbC a').getAttribute('href')")).toString(),
              QStringLiteral("ReSendUrl://URLLINK//ABC"));
    EXPECT_EQ(Text(QStringLiteral("Status_AbC")), QStringLiteral("重发！"));

    // The only message of its block: the block goes, and the next message opens a new one.
    view->removeMessage(QStringLiteral("aBc"));
    EXPECT_TRUE(Blocks().isEmpty());
    EXPECT_FALSE(view->isCombining());
    view->appendMsgContent(true, QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("Me"), 0,
                           QStringLiteral("d"), true);
    view->appendMsgContent(true, QStringLiteral("t"), QStringLiteral("z"), QStringLiteral("Me"), 0,
                           QStringLiteral("e"), true);
    ASSERT_EQ(Blocks().size(), 1);
    view->removeMessage(QStringLiteral("D"));
    EXPECT_EQ(MessagesIn(Blocks().first()), 1);

    QWebElement element;
    EXPECT_TRUE(view->GetElementByMessageID(QStringLiteral("msg_e"), QString(), element));
    EXPECT_FALSE(view->GetElementByMessageID(QStringLiteral("msg_E"), QString(), element));
}

TEST_F(MsgViewTest, LookupsFindOnlyDivsBelowThePageRootWhateverTheIdHolds)
{
    const QString odd = QStringLiteral("9 a\"b'<c>\\d-中");
    view->appendMsgContent(true, QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("Me"), 0, odd,
                           true);
    QWebElement element;
    ASSERT_TRUE(view->GetElementByMessageID(QStringLiteral("Status_"), odd, element));
    view->setMessageStatus(QStringLiteral("已发送"), odd);
    EXPECT_EQ(element.toPlainText(), QStringLiteral("已发送"));
    // An element with the same id outside the page root, or one that is no div, is passed over.
    Js(
        QStringLiteral("var s=document.createElement('span');s.id='dup';document.head.appendChild(s);"
                       "var d=document.createElement('div');d.id='dup';d.className='inside';"
                       "document.getElementById('msg_root').appendChild(d);"));
    ASSERT_TRUE(view->GetElementByMessageID(QStringLiteral("dup"), QString(), element));
    EXPECT_EQ(element.attribute(QStringLiteral("class")), QStringLiteral("inside"));
    EXPECT_FALSE(view->GetElementByMessageID(QStringLiteral("nowhere"), QString(), element));
    EXPECT_FALSE(view->GetElementByMessageID(QString(), QString(), element));
}

TEST_F(MsgViewTest, HistoryEntriesShowNamesAsTextAndTheTimeWithoutMilliseconds)
{
    view->appendHistoryMessage(QStringLiteral("hello"), QStringLiteral("2012-05-06 10:00:00:123"),
                               QStringLiteral("<b>Bo</b> @TEXT@"), false, QStringLiteral("h1"), true);
    const QString text = Text(QStringLiteral("history_h1"));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Bo</b> @TEXT@"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2012-05-06 10:00:00")));
    EXPECT_FALSE(text.contains(QStringLiteral(":123")));
    EXPECT_EQ(Count(QStringLiteral("#history_h1 b")), 0);
    EXPECT_EQ(Js(QStringLiteral("document.querySelector('#history_h1 a').getAttribute('href')")).toString(),
              QStringLiteral("ShareUrl://URLLINK//h1;;;0"));
    view->appendNoticeNormalHistory(QStringLiteral("n"));
    EXPECT_TRUE(
        Js(QStringLiteral("document.body.textContent")).toString().contains(QStringLiteral("群公告内容")));

    // A sender name with markup in a block title is text too.
    view->appendMsgContent(false, QStringLiteral("10:00"), QStringLiteral("x"), QStringLiteral("<i>Eve</i>"),
                           0, QStringLiteral("m"), false);
    EXPECT_EQ(Count(QStringLiteral("#msg_root i")), 0);
    EXPECT_TRUE(Text(Blocks().last())
                    .contains(IsolatePeerText(QStringLiteral("<i>Eve</i>")) + QStringLiteral(" 10:00")));
}

TEST_F(MsgViewTest, NoticesReplaceTheWholeSpanFromBodyToTime)
{
    view->appendNotify(QStringLiteral("a <u>notice</u>"), QStringLiteral("10:00"), QStringLiteral("n1"));
    EXPECT_EQ(Text(QStringLiteral("notify_n1")),
              IsolatePeerText(QStringLiteral("a <u>notice</u>")) + QStringLiteral("----10:00"));
    EXPECT_EQ(Count(QStringLiteral("#notify_n1 span")), 1);
}

// A notice of a million characters, new and stored: the view lays out its start with break points,
// and marks that it left the rest out.
TEST_F(MsgViewTest, AHugeNoticeShowsItsStartWithBreakPointsNewAndStored)
{
    const QString text(1000000, QLatin1Char('n'));
    view->appendNotify(text, QStringLiteral("10:00"), QStringLiteral("new"));
    CMessage stored = TextMessage(QStringLiteral("stored"), text);
    stored.m_iMsgContentType = 4;
    ASSERT_TRUE(view->appendMessageList({stored}, QString(), false));
    for (const QString id : {QStringLiteral("new"), QStringLiteral("stored")}) {
        const QString shown = Text(QStringLiteral("notify_") + id);
        EXPECT_TRUE(shown.startsWith(IsolatePeerText(QString(kMaxShownTextChars, QLatin1Char('n'))) +
                                     QStringLiteral("……----")))
            << id.toStdString() << " " << shown.size();
        EXPECT_GE(Count(QStringLiteral("#notify_%1 wbr").arg(id)), kMaxShownTextChars / kMaxUnbrokenRun - 1)
            << id.toStdString();
    }
}

TEST(MsgViewTimes, CloseMeansWithinTheHourFromOlderToNewer)
{
    EXPECT_TRUE(MsgListWidget::isCloseInTime(QStringLiteral("10:05"), QStringLiteral("10:01")));
    EXPECT_TRUE(MsgListWidget::isCloseInTime(QStringLiteral("05-06 10:00:00"), QStringLiteral("昨天 10:01")));
    EXPECT_FALSE(MsgListWidget::isCloseInTime(QStringLiteral("11:30"), QStringLiteral("10:01")));
    EXPECT_FALSE(MsgListWidget::isCloseInTime(QStringLiteral("10:00"), QStringLiteral("10:01")));
}

TEST_F(MsgViewTest, ABatchGroupsTextsAndGivesMediaTheirOwnHeader)
{
    QList<CMessage> batch;
    batch << TextMessage(QStringLiteral("b1"), QStringLiteral("one"))
          << TextMessage(QStringLiteral("b2"), QStringLiteral("two"));
    CMessage voice = TextMessage(QStringLiteral("b3"), QStringLiteral("said"));
    voice.m_multiMediaInfo.m_eType = 2;
    voice.m_multiMediaInfo.m_iPlayTime = 3;
    batch << voice << TextMessage(QStringLiteral("b4"), QStringLiteral("four"));
    EXPECT_TRUE(view->appendMessageList(batch, QString(), false));
    const QStringList blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(MessagesIn(blocks.at(0)), 2);
    EXPECT_TRUE(Exists(QStringLiteral("b3_icon")));
    EXPECT_TRUE(Text(blocks.at(0)).startsWith(IsolatePeerText(QStringLiteral("Ann")) + QLatin1Char(' ')));
    EXPECT_TRUE(view->appendMessageList({}, QString(), false));
}

TEST_F(MsgViewTest, ABatchWithoutAGivenNameTitlesWithTheRecordsSenderName)
{
    CMessage named =
        TextMessage(QStringLiteral("n1"), QStringLiteral("hello"), QString(), QStringLiteral("20001"));
    named.m_strSenderName = QStringLiteral("<i>Bo</i>");
    CMessage unnamed =
        TextMessage(QStringLiteral("n2"), QStringLiteral("hi"), QString(), QStringLiteral("20002"));
    unnamed.m_multiMediaInfo.m_eType = 2;  // a voice clip opens a header of its own
    unnamed.m_multiMediaInfo.m_iPlayTime = 1;
    EXPECT_TRUE(view->appendMessageList({named, unnamed}, QString(), false));
    const QStringList blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(
        Text(blocks.at(0)).startsWith(IsolatePeerText(QStringLiteral("<i>Bo</i>")) + QLatin1Char(' ')))
        << Text(blocks.at(0)).toStdString();
    EXPECT_EQ(Count(QStringLiteral("#msg_root i")), 0);
    // A record without a sender name shows the sender's id.
    EXPECT_TRUE(Text(blocks.at(1)).startsWith(IsolatePeerText(QStringLiteral("20002")) + QLatin1Char(' ')))
        << Text(blocks.at(1)).toStdString();
}

// An override at the end of a sender's name stays inside the name: the time after it reads as it
// is, in the batch's header, the live header, the history entry and a received file's row.
TEST_F(MsgViewTest, AnOverrideAtTheEndOfANameDoesNotTurnTheTimeAfterIt)
{
    const QString name = QStringLiteral("Bob") + QChar(0x202E);
    const QString isolated = QChar(0x2068) + name + QChar(0x202C) + QChar(0x2069) + QChar(0x200E);
    CMessage stored = TextMessage(QStringLiteral("o1"), QStringLiteral("hi"));
    stored.m_strSenderName = name;
    EXPECT_TRUE(view->appendMessageList({stored}, QString(), false));
    view->appendMsgContent(false, QStringLiteral("13:52"), QStringLiteral("live"), name, 0,
                           QStringLiteral("o2"), false);
    view->appendReceivedFile(name, QStringLiteral("13:53"), {QString(), QStringLiteral("/tmp/a.txt")});
    const QStringList blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(Text(blocks.at(0)).startsWith(isolated + QLatin1Char(' ')))
        << Text(blocks.at(0)).toStdString();
    EXPECT_TRUE(Text(blocks.at(1)).startsWith(isolated + QStringLiteral(" 13:52")))
        << Text(blocks.at(1)).toStdString();
    EXPECT_TRUE(Text(blocks.at(2)).contains(isolated)) << Text(blocks.at(2)).toStdString();
    view->appendHistoryMessage(QStringLiteral("old"), QStringLiteral("2026-12-30 13:50:00"), name, false,
                               QStringLiteral("h1"), false);
    EXPECT_TRUE(Js(QStringLiteral("document.body.innerText")).toString().contains(isolated));
}

TEST_F(MsgViewTest, AGroupBatchTitlesEachRunOfOneMemberWithTheMembersName)
{
    // Messages received in group g1: the peer ids come from the sender, a member of the group.
    CMessage::SetMyID(QStringLiteral("me"));
    const auto fromMember = [&](const char* id, const char* user) {
        CMessage m = TextMessage(QString::fromLatin1(id), QStringLiteral("hi"));
        m.m_fromMessagePartner =
            CMessagePartner(QString::fromLatin1(user), Partner_GroupMember, QStringLiteral("g1"));
        m.m_toMessagePartner = CMessagePartner(QStringLiteral("g1"), Partner_Group, QStringLiteral("g1"));
        m.m_eType = MessageKind_Group;
        return m;
    };
    FakeGroupMemberNames names;
    names.names.insert(qMakePair(QStringLiteral("g1"), QStringLiteral("u1")), QStringLiteral("<b>Uma</b>"));
    GroupMemberNames::Install(&names);
    const bool shown = view->appendMessageList(
        {fromMember("g-a", "u1"), fromMember("g-b", "u1"), fromMember("g-c", "u2"), fromMember("g-d", "u1")},
        QStringLiteral("ignored"), true);
    GroupMemberNames::Install(nullptr);
    CMessage::SetMyID(QString());

    EXPECT_TRUE(shown);
    const QStringList blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(MessagesIn(blocks.at(0)), 2);
    EXPECT_TRUE(
        Text(blocks.at(0)).startsWith(IsolatePeerText(QStringLiteral("<b>Uma</b>")) + QLatin1Char(' ')))
        << Text(blocks.at(0)).toStdString();
    EXPECT_EQ(Count(QStringLiteral("#msg_root b")), 0);
    // A member the group logic has no name for shows with the user id.
    EXPECT_TRUE(Text(blocks.at(1)).startsWith(IsolatePeerText(QStringLiteral("u2")) + QLatin1Char(' ')))
        << Text(blocks.at(1)).toStdString();
    EXPECT_TRUE(
        Text(blocks.at(2)).startsWith(IsolatePeerText(QStringLiteral("<b>Uma</b>")) + QLatin1Char(' ')));
    ASSERT_FALSE(names.asked.isEmpty());
    EXPECT_EQ(names.asked.first(), QStringLiteral("g1/u1"));
    EXPECT_TRUE(names.asked.contains(QStringLiteral("g1/u2")));
}

TEST_F(MsgViewTest, ADoubleClickOnAMessageBodyReportsItsId)
{
    QSignalSpy doubled(view.get(), &MsgListWidget::signalDoubleMsgBody);
    view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("<span id='b'>body</span>"),
                           QStringLiteral("Ann"), 0, QStringLiteral("m9"), false);
    Js(QStringLiteral(
        "var e=document.createEvent('MouseEvents');e.initMouseEvent('dblclick',true,true,window,2,0,0,0,0,"
        "false,false,false,false,0,null);document.getElementById('b').dispatchEvent(e);"));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toString(), QStringLiteral("m9"));
}

TEST_F(MsgViewTest, RightClickOffersCopyOnlyWithASelection)
{
    view->appendMsgContent(false, QStringLiteral("t"), QStringLiteral("some text"), QStringLiteral("Ann"), 0,
                           QStringLiteral("m"), false);
    QMenu* menu = view->contextMenuForTest();
    QTest::mouseClick(view->webView, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_TRUE(mireltest::WaitFor([&] { return menu->isVisible(); }));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("复制"));
    menu->hide();
    view->onPopMenu(menu->actions().at(1));  // 全选
    EXPECT_FALSE(view->webView->page()->selectedText().isEmpty());
    QTest::mouseClick(view->webView, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_TRUE(mireltest::WaitFor([&] { return menu->isVisible(); }));
    menu->hide();
}

TEST_F(MsgViewTest, TheShareMenuCarriesTheClickedData)
{
    QSignalSpy friends(view.get(), &MsgListWidget::signalShareFriend);
    QSignalSpy weibo(view.get(), &MsgListWidget::signalShareWeibo);
    view->onLinkClickedUrl(QUrl(QStringLiteral("shareurl://urllink//id9;;;1")));
    QMenu* menu = view->shareMenuForTest();
    ASSERT_TRUE(mireltest::WaitFor([&] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->actions().at(1)->isVisible());
    menu->hide();
    view->onEmitMenuSignal(menu->actions().at(0));
    view->onEmitMenuSignal(menu->actions().at(1));
    ASSERT_EQ(friends.count(), 1);
    EXPECT_EQ(friends.at(0).at(0).toString(), QStringLiteral("id9;;;1"));
    ASSERT_EQ(weibo.count(), 1);
}

}  // namespace
