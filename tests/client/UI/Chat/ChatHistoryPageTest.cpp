// The chat window's history page over a real user database: the history button shows the
// conversation stored under the peer (what the user sent and what arrived), each message once.
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/logic/Message/CMessage.h"
#include "tests/client/UI/Chat/FakeChatServices.h"
#include "tests/client/UI/Widget/MsgHistoryListWidget/HistoryViewFixture.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>
#include "tests/client/UI/common/ChatWindowServicesForTests.h"

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kChatWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallChatWindowServices);

using KOVXU::KovChatDlg;

class ChatHistoryPage : public historytest::HistoryViewTest
{
protected:
    void TearDown() override
    {
        delete window;
        historytest::HistoryViewTest::TearDown();
    }

    // A text of the conversation with bob as the message records store it.
    static void Store(const QString& id, const QString& from, const QString& to, const QString& body,
                      int minute)
    {
        CMessage m;
        m.m_strMsgID = id;
        m.m_eType = MessageKind_OneToOne;
        m.m_fromMessagePartner = CMessagePartner(from, Partner_User);
        m.m_toMessagePartner = CMessagePartner(to, Partner_User);
        m.m_iMsgContentType = 1;
        m.m_strBody = body;
        m.m_iStatus = MessageStatus_Sent;
        m.m_strTime = QStringLiteral("2026-12-17 10:%1:00:000").arg(minute, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(m.SaveToMsgDB(), 1);
    }

    FakeChatServices chat;
    KovChatDlg* window = nullptr;
};

TEST_F(ChatHistoryPage, TheHistoryButtonShowsTheStoredConversationOnce)
{
    const QString me = QString::fromLatin1(msgtest::kMe);
    Store("m1", me, "bob", "first", 1);
    Store("m2", "bob", me, "second", 2);
    Store("m3", me, "bob", "third", 3);
    Store("x1", "carol", me, "elsewhere", 4);

    chat.myId = me;
    window = new KovChatDlg(nullptr);
    window->setTitleData({QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QString()});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->onClickedButtonAtInputWidget(8, true);

    KOVXU::MsgHistoryListWidget* page = window->msgHistoryTab;
    EXPECT_EQ(window->stackedWidget_2->currentWidget(), page);
    ASSERT_TRUE(mireltest::WaitFor([&] { return page->recordCountNumber() == 3; }));
    QStringList shown = Entries(page->webFrame(), QStringLiteral("history_entry"), "history_");
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"m1", "m2", "m3"}));
    const QString text = page->webFrame()->toPlainText();
    // A page lists its messages from the newest to the oldest.
    EXPECT_LT(text.indexOf("third"), text.indexOf("second"));
    EXPECT_LT(text.indexOf("second"), text.indexOf("first"));
    EXPECT_EQ(text.count("third"), 1);
}

}  // namespace
