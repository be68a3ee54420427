#include "client/logic/Login/CUser.h"

#include "client/api/PresenceApi.h"
#include "client/api/PresenceData.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAPI.h"
#include "client/db/DBContactInfo.h"
#include "client/db/DBContactRecords.h"
#include "client/db/DBUserConfig.h"
#include "client/db/KovSetting.h"
#include "client/logic/Login/LoginTexts.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABRequests.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/Portal/PortalAccountDocuments.h"
#include "client/services/Portal/PortalApi.h"

#include <QtCore/QDir>

namespace {

const char kUserFn[] = "CUser";
#define USER_LOG(level, ...) RCS_LOG((level), kUserFn, __VA_ARGS__)

enum { kEventUpdateSelfInfo = 0x2009, kEventGetSelfInfo = 0x200A, kEventNumberSection = 0xA006 };

const char kNetworkError[] = "网络异常，请稍后重试！";

// The show words whose texts the user can keep: online, away, busy, dnd.
bool IsCustomWord(const QString& word)
{
    return word == QLatin1String("online") || word == QLatin1String("away") ||
           word == QLatin1String("busy") || word == QLatin1String("dnd");
}

void TakeText(QString& member, const QString& value)
{
    if (!value.isNull())
        member = value;
}

void TakeCode(int& member, qint16 value)
{
    if (value != -1)
        member = value;
}

}  // namespace

NetObserver::~NetObserver() = default;

CUser* CUser::GetInstance()
{
    static CUser instance;
    return &instance;
}

CUser::CUser(LoginManager* manager) : m_manager(manager ? manager : LoginManager::GetInstance())
{
    KovEventMgr::GetInstance()->Attach(this);
    connect(m_manager, &LoginManager::SigNetworkStatus, this, &CUser::OnNetworkStatusChange);
    m_numSectionRepeats = GetQueryNo();
}

CUser::~CUser()
{
    KovEventMgr::GetInstance()->Detach(this);
}

void CUser::Init(const QString& sysId, const QString& userId, const QString& token, int show)
{
    m_presencePublished = false;
    m_sysId = sysId;
    m_userId = userId;
    m_token = token;
    m_show = show;
    DBAPI::init(userId);
    LoadMyInfo();
}

QString CUser::GetUserDataPath() const
{
    const QString path = GetClientPath(kPathUser, m_userId);
    if (!path.isEmpty() && !QDir(path).exists()) {
        USER_LOG(2, "Create user data path, %s", path.toUtf8().constData());
        QDir().mkpath(path);
    }
    return path;
}

int CUser::LoadMyInfo()
{
    if (LoadMyBaseInfo() != 0 || LoadMyDetailInfo() != 0)
        return -1;
    LoadCustomStatusTexts();
    const QString word = PresenceShowToString(m_show);
    m_statusText = m_customStatus.contains(word) ? m_customStatus.value(word) : PresenceStatusText(m_show);
    return 0;
}

int CUser::LoadMyBaseInfo()
{
    FriendBaseInfo row;
    if (!DBContactInfo::DB_SNS_GetSingleFriendBaseInfo(m_userId, m_sysId, row) || row.sysID.isNull())
        return -1;
    TakeText(m_firstName, row.userName);
    TakeText(m_displayName, row.nickName);
    TakeText(m_signature, row.signature);
    m_homeLocation = QString::number(row.homeLocation);
    m_face = row.face;
    m_faceUrl = row.faceURL;
    LoadOwnFace();
    TakeText(m_level, row.level);
    m_privacy = row.searchPrivacy;
    m_friendPrivacy = row.friendPrivacy;
    m_autoConfirmFriend = row.autoConfirmFriend;
    return 0;
}

int CUser::LoadMyDetailInfo()
{
    ContactInfoRow row;
    if (!DBContactInfo::DB_SNS_GetSingleFriendDetailInfo(m_userId, m_sysId, row) || row.sysID.isNull())
        return -1;
    m_gender = row.gender;
    m_age = row.age;
    m_marriage = row.marriageStatus;
    m_zodiac = row.zodiac;
    m_astro = row.astro;
    m_blood = row.blood;
    TakeText(m_sysId, row.sysID);
    TakeText(m_birthday, row.birthday);
    TakeText(m_introduction, row.introduction);
    TakeText(m_country, row.country);
    TakeText(m_province, row.province);
    TakeText(m_city, row.city);
    TakeText(m_street, row.street);
    TakeText(m_address, row.address);
    TakeText(m_postalCode, row.postalcode);
    TakeText(m_building, row.building);
    TakeText(m_company, row.company);
    TakeText(m_department, row.deparment);
    TakeText(m_title, row.title);
    TakeText(m_school, row.school);
    TakeText(m_course, row.course);
    TakeText(m_batch, row.batch);
    TakeText(m_primaryMobile, row.primaryMobile);
    TakeText(m_email, row.email);
    TakeText(m_toBeBind, row.toBeBindEmail);
    TakeText(m_hobby, row.hobby);
    TakeText(m_lastUpdate, row.lastUpdate);
    return 0;
}

