// The unread-mail count: a SOAP 1.1 request to the operator's mail service and its answer. Both
// records also travel in byte-stream form (the request on the worker queue, the answer inside the
// result event).
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>

// The mail service's namespace; the SOAP action is this followed by "CheckUserUnreadMailNum".
extern const char kMailServiceNamespace[];
// The endpoint file below the mail address.
extern const char kMailServiceEndpoint[];

class struGetUnReadEmail : public XmlObj
{
public:
    quint32 timeOut = 1000;  // seconds
    QString zorvId;          // the account id
    QString token;
    QString mailUrl;  // not read by the worker
    QString port;     // not read by the worker
    QString soapAction;

    // The SOAP envelope with CheckUserUnreadMailNum holding zorvId, then token.
    QString coder() override;
    using XmlObj::coder;

    // The SOAP action of the unread-count request.
    static QString DefaultSoapAction();
};

// Byte-stream form: time-out, token, zorvId, mail URL, port, SOAP action (token before zorvId).
QDataStream& operator<<(QDataStream& out, const struGetUnReadEmail& record);
QDataStream& operator>>(QDataStream& in, struGetUnReadEmail& record);

class struGetUnReadEmailRes : public XmlObj
{
public:
    QString code;
    QString description;
    QString parameter;  // the number of unread mails

    // True once the answer's Parameters element was reached (Parameter inside it is optional).
    // The path uses the prefixes as written: soapenv:Envelope, soapenv:Body, ...
    bool parser(const char* text) override;
};

// Byte-stream form: code, description, parameter.
QDataStream& operator<<(QDataStream& out, const struGetUnReadEmailRes& record);
QDataStream& operator>>(QDataStream& in, struGetUnReadEmailRes& record);
