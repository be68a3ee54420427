#include "client/UI/Widget/Input/AudioRecordWidget.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>

namespace KOVXU {

struct AudioRecordWidget::Form
{
    QWidget* audioWidget;
    QLabel* pixLabel;
    QLabel* labelRdText;
    QProgressBar* progressBar;
    QLabel* labelTimeText;
    QWidget* buttonGroup;
    QButtonGroup* buttons;
    QPushButton* pushButtonSendRd;
    QPushButton* pushButtonCancelRd;

    static QPushButton* Button(QWidget* parent, const char* name, const QString& text)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(text);
        button->setMinimumSize(50, 30);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }

    void setupUi(QWidget* owner)
    {
        owner->setObjectName(QStringLiteral("AudioRecordWidget"));
        owner->setWindowTitle(AudioRecordWidget::tr("AudioRecordWidget"));
        owner->resize(380, 34);
        auto* verticalLayout = new QVBoxLayout(owner);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        audioWidget = new QWidget(owner);
        audioWidget->setObjectName(QStringLiteral("audioWidget"));
        verticalLayout->addWidget(audioWidget);
        auto* horizontalLayout = new QHBoxLayout(audioWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        const int left = owner->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        horizontalLayout->setContentsMargins(left, 0, 0, 0);

        auto* row1 = new QHBoxLayout();
        row1->setObjectName(QStringLiteral("horizontalLayout_9"));
        row1->setSpacing(6);
        pixLabel = new QLabel(audioWidget);
        pixLabel->setObjectName(QStringLiteral("pixLabel"));
        pixLabel->setText(QStringLiteral("pix"));
        row1->addWidget(pixLabel);
        labelRdText = new QLabel(audioWidget);
        labelRdText->setObjectName(QStringLiteral("labelRdText"));
        labelRdText->setText(QString::fromUtf8("正在录音..."));
        row1->addWidget(labelRdText);
        progressBar = new QProgressBar(audioWidget);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setFixedHeight(12);
        progressBar->setMaximum(kLimitSeconds);
        progressBar->setValue(0);
        progressBar->setTextVisible(false);
        progressBar->setAlignment(Qt::AlignCenter);
        row1->addWidget(progressBar);
        horizontalLayout->addLayout(row1);

        auto* row2 = new QHBoxLayout();
        row2->setObjectName(QStringLiteral("horizontalLayout_10"));
        row2->setSpacing(6);
        row2->setContentsMargins(0, 0, 0, 0);
        labelTimeText = new QLabel(audioWidget);
        labelTimeText->setObjectName(QStringLiteral("labelTimeText"));
        labelTimeText->setMinimumWidth(44);
        labelTimeText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row2->addWidget(labelTimeText);
        row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonGroup = new QWidget(audioWidget);
        buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
        auto* row3 = new QHBoxLayout(buttonGroup);
        row3->setObjectName(QStringLiteral("horizontalLayout_11"));
        row3->setAlignment(Qt::AlignTop);
        row3->setContentsMargins(0, 0, 0, 0);
        pushButtonSendRd = Button(buttonGroup, "pushButtonSendRd", QString::fromUtf8("发送"));
        pushButtonCancelRd = Button(buttonGroup, "pushButtonCancelRd", QString::fromUtf8("取消"));
        row3->addWidget(pushButtonSendRd);
        row3->addWidget(pushButtonCancelRd);
        buttons = new QButtonGroup(buttonGroup);
        buttons->addButton(pushButtonSendRd, 0);
        buttons->addButton(pushButtonCancelRd, 1);
        row2->addWidget(buttonGroup);
        horizontalLayout->addLayout(row2);
    }
};

AudioRecordWidget::AudioRecordWidget(QWidget* parent) : QWidget(parent), m_form(new Form)
{
    m_form->setupUi(this);
    m_form->pixLabel->setPixmap(QPixmap(QStringLiteral(":/Chat/Skins_1/Icon/Session_Broadcast.png")));
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &AudioRecordWidget::onRecordAudioTimerOut);
    connect(m_form->buttons, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &AudioRecordWidget::onClicekdRecordButtonGroup);
    connect(MediaManager::GetInstance(), &MediaManager::signalMediaEvent, this,
            &AudioRecordWidget::slotMediaEvent);
}