void CUser::LoadCustomStatusTexts()
{
    QList<ConfigPair> rows;
    DBUserConfig::DB_Config_GetConfig(rows);
    for (const ConfigPair& row : rows)
        if (IsCustomWord(row.first))
            m_customStatus.insert(row.first, row.second);
}

int CUser::SaveMyInfo()
{
    if (SaveMyBaseInfo() != 0)
        return -1;
    return SaveMyDetailInfo();
}

int CUser::SaveMyBaseInfo()
{
    FriendBaseInfo row;
    row.sysID = m_sysId;
    row.friendtype = 1;
    row.userID = m_userId;
    row.userName = m_firstName;
    row.nickName = m_displayName;
    row.signature = m_signature;
    row.face = m_face;
    row.faceURL = m_faceUrl;
    row.level = m_level;
    row.searchPrivacy = m_privacy;
    row.friendPrivacy = m_friendPrivacy;
    row.autoConfirmFriend = m_autoConfirmFriend;
    if (!m_homeLocation.isNull())
        row.homeLocation = m_homeLocation.toInt();
    return DBContactInfo::DB_SNS_SaveSingleFriendInfo(m_userId, row) ? 0 : -1;
}

int CUser::SaveMyDetailInfo()
{
    ContactInfoRow row;
    row.friendtype = 1;
    row.sysID = m_sysId;
    row.userID = m_userId;
    row.gender = m_gender;
    row.age = m_age;
    row.marriageStatus = m_marriage;
    row.zodiac = m_zodiac;
    row.astro = m_astro;
    row.blood = m_blood;
    row.birthday = m_birthday;
    row.country = m_country;
    row.province = m_province;
    row.city = m_city;
    row.street = m_street;
    row.address = m_address;
    row.postalcode = m_postalCode;
    row.building = m_building;
    row.company = m_company;
    row.deparment = m_department;
    row.title = m_title;
    row.school = m_school;
    row.course = m_course;
    row.batch = m_batch;
    row.primaryMobile = m_primaryMobile;
    row.email = m_email;
    row.toBeBindEmail = m_toBeBind;
    row.hobby = m_hobby;
    row.lastUpdate = m_lastUpdate;
    row.introduction = m_introduction;
    return DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo(m_userId, row) ? 0 : -1;
}

int CUser::RequestGetSelfInfo()
{
    CABRequestGetSelfInfo request;
    request.LastUpdate = m_lastUpdate;
    return CAB_GetSelfInfo(static_cast<int>(GetNextSequenceId()), request);
}

int CUser::RequestUpdateSelfInfo(CABProfile& profile, int privacy, int friendPrivacy, int autoConfirmFriend)
{
    if (!IsOnlineStatus(m_show))
        return -1;
    CABRequestUpdateSelfInfo request;
    if (privacy != -1)
        request.Privacy = static_cast<quint16>(privacy);
    if (friendPrivacy != -1)
        request.FriendPrivacy = static_cast<quint16>(friendPrivacy);
    if (autoConfirmFriend != -1)
        request.AutoConfirmFriend = static_cast<quint16>(autoConfirmFriend);
    profile.Account = m_userId;
    request.Profile = profile;
    return CAB_UpdateSelfInfo(static_cast<int>(GetNextSequenceId()), request);
}

void CUser::setUserInfo(const CABProfile& profile, int privacy, int friendPrivacy, int autoConfirmFriend)
{
    TakeText(m_displayName, profile.DisplayName);
    ApplyProfilePhoto(profile);
    TakeText(m_signature, profile.Notes);
    TakeText(m_introduction, profile.Introduction);
    TakeText(m_firstName, profile.FirstName);
    TakeText(m_birthday, profile.Birthday);
    TakeText(m_country, profile.Country);
    TakeText(m_province, profile.Province);
    TakeText(m_city, profile.City);
    TakeText(m_company, profile.Company);
    TakeText(m_school, profile.School);
    TakeText(m_email, profile.Email);
    TakeText(m_toBeBind, profile.ToBeBind);
    TakeText(m_hobby, profile.Hobby);
    TakeText(m_homeLocation, profile.HomeLocation);
    TakeText(m_lastUpdate, profile.LastUpdate);
    TakeCode(m_gender, profile.Gender);
    TakeCode(m_age, profile.Age);
    TakeCode(m_marriage, profile.MarriageStatus);
    TakeCode(m_zodiac, profile.Zodiac);
    TakeCode(m_astro, profile.Astro);
    TakeCode(m_blood, profile.Blood);
    if (!profile.PrimaryMobile.isNull())
        m_primaryMobile =
            profile.PrimaryMobile.size() > 11 ? profile.PrimaryMobile.right(11) : profile.PrimaryMobile;
    if (privacy != -1)
        m_privacy = privacy;
    if (friendPrivacy != -1)
        m_friendPrivacy = friendPrivacy;
    if (autoConfirmFriend != -1)
        m_autoConfirmFriend = autoConfirmFriend;
}

