// Form of the device test dialog: the voice / video page buttons on top, the video page (camera
// preview area with its status line, camera list and picture settings button) and the audio page
// (sound input and output lists), and the OK / Cancel strip.
#pragma once

#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

class Ui_VideoTestDlg
{
public:
    QVBoxLayout* verticalLayout;
    QWidget* widget_3;
    QHBoxLayout* horizontalLayout_top;
    Q3ButtonGroup* dlgtopButtonGroup;
    QHBoxLayout* topGroupLayout;
    QPushButton* pushButtonAudio;
    QPushButton* pushButtonVideo;
    QLabel* label_10;
    QStackedWidget* stackedWidget;
    QWidget* page;
    QVBoxLayout* verticalLayout_page;
    QHBoxLayout* horizontalLayout_columns;
    QVBoxLayout* verticalLayout_left;
    QWidget* Video;
    QWidget* widget_2;
    QHBoxLayout* horizontalLayout_status;
    QLabel* label;
    QLabel* labelWarning;
    QVBoxLayout* verticalLayout_right;
    QLabel* label_2;
    QComboBox* comboBox;
    QPushButton* pushButtonVideoSet;
    QWidget* page_2;
    QVBoxLayout* verticalLayout_audio;
    QLabel* label_4;
    QComboBox* comboBoxAudioInput;
    QLabel* label_5;
    QComboBox* comboBoxAudioOutput;
    QWidget* dialogBottomWidget;
    QHBoxLayout* horizontalLayout_bottom;
    Q3ButtonGroup* dlgBottomButtonGroup;
    QHBoxLayout* bottomGroupLayout;
    QPushButton* pushButtonOk;
    QPushButton* pushButtonCancel;

