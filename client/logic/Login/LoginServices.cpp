#include "client/logic/Login/LoginServices.h"

#include "client/core/RcsClientApp.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsNetAddress.h"
#include "client/db/ServerAddressMap.h"
#include "client/db/SettingKeys.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/logic/Login/GroupLoginHooks.h"
#include "client/logic/Login/UserMessageServices.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/MessageQueue.h"
#include "client/logic/voip/RcsVoIP.h"
#include "client/logic/voip/applogic_voip.h"
#include "client/services/AAS/AASApi.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/AASWorkerInterface.h"
#include "client/services/AAS/GraphicVerifyCode.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABWorkerInterface.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/Microblog/MicroblogServer.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSERequester.h"
#include "client/services/Portal/PortalApi.h"

#include <QtCore/QSet>

namespace {

void NotBuilt(const char* what)
{
    RCS_LOG(2, "LoginServices", "%s: no such service in this program", what);
}

// The same, once per subsystem and process: a step of every login would repeat it.
void NotBuiltOnce(const char* what)
{
    static QSet<QString> told;
    if (told.contains(QLatin1String(what)))
        return;
    told.insert(QLatin1String(what));
    NotBuilt(what);
}

void (*g_resumeTransfers)() = nullptr;

}  // namespace

LoginServices::~LoginServices() = default;

qint32 LoginServices::SendLogin(qint32 seqId, const AASLoginInfo& info)
{
    return AAS_Login(seqId, &info);
}

qint32 LoginServices::SendRefresh(qint32 seqId, const AASRefreshInfo& info)
{
    return AAS_Refresh(seqId, &info);
}

qint32 LoginServices::SendVerifyCodeRequest(qint32 seqId, const GraphicVerifyCode& info)
{
    return GetGraphicVerifyCode(seqId, &info);
}

bool LoginServices::VoipInit(const VoipSetup& setup)
{
    const QByteArray im = setup.xmppDomain.toUtf8(), sip = setup.sipDomain.toUtf8(),
                     user = setup.user.toUtf8(), password = setup.imsPassword.toUtf8(),
                     servers = setup.voipAddress.toUtf8(), local = setup.localAddress.toUtf8();
    // The SIP stack's AKA key comes from the configuration file; it is set before the
    // service starts, since a running client takes no new key.
    rcsSetVoIPAkaKey(ReadSettingText(QStringLiteral("VoipAkaKey")).toLatin1().constData());
    return rcsInitVoIPService(im.constData(), sip.constData(), user.constData(), password.constData(),
                              servers.constData(), local.constData(), static_cast<uint16_t>(setup.sipPort),
                              &Rcs::ApplogicVoIP::PostVoIPEventToApp) == 1;
}

void LoginServices::VoipStart()
{
    rcsStartVoIPService();
}

void LoginServices::VoipStop()
{
    rcsStopVoIPService();
}

void LoginServices::VoipRestartSessions(const QString& localAddress)
{
    rcsRestartVoIPService(localAddress.toUtf8().constData());
}

QString LoginServices::LocalAddressFor(const QString& host)
{
    return QString::fromStdString(Rcs::GetHostIP(host.toStdString(), false));
}

void LoginServices::InitClients(const QString&, const QString& portalUrl)
{
    CAB_Init();
    Portal_Init(portalUrl);
    // The feed-and-settings server answers on the login answer's rif address (with "/").
    OSE_Init(QString::fromStdString(GetServerRifUrl()));
}

void LoginServices::StartSessionServices() {}

void LoginServices::StopSessionServices() {}

void LoginServices::RequestMicroblogPlatforms() {}

void LoginServices::InitCurrentUser(const QString&, const QString&, const QString&, int show)
{
    m_show = show;
}

void LoginServices::SetCurrentUserToken(const QString&) {}

int LoginServices::CurrentUserShow()
{
    return m_show;
}

