#include "client/UI/Widget/SendStatusLabel.h"

#include <QtCore/QTimer>
#include <QtGui/QMovie>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>

namespace eLum {

SendStatusLabel::SendStatusLabel(QWidget* parent, bool closeParent, Qt::WindowFlags flags)
    : QLabel(parent, flags),
      status(SENDS_SENDING),
      m_layout(nullptr),
      m_movie(nullptr),
      m_iconLabel(nullptr),
      m_textLabel(nullptr),
      m_hideTimer(nullptr),
      m_parentWindow(parent)
{
    m_iconLabel = new QLabel(this);
    m_movie = new QMovie(this);
    m_textLabel = new QLabel(this);
    m_textLabel->setStyleSheet(QStringLiteral("font-family:\"微软雅黑\"; font-size:18px"));
    m_layout = new QHBoxLayout;
    m_layout->addStretch();
    m_layout->addWidget(m_iconLabel);
    m_layout->addWidget(m_textLabel);
    m_layout->addStretch();
    setLayout(m_layout);
    m_hideTimer = new QTimer(this);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    if (closeParent)
        connect(m_hideTimer, &QTimer::timeout, this, &SendStatusLabel::CloseParent);
}

SendStatusLabel::~SendStatusLabel()
{
    delete m_layout;
    delete m_movie;
    delete m_textLabel;
    delete m_iconLabel;
    delete m_hideTimer;
}

void SendStatusLabel::setInfo(const QString& iconPath, const QString& text)
{
    if (!iconPath.isEmpty())
        loadTipIcon(iconPath);
    if (!text.isEmpty())
        loadTipInfo(text);
}

void SendStatusLabel::loadTipIcon(const QString& path)
{
    m_movie->stop();
    m_movie->setFileName(path);
    m_iconLabel->setMovie(m_movie);
    m_iconLabel->show();
    m_movie->start();
    updateHideTimer();
}

void SendStatusLabel::loadTipInfo(const QString& text)
{
    m_textLabel->setText(text);
    m_textLabel->show();
    updateHideTimer();
}

void SendStatusLabel::updateHideTimer()
{
    if (status == SENDS_NONE || status == SENDS_SENT || status == SENDS_FAILED)
        m_hideTimer->start(1000);
    else if (status == SENDS_SENDING)
        m_hideTimer->stop();
}

void SendStatusLabel::setBackground(const QString& path)
{
    if (path.isEmpty())
        return;
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    setPixmap(picture.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void SendStatusLabel::CloseParent()
{
    if (m_parentWindow)
        m_parentWindow->close();
}

void SendStatusLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    showNormal();
}

}  // namespace eLum
