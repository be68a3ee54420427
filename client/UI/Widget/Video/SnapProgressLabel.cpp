#include "client/UI/Widget/Video/SnapProgressLabel.h"

#include "client/UI/Widget/Video/VideoServices.h"

#include <QtGui/QMovie>
#include <QtWidgets/QLabel>

namespace KOVXU {

namespace {

constexpr int kMovieSize = 50;
constexpr int kDownloadTickMs = 200;
constexpr int kUploadTickMs = 500;

// The wait before the next simulated step: quick up to 20 %, then slower and slower.
int SimulatedInterval(int percent)
{
    if (percent < 20)
        return 500;
    if (percent < 50)
        return 4000;
    if (percent < 70)
        return 6000;
    if (percent < 90)
        return 9000;
    return 12000;
}

// The number before the "%" of a percentage text.
int PercentOf(const QString& text)
{
    return text.left(text.size() - 1).toInt();
}

void SizeToText(QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
}

}  // namespace

SnapProgressLabel::SnapProgressLabel(QWidget* parent) : ClickLabel(parent)
{
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &SnapProgressLabel::onProgressTick);
}

SnapProgressLabel::~SnapProgressLabel() = default;

QString SnapProgressLabel::shownText() const
{
    return m_pTextLabel ? m_pTextLabel->text() : QString();
}

QString SnapProgressLabel::shownInfo() const
{
    return m_pInfoLabel ? m_pInfoLabel->text() : QString();
}

void SnapProgressLabel::setMovie(const QString& file)
{
    if (file.isEmpty()) {
        delete m_pMovieLabel;
        m_pMovieLabel = nullptr;
        m_strMovieFile.clear();
        return;
    }
    if (m_pMovieLabel) {
        if (QMovie* old = m_pMovieLabel->movie())
            old->deleteLater();
    } else {
        m_pMovieLabel = new QLabel(this);
    }
    auto* movie = new QMovie(file, QByteArray(), m_pMovieLabel);
    m_strMovieFile = file;
    m_pMovieLabel->setMovie(movie);
    m_pMovieLabel->setGeometry((width() - kMovieSize) / 2, (height() - kMovieSize) / 2, kMovieSize,
                               kMovieSize);
    m_pMovieLabel->show();
    movie->start();
}

void SnapProgressLabel::resetMovie()
{
    if (m_pMovieLabel && !m_strMovieFile.isEmpty())
        setMovie(m_strMovieFile);
}

void SnapProgressLabel::showEvent(QShowEvent* event)
{
    ClickLabel::showEvent(event);
    QTimer::singleShot(0, this, &SnapProgressLabel::resetMovie);
}

void SnapProgressLabel::placeText()
{
    SizeToText(m_pTextLabel);
    m_pTextLabel->move((width() - m_pTextLabel->width()) / 2, (height() - m_pTextLabel->height()) / 2);
}

void SnapProgressLabel::placeInfo()
{
    SizeToText(m_pInfoLabel);
    m_pInfoLabel->move((width() - m_pInfoLabel->width()) / 2, height() * 3 / 4);
}

void SnapProgressLabel::setText(const QString& text, bool download)
{
    if (text.isEmpty()) {
        delete m_pTextLabel;
        m_pTextLabel = nullptr;
    } else {
        if (m_pTextLabel) {
            m_pTextLabel->setText(text);
        } else {
            m_pTextLabel = new QLabel(text, this);
            m_pTextLabel->setObjectName(QStringLiteral("_labelText"));
            m_pTextLabel->setStyleSheet(
                QStringLiteral("KOVXU--SnapProgressLabel #_labelText {color:#ffffff;}"));
        }
        placeText();
        if (m_pTextLabel->isHidden())
            m_pTextLabel->show();
    }
    // One chain per label: a new text restarts it rather than adding another. A text that is no
    // percentage ends the chain (its next tick would end it all the same).
    if (!text.endsWith(QLatin1Char('%'))) {
        m_progressTimer.stop();
        if (!download) {
            m_bRealProgress = false;
            m_iProgressBase = 0;
        }
        return;
    }
    m_bDownloadChain = download;
    if (download) {
        m_progressTimer.start(kDownloadTickMs);
    } else {
        m_bRealProgress = false;
        m_iProgressBase = 0;
        m_progressTimer.start(kUploadTickMs);
    }
}

void SnapProgressLabel::setInfo(const QString& info)
{
    if (info.isEmpty()) {
        delete m_pInfoLabel;
        m_pInfoLabel = nullptr;
        return;
    }
    if (m_pInfoLabel) {
        m_pInfoLabel->setText(info);
    } else {
        m_pInfoLabel = new QLabel(info, this);
        m_pInfoLabel->setObjectName(QStringLiteral("_labelInfo"));
        m_pInfoLabel->setStyleSheet(QStringLiteral("KOVXU--SnapProgressLabel #_labelInfo {color:#ffffff;}"));
    }
    placeInfo();
    if (m_pInfoLabel->isHidden())
        m_pInfoLabel->show();
}

void SnapProgressLabel::showPercent(const QString& text)
{
    const bool resized = m_pTextLabel->text().size() != text.size();
    m_pTextLabel->setText(text);
    if (resized)
        placeText();
}

void SnapProgressLabel::onProgressTick()
{
    if (m_bDownloadChain)
        onDownLoadProgress();
    else
        onUpdateProgress();
}

void SnapProgressLabel::onDownLoadProgress()
{
    if (!m_pTextLabel || !m_pTextLabel->text().endsWith(QLatin1Char('%')))
        return;
    int percent = static_cast<int>(VideoServices::instance()->DownloadPercent(m_strMsgId));
    if (percent >= 100)
        percent = 99;
    showPercent(QString::number(percent) + QLatin1Char('%'));
    m_bDownloadChain = true;
    m_progressTimer.start(kDownloadTickMs);
}

void SnapProgressLabel::onUpdateProgress()
{
    if (!m_pTextLabel)
        return;
    const QString shown = m_pTextLabel->text();
    if (!shown.endsWith(QLatin1Char('%')))
        return;
    int percent = PercentOf(shown);
    const float fraction = m_bRealProgress ? VideoServices::instance()->GetUploadProgress(m_strMsgId) : -1.0f;
    if (m_bRealProgress && fraction >= 0) {
        percent = m_iProgressBase + static_cast<int>((100 - m_iProgressBase) * fraction);
    } else {
        percent = percent + 1;
        m_iProgressBase = percent;
    }
    if (percent >= 100)
        return;
    const QString next = QString::number(percent) + QLatin1Char('%');
    if (next == shown && !m_bRealProgress)
        return;
    showPercent(next);
    m_bDownloadChain = false;
    m_progressTimer.start(m_bRealProgress ? kUploadTickMs : SimulatedInterval(percent));
}

}  // namespace KOVXU
