// The chat window's form on a plain widget: the voice page first, the page buttons numbered as
// their pages, a name the top widget already has kept, and the six card labels empty.
#include "client/UI/Chat/ui_KovChatDlg.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

class ChatFormTest : public ChatFixture
{
};

TEST_F(ChatFormTest, VoicePageFirstButtonsNumberedAsTheirPages)
{
    QWidget top;
    Ui::KovChatDlg form;
    form.setupUi(&top);
    EXPECT_EQ(top.objectName(), QStringLiteral("KovChatDlg"));
    EXPECT_EQ(form.stackedWidget_2->count(), 4);
    EXPECT_EQ(form.stackedWidget_2->currentIndex(), 3);
    EXPECT_EQ(form.stackedWidget_2->widget(0), form.msgHistoryTab);
    EXPECT_EQ(form.stackedWidget_2->widget(3), form.VoipTab);

    QSignalSpy clicked(form.buttonGroup, &Q3ButtonGroup::clicked);
    top.show();
    KOVXU::XPushButton* buttons[] = {form.pushButton_msgHistory, form.pushButton_fileTs, form.pushButtonVideo,
                                     form.voipTabButton};
    for (int n = 0; n < 4; ++n) {
        // Away from the close cross in the right 20 pixels.
        QTest::mouseClick(buttons[n], Qt::LeftButton, Qt::NoModifier, QPoint(5, buttons[n]->height() / 2));
        ASSERT_EQ(clicked.count(), n + 1);
        EXPECT_EQ(clicked.at(n).at(0).toInt(), n);
    }
    EXPECT_EQ(form.pushButton_msgHistory->text(), QString::fromUtf8("消息记录"));
    EXPECT_EQ(form.voipTabButton->text(), QString::fromUtf8("语音"));
}

TEST_F(ChatFormTest, NamedTopWidgetKeepsItsNameAndLabelsStayEmpty)
{
    QWidget top;
    top.setObjectName(QStringLiteral("baseWorkWidget"));
    Ui::KovChatDlg form;
    form.setupUi(&top);
    EXPECT_EQ(top.objectName(), QStringLiteral("baseWorkWidget"));
    form.nameLabel_1->setText(QStringLiteral("x"));
    form.retranslateUi(&top);
    for (QLabel* label : {static_cast<QLabel*>(form.headLabe_1), form.nameLabel_1, form.idLabel_1,
                          static_cast<QLabel*>(form.headLabe_2), form.nameLabel_2, form.idLabel_2})
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    EXPECT_EQ(form.msgWidget->objectName(), QStringLiteral("msgWidget"));
    EXPECT_EQ(form.fileTsTab->objectName(), QStringLiteral("fileTsTab"));
}

}  // namespace
