// What the login manager asks of the subsystems around it at login, token refresh and logout: the
// VoIP service, the address-book, feed, microblog and portal clients, the current user, the friend
// and group managers, the message queue, and the component host at process end. The program's
// implementation (`DefaultLoginServices`) calls the clients that exist and does nothing for the
// subsystems that are not part of the program yet; tests put a recording double in its place.
#pragma once

#include <QtCore/QString>

class AASLoginInfo;
class AASRefreshInfo;
class GraphicVerifyCode;

// The values the VoIP service is initialised with after a login answer.
struct VoipSetup
{
    QString xmppDomain;
    QString sipDomain;
    QString user;
    QString imsPassword;
    QString voipAddress;
    QString localAddress;
    int sipPort = 5060;
};

class LoginServices
{
public:
    virtual ~LoginServices();

    // The authentication service's requests (queued to its worker; 0 when queued).
    virtual qint32 SendLogin(qint32 seqId, const AASLoginInfo& info);
    virtual qint32 SendRefresh(qint32 seqId, const AASRefreshInfo& info);
    virtual qint32 SendVerifyCodeRequest(qint32 seqId, const GraphicVerifyCode& info);

    // The VoIP service (the rcs* functions): Init answers whether it could be initialised; the
    // restart closes the calls and drops the registration of a running service.
    virtual bool VoipInit(const VoipSetup& setup);
    virtual void VoipStart();
    virtual void VoipStop();
    virtual void VoipRestartSessions(const QString& localAddress);
    // The dotted IPv4 address of the local interface through which `host` is reached.
    virtual QString LocalAddressFor(const QString& host);

    // The HTTP clients of a login: address book, feeds and settings, portal.
    virtual void InitClients(const QString& feedUrl, const QString& portalUrl);
    // The address-book person service, the feed-and-settings responder and the microblog service.
    virtual void StartSessionServices();
    virtual void StopSessionServices();
    virtual void RequestMicroblogPlatforms();

    // The current user.
    virtual void InitCurrentUser(const QString& sysId, const QString& userId, const QString& token, int show);
    virtual void SetCurrentUserToken(const QString& token);
    // The user's own presence code (8 offline when there is no current user).
    virtual int CurrentUserShow();

    // Friends and groups.
    virtual void InitFriends(const QString& sysId);
    virtual void InitGroups();
    virtual void RequestFriendList();
    virtual void RequestGroupList();

    // Messages: the send queue learns whether the network is up (up resends what waits); the
    // secretary's help message for a first login; the resumable transfers broken off earlier.
    virtual void SetMessageNetworkUp(bool up);
    virtual void RequestSecretaryHelp();
    virtual void ResumeTransfers();

    // Process end: unloads the components and stops the framework; true on success.
    virtual bool ShutDownHost();
    // Process end, once the event loop has returned and before the application object goes: stops
    // the HTTP service workers (address book, portal, authentication) and waits for their threads,
    // so that none posts an answer into the ending program or uses the TLS library after its
    // clean-up at exit. Workers that were never started are left alone.
    virtual void StopClients();

private:
    int m_show = 8;
};

// The program's services: the address-book, portal and feed-and-settings clients, the address-book
// person service, the feed-and-settings responder and the microblog service, the current user
// (CUser), the friend manager, the message manager's queue, the resumable uploads and the component
// host. A step whose subsystem is not part of the program (the groups) is skipped and says so in
// the log, once per subsystem and process.
class DefaultLoginServices : public LoginServices
{
public:
    void InitClients(const QString& feedUrl, const QString& portalUrl) override;
    // Stops and starts again the person service (the stranger manager lives while it runs), the
    // feed-and-settings responder and the microblog service (a new worker for the login's gateway
    // address); Stop stops all three.
    void StartSessionServices() override;
    void StopSessionServices() override;
    void RequestMicroblogPlatforms() override;
    void InitGroups() override;
    void RequestGroupList() override;
    // The broken large uploads ask again how much arrived and resume (the hook the program
    // installs; nothing without one).
    void ResumeTransfers() override;
    static void SetTransferResumer(void (*resume)());

    void InitCurrentUser(const QString& sysId, const QString& userId, const QString& token,
                         int show) override;
    void SetCurrentUserToken(const QString& token) override;
    int CurrentUserShow() override;
    // The message manager's send queue and the secretary's help message.
    void SetMessageNetworkUp(bool up) override;
    void RequestSecretaryHelp() override;
};
