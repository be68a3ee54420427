#include "client/UI/Dialog/NewEmailTipsDlg.h"

#include "client/UI/Base/ScreenInfo.h"
#include "client/UI/Dialog/ui_NewEmailTipsDlg.h"

#include <QtCore/QPair>
#include <QtCore/QTimer>
#include <QtWidgets/QLayout>

namespace KOVXU {

NewEmailTipsDlg::NewEmailTipsDlg(QWidget* parent) : BDialog(parent, true), ui_(new Ui_NewEmailTipsDlg)
{
    ui_->setupUi(mWorkWidget);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinButtonHidden(true);
    // Frameless and without a task-bar entry; unlike the online notice it does not stay on top.
    setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip);
    setTitle(QStringLiteral("新邮件"));
    setFixedSize(281, 120);
    const QPixmap icon(QStringLiteral(":/Other/Skins_1/Icon/icon_Email.png"));
    if (!icon.isNull())
        ui_->emailIconLabel->setPixmap(icon.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QPoint corner = ScreenInfo::availableGeometry().bottomRight();
    move(corner.x() - width(), corner.y() - height());
    connect(ui_->emailThemeLabel, &ClickLabel::clicked, this, &NewEmailTipsDlg::slotEmailTipsDlgclicked);
    connect(ui_->emailAddressLabel, &ClickLabel::clicked, this, &NewEmailTipsDlg::slotEmailTipsDlgclicked);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &NewEmailTipsDlg::onTimeOut);
    m_timer->start(5000);
}

NewEmailTipsDlg::~NewEmailTipsDlg()
{
    delete ui_;
}

void NewEmailTipsDlg::setEmailInfo(const QString& subject, const QString& sender, const QString& reference)
{
    // Plain text: subject and sender come from the mail, not from the program.
    ui_->emailThemeLabel->setTextFormat(Qt::PlainText);
    ui_->emailAddressLabel->setTextFormat(Qt::PlainText);
    m_subject = subject;
    m_from = QStringLiteral("来自 <%1>").arg(sender);
    ui_->emailThemeLabel->setToolTip(m_subject);
    ui_->emailAddressLabel->setToolTip(m_from);
    // Whole until the popup is shown and its labels have their widths.
    ui_->emailThemeLabel->setText(m_subject);
    ui_->emailAddressLabel->setText(m_from);
    if (isVisible())
        elideLines();
    m_reference = reference;
}

void NewEmailTipsDlg::elideLines()
{
    // Each line is cut with an ellipsis where it is wider than its label; the tool tips have the
    // whole texts.
    for (QLayout* layout : {this->layout(), mWorkWidget->layout()})
        if (layout)
            layout->activate();
    for (const auto& line :
         {qMakePair(ui_->emailThemeLabel, m_subject), qMakePair(ui_->emailAddressLabel, m_from)}) {
        QLabel* label = line.first;
        label->ensurePolished();
        label->setText(
            label->fontMetrics().elidedText(line.second, Qt::ElideRight, label->contentsRect().width()));
    }
}

void NewEmailTipsDlg::showEvent(QShowEvent* event)
{
    BDialog::showEvent(event);
    elideLines();
}

void NewEmailTipsDlg::onTimeOut()
{
    m_timer->stop();
    close();
}

void NewEmailTipsDlg::slotEmailTipsDlgclicked()
{
    emit signalToGetNewEmail(m_reference);
    if (m_timer->isActive())
        m_timer->stop();
    close();
}

}  // namespace KOVXU
