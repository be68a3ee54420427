/*
 * Passes the bind dialog's questions and requests to the process-wide user, settings and microblog
 * objects, which are fetched anew on each call; only the login manager is remembered. Answers
 * travel back as signals relayed by the connections SetLoginManager makes, so it has to run before
 * a portal answer or network status can arrive through this object. The microblog calls allow for
 * an absent service, list or record.
 */
#include "client/app/ProgramBindServices.h"

#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Settings/CSettings.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"

namespace {

// Null both when there is no platform list and when the list lacks the platform. The record is
// looked up for each use and not kept, since it belongs to the list.
eLum::ThirdMicroblogInfo* FindPlatform(const QString& platform)
{
    eLum::MicroblogPlatList* list = eLum::MicroblogServer::GetInstance().GetPlatList();
    return list ? list->FindPlat(platform) : nullptr;
}

}  // namespace

ProgramBindServices::ProgramBindServices() = default;

ProgramBindServices::~ProgramBindServices() = default;

void ProgramBindServices::SetLoginManager(LoginManager* manager)
{
    // The settings service (and with it the current user) is made only now, by the program's
    // login manager, never by an object of its own before that manager exists.
    if (!m_settingsConnected) {
        CSettings* settings = CSettings::instance();
        // Signals are joined straight to signals, so the answers pass on unchanged. Qt adds
        // another connection for each repeated connect, so without the flag a second call would
        // deliver every answer twice.
        connect(settings, &CSettings::SigGetBindIdentity, this, &BindServices::SigGetBindIdentity);
        connect(settings, &CSettings::SigBind, this, &BindServices::SigBind);
        connect(settings, &CSettings::SigCancelBind, this, &BindServices::SigCancelBind);
        m_settingsConnected = true;
    }
    // Only the newest manager may report; otherwise a replaced one would still have its status
    // emitted. On the first call the handle is empty and disconnect merely returns false.
    disconnect(m_network);
    m_login = manager;
    if (manager)
        m_network = connect(manager, &LoginManager::SigNetworkStatus, this,
                            [this](NetStatus status) { emit SigNetworkStatus(static_cast<int>(status)); });
}

bool ProgramBindServices::IsOffline()
{
    const int show = CUser::GetInstance()->GetMyStatus();
    return show == 0 || show == 8;
}

QString ProgramBindServices::GetPrimaryMobile()
{
    return CUser::GetInstance()->GetPrimaryMobile();
}

QString ProgramBindServices::GetEmail()
{
    return CUser::GetInstance()->GetEmail();
}

QString ProgramBindServices::GetLoginAccount()
{
    return m_login ? m_login->GetAccountInfo().account : QString();
}

bool ProgramBindServices::ApplyBindIdentity(const QString& identity, int type)
{
    return CSettings::instance()->ApplyBindIdentity(identity, type);
}

bool ProgramBindServices::BindPhoneorMail(const QString& identity, const QString& code)
{
    return CSettings::instance()->BindPhoneorMail(identity, code);
}

bool ProgramBindServices::CancelBindPhoneorMail(const QString& code, int type)
{
    return CSettings::instance()->CancelBindPhoneorMail(code, type);
}

bool ProgramBindServices::HasMicroblogService()
{
    const eLum::MicroblogServer& server = eLum::MicroblogServer::GetInstance();
    return server.GetRequester() && server.GetPlatList();
}

bool ProgramBindServices::HasMicroblogPlatform(const QString& platform)
{
    return FindPlatform(platform) != nullptr;
}

void ProgramBindServices::SetMicroblogBindState(const QString& platform, int state)
{
    if (eLum::ThirdMicroblogInfo* record = FindPlatform(platform))
        record->SetBindState(state);
}

void ProgramBindServices::BindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                                            const QString& password)
{
    eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
    // Without a requester the request is dropped and the caller is not told; HasMicroblogService
    // can be asked beforehand. The record passed along may be null.
    if (requester)
        requester->BindThridPlatform(static_cast<quint32>(sequenceId), platform, user, password,
                                     FindPlatform(platform));
}

void ProgramBindServices::UnBindThridPlatform(int sequenceId, const QString& platform, const QString& user,
                                              const QString& password)
{
    eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
    if (requester)
        requester->UnBindThridPlatform(static_cast<quint32>(sequenceId), platform, user, password,
                                       FindPlatform(platform));
}
