// The logout request: ends the token on the server. Sent with POST; its answer is read by no one.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>

class AASLogoutInfo : public XmlObj
{
public:
    qint16 timeOut = 30;  // seconds; not read by the worker
    QString msisdn;       // the account id
    QString userid;       // the system id
    QString token;

    // The XML declaration line, then root with msisdn, userid and token.
    QString coder() override;
    using XmlObj::coder;
};
