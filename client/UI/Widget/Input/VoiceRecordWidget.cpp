#include "client/UI/Widget/Input/VoiceRecordWidget.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSpacerItem>

namespace KOVXU {

namespace {
constexpr int kLimitSeconds = 60;
}  // namespace

struct VoiceRecordWidget::Form
{
    QWidget* backgroundWidget;
    QLabel* labelVoiceSign;
    QLabel* label_2;
    QProgressBar* progressBar;
    QLabel* timeLabel;

    void setupUi(QWidget* owner)
    {
        owner->setObjectName(QStringLiteral("VoiceRecordWidget"));
        owner->setWindowTitle(QStringLiteral("VoiceRecordWidget"));
        owner->resize(316, 162);
        auto* verticalLayout = new QVBoxLayout(owner);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        backgroundWidget = new QWidget(owner);
        backgroundWidget->setObjectName(QStringLiteral("backgroundWidget"));
        backgroundWidget->setStyleSheet(QString());
        verticalLayout->addWidget(backgroundWidget);
        auto* horizontalLayout = new QHBoxLayout(backgroundWidget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(11, 11, 11, 11);
        labelVoiceSign = new QLabel(backgroundWidget);
        labelVoiceSign->setObjectName(QStringLiteral("labelVoiceSign"));
        labelVoiceSign->setFixedSize(100, 100);
        labelVoiceSign->setStyleSheet(QString());
        horizontalLayout->addWidget(labelVoiceSign);
        auto* verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(12);
        verticalLayout_2->setContentsMargins(0, 0, 20, 0);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        label_2 = new QLabel(backgroundWidget);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setEnabled(false);
        QFont font;
        font.setPointSize(18);
        font.setBold(true);
        font.setWeight(75);
        font.setKerning(true);
        label_2->setFont(font);
        label_2->setText(QString::fromUtf8("请开始说话"));
        verticalLayout_2->addWidget(label_2);
        progressBar = new QProgressBar(backgroundWidget);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setMaximum(kLimitSeconds);
        progressBar->setValue(0);
        progressBar->setTextVisible(false);
        progressBar->setStyleSheet(
            QStringLiteral("#progressBar\n{\nborder:none;\nheight:21px;\nbackground:transparent;\n}\n"
                           "#progressBar::chunk\n{\nbackground-color:rgb(115, 179, 0,200);\n"
                           "border-radius:3px;\n}"));
        verticalLayout_2->addWidget(progressBar);
        timeLabel = new QLabel(backgroundWidget);
        timeLabel->setObjectName(QStringLiteral("timeLabel"));
        verticalLayout_2->addWidget(timeLabel);
        verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout_2);
    }
};

VoiceRecordWidget::VoiceRecordWidget(QWidget* parent) : QWidget(parent), m_form(new Form)
{
    m_form->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(274, 152);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &VoiceRecordWidget::onTimerOut);
    m_timer->start(1000);
    m_seconds = 0;
    MediaManager* media = MediaManager::GetInstance();
    connect(media, &MediaManager::signalMediaRecordStatus, this, &VoiceRecordWidget::slotMediaRecordStatus);
    connect(media, &MediaManager::signalMediaEvent, this, &VoiceRecordWidget::slotMediaEvent);
}

VoiceRecordWidget::~VoiceRecordWidget()
{
    delete m_form;
}

void VoiceRecordWidget::startRecord(const QString& path)
{
    MediaManager::GetInstance()->MediaRecordStart(MULTIMEDIA_AUDIO, path, 0, 0, 0, 0, 0);
}

void VoiceRecordWidget::stopRecord()
{
    MediaManager::GetInstance()->MediaRecordStop();
}

void VoiceRecordWidget::onTimerOut()
{
    if (m_seconds >= kLimitSeconds) {
        stopRecord();
        return;
    }
    ++m_seconds;
    m_form->progressBar->setValue(m_seconds);
    m_form->timeLabel->setText(QString::number(m_seconds) + tr("\""));
}

void VoiceRecordWidget::slotMediaRecordStatus(E_MediaRecordStatus, QString) {}

void VoiceRecordWidget::slotMediaEvent(E_MediaEventType, MultiMediaFileType, QString) {}

}  // namespace KOVXU
