// The operator's stream host at its XMPP address ("streamer." followed by the domain): it answers
// the stream-host query with the SOCKS5 proxy it runs (StreamHost.h) and, on an activation from
// the requester, joins the two connections whose destination is the SHA-1 of the stream id, the
// requester's JID and the target's JID (the JIDs as the server knows the accounts).
// Chatlink's file transfer (components/chatlink/message) speaks to it.
//
// Test knobs: what the query is answered with (the host, no host, no query element, an error)
// and holding activations unanswered.
#pragma once

#include "operator/xmpp/StreamHost.h"
#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>

namespace mirelpeers {

class StreamHostModule : public XmppServerModule
{
public:
    enum QueryAnswer { ANSWER_HOST, ANSWER_NO_HOST, ANSWER_NO_QUERY, ANSWER_ERROR };

    // Starts the proxy on 127.0.0.1.
    StreamHostModule();
    ~StreamHostModule() override;

    StreamHost& Proxy() { return *m_proxy; }
    bool Running() const { return m_proxy->Port() != 0; }

    void SetQueryAnswer(QueryAnswer answer) { m_answer = answer; }
    void SetHoldActivation(bool hold) { m_hold = hold; }
    // The port the query names (0: the host's own proxy), to send clients to another SOCKS5 server.
    void SetAdvertisedPort(int port) { m_advertised = port; }
    int Activations() const { return m_activations.load(); }

    // The destination both ends of a stream name (40 lower-case hexadecimal characters).
    static QString Destination(const QString& sid, const QString& requester, const QString& target);

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;

private:
    std::unique_ptr<StreamHost> m_proxy;
    std::atomic<int> m_answer{ANSWER_HOST};
    std::atomic<bool> m_hold{false};
    std::atomic<int> m_activations{0};
    std::atomic<int> m_advertised{0};
};

}  // namespace mirelpeers
