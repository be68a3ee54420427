#include "client/UI/Friend/InviteRegisterDlg.h"

#include "client/UI/Friend/FriendDlgText.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Settings/CSettings.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

InviteRegisterDlg::InviteRegisterDlg(QWidget* parent) : BDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("InviteRegisterDlg"));
    setTitle(QStringLiteral("邀请注册"));
    auto* hint = PlainLabel(QStringLiteral("请输入被邀请人的手机号码，多个号码请用逗号或换行分隔："), this);
    m_pNumbers = new QTextEdit(this);
    m_pNumbers->setObjectName(QStringLiteral("numbers"));
    m_pNumbers->setAcceptRichText(false);
    m_pStatus = PlainLabel(QString(), this);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pSend = new QPushButton(QStringLiteral("发送邀请"), this);
    m_pSend->setObjectName(QStringLiteral("send"));
    auto* cancel = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pSend);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(mWorkWidget);
    layout->addWidget(hint);
    layout->addWidget(m_pNumbers, 1);
    layout->addWidget(m_pStatus);
    layout->addLayout(buttons);
    resize(360, 290);
    connect(m_pSend, &QPushButton::clicked, this, &InviteRegisterDlg::onSend);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(CSettings::instance(), &CSettings::SigInviteRegisterResult, this,
            [this](bool ok, const QString& text) { onResult(ok, text); });
}

void InviteRegisterDlg::setNumbers(const QString& text)
{
    m_pNumbers->setPlainText(text);
}

void InviteRegisterDlg::setNumbersEnabled(bool enabled)
{
    m_pNumbers->setEnabled(enabled);
}

QStringList InviteRegisterDlg::numbers(QStringList* bad) const
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;，；]+"));
    static const QRegularExpression mobile(QStringLiteral("^(\\+86)?1\\d{10}$"));
    QStringList good;
    for (const QString& word : m_pNumbers->toPlainText().split(separators, Qt::SkipEmptyParts)) {
        if (mobile.match(word).hasMatch()) {
            const QString number = word.right(11);
            if (!good.contains(number))
                good << number;
        } else if (bad) {
            *bad << word;
        }
    }
    return good;
}

void InviteRegisterDlg::onSend()
{
    QStringList bad;
    const QStringList good = numbers(&bad);
    if (!bad.isEmpty()) {
        m_pStatus->setText(QStringLiteral("号码格式不正确：") + bad.join(QStringLiteral(", ")));
        return;
    }
    if (good.isEmpty()) {
        m_pStatus->setText(QStringLiteral("请输入被邀请人的手机号码"));
        return;
    }
    CUser* user = CUser::GetInstance();
    if (user->IsOffline()) {
        m_pStatus->setText(OfflineRefusalText());
        return;
    }
    if (!CSettings::instance()->InviteRegister(good.join(QLatin1Char(',')), user->GetShowName())) {
        m_pStatus->setText(QStringLiteral("邀请发送失败，请稍后再试"));
        return;
    }
    m_bWaiting = true;
    m_pSend->setEnabled(false);
    m_pStatus->setText(QStringLiteral("正在发送邀请..."));
}

void InviteRegisterDlg::onResult(bool ok, const QString& text)
{
    if (!m_bWaiting)
        return;
    m_bWaiting = false;
    m_pSend->setEnabled(true);
    m_pStatus->setText(ok ? QStringLiteral("邀请已发送") : QStringLiteral("邀请发送失败：") + text);
}

}  // namespace KOVXU
