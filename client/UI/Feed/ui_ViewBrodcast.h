// Form of a broadcast's detail window: the page buttons, the broadcast page (avatar, name, time,
// text, reposted broadcast) and the comment page, the tool row with the mode buttons, the editor
// and the send row with the counter.
#pragma once

#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/UI/Widget/TextLabel.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class Ui_ViewBrodcast
{
public:
    // The rows are group boxes without a frame or room for a title.
    static constexpr const char* kPlainBox = "QGroupBox{border:0px;margin:0px;padding:0px;}";

    QVBoxLayout* verticalLayout;
    QGroupBox* groupBox;
    QHBoxLayout* horizontalLayoutTop;
    QLabel* labelTop1;
    QPushButton* pushButtonContent;
    QLabel* labelTop2;
    QPushButton* pushButtonPinglun;
    QLabel* labelTop3;
    QStackedWidget* stackedWidget;
    QWidget* page;
    QVBoxLayout* verticalLayoutPage;
    QScrollArea* scrollArea;
    QWidget* scrollAreaWidgetContents;
    QHBoxLayout* horizontalLayoutContent;
    QVBoxLayout* verticalLayoutHead;
    QLabel* labelHeadPicture;
    QVBoxLayout* verticalLayoutText;
    QHBoxLayout* horizontalLayoutName;
    QLabel* labelName;
    QLabel* labelTime;
    TextLabel* textBrowserContent;
    TextLabel* textBrowserFrom;
    QWidget* page_2;
    QVBoxLayout* verticalLayoutComment;
    QGroupBox* groupBoxCenter;
    QHBoxLayout* horizontalLayoutTools;
    QToolButton* toolButtonExpression;
    QToolButton* toolButtonToFriend;
    QWidget* widget_3;
    QHBoxLayout* horizontalLayoutModes;
    QToolButton* toolButtonForward;
    QToolButton* toolButtonReplay;
    KOVXU::MsgTextEdit* textEdit;
    QGroupBox* groupBox_3;
    QHBoxLayout* horizontalLayoutSend;
    QLabel* labelWordNum;
    QToolButton* toolButtonSend;
    QToolButton* toolButtonWay;

    void setupUi(QWidget* ViewBrodcast)
    {
        if (ViewBrodcast->objectName().isEmpty())
            ViewBrodcast->setObjectName(QString::fromUtf8("ViewBrodcast"));
        ViewBrodcast->setWindowTitle(QString::fromUtf8("广播"));
        verticalLayout = new QVBoxLayout(ViewBrodcast);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        groupBox = new QGroupBox(ViewBrodcast);
        groupBox->setObjectName(QString::fromUtf8("groupBox"));
        groupBox->setFixedHeight(37);
        groupBox->setStyleSheet(QString::fromUtf8(kPlainBox));
        horizontalLayoutTop = new QHBoxLayout(groupBox);
        horizontalLayoutTop->setSpacing(0);
        horizontalLayoutTop->setContentsMargins(0, 10, 0, 0);
        labelTop1 = new QLabel(groupBox);
        labelTop1->setObjectName(QString::fromUtf8("labelTop1"));
        labelTop1->setFixedWidth(20);
        horizontalLayoutTop->addWidget(labelTop1);
        pushButtonContent = new QPushButton(QString::fromUtf8(" 广播正文 "), groupBox);
        pushButtonContent->setObjectName(QString::fromUtf8("pushButtonContent"));
        pushButtonContent->setFixedHeight(25);
        horizontalLayoutTop->addWidget(pushButtonContent);
        labelTop2 = new QLabel(groupBox);
        labelTop2->setObjectName(QString::fromUtf8("labelTop2"));
        labelTop2->setFixedWidth(15);
        horizontalLayoutTop->addWidget(labelTop2);
        pushButtonPinglun = new QPushButton(QString::fromUtf8(" 全部评论 "), groupBox);
        pushButtonPinglun->setObjectName(QString::fromUtf8("pushButtonPinglun"));
        pushButtonPinglun->setFixedHeight(25);
        horizontalLayoutTop->addWidget(pushButtonPinglun);
        labelTop3 = new QLabel(groupBox);
        labelTop3->setObjectName(QString::fromUtf8("labelTop3"));
        labelTop3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        horizontalLayoutTop->addWidget(labelTop3);
        verticalLayout->addWidget(groupBox);

        stackedWidget = new QStackedWidget(ViewBrodcast);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        page = new QWidget();
        page->setObjectName(QString::fromUtf8("page"));
        verticalLayoutPage = new QVBoxLayout(page);
        verticalLayoutPage->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(page);
        scrollArea->setObjectName(QString::fromUtf8("scrollArea"));
        scrollArea->setWidgetResizable(true);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setStyleSheet(
            QString::fromUtf8("#scrollArea\n{\n\tborder:0px;\n\tbackground:#ffffff;\n}"));
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QString::fromUtf8("scrollAreaWidgetContents"));
        scrollAreaWidgetContents->setStyleSheet(
            QString::fromUtf8("#scrollAreaWidgetContents\n{\n\tborder:0px;\n\tbackground:transparent;\n}"));
        horizontalLayoutContent = new QHBoxLayout(scrollAreaWidgetContents);
        horizontalLayoutContent->setSpacing(8);
        horizontalLayoutContent->setContentsMargins(20, 8, 10, 0);
        verticalLayoutHead = new QVBoxLayout();
        labelHeadPicture = new QLabel(scrollAreaWidgetContents);
        labelHeadPicture->setObjectName(QString::fromUtf8("labelHeadPicture"));
        labelHeadPicture->setFixedSize(40, 40);
        verticalLayoutHead->addWidget(labelHeadPicture);
        verticalLayoutHead->addStretch();
        horizontalLayoutContent->addLayout(verticalLayoutHead);
        verticalLayoutText = new QVBoxLayout();
        horizontalLayoutName = new QHBoxLayout();
        labelName = new QLabel(scrollAreaWidgetContents);
        labelName->setObjectName(QString::fromUtf8("labelName"));
        labelName->setFixedHeight(20);
        labelName->setTextFormat(Qt::PlainText);
        horizontalLayoutName->addWidget(labelName);
        labelTime = new QLabel(scrollAreaWidgetContents);
        labelTime->setObjectName(QString::fromUtf8("labelTime"));
        labelTime->setFixedHeight(20);
        labelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        horizontalLayoutName->addWidget(labelTime);
        verticalLayoutText->addLayout(horizontalLayoutName);
        textBrowserContent = new TextLabel(scrollAreaWidgetContents);
        textBrowserContent->setObjectName(QString::fromUtf8("textBrowserContent"));
        textBrowserContent->setContextMenuPolicy(Qt::NoContextMenu);
        textBrowserContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        textBrowserContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalLayoutText->addWidget(textBrowserContent);
        textBrowserFrom = new TextLabel(scrollAreaWidgetContents);
        textBrowserFrom->setObjectName(QString::fromUtf8("textBrowserFrom"));
        textBrowserFrom->setContextMenuPolicy(Qt::NoContextMenu);
        textBrowserFrom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalLayoutText->addWidget(textBrowserFrom);
        verticalLayoutText->addStretch();
        horizontalLayoutContent->addLayout(verticalLayoutText, 1);
        scrollArea->setWidget(scrollAreaWidgetContents);
        verticalLayoutPage->addWidget(scrollArea);
        stackedWidget->addWidget(page);
        page_2 = new QWidget();
        page_2->setObjectName(QString::fromUtf8("page_2"));
        verticalLayoutComment = new QVBoxLayout(page_2);
        verticalLayoutComment->setObjectName(QString::fromUtf8("verticalLayoutComment"));
        verticalLayoutComment->setSpacing(0);
        verticalLayoutComment->setContentsMargins(5, 0, 5, 0);
        stackedWidget->addWidget(page_2);
        verticalLayout->addWidget(stackedWidget, 1);

        groupBoxCenter = new QGroupBox(ViewBrodcast);
        groupBoxCenter->setObjectName(QString::fromUtf8("groupBoxCenter"));
        groupBoxCenter->setFixedHeight(28);
        groupBoxCenter->setStyleSheet(QString::fromUtf8("#groupBox_2\n{\n\tborder:0px;\n}") +
                                      QString::fromUtf8(kPlainBox));
        horizontalLayoutTools = new QHBoxLayout(groupBoxCenter);
        horizontalLayoutTools->setContentsMargins(6, 0, 6, 0);
        toolButtonExpression = new QToolButton(groupBoxCenter);
        toolButtonExpression->setObjectName(QString::fromUtf8("toolButtonExpression"));
        toolButtonExpression->setFixedHeight(22);
        toolButtonExpression->setIcon(QIcon(QString::fromUtf8(":/Icon/Skins_1/Icon/xiaolian.png")));
        toolButtonExpression->setIconSize(QSize(22, 22));
        toolButtonExpression->setToolTip(QString::fromUtf8("表情"));
        horizontalLayoutTools->addWidget(toolButtonExpression);
        toolButtonToFriend = new QToolButton(groupBoxCenter);
        toolButtonToFriend->setObjectName(QString::fromUtf8("toolButtonToFriend"));
        toolButtonToFriend->setFixedHeight(22);
        toolButtonToFriend->setCursor(QCursor(Qt::PointingHandCursor));
        toolButtonToFriend->setIcon(QIcon(QString::fromUtf8(":/Broadcast/Skins_1/Icon/@-icon.png")));
        toolButtonToFriend->setIconSize(QSize(22, 22));
        toolButtonToFriend->setToolTip(QString::fromUtf8("@"));
        horizontalLayoutTools->addWidget(toolButtonToFriend);
        horizontalLayoutTools->addStretch();
        widget_3 = new QWidget(groupBoxCenter);
        widget_3->setObjectName(QString::fromUtf8("widget_3"));
        widget_3->setFixedSize(92, 28);
        horizontalLayoutModes = new QHBoxLayout(widget_3);
        horizontalLayoutModes->setSpacing(0);
        horizontalLayoutModes->setContentsMargins(0, 6, 0, 0);
        toolButtonForward = new QToolButton(widget_3);
        toolButtonForward->setObjectName(QString::fromUtf8("toolButtonForward"));
        toolButtonForward->setFixedSize(46, 22);
        toolButtonForward->setText(QString::fromUtf8("转发"));
        horizontalLayoutModes->addWidget(toolButtonForward);
        toolButtonReplay = new QToolButton(widget_3);
        toolButtonReplay->setObjectName(QString::fromUtf8("toolButtonReplay"));
        toolButtonReplay->setFixedSize(46, 22);
        toolButtonReplay->setText(QString::fromUtf8("评论"));
        horizontalLayoutModes->addWidget(toolButtonReplay);
        horizontalLayoutTools->addWidget(widget_3);
        verticalLayout->addWidget(groupBoxCenter);

        textEdit = new KOVXU::MsgTextEdit(ViewBrodcast);
        textEdit->setObjectName(QString::fromUtf8("textEdit"));
        textEdit->setFixedHeight(80);
        textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        verticalLayout->addWidget(textEdit);

        groupBox_3 = new QGroupBox(ViewBrodcast);
        groupBox_3->setObjectName(QString::fromUtf8("groupBox_3"));
        groupBox_3->setFixedHeight(35);
        groupBox_3->setStyleSheet(QString::fromUtf8(kPlainBox));
        horizontalLayoutSend = new QHBoxLayout(groupBox_3);
        horizontalLayoutSend->setSpacing(0);
        horizontalLayoutSend->setContentsMargins(6, 8, 6, 3);
        labelWordNum = new QLabel(QString::fromUtf8("0/350"), groupBox_3);
        labelWordNum->setObjectName(QString::fromUtf8("labelWordNum"));
        horizontalLayoutSend->addWidget(labelWordNum);
        horizontalLayoutSend->addStretch();
        toolButtonSend = new QToolButton(groupBox_3);
        toolButtonSend->setObjectName(QString::fromUtf8("toolButtonSend"));
        toolButtonSend->setFixedSize(48, 23);
        toolButtonSend->setText(QString::fromUtf8("发送"));
        horizontalLayoutSend->addWidget(toolButtonSend);
        toolButtonWay = new QToolButton(groupBox_3);
        toolButtonWay->setObjectName(QString::fromUtf8("toolButtonWay"));
        toolButtonWay->setFixedSize(23, 23);
        horizontalLayoutSend->addWidget(toolButtonWay);
        verticalLayout->addWidget(groupBox_3);

        QMetaObject::connectSlotsByName(ViewBrodcast);
    }
};

namespace Ui {
class ViewBrodcast : public Ui_ViewBrodcast
{
};
}  // namespace Ui
