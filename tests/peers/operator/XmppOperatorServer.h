// The operator's XMPP server in the operator program, with the accounts of accounts.json.
#pragma once

#include "tests/peers/operator/OperatorServer.h"
#include "tests/peers/xmpp/XmppServer.h"

namespace mireloperator {

class XmppOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("xmpp"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return m_server.Port(); }
    void Stop() override { m_server.Stop(); }

private:
    mirelpeers::XmppServer m_server;
};

}  // namespace mireloperator
