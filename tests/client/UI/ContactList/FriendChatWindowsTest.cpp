// The friends tab with the real chat window under an X server: a double click opens the friend's
// window and a second open raises the same one; received messages find or make their window by
// the bare peer id; unknown peers get none; closing a window or the tab forgets it.
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Chat/MsgChatWidget.h"
#include "client/api/PresenceApi.h"
#include "client/core/KovTextFunctions.h"
#include "tests/client/UI/Chat/FakeChatServices.h"
#include "tests/common/TestSupport.h"
#include "xml/CXML.h"

#include "../common/UiTestSupport.h"
#include "FriendListTestSupport.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>
#include "tests/client/UI/common/FriendListServicesForTests.h"

using namespace RCS;
using KOVXU::KovChatDlg;

namespace {

// The windows these suites open find the program's own services (fixtures install doubles over them).
const bool kWindowServices = uitest::InstallBeforeEveryTest(uitest::InstallFriendListWindowServices);

// The real chat window for every open; the rest records as the offscreen suite does.
class RealChatWindows : public friendlisttest::RecordingWindows
{
public:
    KovChatDlg* CreateChatDlg(const QString& userID) override
    {
        chats.append(userID);
        return KOVXU::FriendListWindows::CreateChatDlg(userID);
    }
};

class FriendChatWindows : public friendlisttest::FriendListFixture
{
protected:
    void SetUp() override
    {
        FriendListFixture::SetUp();
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
        KOVXU::MsgListWidget::SetClearViewTimeout(20000);
        KOVXU::FriendListWindows::setInstance(&real);
        StoreFriend("s1", "alice");
        StoreFriend("s2", "bob");
        StoreSection("0", "我的好友", {"s1"});
        StoreSection("5", "Work", {"s2"});
        Build();
        // The main window's part: show and raise the window the tab names.
        QObject::connect(widget.get(), &KOVXU::FriendsListWidget::signal_onDoubleClickedFriendViewItem,
                         [this](const QString& id, KovChatDlg* dlg) {
                             opened.append(id);
                             if (!dlg)
                                 return;
                             if (dlg->isMinimized())
                                 dlg->showNormal();
                             dlg->show();
                             dlg->raise();
                             dlg->activateWindow();
                         });
    }
    void TearDown() override
    {
        widget.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(oldCurrent);
        FriendListFixture::TearDown();
    }

