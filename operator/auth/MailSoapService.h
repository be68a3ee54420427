// The local operator's mail service: answers the SOAP 1.1 unread-mail count request at
// ".../NorvaneZorvContactsAPI.asmx" for accounts of the authentication server, whose tokens it
// checks. The SOAPAction header must name the operation in the service's namespace. Answers use
// the "soapenv" prefix; Code "0" with the count in Parameters/Parameter, else a failure code.
// The authentication service client's unread-mail count (client/services/AAS) speaks to it.
#pragma once

#include "operator/auth/AuthServer.h"
#include "operator/auth/HttpPeerServer.h"

namespace mirelpeers {

class MailSoapService
{
public:
    // The namespace of the operation (the client uses the same one).
    static const char kNamespace[];

    explicit MailSoapService(const AuthServer* auth) : m_auth(auth) {}

    HttpPeerAnswer Handle(const HttpPeerRequest& request) const;

    // An answer envelope with the given code, description and (when not null) parameter.
    static QByteArray Envelope(const QString& code, const QString& description, const QString& parameter);

private:
    const AuthServer* m_auth;
};

}  // namespace mirelpeers
