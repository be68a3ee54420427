// The SIP registrar and proxy in the operator program ("sip 127.0.0.1:PORT"). Its realm is the operator's
// domain; each account registers with its "sipPassword" of accounts.json, which the login answer
// hands out as "imspwd" beside the registrar's address "voipaddr".
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/sip/SipProxy.h"
#include "operator/sip/SipRegistrar.h"

namespace mireloperator {

class SipOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("sip"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return m_registrar.Port(); }
    void Stop() override { m_registrar.Stop(); }

private:
    mirelpeers::SipRegistrar m_registrar;
    mirelpeers::SipProxy m_proxy{&m_registrar};
};

}  // namespace mireloperator