void CUser::Publish(int show, const QString& status)
{
    PSPresenceInfo info;
    info.m_iShow = show;
    info.m_strStatus = status;
    PSPresenceResult result;
    result.show = show;
    result.status = status;
    result.result = PS_PublishPresence(static_cast<int>(GetNextSequenceId()), info) == 0 ? 0 : -1;
    Process_MsgPS2APP_PublishRequest(result);
}

void CUser::PublishPresence(int show)
{
    const QString status = m_statusText == PresenceStatusText(show) ? QStringLiteral("") : m_statusText;
    PSPresenceInfo info;
    info.m_iShow = show;
    info.m_strStatus = status;
    info.m_strDeviceType = QStringLiteral("pc");
    PSPresenceResult result;
    result.show = show;
    result.status = info.m_strStatus;
    result.result = PS_PublishPresence(static_cast<int>(GetNextSequenceId()), info) == 0 ? 0 : -1;
    Process_MsgPS2APP_PublishRequest(result);
    m_presencePublished = true;
}

void CUser::SetShowStatus(int show, bool relogin)
{
    if (show == m_show)
        return;
    if (m_show == 6 && show == 7 && m_hooks.sendPendingReadReports)
        m_hooks.sendPendingReadReports();
    if (m_show != 8) {
        const QString word = PresenceShowToString(show);
        const QString custom = (show != 8 && show != 6 && m_customStatus.contains(word))
                                   ? m_customStatus.value(word)
                                   : QStringLiteral("");
        Publish(show, custom);
        return;
    }
    if (!relogin)
        return;
    m_show = show;
    const QString word = PresenceShowToString(show);
    m_statusText = m_customStatus.contains(word) ? m_customStatus.value(word) : PresenceStatusText(show);
    const LoginAccountInfo account = m_manager->GetAccountInfo();
    const qint32 status = show;
    m_manager->Login(account.account, account.password, &status);
}

void CUser::SetCustomStatus(const QString& text)
{
    if (text == m_statusText)
        return;
    const bool blank = text.isEmpty() || text == PresenceStatusText(m_show) || m_show == 8 || m_show == 6;
    Publish(m_show, blank ? QStringLiteral("") : text);
}

void CUser::Process_MsgPS2APP_PublishRequest(const PSPresenceResult& result)
{
    if (result.result == 0 && result.show >= 1 && result.show <= 9) {
        m_show = result.show;
        if (m_show == 8)
            m_manager->Logout();
        USER_LOG(2, "user online status:%s", PresenceShowToString(m_show).toUtf8().constData());
        emit SigSetShowStatus(true, m_show);
    }
    if (result.status.isNull()) {
        emit SigSetCustomStatus(true, PresenceStatusText(m_show));
        return;
    }
    const QString word = PresenceShowToString(m_show);
    KovSetting* settings = KovSetting::GetInstance();
    QString text = result.status;
    if (text.isEmpty()) {
        if (m_customStatus.remove(word))
            DBUserConfig::DB_Config_DeleteingleConfig(word);
        text = PresenceStatusText(m_show);
        settings->RemoveUserValue(word);
        DBUserConfig::DB_Config_DeleteingleConfig(word);
    } else {
        settings->SetStringValue(word, text, KovSetting::kUserScope);
        DBUserConfig::DB_Config_SaveSingleConfig({word, text});
        m_customStatus.insert(word, text);
    }
    if (result.result == 0) {
        m_statusText = text;
        emit SigSetCustomStatus(true, m_statusText);
    }
}

bool CUser::RegisterNetStatusListener(NetObserver* listener)
{
    if (!listener)
        return false;
    m_listeners.insert(listener);
    return true;
}

bool CUser::UnRegisterNetStatusListener(NetObserver* listener)
{
    return listener && m_listeners.remove(listener);
}

void CUser::OnNetworkStatusChange(NetStatus status)
{
    if (status != NET_STATUS_ONLINE)
        OnUserShowStatusIsOffline();
    const QSet<NetObserver*> listeners = m_listeners;
    for (NetObserver* listener : listeners)
        listener->NetStatusChange(status);
}

void CUser::OnUserShowStatusIsOffline()
{
    if (m_show == 8)
        return;
    if (m_hooks.stopHermitTimers)
        m_hooks.stopHermitTimers();
    m_show = 8;
    m_statusText = PresenceStatusText(8);
    USER_LOG(2, "%s", "nerwork exception, set user offline");
    emit SigSetShowStatus(true, 8);
    emit SigSetCustomStatus(true, m_statusText);
}