void LoginServices::InitFriends(const QString& sysId)
{
    // The friend manager loads the account's sections, friends and waiting requests.
    if (FriendLoginHooks::Get().init)
        FriendLoginHooks::Get().init(sysId);
    else
        NotBuilt("friends");
}

void LoginServices::InitGroups()
{
    // The group manager loads the account's stored groups.
    if (GroupLoginHooks::Get().init)
        GroupLoginHooks::Get().init();
}

void LoginServices::RequestFriendList()
{
    if (FriendLoginHooks::Get().requestFriendList)
        FriendLoginHooks::Get().requestFriendList();
}

void LoginServices::RequestGroupList()
{
    if (GroupLoginHooks::Get().requestGroupList)
        GroupLoginHooks::Get().requestGroupList();
}

void LoginServices::SetMessageNetworkUp(bool) {}

void LoginServices::RequestSecretaryHelp() {}

void LoginServices::ResumeTransfers() {}

bool LoginServices::ShutDownHost()
{
    return Rcs::RcsClientApp::GetInstance()->UnInit();
}

void LoginServices::StopClients()
{
    // Each stop ends the exchange in progress and joins the worker's thread.
    if (CABWorkerInterface::GetWorker())
        CAB_Uninit();
    Portal_Uninit();
    OSE_Uninit();
    if (eLum::MicroblogWorkInterface::GetWorker())
        eLum::MicroblogServer::GetInstance().Stop();
    AAS_Uninit();
}

void DefaultLoginServices::InitClients(const QString& feedUrl, const QString& portalUrl)
{
    LoginServices::InitClients(feedUrl, portalUrl);
}

void DefaultLoginServices::StartSessionServices()
{
    eLum::PersonService::GetInstance().Start();
    // Stop, then start: one responder for the feed-and-settings answers addressed to objects.
    eLum::OSEServer::GetInstance().Stop();
    eLum::OSEServer::GetInstance().Start();
    // A new worker for each login: it reads the gateway address of this login's answer.
    eLum::MicroblogServer::GetInstance().Stop();
    eLum::MicroblogServer::GetInstance().Start();
}

void DefaultLoginServices::StopSessionServices()
{
    eLum::PersonService::GetInstance().Stop();
    eLum::OSEServer::GetInstance().Stop();
    eLum::MicroblogServer::GetInstance().Stop();
}

void DefaultLoginServices::RequestMicroblogPlatforms()
{
    eLum::MicroblogServer::GetInstance().QueryPlatList();
}

void DefaultLoginServices::InitGroups()
{
    // The group manager's entry points when the program holds it.
    if (GroupLoginHooks::Get().init)
        LoginServices::InitGroups();
    else
        NotBuiltOnce("groups");
}

void DefaultLoginServices::RequestGroupList()
{
    if (GroupLoginHooks::Get().requestGroupList)
        LoginServices::RequestGroupList();
    else
        NotBuiltOnce("groups");
}

void DefaultLoginServices::ResumeTransfers()
{
    if (g_resumeTransfers)
        g_resumeTransfers();
}

void DefaultLoginServices::SetTransferResumer(void (*resume)())
{
    g_resumeTransfers = resume;
}

void DefaultLoginServices::InitCurrentUser(const QString& sysId, const QString& userId, const QString& token,
                                           int show)
{
    CUser::GetInstance()->Init(sysId, userId, token, show);
    UserMessageServices::Install();
}

void DefaultLoginServices::SetMessageNetworkUp(bool up)
{
    CMessageMgr::GetInstance()->GetMessageQueue()->NetWorkEnabled(up ? 1 : 0);
}

void DefaultLoginServices::RequestSecretaryHelp()
{
    CMessageMgr::GetInstance()->GetHelpFromSecretary();
}

void DefaultLoginServices::SetCurrentUserToken(const QString& token)
{
    CUser::GetInstance()->SetToken(token);
}

int DefaultLoginServices::CurrentUserShow()
{
    return CUser::GetInstance()->GetMyStatus();
}
