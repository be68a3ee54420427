// The account binding page: the rows of the bound mobile number, e-mail address and microblog
// account, the bind dialog for each, the own-profile refresh after a mobile binding, and the
// microblog's binding through the gateway's authorisation page (when it can be reached) or the
// bind dialog, with its result delivered as a BindOrUnBindEvent.
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/IEBrowseDlg.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace KOVXU {

namespace {

const char kSina[] = "SINA_WEIBO";
const int kProfileDelayMs = 3000;

QString Sina()
{
    return QString::fromLatin1(kSina);
}

// An address waiting for its confirmation, with the note on a line of its own: beside the
// address it would run into the row's button.
QString PendingEmailText(const QString& address)
{
    return address + QStringLiteral("\n待验证");
}

}  // namespace

void SystemSettingsDlg::fillBindRows(bool fromProfile)
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    m_strBindMobile = services->GetPrimaryMobile();
    m_strBindEmail = services->GetEmail();
    m_strToBeBindEmail = services->GetToBeBindValue();
    if (m_strBindMobile.isEmpty()) {
        label_MobileNum->setText(QStringLiteral("未绑定"));
        if (!fromProfile)
            pushButton_MobileBind->setText(QStringLiteral("绑定手机"));
    } else {
        pushButton_MobileBind->setText(QStringLiteral("解除绑定"));
        label_MobileNum->setText(m_strBindMobile);
    }
    if (!m_strBindEmail.isEmpty()) {
        pushButton_EmailBind->setText(QStringLiteral("解除绑定"));
        label_EmailAccount->setText(m_strBindEmail);
    } else if (m_strToBeBindEmail.isEmpty()) {
        label_EmailAccount->setText(QStringLiteral("未绑定"));
        pushButton_EmailBind->setText(QStringLiteral("绑定邮箱"));
    } else {
        label_EmailAccount->setText(PendingEmailText(m_strToBeBindEmail));
        pushButton_EmailBind->setText(QStringLiteral("绑定邮箱"));
    }
}

void SystemSettingsDlg::SlotGetMyDetailInfoResult(bool ok, QString)
{
    if (ok)
        fillBindRows(true);
    applyDndControls(false);
    clearChanged();
}

void SystemSettingsDlg::on_pushButtonMobileBind_clicked()
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    if (services->IsOffline()) {
        showOfflineTip(QStringLiteral("您已经处于离线状态，暂时无法绑定手机，请上线后再次尝试！"));
        return;
    }
    auto* dialog = new BindMobileDlg(this);
    dialog->setWindowModality(Qt::WindowModal);
    m_strBindMobile = services->GetPrimaryMobile();
    dialog->setBindType(m_strBindMobile.isEmpty() ? BindMobileDlg::kBindMobile : BindMobileDlg::kUnbindMobile,
                        QString());
    connect(dialog, &BindMobileDlg::signalBindMobileOk, this, &SystemSettingsDlg::SlotBindMobileOk);
    connect(dialog, &BindMobileDlg::signalUnBindMobileOk, this, &SystemSettingsDlg::SlotUnBindMobileOk);
    dialog->exec();
    delete dialog;
}

void SystemSettingsDlg::on_pushButtonEmailBind_clicked()
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    if (services->IsOffline()) {
        showOfflineTip(QStringLiteral("您已经处于离线状态，暂时无法绑定邮箱，请上线后再次尝试！"));
        return;
    }
    auto* dialog = new BindMobileDlg(this);
    dialog->setWindowModality(Qt::WindowModal);
    m_strBindEmail = services->GetEmail();
    m_strToBeBindEmail = services->GetToBeBindValue();
    dialog->setBindType(m_strBindEmail.isEmpty() ? BindMobileDlg::kBindEmail : BindMobileDlg::kUnbindEmail,
                        QString());
    connect(dialog, &BindMobileDlg::signalBindEmailOk, this, &SystemSettingsDlg::SlotBindEmailOk);
    connect(dialog, &BindMobileDlg::signalUnBindEmailOk, this, &SystemSettingsDlg::SlotUnBindEmailOk);
    dialog->exec();
    delete dialog;
}

void SystemSettingsDlg::SlotBindMobileOk(const QString& number)
{
    RCS_LOG(2, "KOVXU::SystemSettingsDlg::SlotBindMobileOk", "User bindMobile: %s, get from CUser",
            SettingsDlgServices::instance()->GetPrimaryMobile().toUtf8().constData());
    label_MobileNum->setText(number);
    pushButton_MobileBind->setText(QStringLiteral("解除绑定"));
    if (!m_pDelayTimer) {
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::SlotBindMobileOk", "%s",
                "new a delay timer, for get self info");
        m_pDelayTimer = new QTimer;
        m_pDelayTimer->setSingleShot(true);
        connect(m_pDelayTimer, &QTimer::timeout, this, &SystemSettingsDlg::on_DelayTimerTimeout);
    }
    m_pDelayTimer->start(kProfileDelayMs);
}

void SystemSettingsDlg::on_DelayTimerTimeout()
{
    SettingsDlgServices::instance()->RequestGetSelfInfo();
    if (m_pDelayTimer) {
        RCS_LOG(2, "KOVXU::SystemSettingsDlg::on_DelayTimerTimeout", "%s",
                "Delay Timer Timeout, stop and delete timer");
        if (m_pDelayTimer->isActive())
            m_pDelayTimer->stop();
        // Not deleted at once: the timer is the sender of this call.
        m_pDelayTimer->deleteLater();
        m_pDelayTimer = nullptr;
    }
}