AudioRecordWidget::~AudioRecordWidget()
{
    delete m_form;
    stopOwnRecord();
    m_timer->stop();
}

bool AudioRecordWidget::beginRecord()
{
    m_form->labelRdText->setText(tr("正在录音"));
    // The same per-user audio folder the message records name for their voice clips.
    // An account id that is no single folder name gives no folder, and no recording.
    const QString folder = GetClientPath(kPathUserAudio, m_userId);
    const QString file = folder + CreateUuidString() + QStringLiteral(".amr");
    const int started =
        m_userId.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)
            ? -1
            : MediaManager::GetInstance()->MediaRecordStart(MULTIMEDIA_AUDIO, file, 0, 0, 0, 0, 0);
    m_form->progressBar->setValue(0);
    m_seconds = 0;
    if (started != 0) {
        m_file.clear();
        // Nothing records: say so instead of counting seconds of a clip that does not exist.
        RCS_LOG(2, "AudioRecordWidget", "Audio record start failed: %d", started);
        m_form->labelRdText->setText(tr("录音失败"));
        m_form->pushButtonSendRd->setEnabled(false);
        return false;
    }
    m_file = file;
    m_form->pushButtonSendRd->setEnabled(true);
    m_timer->start(1000);
    return true;
}

int AudioRecordWidget::recordSeconds()
{
    if (m_seconds == 0)
        m_seconds = 1;
    return m_seconds;
}

void AudioRecordWidget::setSendButtonText(const QString& text)
{
    m_form->pushButtonSendRd->setText(text);
}

void AudioRecordWidget::onClicekdRecordButtonGroup(int id)
{
    if (id == 0)
        onClickSendButton();
    else if (id == 1)
        onClickCancelButton();
}

void AudioRecordWidget::onRecordAudioTimerOut()
{
    if (m_seconds >= kLimitSeconds) {
        stopOwnRecord();
        m_form->labelRdText->setText(QString::fromUtf8("录音完成"));
        return;
    }
    ++m_seconds;
    m_form->progressBar->setValue(m_seconds);
    m_form->labelTimeText->setText(QStringLiteral("%1/%2").arg(m_seconds).arg(kLimitSeconds) + tr("秒"));
}

void AudioRecordWidget::onClickSendButton()
{
    stopOwnRecord();
    if (m_file.isEmpty())
        return;
    const QString file = m_file;
    m_file.clear();
    emit signalToSendedVoiceRecordFile(file, QFileInfo(file).completeBaseName());
    m_timer->stop();
    hide();
    resetDisplay();
}

void AudioRecordWidget::onClickCancelButton()
{
    stopOwnRecord();
    m_timer->stop();
    hide();
    m_seconds = 0;
    resetDisplay();
}

void AudioRecordWidget::cancelRecord()
{
    onClickCancelButton();
}

void AudioRecordWidget::slotMediaEvent(E_MediaEventType, MultiMediaFileType, const QString&)
{
    RCS_LOG(2, "AudioRecordWidget", "Stop play audio in AudioRecordWidget!");
}

void AudioRecordWidget::stopOwnRecord()
{
    MediaManager* media = MediaManager::GetInstance();
    QString running;
    if (media->GetRecordingAudioFile(running) && !m_file.isEmpty() && running == m_file)
        media->MediaRecordStop();
}

void AudioRecordWidget::resetDisplay()
{
    m_form->labelTimeText->clear();
    m_form->progressBar->setValue(0);
}

}  // namespace KOVXU
