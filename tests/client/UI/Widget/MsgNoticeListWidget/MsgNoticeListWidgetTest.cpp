// The notice panel over a real notice store and the real page: pages and their buttons, what a
// notice shows, the bulletin, and clearing.
#include "client/UI/Widget/MsgNoticeListWidget/MsgNoticeListWidget.h"
#include "client/db/DBGpNotes.h"
#include "tests/client/UI/Widget/MsgHistoryListWidget/HistoryViewFixture.h"

#include <QtCore/QTime>

using KOVXU::MsgNoticeListWidget;

namespace {

class NoticePanel : public historytest::HistoryViewTest
{
protected:
    void SetUp() override
    {
        historytest::HistoryViewTest::SetUp();
        panel = std::make_unique<MsgNoticeListWidget>();
        panel->resize(400, 410);
        panel->show();
    }

    void TearDown() override
    {
        panel.reset();
        historytest::HistoryViewTest::TearDown();
    }

    void SaveNotices(int from, int to, const QString& text = QString())
    {
        for (int i = from; i < to; ++i) {
            GroupMsgRecord row;
            row.msgID = QStringLiteral("n%1").arg(i);
            row.groupID = QStringLiteral("g1");
            row.msgTime =
                QStringLiteral("2026-12-17 ") + QTime(8, 0).addSecs(i).toString("hh:mm:ss") + ":000";
            row.msgContent = text.isNull() ? QStringLiteral("notice %1").arg(i) : text;
            ASSERT_EQ(DBGpNotes::AddOneNote(QString::fromLatin1(msgtest::kMe), row.groupID, row), 1);
        }
    }

    bool PagingEnabled() const
    {
        const auto* form = panel->form();
        const bool all = form->pushButton_2->isEnabled() && form->pushButton_3->isEnabled() &&
                         form->pushButton_4->isEnabled() && form->pushButton_5->isEnabled();
        const bool none = !form->pushButton_2->isEnabled() && !form->pushButton_3->isEnabled() &&
                          !form->pushButton_4->isEnabled() && !form->pushButton_5->isEnabled();
        EXPECT_TRUE(all || none);
        return all;
    }

    QStringList Shown() const
    {
        return Entries(panel->webFrame(), QStringLiteral("notice_entry"), "notice_");
    }

    std::unique_ptr<MsgNoticeListWidget> panel;
};

TEST_F(NoticePanel, PagingButtonsFollowThePageCount)
{
    EXPECT_TRUE(panel->form()->pushButtonClear->isHidden());
    panel->showGroupNotices("g1");
    EXPECT_FALSE(PagingEnabled());
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(panel->form()->pageNumLabel->text(), "1/1");

    SaveNotices(0, 20);
    panel->showGroupNotices("g1");
    EXPECT_FALSE(PagingEnabled());
    EXPECT_EQ(Shown().size(), 20);

    SaveNotices(20, 30);
    panel->showGroupNotices("g1");
    EXPECT_TRUE(PagingEnabled());
    EXPECT_EQ(panel->form()->pageNumLabel->text(), "2/2");
    EXPECT_EQ(Shown().size(), 5);
    panel->onClickedButtonNoticeGroup_0(1);
    EXPECT_EQ(panel->form()->pageNumLabel->text(), "1/2");
    EXPECT_EQ(Shown().size(), 25);
}

TEST_F(NoticePanel, NoticeTextShowsAsTyped)
{
    SaveNotices(0, 1, QStringLiteral("<b>x</b> a\nb"));
    panel->showGroupNotices("g1");
    const QWebElement notice = panel->webFrame()->findFirstElement("#notice_n0 div.history_text");
    EXPECT_TRUE(notice.findFirst("b").isNull());
    EXPECT_EQ(notice.findAll("br").count(), 1);
    EXPECT_TRUE(notice.toPlainText().startsWith(QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(notice.toInnerXml().contains(QStringLiteral("&nbsp;a")));
}

TEST_F(NoticePanel, BulletinHidesTheBarForGood)
{
    panel->resetView();
    panel->showBulletin(QStringLiteral("<i>rules</i>"));
    EXPECT_TRUE(panel->form()->bottomWidget->isHidden());
    EXPECT_TRUE(panel->webFrame()->toPlainText().contains(QStringLiteral("<i>rules</i>")));
    SaveNotices(0, 3);
    panel->showGroupNotices("g1");
    EXPECT_TRUE(panel->form()->bottomWidget->isHidden());
    EXPECT_EQ(Shown().size(), 3);
}

TEST_F(NoticePanel, ClearingAsksFirst)
{
    SaveNotices(0, 3);
    panel->showGroupNotices("g1");
    services.answer = false;
    panel->onClickedPushButtonNoticeClear();
    EXPECT_EQ(Shown().size(), 3);
    services.answer = true;
    panel->onClickedPushButtonNoticeClear();
    EXPECT_EQ(services.questions.size(), 2);
    EXPECT_TRUE(Shown().isEmpty());
    QList<GroupMsgRecord> left;
    DBGpNotes::GetMulNotes(QString::fromLatin1(msgtest::kMe), "g1", left);
    EXPECT_TRUE(left.isEmpty());
}

}  // namespace