void SystemSettingsDlg::SlotUnBindMobileOk()
{
    label_MobileNum->setText(QStringLiteral("未绑定"));
    pushButton_MobileBind->setText(QStringLiteral("绑定手机"));
    checkBoxNoDisturb->setChecked(false);
    checkBoxNoDisturb->setEnabled(false);
    timeEditFrom->setEnabled(false);
    timeEditTo->setEnabled(false);
    SettingsDlgServices::instance()->SetSMSDNDInfo(
        false, QStringLiteral("0000-00-00 ") + timeEditFrom->time().toString(QStringLiteral("hh:mm")),
        QStringLiteral("0000-00-00 ") + timeEditTo->time().toString(QStringLiteral("hh:mm")));
}

void SystemSettingsDlg::SlotBindEmailOk(const QString& address)
{
    label_EmailAccount->setText(PendingEmailText(address));
    pushButton_EmailBind->setText(QStringLiteral("绑定邮箱"));
}

void SystemSettingsDlg::SlotUnBindEmailOk()
{
    SettingsDlgServices::instance()->RequestUpdateSelfInfo(QStringLiteral(""), QStringLiteral(""), -1, -1,
                                                           -1);
    label_EmailAccount->setText(QStringLiteral("未绑定"));
    pushButton_EmailBind->setText(QStringLiteral("绑定邮箱"));
}

// ---- microblog

void SystemSettingsDlg::setSinaRow(bool bound)
{
    label_SinaAccount->setText(bound ? QStringLiteral("已绑定") : QStringLiteral("未绑定"));
    pushButton_SinaBind->setText(bound ? QStringLiteral("解除绑定") : QStringLiteral("绑定微博"));
}

void SystemSettingsDlg::updateSinaBindState()
{
    const MicroblogPlatformState sina = SettingsMicroblog::instance()->Platform(Sina());
    setSinaRow(sina.present && sina.bound);
}

QString SystemSettingsDlg::microblogAuthUrl() const
{
    return UrlConfigMap::GetMbPlatUrl() + QStringLiteral("servlet/getOauth2urlServlet?") +
           QStringLiteral("kovaccount=") + SettingsDlgServices::instance()->GetUserID() +
           QStringLiteral("&kovtoken=") + SettingsMicroblog::instance()->LoginToken() +
           QStringLiteral("&weiboid=SINA_WEIBO&terminalid=PC_TERMINAL");
}

void SystemSettingsDlg::on_pushButtonSinaBind_clicked()
{
    if (SettingsDlgServices::instance()->IsOffline()) {
        showOfflineTip(QStringLiteral("您已经处于离线状态，暂时无法绑定微博，请上线后再次尝试！"));
        return;
    }
    const QString rowText = label_SinaAccount->text();
    const QString url = microblogAuthUrl();
    SettingsMicroblog* microblog = SettingsMicroblog::instance();
    const QPointer<SystemSettingsDlg> self(this);
    auto watchResult = [microblog, self] {
        microblog->RegisterResultCallback(Sina(), self.data(), [self](int result) {
            // The service may call from its own thread: only an event is posted.
            if (self)
                QCoreApplication::postEvent(self.data(), new BindOrUnBindEvent(result, Sina()));
        });
    };

    SettingsDlgServices* services = SettingsDlgServices::instance();
    if (services->ProbeBindPage(url)) {
        if (rowText == QStringLiteral("未绑定")) {
            if (IEBrowseDlg::hasInstance())
                return;
            services->OpenBindPage(this, QStringLiteral("绑定微博"), url);
            microblog->QueryPlatList();
            return;
        }
        if (!microblog->HasRequester() || !microblog->Platform(Sina()).present)
            return;
        microblog->SetPlatformState(Sina(), 4);
        microblog->UnBindThridPlatform(microblog->GetNextSequenceId(), Sina(), QString(), QString());
        watchResult();
        pushButton_SinaBind->setEnabled(false);
        label_SinaAccount->setText(QStringLiteral("请耐心等待若干分钟！"));
        return;
    }

    auto* dialog = new BindMobileDlg(this);
    dialog->setWindowModality(Qt::WindowModal);
    const MicroblogPlatformState sina = microblog->Platform(Sina());
    if (!sina.present) {
        delete dialog;
        return;
    }
    if (sina.bound)
        dialog->setBindType(BindMobileDlg::kUnbindMicroblog, sina.account);
    else
        dialog->setBindType(BindMobileDlg::kBindMicroblog, QString());
    watchResult();
    if (dialog->exec() == QDialog::Accepted) {
        pushButton_SinaBind->setEnabled(false);
        label_SinaAccount->setText(QStringLiteral("请耐心等待若干分钟！"));
    }
    delete dialog;
}

void SystemSettingsDlg::customEvent(QEvent* event)
{
    if (auto* result = dynamic_cast<BindOrUnBindEvent*>(event)) {
        onBindOrUnBindResult(result->getResult(), result->getPlatform());
        return;
    }
    BDialog::customEvent(event);
}

void SystemSettingsDlg::onBindOrUnBindResult(bool result, const QString& platform)
{
    if (!result)
        TipDlg::showTip(this, QStringLiteral("提示"), QString(), QStringLiteral("操作失败，请再次尝试！"), 2,
                        false);
    const MicroblogPlatformState record = SettingsMicroblog::instance()->Platform(platform);
    setSinaRow(record.present && record.bound);
    pushButton_SinaBind->setEnabled(true);
}

}  // namespace KOVXU
