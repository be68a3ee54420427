// Shared pieces of the login suites: a recording stand-in for the services around the login
// manager, and the events the manager receives from the bus.
#pragma once

#include "client/core/KovBaseEvent.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/GraphicVerifyCode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace logintest {

// Lets a test drive the manager without a network and read back what it asked for. What the
// manager calls leaves one text line in calls, in order, so a test can compare whole sequences.
// Logins go to lists of their own, so calls does not show where a login fell between other
// requests, and the plain getters and ShutDownHost leave no trace at all.
class RecordingServices : public LoginServices
{
public:
    qint32 SendLogin(qint32 seqId, const AASLoginInfo& info) override
    {
        // Both lists grow together, so entry i of one belongs to entry i of the other; lastLogin
        // keeps the full data of the latest attempt only.
        logins.append(info.user);
        loginSeqs.append(seqId);
        lastLogin = info;
        return loginResult;
    }
    qint32 SendRefresh(qint32 seqId, const AASRefreshInfo& info) override
    {
        // The two texts go in with one arg call, so a percent sign inside userid is not taken for
        // the place of the token. Sequence 3 with user u and token t gives "refresh 3 u t".
        calls << QStringLiteral("refresh %1 %2 %3").arg(seqId).arg(info.userid, info.token);
        return 0;
    }
    qint32 SendVerifyCodeRequest(qint32 seqId, const GraphicVerifyCode& info) override
    {
        calls << QStringLiteral("picture %1 %2").arg(seqId).arg(info.account);
        return 0;
    }
    bool VoipInit(const VoipSetup& setup) override
    {
        calls << QStringLiteral("voip init %1 %2").arg(setup.voipAddress, setup.localAddress);
        lastVoip = setup;
        return true;
    }
    void VoipStart() override { calls << QStringLiteral("voip start"); }
    void VoipStop() override { calls << QStringLiteral("voip stop"); }
    void VoipRestartSessions(const QString& local) override
    {
        calls << QStringLiteral("voip restart ") + local;
    }
    // The peer address is ignored; a test changes localAddress to let the manager see a different
    // local address.
    QString LocalAddressFor(const QString&) override { return localAddress; }
    void InitClients(const QString&, const QString&) override { calls << QStringLiteral("clients"); }
    void StartSessionServices() override { calls << QStringLiteral("session start"); }
    void StopSessionServices() override { calls << QStringLiteral("session stop"); }
    void InitCurrentUser(const QString& sysId, const QString& userId, const QString& token, int show) override
    {
        calls << QStringLiteral("user %1 %2 %3 %4").arg(sysId, userId, token).arg(show);
        // Kept so that CurrentUserShow answers with the value last set here; before the first call
        // it answers 7. The parameter hides the field, hence this->.
        this->show = show;
    }
    void SetCurrentUserToken(const QString& token) override { calls << QStringLiteral("token ") + token; }
    int CurrentUserShow() override { return show; }
    void RequestFriendList() override { calls << QStringLiteral("friends"); }
    void RequestGroupList() override { calls << QStringLiteral("groups"); }
    void SetMessageNetworkUp(bool up) override
    {
        calls << (up ? QStringLiteral("queue up") : QStringLiteral("queue down"));
    }
    void ResumeTransfers() override { calls << QStringLiteral("resume transfers"); }
    bool ShutDownHost() override { return true; }

    QStringList logins;
    QList<qint32> loginSeqs;
    AASLoginInfo lastLogin;
    VoipSetup lastVoip;
    qint32 loginResult = 0;
    QStringList calls;
    QString localAddress = QStringLiteral("10.0.0.5");
    int show = 7;
};

// Delivers an application event to the manager as the bus would.
inline void Deliver(LoginManager& manager, int msgId, int seqId, const QByteArray& body, bool result = true)
{
    // sendEvent runs the handler before it returns and does not take ownership, so the event can
    // live on the stack and a test can check the result right after Deliver.
    KovBaseEvent event(msgId, seqId, body, result);
    QCoreApplication::sendEvent(&manager, &event);
}

}  // namespace logintest