    void setupUi(QWidget* VideoTestDlg)
    {
        if (VideoTestDlg->objectName().isEmpty())
            VideoTestDlg->setObjectName(QString::fromUtf8("VideoTestDlg"));
        VideoTestDlg->resize(455, 378);
        verticalLayout = new QVBoxLayout(VideoTestDlg);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        widget_3 = new QWidget(VideoTestDlg);
        widget_3->setObjectName(QString::fromUtf8("widget_3"));
        widget_3->setFixedHeight(36);
        horizontalLayout_top = new QHBoxLayout(widget_3);
        horizontalLayout_top->setSpacing(0);
        horizontalLayout_top->setContentsMargins(0, 6, 0, 0);
        dlgtopButtonGroup = new Q3ButtonGroup(widget_3);
        dlgtopButtonGroup->setObjectName(QString::fromUtf8("dlgtopButtonGroup"));
        dlgtopButtonGroup->setFlat(true);
        dlgtopButtonGroup->setExclusive(true);
        topGroupLayout = new QHBoxLayout(dlgtopButtonGroup);
        topGroupLayout->setSpacing(0);
        topGroupLayout->setContentsMargins(0, 0, 0, 0);
        topGroupLayout->setAlignment(Qt::AlignTop);
        pushButtonAudio = PageButton(dlgtopButtonGroup, "pushButtonAudio", true);
        dlgtopButtonGroup->insert(pushButtonAudio, 0);
        topGroupLayout->addWidget(pushButtonAudio);
        pushButtonVideo = PageButton(dlgtopButtonGroup, "pushButtonVideo", false);
        dlgtopButtonGroup->insert(pushButtonVideo, 1);
        topGroupLayout->addWidget(pushButtonVideo);
        horizontalLayout_top->addWidget(dlgtopButtonGroup);
        label_10 = new QLabel(widget_3);
        label_10->setObjectName(QString::fromUtf8("label_10"));
        label_10->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        horizontalLayout_top->addWidget(label_10);
        verticalLayout->addWidget(widget_3);

        stackedWidget = new QStackedWidget(VideoTestDlg);
        stackedWidget->setObjectName(QString::fromUtf8("stackedWidget"));
        page = new QWidget();
        page->setObjectName(QString::fromUtf8("page"));
        verticalLayout_page = new QVBoxLayout(page);
        verticalLayout_page->setSpacing(6);
        verticalLayout_page->setContentsMargins(10, 9, 10, 12);
        horizontalLayout_columns = new QHBoxLayout();
        horizontalLayout_columns->setSpacing(10);
        verticalLayout_left = new QVBoxLayout();
        verticalLayout_left->setSpacing(0);
        Video = new QWidget(page);
        Video->setObjectName(QString::fromUtf8("Video"));
        Video->setFixedSize(290, 225);
        Video->setStyleSheet(QString::fromUtf8("#Video\n{\nbackground:rgb(147, 147, 147);\n}"));
        Video->setAttribute(Qt::WA_StyledBackground, true);
        verticalLayout_left->addWidget(Video);
        widget_2 = new QWidget(page);
        widget_2->setObjectName(QString::fromUtf8("widget_2"));
        widget_2->setFixedHeight(49);
        horizontalLayout_status = new QHBoxLayout(widget_2);
        horizontalLayout_status->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(widget_2);
        label->setObjectName(QString::fromUtf8("label"));
        label->setFixedSize(16, 16);
        auto* iconColumn = new QVBoxLayout();
        iconColumn->setContentsMargins(15, 10, 8, 9);
        iconColumn->addWidget(label);
        iconColumn->addStretch();
        horizontalLayout_status->addLayout(iconColumn);
        labelWarning = new QLabel(widget_2);
        labelWarning->setObjectName(QString::fromUtf8("labelWarning"));
        labelWarning->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
        horizontalLayout_status->addWidget(labelWarning);
        verticalLayout_left->addWidget(widget_2);
        horizontalLayout_columns->addLayout(verticalLayout_left);
        verticalLayout_right = new QVBoxLayout();
        verticalLayout_right->addSpacing(30);
        label_2 = new QLabel(page);
        label_2->setObjectName(QString::fromUtf8("label_2"));
        verticalLayout_right->addWidget(label_2);
        comboBox = new QComboBox(page);
        comboBox->setObjectName(QString::fromUtf8("comboBox"));
        comboBox->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
        verticalLayout_right->addWidget(comboBox);
        pushButtonVideoSet = new QPushButton(page);
        pushButtonVideoSet->setObjectName(QString::fromUtf8("pushButtonVideoSet"));
        verticalLayout_right->addWidget(pushButtonVideoSet);
        verticalLayout_right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_columns->addLayout(verticalLayout_right);
        verticalLayout_page->addLayout(horizontalLayout_columns);
        stackedWidget->addWidget(page);

        page_2 = new QWidget();
        page_2->setObjectName(QString::fromUtf8("page_2"));
        verticalLayout_audio = new QVBoxLayout(page_2);
        verticalLayout_audio->setSpacing(6);
        verticalLayout_audio->setContentsMargins(20, 20, 9, 9);
        label_4 = new QLabel(page_2);
        label_4->setObjectName(QString::fromUtf8("label_4"));
        verticalLayout_audio->addWidget(label_4);
        comboBoxAudioInput = new QComboBox(page_2);
        comboBoxAudioInput->setObjectName(QString::fromUtf8("comboBoxAudioInput"));
        comboBoxAudioInput->setMinimumWidth(300);
        verticalLayout_audio->addWidget(comboBoxAudioInput, 0, Qt::AlignLeft);
        verticalLayout_audio->addSpacing(20);
        label_5 = new QLabel(page_2);
        label_5->setObjectName(QString::fromUtf8("label_5"));
        verticalLayout_audio->addWidget(label_5);
        comboBoxAudioOutput = new QComboBox(page_2);
        comboBoxAudioOutput->setObjectName(QString::fromUtf8("comboBoxAudioOutput"));
        comboBoxAudioOutput->setMinimumWidth(300);
        verticalLayout_audio->addWidget(comboBoxAudioOutput, 0, Qt::AlignLeft);
        verticalLayout_audio->addStretch();
        stackedWidget->addWidget(page_2);
        verticalLayout->addWidget(stackedWidget);

        dialogBottomWidget = new QWidget(VideoTestDlg);
        dialogBottomWidget->setObjectName(QString::fromUtf8("dialogBottomWidget"));
        dialogBottomWidget->setFixedHeight(37);
        horizontalLayout_bottom = new QHBoxLayout(dialogBottomWidget);
        horizontalLayout_bottom->setSpacing(6);
        horizontalLayout_bottom->setContentsMargins(12, 7, 9, 5);
        horizontalLayout_bottom->addItem(
            new QSpacerItem(110, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        dlgBottomButtonGroup = new Q3ButtonGroup(dialogBottomWidget);
        dlgBottomButtonGroup->setObjectName(QString::fromUtf8("dlgBottomButtonGroup"));
        dlgBottomButtonGroup->setFixedHeight(25);
        dlgBottomButtonGroup->setFocusPolicy(Qt::ClickFocus);
        bottomGroupLayout = new QHBoxLayout(dlgBottomButtonGroup);
        bottomGroupLayout->setSpacing(8);
        bottomGroupLayout->setContentsMargins(0, 0, 0, 0);
        bottomGroupLayout->setAlignment(Qt::AlignTop);
        pushButtonOk = BottomButton(dlgBottomButtonGroup, "pushButtonOk");
        dlgBottomButtonGroup->insert(pushButtonOk, 0);
        bottomGroupLayout->addWidget(pushButtonOk);
        pushButtonCancel = BottomButton(dlgBottomButtonGroup, "pushButtonCancel");
        dlgBottomButtonGroup->insert(pushButtonCancel, 1);
        bottomGroupLayout->addWidget(pushButtonCancel);
        horizontalLayout_bottom->addWidget(dlgBottomButtonGroup);
        verticalLayout->addWidget(dialogBottomWidget);

        retranslateUi(VideoTestDlg);
        stackedWidget->setCurrentIndex(0);
        QMetaObject::connectSlotsByName(VideoTestDlg);
    }

    void retranslateUi(QWidget*)
    {
        const auto tr = [](const char* text) { return QCoreApplication::translate("VideoTestDlg", text); };
        pushButtonAudio->setText(tr("语音"));
        pushButtonVideo->setText(tr("视频"));
        label_10->setText(QString());
        label->setText(tr("图标"));
        labelWarning->setText(
            tr("启动摄像头失败!请检查驱动程序是否正确，\n或者有其它应用程序在占用此设备。"));
        label_2->setText(tr("请选择您的视频设备"));
        pushButtonVideoSet->setText(tr("画质调节"));
        label_4->setText(tr("声音输入"));
        label_5->setText(tr("声音输出"));
        pushButtonOk->setText(tr("确定"));
        pushButtonCancel->setText(tr("取消"));
    }

private:
    static QPushButton* PageButton(QWidget* parent, const char* name, bool checked)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setFixedSize(70, 30);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        button->setChecked(checked);
        return button;
    }

    static QPushButton* BottomButton(QWidget* parent, const char* name)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromUtf8(name));
        button->setFixedWidth(60);
        button->setMinimumHeight(23);
        button->setFocusPolicy(Qt::ClickFocus);
        return button;
    }
};

namespace Ui {
class VideoTestDlg : public Ui_VideoTestDlg
{
};
}  // namespace Ui
