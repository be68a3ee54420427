#include "client/UI/Dialog/OnlineTipsDlg.h"

#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/ui_OnlineTipsDlg.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>

namespace KOVXU {

OnlineTipsDlg::OnlineTipsDlg(QWidget* parent)
    : BDialog(parent, true), ui_(new Ui_OnlineTipsDlg()), m_timer(nullptr)
{
    ui_->setupUi(mWorkWidget);
    setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip | Qt::WindowStaysOnTopHint);
    setTitle(QStringLiteral("上线提醒"));
    setFixedSize(280, 120);
    placeBottomRight();
    RCS_LOG(2, "OnlineTipsDlg", "Online tips timer begin!");
    m_timer = new QTimer;
    connect(m_timer, &QTimer::timeout, this, &OnlineTipsDlg::onTimeOut);
    m_timer->start(3000);
    installEventFilter(this);
}

OnlineTipsDlg::~OnlineTipsDlg()
{
    delete ui_;
    if (m_timer->isActive())
        m_timer->stop();
    delete m_timer;
}

void OnlineTipsDlg::placeBottomRight()
{
    const QPoint corner = ScreenInfo::availableGeometry().bottomRight();
    move(corner.x() - width(), corner.y() - height());
}

void OnlineTipsDlg::setTipInfo(const QString& systemId, const QString& userId, const QString& text,
                               const QString& picturePath)
{
    placeBottomRight();
    ui_->label->setText(text);
    QPixmap head;
    LoadHeadPixmap(picturePath, head, kHeadFriend);
    ui_->labelHead->setPixmap(
        head.isNull() ? QPixmap() : head.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (m_timer->isActive())
        m_timer->stop();
    m_timer->start(m_timer->interval());
    m_systemId = systemId;
    m_userId = userId;
}

void OnlineTipsDlg::onTimeOut()
{
    m_timer->stop();
    hide();
}

bool OnlineTipsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A held friend notice hides three seconds after the user has clicked elsewhere.
    if (watched == this && event->type() == QEvent::WindowDeactivate && isFriendNotice() &&
        !m_timer->isActive())
        m_timer->start(3000);
    return BDialog::eventFilter(watched, event);
}

void OnlineTipsDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isFriendNotice())
        m_timer->stop();
    BDialog::mousePressEvent(event);
}

void OnlineTipsDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isFriendNotice()) {
        emit sig_openFriendProInfo(m_systemId, m_userId);
        hide();
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace KOVXU