    void DoubleClick(const QString& userID)
    {
        const QModelIndex index = Row(userID)->index();
        widget->mContactTreeView->scrollTo(index);
        const QPoint at = widget->mContactTreeView->visualRect(index).center();
        // A real double click: press and release, then the second press arrives as the double click.
        QTest::mouseClick(widget->mContactTreeView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(widget->mContactTreeView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static CMessage From(const QString& peer, const QString& body)
    {
        CMessage m;
        m.m_strMsgID = CreateUuidString();
        m.m_fromMessagePartner = CMessagePartner(peer, Partner_User);
        m.m_toMessagePartner = CMessagePartner(QStringLiteral("me"), Partner_User);
        m.m_strBody = body;
        m.m_strTime = QStringLiteral("2026-12-17 10:00:00:000");
        return m;
    }

    RealChatWindows real;
    QString oldCurrent;
    QStringList opened;
};

TEST_F(FriendChatWindows, DoubleClickOpensTheChatAndASecondOpenRaisesTheSameWindow)
{
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    DoubleClick("alice");
    ASSERT_EQ(real.chats, QStringList{"alice"});
    QPointer<KovChatDlg> chat = widget->getChatDlg("alice");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->target(), "alice");
    EXPECT_TRUE(QTest::qWaitForWindowActive(chat));

    // Back to the list, then the same friend again: no second window, the first one comes up.
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    DoubleClick("alice");
    EXPECT_EQ(real.chats.size(), 1);
    EXPECT_EQ(opened, (QStringList{"alice", "alice"}));
    EXPECT_EQ(widget->getChatDlg("alice"), chat);
    EXPECT_TRUE(QTest::qWaitForWindowActive(chat));
    EXPECT_EQ(widget->isCatDlgContains("alice@mirel.test/pc"), chat);
    EXPECT_EQ(widget->getChatDlg("alice@mirel.test/pc"), nullptr);

    // The friend of a collapsed group: the group opens.
    QStandardItem* work = Group("5");
    widget->mContactTreeView->collapse(work->index());
    widget->onDoubleClickedViewItem(Row("bob")->index());
    EXPECT_TRUE(widget->mContactTreeView->isExpanded(work->index()));
    EXPECT_TRUE(widget->getChatDlg("bob"));

    // A closed window leaves the map.
    chat->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chat);
    EXPECT_FALSE(widget->getChatDlg("alice"));
    EXPECT_TRUE(widget->hasOpenChatDlg());
}

TEST_F(FriendChatWindows, PresenceNoticesMoveTheRowAndTheOpenChatsWarning)
{
    ASSERT_TRUE(uitest::ShowActive(widget.get()));
    DoubleClick("alice");
    QPointer<KovChatDlg> chat = widget->getChatDlg("alice");
    ASSERT_TRUE(chat);
    const QString offline = QString::fromUtf8("对方不在线");
    const QString online = QString::fromUtf8("对方在线！");
    EXPECT_TRUE(chat->msgWidget->warningText().contains(offline));

    // The notices as the presence component hands them over, posted to the program's bus.
    struct Case
    {
        const char* document;
        bool unavailable;
        const char* status;
        QString warning;
    } cases[] = {
        {"<ps><from>alice@mirel.test/pc</from><presence><show>online</show></presence></ps>", false, "7",
         online},
        {"<ps><from>alice@mirel.test/pc</from><presence><show>busy</show></presence></ps>", false, "4",
         online},
        // Invisible reaches the others as unavailable: offline to them.
        {"<ps><from>alice@mirel.test/pc</from><presence/></ps>", true, "8", offline},
        {"<ps><from>alice@mirel.test/pc</from><presence><show>away</show></presence></ps>", false, "1",
         online},
    };
    for (const Case& c : cases) {
        CXML document(c.document);
        if (c.unavailable)
            PSCALLBACK::Unavailable_Ntf(nullptr, 0, &document);
        else
            PSCALLBACK::FriendStatus_Ntf(nullptr, 0, &document);
        // The bus hands the notice on in a later turn of the event loop.
        const QString status = QString::fromLatin1(c.status);
        EXPECT_TRUE(mireltest::WaitFor([&] {
            return Row("alice")->data(RCS::kRoleStatus).toString() == status;
        })) << c.document;
        EXPECT_TRUE(chat->msgWidget->warningText().contains(c.warning)) << c.document;
    }
}

TEST_F(FriendChatWindows, MessagesFindTheirWindowByTheBarePeerID)
{
    EXPECT_TRUE(widget->onRecvIMMessage(From("alice@mirel.test/pc", "hi")));
    QPointer<KovChatDlg> chat = widget->getChatDlg("alice");
    ASSERT_TRUE(chat);
    EXPECT_FALSE(chat->isVisible());  // the main window decides when it shows
    EXPECT_TRUE(widget->onRecvIMMessage(From("alice", "again")));
    EXPECT_EQ(real.chats.size(), 1);
    widget->openChatDlgByAccount("alice@mirel.test");
    EXPECT_EQ(real.chats.size(), 1);
    EXPECT_TRUE(chat->isVisible());

    // Someone who is neither a friend nor a stored stranger: no window, and the message is
    // reported as not taken so that the caller keeps it.
    EXPECT_FALSE(widget->onRecvIMMessage(From("nobody", "spam")));
    EXPECT_FALSE(widget->getChatDlg("nobody"));
    widget->currentCatDlgShow("nobody");
    EXPECT_FALSE(widget->getChatDlg("nobody"));
    EXPECT_EQ(real.chats.size(), 1);
}

TEST_F(FriendChatWindows, ForcedClosesEndTheWindows)
{
    widget->OpenFriendDlg("alice");
    widget->OpenFriendDlg("bob");
    QPointer<KovChatDlg> alice = widget->getChatDlg("alice");
    QPointer<KovChatDlg> bob = widget->getChatDlg("bob");
    ASSERT_TRUE(alice && bob);
    widget->ForceCloseDlg("alice");
    widget->ForceCloseDlg("nobody");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alice);
    EXPECT_TRUE(bob);
    widget.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bob);
    EXPECT_EQ(KOVXU::FriendsListWidget::s_instance, nullptr);
}

TEST_F(FriendChatWindows, TheTabsEndEndsARunningCallWithoutAQuestion)
{
    // The program's quit (the main window's end, or SIGTERM) takes the tab down with its windows:
    // a window with a call must not wait for an answer then.
    FakeChatServices services;
    widget->OpenFriendDlg("alice");
    QPointer<KovChatDlg> chat = widget->getChatDlg("alice");
    ASSERT_TRUE(chat);
    chat->OnVoipStyleChanged(4);  // the peer is in a call with the user
    ASSERT_TRUE(chat->IsVoiping());
    widget.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(services.questions.isEmpty()) << services.questions.join('|').toStdString();
    EXPECT_FALSE(chat);
}

}  // namespace
