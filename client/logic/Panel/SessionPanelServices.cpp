#include "client/logic/Panel/SessionPanelServices.h"

#include "client/core/KovPathFunctions.h"
#include "client/db/KovSetting.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/UpgradeProgram.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/FaceManager.h"

SessionPanelServices::SessionPanelServices(CUser* user, LoginManager* manager)
    : m_user(user ? user : CUser::GetInstance())
{
    LoginManager* login = manager ? manager : LoginManager::GetInstance();
    connect(m_user, &CUser::SigSetShowStatus, this, &PanelServices::SigSetShowStatus);
    connect(m_user, &CUser::SigSetCustomStatus, this, &PanelServices::SigSetCustomStatus);
    connect(m_user, &CUser::SigGetMyAvatarResult, this, &PanelServices::SigGetMyAvatarResult);
    connect(m_user, &CUser::SigGetMyDetailInfoResult, this, &PanelServices::SigGetMyDetailInfoResult);
    connect(m_user, &CUser::SigUpdateMyInfoResult, this, &PanelServices::SigUpdateMyInfoResult);
    connect(m_user, &CUser::SigGetSysAppInfoResult, this, &PanelServices::SigGetSysAppInfoResult);
    connect(m_user, &CUser::SigGetMyAppInfoResult, this, &PanelServices::SigGetMyAppInfoResult);
    connect(m_user, &CUser::SigAddAppResult, this, &PanelServices::SigAddAppResult);
    connect(m_user, &CUser::SigDeleteAppResult, this, &PanelServices::SigDeleteAppResult);
    connect(CFaceManager::GetInstance(), &CFaceManager::SignalAppIcon, this, &PanelServices::SignalAppIcon);
    connect(login, &LoginManager::SigNetworkStatus, this,
            [this](NetStatus status) { emit SigNetworkStatus(static_cast<int>(status)); });
    // Mail notices and the unread-mail count come through the chat file transfer manager.
    MessageManager* mail = MessageManager::GetInstance();
    connect(mail, &MessageManager::signalEmailNotify, this, &PanelServices::signalEmailNotify);
    connect(mail, &MessageManager::siganlGetEmailNum, this, &PanelServices::siganlGetEmailNum);
}

bool SessionPanelServices::IsOffline()
{
    return m_user->IsOffline();
}

QString SessionPanelServices::GetShowName()
{
    return m_user->GetShowName();
}

QString SessionPanelServices::GetDisplayName()
{
    return m_user->GetDisplayName();
}

QString SessionPanelServices::GetSignature()
{
    return m_user->GetSignature();
}

QString SessionPanelServices::GetToken()
{
    return m_user->GetToken();
}

void SessionPanelServices::SetCustomStatus(const QString& text)
{
    m_user->SetCustomStatus(text);
}

void SessionPanelServices::RequestUpdateSelfInfo(const QString& notes, int privacy, int friendPrivacy,
                                                 int autoConfirm)
{
    // Only the notes change: the profile's other texts stay null, which keeps them as they are.
    CABProfile profile;
    profile.Notes = notes;
    m_user->RequestUpdateSelfInfo(profile, privacy, friendPrivacy, autoConfirm);
}

void SessionPanelServices::RequestGetSelfInfo()
{
    m_user->RequestGetSelfInfo();
}

void SessionPanelServices::RequestGetMyAppInfo()
{
    m_user->RequestGetMyAppInfo();
}

bool SessionPanelServices::RequestGetSysAppInfo(int type)
{
    return m_user->RequestGetSysAppInfo(type);
}

bool SessionPanelServices::RequestAddApp(const QStringList& ids)
{
    return m_user->RequestAddApp(ids);
}

void SessionPanelServices::RequestDeleteApp(const QStringList& ids)
{
    m_user->RequestDeleteApp(ids);
}

QString SessionPanelServices::AppIconFolder()
{
    return GetClientPath(kPathPublicApp, QString());
}

int SessionPanelServices::GetMessageByIndex(const CMessageIndex& index, CMessage& message)
{
    return CMessageMgr::GetInstance()->GetMessageByIndex(index, message);
}

void SessionPanelServices::RequestDownloadVideo(const CMessageIndex& index)
{
    CMessageMgr::GetInstance()->RequestDownloadVideo(index);
}

bool SessionPanelServices::IsUrlDownloading(const QString& url, const QString& path)
{
    return CDownloadService::GetInstance()->IsUrlDownloading(url, path);
}

QString SessionPanelServices::GetMsgMultiMediaFilePath(const CMultiMediaInfo& media)
{
    return CMessage::GetMsgMultiMediaFilePath(media);
}

QString SessionPanelServices::GetUserString(const QString& key, const QString& configDefault)
{
    KovSetting* settings = KovSetting::GetInstance();
    return settings->GetStringValue(key, settings->GetConfigString(key, configDefault), 1);
}

bool SessionPanelServices::StartUpgradeProgram(int style, bool* checkFailed)
{
    return ::StartUpgradeProgram(style, checkFailed);
}

int SessionPanelServices::ReqToGetAddrBookInfo()
{
    const auto& request = FriendLoginHooks::Get().requestAddressBook;
    // Without the friend manager's entry the request cannot go out: refused as while offline.
    return request ? request() : 1;
}

void SessionPanelServices::ReqToGetMaybeFriend()
{
    if (const auto& request = FriendLoginHooks::Get().requestSuggestions)
        request();
}
