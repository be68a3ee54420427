#include "client/UI/Dialog/BindMobileDlg.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/BindServices.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtGui/QRegExpValidator>

namespace KOVXU {

namespace {

const char* const kMobilePattern = "^(\\d{11})$";
const char* const kMailPattern = "^\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*$";
// The portal's answer to an e-mail unbinding that it has already carried out.
const char* const kMailAlreadyUnbound = "209012010";
// The microblog platform whose account the dialog binds.
const char* const kMicroblogPlatform = "SINA_WEIBO";
const char* const kPasswordStyle = "font-family:Arial;font-size:9pt;";

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void Refuse(QWidget* parent, const char* message)
{
    XMessageBox::showMessage(parent, Text("提示"), Text(message), 2);
}

// A text from the server is shown as it stands, never interpreted as rich text.
void ShowServerText(QWidget* parent, const QString& text)
{
    XMessageBox box(parent);
    box.setTitle(Text("提示"));
    box.label->setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setSingleButton();
    box.setIconType(2);
    box.exec();
}

}  // namespace

BindMobileDlg::BindMobileDlg(QWidget* parent) : BDialog(parent, true), m_mode(kBindMobile), m_netStatus(0)
{
    setupUi(mWorkWidget);
    setMinButtonHidden(true);
    setTitle(Text("手机绑定"));
    resize(280, 188);
    connect(pushButtonAuthCode, &QPushButton::clicked, this, &BindMobileDlg::on_pushButtonAuthCode_clicked);
    connect(pushButtonOk, &QPushButton::clicked, this, &BindMobileDlg::on_pushButtonBind_clicked);
    BindServices* services = BindServices::instance();
    connect(services, &BindServices::SigGetBindIdentity, this, &BindMobileDlg::SLotRequestAuthCodeResult);
    connect(services, &BindServices::SigBind, this, &BindMobileDlg::SLotRequestBindMobileResult);
    connect(services, &BindServices::SigCancelBind, this, &BindMobileDlg::SLotRequestCancelBind);
    connect(services, &BindServices::SigNetworkStatus, this, &BindMobileDlg::slot_NetworkStatus);
}

void BindMobileDlg::setBindType(int mode, const QString& account)
{
    m_mode = mode;
    BindServices* services = BindServices::instance();
    switch (mode) {
        case kBindMobile:
            lineEditMobile->setValidator(new QRegExpValidator(QRegExp(Text(kMobilePattern)), lineEditMobile));
            label_2->setText(Text("输入收到的验证码:"));
            resize(280, 188);
            break;
        case kBindEmail:
            setTitle(Text("邮箱绑定"));
            label->setText(Text("输入要绑定的邮箱地址:"));
            pushButtonAuthCode->hide();
            label_2->setText(Text("请到您的邮箱点击确认邮件."));
            lineEditAuthCode->hide();
            pushButtonOk->setText(Text("发送验证邮件"));
            resize(280, 159);
            break;
        case kUnbindMobile:
            setTitle(Text("解绑手机"));
            label->setText(Text("已绑定的手机号码:"));
            lineEditMobile->setText(services->GetPrimaryMobile());
            lineEditMobile->setEnabled(false);
            label_2->setText(Text("输入收到的验证码:"));
            pushButtonOk->setText(Text("解绑此手机"));
            resize(280, 188);
            break;
        case kUnbindEmail:
            setTitle(Text("解绑邮箱"));
            label->setText(Text("已绑定的邮箱地址:"));
            lineEditMobile->setText(services->GetEmail());
            lineEditMobile->setEnabled(false);
            pushButtonAuthCode->hide();
            label_2->setText(Text("请到您的邮箱点击确认邮件"));
            lineEditAuthCode->hide();
            pushButtonOk->setText(Text("解绑此邮箱"));
            resize(280, 159);
            break;
        case kBindMicroblog:
        case kUnbindMicroblog: {
            const bool bind = mode == kBindMicroblog;
            setTitle(Text(bind ? "绑定微博" : "解绑微博"));
            label->setText(Text("用户名:"));
            if (!bind) {
                lineEditMobile->setText(account);
                lineEditMobile->setEnabled(false);
            }
            pushButtonAuthCode->hide();
            label_2->setText(Text("密  码:"));
            lineEditAuthCode->setEchoMode(QLineEdit::Password);
            lineEditAuthCode->setStyleSheet(Text(kPasswordStyle));
            pushButtonOk->setText(Text(bind ? "绑定微博" : "解绑微博"));
            resize(280, 188);
            break;
        }
        default:
            break;
    }
}

bool BindMobileDlg::refuseOffline()
{
    if (!BindServices::instance()->IsOffline())
        return false;
    TipDlg::showTip(this, Text("提示"), QString(), Text("您已经处于离线状态，请上线后再次尝试！"), 2, false);
    close();
    return true;
}

void BindMobileDlg::on_pushButtonAuthCode_clicked()
{
    if (refuseOffline())
        return;
    BindServices* services = BindServices::instance();
    if (m_mode != kBindMobile) {
        services->ApplyBindIdentity(lineEditMobile->text().trimmed(), 1);
        return;
    }
    m_identity = lineEditMobile->text().trimmed();
    if (QRegExp(Text(kMobilePattern)).exactMatch(m_identity))
        services->ApplyBindIdentity(m_identity, 0);
    else
        Refuse(this, "请输入正确格式的手机号码！");
}

void BindMobileDlg::on_pushButtonBind_clicked()
{
    if (refuseOffline())
        return;
    BindServices* services = BindServices::instance();
    switch (m_mode) {
        case kBindMobile: {
            const QString code = lineEditAuthCode->text().trimmed();
            m_identity = lineEditMobile->text().trimmed();
            if (m_identity.isEmpty() || code.isEmpty())
                Refuse(this, "请输入手机号码和验证码!");
            else
                services->BindPhoneorMail(m_identity, code);
            break;
        }
        case kBindEmail: {
            const QString address = lineEditMobile->text().trimmed();
            if (address.isEmpty())
                Refuse(this, "邮箱地址不能为空!");
            else if (QRegExp(Text(kMailPattern)).exactMatch(address))
                services->BindPhoneorMail(address, QString());
            else
                Refuse(this, "邮箱格式不正确!");
            break;
        }
        case kUnbindMobile: {
            const QString code = lineEditAuthCode->text().trimmed();
            if (code.isEmpty()) {
                Refuse(this, "请输入收到的验证码!");
                break;
            }
            // Unbinding the number the user logged in with ends the session.
            if (GetAccountType(services->GetLoginAccount()) == kAccountMobile &&
                XMessageBox::showQuestion(
                    this, Text("提示"),
                    Text("由于当前使用手机账号登录，解绑手机将导致返回登录界面，您确定解绑吗？"), false,
                    1) != 1)
                break;
            services->CancelBindPhoneorMail(code, 0);
            break;
        }
        case kUnbindEmail:
            services->CancelBindPhoneorMail(QString(), 1);
            break;
        case kBindMicroblog:
            bindMicroblog(true);
            break;
        case kUnbindMicroblog:
            bindMicroblog(false);
            break;
        default:
            break;
    }
}

void BindMobileDlg::bindMicroblog(bool bind)
{
    BindServices* services = BindServices::instance();
    const QString user = lineEditMobile->text().trimmed();
    const QString password = lineEditAuthCode->text().trimmed();
    if (bind && (user.isEmpty() || password.isEmpty())) {
        Refuse(this, "请输入用户名和密码!");
        return;
    }
    if (!bind && password.isEmpty()) {
        Refuse(this, "请输入密码!");
        return;
    }
    const QString platform = Text(kMicroblogPlatform);
    if (!services->HasMicroblogService() || (!bind && !services->HasMicroblogPlatform(platform))) {
        Refuse(this, "暂不可用!");
        return;
    }
    if (!services->HasMicroblogPlatform(platform)) {
        reject();
        return;
    }
    const int sequence = static_cast<int>(GetNextSequenceId());
    if (bind) {
        services->SetMicroblogBindState(platform, 2);
        services->BindThridPlatform(sequence, platform, user, password);
    } else {
        services->SetMicroblogBindState(platform, 4);
        services->UnBindThridPlatform(sequence, platform, user, password);
    }
    accept();
}

void BindMobileDlg::SLotRequestAuthCodeResult(bool bIsSuccess, QString& qstrSTCode)
{
    if (!bIsSuccess)
        ShowServerText(this, qstrSTCode);
}

void BindMobileDlg::SLotRequestBindMobileResult(bool bIsSuccess, QString& qstrNumorEmail)
{
    if (!bIsSuccess) {
        ShowServerText(this, qstrNumorEmail);
        return;
    }
    if (m_mode != kBindMobile)
        emit signalBindEmailOk(qstrNumorEmail);
    else
        emit signalBindMobileOk(qstrNumorEmail);
    close();
}

void BindMobileDlg::SLotRequestCancelBind(bool bIsSuccess, QString& qstrReason)
{
    if (bIsSuccess) {
        if (m_mode == kUnbindMobile)
            emit signalUnBindMobileOk();
        close();
        return;
    }
    if (qstrReason == Text(kMailAlreadyUnbound)) {
        emit signalUnBindEmailOk();
        close();
        return;
    }
    ShowServerText(this, qstrReason);
}

void BindMobileDlg::slot_NetworkStatus(int status)
{
    RCS_LOG(3, "KOVXU::BindMobileDlg::slot_NetworkStatus", "NetStatus:%d", status);
    m_netStatus = status;
    pushButtonAuthCode->setEnabled(status == 1);
    pushButtonOk->setEnabled(status == 1);
}

}  // namespace KOVXU
