// The account changes of CSettings on the portal: password, invitations, bindings and their
// results, and the table of the portal's result codes.
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Settings/CSettings.h"
#include "client/logic/Settings/SettingsServices.h"

#include <QtCore/QHash>

namespace {

const char kPortalFn[] = "CSettings";
#define PORTAL_LOG(level, ...) RCS_LOG((level), kPortalFn, __VA_ARGS__)

// One sequence id for the portal requests too; their answers are told apart by message id.
const qint32 kPortalSeqId = 1000;
const char kInviteFailed[] = "邀请好友注册失败。";
const char kRequestFailed[] = "请求发送失败，请稍后重试。";

// Built once, on the first call. The values point to string literals, which live as long as the
// program, so the table owns no text. A code may stand in one group only, because a later insert
// replaces an earlier one.
const QHash<int, const char*>& RetCodeTexts()
{
    static const QHash<int, const char*> table = [] {
        const char* later = "请稍后重试。";
        const char* busy = "系统忙，请稍后重试。";
        QHash<int, const char*> t;
        t.insert(1, "查询成功，手机号码不在号码里面。");
        // Codes that share a general text are entered as groups; the ones with a text of their own
        // follow singly.
        for (int code : {2, 3, 209003001, 209003002, 209003007, 209004001, 209004002, 209004005, 209004006,
                         209006001, 209012002, 209012003, 209012004, 209012006})
            t.insert(code, later);
        for (int code : {209003006, 209004004, 209006005, 209010001, 209010004, 209010005, 209012005,
                         209012007, 209012009, 209012010})
            t.insert(code, busy);
        t.insert(209001000, "短信发送太频繁。");
        t.insert(209003003, "手机号码不能为空。");
        t.insert(209003004, "该手机号码已绑定其它Mirel帐号。");
        t.insert(209003005, "绑定验证码错误，请重新获取验证码。");
        t.insert(209004003, "客户端异常，请稍后重试。");
        t.insert(209004007, "昵称不能为空。");
        t.insert(209004008, "该邮箱已绑定其它Mirel帐号。");
        t.insert(209004009, "发送邮件操作频率过快。");
        t.insert(209006002, "原密码不能为空。");
        t.insert(209006003, "新密码不能为空。");
        t.insert(209006004, "原密码错误。");
        t.insert(209010002, "请输入正确的手机号码。");
        t.insert(209012008, "解绑验证码错误，请重新获取验证码。");
        t.insert(209012012, "令牌鉴权失败。");
        t.insert(210000000, "发送绑定验证邮件失败，请稍后重试。");
        t.insert(210004001, "Mirel帐号已被绑定。");
        return t;
    }();
    return table;
}

// Starts from an empty text, so codes that GetRetCodeText skips come out empty. A code that is
// empty or no number reads as 0, which is not in the table, and gives the text for a failed
// request.
QString RetCodeTextOf(const QString& retCode)
{
    QString text = QLatin1String("");
    CSettings::GetRetCodeText(retCode.toInt(), text);
    return text;
}

// Unlike FromBody in CSettings.cpp this reports no failure: the portal handlers decide by the
// event's result flag and may read the return code even of a failed request.
template <typename T>
void PortalFromBody(const QByteArray& body, T* record)
{
    ObjectFromByteStream(body.constData(), body.size(), record);
}

// Types 0, 1 and 2 become "0", "1" and "2"; any other value gives an empty text, and the request
// is still sent with it.
QString OperationText(int type)
{
    return type >= 0 && type <= 2 ? QString::number(type) : QString(QLatin1String(""));
}

}  // namespace

// Codes 4, 5 and 209002600 leave the text alone, so the caller must set it beforehand. A code that
// is not in the table gets the general text for a failed request: 209006004 gives its own text,
// 12345 the general one.
void CSettings::GetRetCodeText(int code, QString& text)
{
    if (code == 4 || code == 5 || code == 209002600)
        return;
    const auto it = RetCodeTexts().constFind(code);
    text = QString::fromUtf8(it == RetCodeTexts().constEnd() ? kRequestFailed : it.value());
}

