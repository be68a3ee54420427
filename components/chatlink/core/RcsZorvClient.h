// chatlink's client object: the XMPP thread and the two state signals through which the services
// learn that the XMPP stream opened or closed. The services reach it through ZorvClient() once the
// main service is initialised.
#pragma once

#include "platform/talkbase/Sigslot.h"

#include <functional>
#include <memory>

namespace buzz {
class AsyncSocket;
class PreXmppAuth;
class XmppClient;
struct XmppClientSettings;
}  // namespace buzz

namespace CHATLINK {

class XmppThread;

class CRcsZorvClient
{
public:
    CRcsZorvClient();
    // Deletes the pump on the XMPP thread, then stops the thread (waiting for it) and deletes it.
    ~CRcsZorvClient();

    // Starts the XMPP thread; false when it cannot be started.
    bool Init();

    // On the XMPP thread: sets the client's login time-out to `loginTimeoutSeconds` and starts the
    // login with the settings, socket and authenticator (both owned from here on).
    void Login(const buzz::XmppClientSettings& settings, buzz::AsyncSocket* socket, buzz::PreXmppAuth* auth,
               int loginTimeoutSeconds);
    // Any thread: asks the XMPP thread to stop the client.
    void Logout();

    XmppThread* Thread() const { return m_thread.get(); }

    // (engine state, client); then (engine state, client, error type, error code). Both fire on the
    // XMPP thread for every state change, in this order.
    sigslot::signal2<int, buzz::XmppClient*> SignalStateChange;
    sigslot::signal4<int, buzz::XmppClient*, int, int> SignalStateChangeDetail;

private:
    std::unique_ptr<XmppThread> m_thread;
};

// The client object of the initialised main service, or null.
CRcsZorvClient* ZorvClient();
void SetZorvClient(CRcsZorvClient* client);

// Runs `fn` on the XMPP thread of the current client and waits for it when that thread runs and
// is not this one; else runs it here. Services end the objects that live on that thread so.
void RunOnXmppThread(const std::function<void()>& fn);

}  // namespace CHATLINK