int CUser::QueryRNSMS(const QString& number)
{
    struQueryRNSMSSection request;
    request.timeout = 30;
    request.mobile = number;
    if (QueryRNSMSSection(static_cast<qint32>(GetNextSequenceId()), request) == 0)
        return 0;
    USER_LOG(0, "CUser::QueryRNSMS failed! RNSMS is:%s.", number.toUtf8().constData());
    return -1;
}

void CUser::customEvent(QEvent* event)
{
    auto* app = dynamic_cast<KovBaseEvent*>(event);
    if (!app)
        return;
    switch (app->GetMsgId()) {
        case kEventGetSelfInfo:
            OnSelfInfo(app->GetResult(), app->GetBody());
            break;
        case kEventUpdateSelfInfo:
            OnUpdateSelfInfo(app->GetResult(), app->GetBody());
            break;
        case kEventNumberSection:
            OnNumberSection(app->GetBody());
            break;
        case 0x2014:
        case 0x2015:
        case 0x2016:
        case 0x2017:
            OnAppEvent(app->GetMsgId(), app->GetResult(), app->GetBody());
            break;
        case 0x2018:
            OnOwnFaceAnswer(app->GetBody());
            break;
        case 0x7009:
            OnOwnFaceDownload(app->GetBody());
            break;
        case 0x7006:
            OnOwnFaceUpload(app->GetBody());
            break;
        default:
            break;
    }
}

void CUser::OnSelfInfo(bool result, const QByteArray& body)
{
    if (!result) {
        emit SigGetMyDetailInfoResult(false, QString::fromUtf8(kNetworkError));
        return;
    }
    Msg_CAB2APP_GetSelfInfoRst answer;
    ObjectFromByteStream(body.constData(), body.size(), &answer);
    KovSetting::GetInstance()->SetUserID(m_userId);
    const QString previousFaceUrl = m_faceUrl;
    setUserInfo(answer.Profile, answer.Privacy, answer.FriendPrivacy, answer.AutoConfirmFriend);
    SaveMyInfo();
    AfterProfileAnswer(previousFaceUrl);
    emit SigGetMyDetailInfoResult(true, QString());
    if (m_hooks.loadServerSettings)
        m_hooks.loadServerSettings();
    if (!m_primaryMobile.isEmpty() && m_homeLocation == QLatin1String("1"))
        QueryRNSMS(m_primaryMobile);
    else
        m_numSection = false;
}

void CUser::OnUpdateSelfInfo(bool result, const QByteArray& body)
{
    if (!result) {
        emit SigUpdateMyInfoResult(false, QString::fromUtf8(kNetworkError));
        return;
    }
    Msg_CAB2APP_UpdateSelfInfoRst answer;
    ObjectFromByteStream(body.constData(), body.size(), &answer);
    setUserInfo(answer.Request.Profile, answer.Request.Privacy, answer.Request.FriendPrivacy,
                answer.Request.AutoConfirmFriend);
    SaveMyInfo();
    emit SigUpdateMyInfoResult(true, QString());
    PublishProfile();
}

void CUser::PublishProfile()
{
    // The friends take a presence's nick and sign over into their lists at once; both go, since a
    // "person" without "sign" empties the signature they hold.
    if (!m_presencePublished || IsOffline())
        return;
    PSPresenceInfo info;
    info.m_iShow = m_show;
    info.m_strStatus = m_statusText == PresenceStatusText(m_show) ? QStringLiteral("") : m_statusText;
    info.m_strNick = m_displayName.isNull() ? QStringLiteral("") : m_displayName;
    info.m_strSign = m_signature.isNull() ? QStringLiteral("") : m_signature;
    info.m_strDeviceType = QStringLiteral("pc");
    PS_PublishPresence(static_cast<int>(GetNextSequenceId()), info);
}

void CUser::OnNumberSection(const QByteArray& body)
{
    Res_Query_RNSMS_Section answer;
    ObjectFromByteStream(body.constData(), body.size(), &answer);
    const QString text = m_hooks.retCodeText ? m_hooks.retCodeText(answer.retCode) : answer.retCode;
    USER_LOG(2, "查询短信实名号段返回码：%s。", text.toUtf8().constData());
    if (answer.retCode == QLatin1String("0")) {
        m_numSection = true;
        m_numSectionRepeats = GetQueryNo();
        emit SigGetMyNumIsRNSection();
        return;
    }
    m_numSection = false;
    if (m_numSectionRepeats < 1) {
        m_numSectionRepeats = GetQueryNo();
        return;
    }
    QueryRNSMS(m_primaryMobile);
    --m_numSectionRepeats;
}