// True means only that the request went out. The portal's verdict comes later through OnModifyPwd
// and SigModifyPwdResult; the other request methods below follow the same pattern, each with its
// own handler.
bool CSettings::ModifyPwd(const QString& oldPassword, const QString& newPassword)
{
    RCS_FUNC_TRACE("CSettings::ModifyPwd");
    if (m_services->IsOffline()) {
        PORTAL_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    Modify_User_Pwd request;
    request.timeout = 30;
    request.token = m_services->Token();
    request.account = m_services->UserID();
    request.oldPasswd = oldPassword;
    request.newPasswd = newPassword;
    if (m_services->ModifyUserPwd(kPortalSeqId, request) == -1) {
        PORTAL_LOG(0, "%s", "Modify_UserPwd failed!");
        return false;
    }
    return true;
}

bool CSettings::InviteRegister(const QString& invitees, const QString& displayName)
{
    RCS_FUNC_TRACE("CSettings::InviteRegister");
    if (m_services->IsOffline()) {
        PORTAL_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    Request_Invite_User request;
    request.timeout = 30;
    request.token = m_services->Token();
    request.account = m_services->UserID();
    // An empty name falls back to the user's own display name.
    request.displayName = displayName.isEmpty() ? m_services->DisplayName() : displayName;
    request.destUser = invitees;
    request.inviteType = QStringLiteral("0");
    if (m_services->InviteUser(kPortalSeqId, request) == -1) {
        PORTAL_LOG(0, "%s", "Regist_InviteUser failed!");
        return false;
    }
    return true;
}

// The type is not checked before sending; OperationText turns one outside 0 to 2 into an empty
// field.
bool CSettings::ApplyBindIdentity(const QString& mobile, int type)
{
    RCS_FUNC_TRACE("CSettings::ApplyBindIdentity");
    if (m_services->IsOffline()) {
        PORTAL_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    struGetBindIdentity request;
    request.timeout = 30;
    request.MSISDN = mobile;
    request.operType = OperationText(type);
    if (m_services->GetBindIdentity(kPortalSeqId, request) == -1) {
        PORTAL_LOG(0, "%s", "GetBindIdentity failed!");
        return false;
    }
    return true;
}

// The code decides what the value is: without one it is taken as a mail address, with one as a
// mobile number. A caller binding a number must therefore refuse an empty code itself, or the
// number is sent as an address.
bool CSettings::BindPhoneorMail(const QString& value, const QString& code)
{
    RCS_FUNC_TRACE("CSettings::BindPhoneorMail");
    if (m_services->IsOffline()) {
        PORTAL_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    struBindInfo request;
    request.timeout = 30;
    request.account = m_services->UserID();
    if (code.isEmpty()) {
        request.isEmail = true;
        request.emailAddr = value;
        request.displayName = m_services->DisplayName();
    } else {
        request.isEmail = false;
        request.MSISDN = value;
        request.verificationCode = code;
    }
    if (m_services->BindUser(kPortalSeqId, request) == -1) {
        PORTAL_LOG(0, "%s", "BindUser failed!");
        return false;
    }
    return true;
}

// Carries no address or number, only the type and the code; which of the two was given up is read
// from the answer in OnCancelBind.
bool CSettings::CancelBindPhoneorMail(const QString& code, int type)
{
    RCS_FUNC_TRACE("CSettings::CancelBindPhoneorMail");
    if (m_services->IsOffline()) {
        PORTAL_LOG(1, "%s", "User is unavailable!");
        return false;
    }
    struCancelBind request;
    request.timeout = 30;
    request.account = m_services->UserID();
    request.operType = OperationText(type);
    request.verificationCode = code;
    if (m_services->CancelBind(kPortalSeqId, request) == -1) {
        PORTAL_LOG(0, "%s", "CancelBind failed!");
        return false;
    }
    return true;
}

void CSettings::OnInvite(bool result, const QByteArray& body)
{
    // A failed invitation has one fixed text, so the body is not parsed and the list goes out
    // empty.
    if (!result) {
        qvecUserRes none;
        emit SigInviteRegisterResult(false, QString::fromUtf8(kInviteFailed), none);
        return;
    }
    Res_Invite_User answer;
    PortalFromBody(body, &answer);
    // The list is a local passed by reference, so a slot must copy what it wants to keep. The text
    // is the portal's raw return code, not a user text.
    emit SigInviteRegisterResult(true, answer.retCode, answer.qvecUserRes);
}

// On failure the signal carries a readable text, on success the raw return code, so receivers must
// look at the flag before showing it.
void CSettings::OnModifyPwd(bool result, const QByteArray& body)
{
    Modify_PWD_RES answer;
    PortalFromBody(body, &answer);
    if (!result) {
        emit SigModifyPwdResult(false, RetCodeTextOf(answer.retCode));
        return;
    }
    emit SigModifyPwdResult(true, answer.retCode);
}

void CSettings::OnBindIdentity(bool result, const QByteArray& body)
{
    struReturn answer;
    PortalFromBody(body, &answer);
    if (!result) {
        // GetRetCodeText leaves its text alone for 209002600, which would come out empty here, so
        // the description sent by the portal is shown instead.
        QString text =
            answer.retCode == QLatin1String("209002600") ? answer.retDesc : RetCodeTextOf(answer.retCode);
        emit SigGetBindIdentity(false, text);
        return;
    }
    emit SigGetBindIdentity(true, answer.stcode);
}

void CSettings::OnBind(bool result, const QByteArray& body)
{
    struReturn answer;
    PortalFromBody(body, &answer);
    if (!result) {
        QString text = RetCodeTextOf(answer.retCode);
        emit SigBind(false, text);
        return;
    }
    // The bound value is set in the services and the contact row before SaveMyInfo runs. Both use
    // the target the portal returned, not the value the user typed.
    UpdateOwnProfile(answer, true);
    m_services->SaveMyInfo();
    emit SigBind(true, answer.target);
}

void CSettings::OnCancelBind(bool result, const QByteArray& body)
{
    struReturn answer;
    PortalFromBody(body, &answer);
    if (!result) {
        // 209012010 goes out as the bare code instead of its table text, so the receiver can
        // recognise this case; other codes are turned into texts.
        QString text =
            answer.retCode == QLatin1String("209012010") ? answer.retCode : RetCodeTextOf(answer.retCode);
        emit SigCancelBind(false, text);
        return;
    }
    // Has to come before the logout below, as it still needs the user's ids for the contact row.
    UpdateOwnProfile(answer, false);
    // Only giving up the bound mobile number ends a session that was logged in with that number;
    // a mail address given up leaves the user online.
    if (!answer.isEmail && GetAccountType(m_services->LoginAccount()) == kAccountMobile) {
        // The session ends here, and SigCancelBindOk takes the place of SigCancelBind: a receiver
        // gets one or the other, not both.
        m_services->Logout();
        emit SigCancelBindOk();
        return;
    }
    QString none = QLatin1String("");
    emit SigCancelBind(true, none);
}

// Brings the user's own contact row and the values held by the services in line with a confirmed
// change. The services are updated first, and a failed database write is only logged.
void CSettings::UpdateOwnProfile(const struReturn& answer, bool bind)
{
    FriendBaseInfo row;
    row.sysID = m_services->SysID();
    row.friendtype = 1;
    // Only the fields named below are written: negative integers are skipped.
    row.homeLocation = -1;
    row.blackMark = -1;
    // A mail address goes into the to-be-bound field, whereas a mobile number below becomes the
    // primary one at once.
    if (bind && answer.isEmail) {
        row.toBeBindEmail = answer.target;
        m_services->SetToBeBindValue(answer.target);
    } else if (bind) {
        row.primaryMobile = answer.target;
        m_services->SetPrimaryMobile(answer.target);
    } else if (!answer.isEmail) {
        row.primaryMobile = QLatin1String("");
        // Zero is not negative, so this overwrites the stored location, where the -1 set above
        // would have kept it. The location is cleared together with the number.
        row.homeLocation = 0;
        m_services->SetPrimaryMobile(QLatin1String(""));
        m_services->SetHomeLocation(QStringLiteral("0"));
    }
    if (!DBContactInfo::DB_SNS_SaveSingleFriendInfo(m_services->UserID(), row))
        PORTAL_LOG(0, "%s", "DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo failed!");
}
