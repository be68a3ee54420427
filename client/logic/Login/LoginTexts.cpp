#include "client/logic/Login/LoginTexts.h"

#include "client/core/ClientConfig.h"

namespace {

bool Between(int code, int low, int high)
{
    return code >= low && code <= high;
}

}  // namespace

QString SupportMailbox()
{
    return ReadConfigString(QStringLiteral("SupportMailbox"), QStringLiteral("SupportMailbox"),
                            QStringLiteral("support@mirel.example"));
}

QString LoginErrorText(int code)
{
    if (code < 0)
        return QStringLiteral("网络异常，请稍后重试！");
    if (Between(code, 500, 503) || Between(code, 505, 509))
        return QStringLiteral("服务器内部错误！");
    switch (code) {
        case 1001:
        case 1002:
        case 1101:
            return QStringLiteral("请求被拒绝！");
        case 1003:
        case 1004:
        case 1011:
            return QStringLiteral("无法连接到服务器！");
        case 1010:
        case 1012:
        case 1103:
            return QStringLiteral("网络异常，请稍后重试！");
        case 1102:
            return QStringLiteral("您的帐号在异地登录！");
        case 200049101:
        case 200049102:
        case 200049104:
        case 200049105:
        case 200049106:
        case 200049434:
            return QStringLiteral(
                       "亲，非常抱歉，您的客户端出现异常，请尝试重新启动程序登录使用，并可将相关问题反馈至") +
                   SupportMailbox() + QStringLiteral("。");
        case 200049103:
            return QStringLiteral("请输入正确的Mirel号、手机号或邮箱及密码！");
        case 200049107:
        case 200049108:
        case 200049109:
        case 200049433:
        case 200049445:
        case 200049446:
        case 200049503:
        case 200059505:
            return QStringLiteral("登录操作太频繁，帐号被锁定，请联系客服！");
        case 200049430:
        case 200049431:
            return QStringLiteral("帐号或密码错误，请重新输入。");
        case 200049432:
            return QStringLiteral("您输入的密码错误！");
        case 200049439:
            return QStringLiteral("动态密码无效！");
        case 200049440:
            return QStringLiteral("密码过于简单，请重置密码！");
        case 200049441:
            return QStringLiteral("验证码错误！");
        case 200049442:
        case 200049443:
        case 200049444:
            return QStringLiteral("验证码过期！");
        case 200049447:
            return QStringLiteral("密码不能为空！");
        case 200049448:
            return QStringLiteral("请使用动态密码！");
        case 200049999:
            return QStringLiteral("系统忙，请稍后重试！");
        case 200059504:
            return QStringLiteral("请输入验证码！");
        default:
            return QStringLiteral("未知错误！");
    }
}

bool IsDefinitiveLoginError(int code)
{
    return Between(code, 200049101, 200049109) || Between(code, 200049430, 200049434) ||
           Between(code, 200049441, 200049446) || code == 200049503 || code == 200059504 || code == 200059505;
}

QString PresenceStatusText(int show)
{
    switch (show) {
        case 1:
        case 5:
        case 9:
            return QStringLiteral("离开");
        case 2:
            return QStringLiteral("希望聊天");
        case 3:
            return QStringLiteral("免打扰");
        case 4:
            return QStringLiteral("忙碌");
        case 6:
            return QStringLiteral("隐身");
        case 7:
            return QStringLiteral("在线");
        case 8:
            return QStringLiteral("离线");
        default:
            return QString();
    }
}
