// Form of the video message widget: the bordered video area on an orange gradient, and under it a
// two-page strip: the play bar (play / stop button, play time, progress, total time) and the
// record controls (size or countdown label over the restart, start, stop and send buttons).
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

class Ui_VideoMainWidget
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget;
    QVBoxLayout* verticalLayout_4;
    QHBoxLayout* horizontalLayout_10;
    QWidget* border_widget;
    QHBoxLayout* horizontalLayout;
    QWidget* videoWidget;
    QStackedWidget* stackedWidget;
    QWidget* page;
    QVBoxLayout* verticalLayout_3;
    QHBoxLayout* horizontalLayout_11;
    QWidget* barWidget;
    QHBoxLayout* horizontalLayout_6;
    QPushButton* pushButtonStopPlay;
    QLabel* label_playTime;
    QProgressBar* progressBar;
    QLabel* label_totalTime;
    QWidget* page_2;
    QHBoxLayout* horizontalLayout_9;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* horizontalLayout_3;
    QLabel* InfoLabel;
    QWidget* recordButtonWidget;
    QVBoxLayout* verticalLayout_5;
    Q3ButtonGroup* buttonGroup_0;
    QVBoxLayout* groupLayout;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* pushButtonRestartRecord;
    QPushButton* pushButtonStartRecord;
    QPushButton* pushButtonPaseRecord;
    QPushButton* pushButtonSendVideo;

    static QSpacerItem* Spacer()
    {
        return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

    static QPushButton* RecordButton(QWidget* parent, const char* name)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setMinimumSize(QSize(70, 27));
        button->setCursor(QCursor(Qt::PointingHandCursor));
        return button;
    }

    void setupUi(QWidget* VideoMainWidget)
    {
        if (VideoMainWidget->objectName().isEmpty())
            VideoMainWidget->setObjectName(QString::fromUtf8("VideoMainWidget"));
        VideoMainWidget->resize(430, 351);
        VideoMainWidget->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
        VideoMainWidget->setMinimumSize(QSize(0, 55));
        verticalLayout = new QVBoxLayout(VideoMainWidget);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(VideoMainWidget);
        widget->setObjectName(QString::fromUtf8("widget"));
        widget->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
        widget->setStyleSheet(QString::fromUtf8(
            "background-color: qlineargradient(spread:pad, x1:1, y1:0.824, x2:1, y2:0, stop:0 rgba(254, 167, "
            "64, 255), stop:1 rgba(255, 255, 255, 255));"));
        verticalLayout_4 = new QVBoxLayout(widget);
        verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));
        verticalLayout_4->setSpacing(0);
        verticalLayout_4->setContentsMargins(0, 3, 0, 0);

        horizontalLayout_10 = new QHBoxLayout();
        horizontalLayout_10->setObjectName(QString::fromUtf8("horizontalLayout_10"));
        horizontalLayout_10->setSpacing(0);
        horizontalLayout_10->addItem(Spacer());
        border_widget = new QWidget(widget);
        border_widget->setObjectName(QString::fromUtf8("border_widget"));
        border_widget->setStyleSheet(QString::fromUtf8("#border_widget\n{\nborder:1px solid #D16C21;\n}"));
        horizontalLayout = new QHBoxLayout(border_widget);
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        videoWidget = new QWidget(border_widget);
        videoWidget->setObjectName(QString::fromUtf8("videoWidget"));
        videoWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        videoWidget->setMinimumSize(QSize(0, 0));
        videoWidget->setUpdatesEnabled(true);
        horizontalLayout->addWidget(videoWidget);
        horizontalLayout_10->addWidget(border_widget);
        horizontalLayout_10->addItem(Spacer());
        verticalLayout_4->addLayout(horizontalLayout_10);

        stackedWidget = new QStackedWidget(widget);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        stackedWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
        stackedWidget->setMaximumSize(QSize(16777215, 56));
        stackedWidget->setStyleSheet(QString::fromUtf8("background-color: rgb(254, 167, 64);"));
        stackedWidget->setFrameShape(QFrame::NoFrame);
        stackedWidget->setFrameShadow(QFrame::Plain);
        stackedWidget->setLineWidth(0);

        page = new QWidget();
        page->setObjectName(QString::fromUtf8("page"));
        page->setMinimumSize(QSize(0, 50));
        verticalLayout_3 = new QVBoxLayout(page);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_11 = new QHBoxLayout();
        horizontalLayout_11->setObjectName(QString::fromUtf8("horizontalLayout_11"));
        horizontalLayout_11->setSpacing(0);
        horizontalLayout_11->addItem(Spacer());
        barWidget = new QWidget(page);
        barWidget->setObjectName(QString::fromUtf8("barWidget"));
        barWidget->setFixedHeight(35);
        barWidget->setStyleSheet(QString::fromUtf8(
            "*\n{\nbackground:rgb(253,235,203);\n}\n#barWidget\n{\nborder:1px solid #D16C21;\n}"));
        horizontalLayout_6 = new QHBoxLayout(barWidget);
        horizontalLayout_6->setObjectName(QString::fromUtf8("horizontalLayout_6"));
        horizontalLayout_6->setSpacing(6);
        horizontalLayout_6->setContentsMargins(1, 1, 6, 1);
        pushButtonStopPlay = new QPushButton(barWidget);
        pushButtonStopPlay->setObjectName(QString::fromUtf8("pushButtonStopPlay"));
        pushButtonStopPlay->setIcon(QIcon(QString::fromUtf8(":/Chat/Skins_1/Icon/play.png")));
        pushButtonStopPlay->setIconSize(QSize(32, 32));
        horizontalLayout_6->addWidget(pushButtonStopPlay);
        label_playTime = new QLabel(barWidget);
        label_playTime->setObjectName(QString::fromUtf8("label_playTime"));
        horizontalLayout_6->addWidget(label_playTime);
        progressBar = new QProgressBar(barWidget);
        progressBar->setObjectName(QString::fromUtf8("progressBar"));
        progressBar->setFixedHeight(10);
        progressBar->setStyleSheet(QString::fromUtf8("#progressBar\n{\nborder:1px solid #FFD49A;\n}"));
        progressBar->setValue(0);
        progressBar->setAlignment(Qt::AlignCenter);
        progressBar->setFormat(QString());
        horizontalLayout_6->addWidget(progressBar);
        label_totalTime = new QLabel(barWidget);
        label_totalTime->setObjectName(QString::fromUtf8("label_totalTime"));
        horizontalLayout_6->addWidget(label_totalTime);
        horizontalLayout_11->addWidget(barWidget);
        horizontalLayout_11->addItem(Spacer());
        verticalLayout_3->addLayout(horizontalLayout_11);
        verticalLayout_3->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));
        stackedWidget->addWidget(page);

        page_2 = new QWidget();
        page_2->setObjectName(QString::fromUtf8("page_2"));
        page_2->setMinimumSize(QSize(0, 55));
        page_2->setStyleSheet(QString::fromUtf8("background-color: rgb(254, 167, 64);"));
        horizontalLayout_9 = new QHBoxLayout(page_2);
        horizontalLayout_9->setObjectName(QString::fromUtf8("horizontalLayout_9"));
        horizontalLayout_9->setSpacing(0);
        horizontalLayout_9->setContentsMargins(0, 0, 0, 0);
        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QString::fromUtf8("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(6);
        horizontalLayout_3->setContentsMargins(0, 0, 6, 0);
        horizontalLayout_3->addItem(Spacer());
        InfoLabel = new QLabel(page_2);
        InfoLabel->setObjectName(QString::fromUtf8("InfoLabel"));
        InfoLabel->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum));
        InfoLabel->setStyleSheet(QString::fromUtf8("color: rgb(85, 75, 75);"));
        horizontalLayout_3->addWidget(InfoLabel);
        verticalLayout_2->addLayout(horizontalLayout_3);
        recordButtonWidget = new QWidget(page_2);
        recordButtonWidget->setObjectName(QString::fromUtf8("recordButtonWidget"));
        recordButtonWidget->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        recordButtonWidget->setMinimumHeight(28);
        verticalLayout_5 = new QVBoxLayout(recordButtonWidget);
        verticalLayout_5->setObjectName(QString::fromUtf8("verticalLayout_5"));
        verticalLayout_5->setSpacing(0);
        verticalLayout_5->setContentsMargins(0, 0, 0, 0);
        buttonGroup_0 = new Q3ButtonGroup(recordButtonWidget);
        buttonGroup_0->setObjectName(QString::fromUtf8("buttonGroup_0"));
        buttonGroup_0->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        buttonGroup_0->setMinimumHeight(28);
        buttonGroup_0->setStyleSheet(QString::fromUtf8(
            "QPushButton {\nborder:1px solid #B04B02;\nbackground-color: rgb(254, 215, 145);\n}\n"));
        groupLayout = new QVBoxLayout(buttonGroup_0);
        groupLayout->setSpacing(6);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
        horizontalLayout_2->addItem(Spacer());
        // The buttons' group ids are the order they join the group: 0 restart, 1 start, 2 stop, 3 send.
        pushButtonRestartRecord = RecordButton(buttonGroup_0, "pushButtonRestartRecord");
        buttonGroup_0->insert(pushButtonRestartRecord, 0);
        horizontalLayout_2->addWidget(pushButtonRestartRecord);
        pushButtonStartRecord = RecordButton(buttonGroup_0, "pushButtonStartRecord");
        buttonGroup_0->insert(pushButtonStartRecord, 1);
        horizontalLayout_2->addWidget(pushButtonStartRecord);
        pushButtonPaseRecord = RecordButton(buttonGroup_0, "pushButtonPaseRecord");
        buttonGroup_0->insert(pushButtonPaseRecord, 2);
        horizontalLayout_2->addWidget(pushButtonPaseRecord);
        pushButtonSendVideo = RecordButton(buttonGroup_0, "pushButtonSendVideo");
        buttonGroup_0->insert(pushButtonSendVideo, 3);
        horizontalLayout_2->addWidget(pushButtonSendVideo);
        horizontalLayout_2->addItem(Spacer());
        groupLayout->addLayout(horizontalLayout_2);
        groupLayout->setAlignment(horizontalLayout_2, Qt::AlignTop);
        verticalLayout_5->addWidget(buttonGroup_0);
        verticalLayout_2->addWidget(recordButtonWidget);
        horizontalLayout_9->addLayout(verticalLayout_2);
        stackedWidget->addWidget(page_2);

        verticalLayout_4->addWidget(stackedWidget);
        verticalLayout->addWidget(widget);

        retranslateUi(VideoMainWidget);
        stackedWidget->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(VideoMainWidget);
    }

    void retranslateUi(QWidget* VideoMainWidget)
    {
        VideoMainWidget->setWindowTitle(QCoreApplication::translate("VideoMainWidget", "VideoWidget"));
        pushButtonStopPlay->setText(QString());
        label_playTime->setText(QCoreApplication::translate("VideoMainWidget", "0s"));
        label_totalTime->setText(QCoreApplication::translate("VideoMainWidget", "10s"));
        InfoLabel->setText(QCoreApplication::translate("VideoMainWidget", "TextLabel"));
        const struct
        {
            QPushButton* button;
            const char* text;
        } texts[] = {{pushButtonRestartRecord, "重新录制"},
                     {pushButtonStartRecord, "开始录制"},
                     {pushButtonPaseRecord, "停止录制"},
                     {pushButtonSendVideo, "发送视频"}};
        for (const auto& t : texts) {
            t.button->setText(QCoreApplication::translate("VideoMainWidget", t.text));
            t.button->setToolTip(QCoreApplication::translate("VideoMainWidget", t.text));
        }
    }
};

namespace Ui {
class VideoMainWidget : public Ui_VideoMainWidget
{
};
}  // namespace Ui
