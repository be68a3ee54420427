// The login answer record. The server answers either a plain XML error document (never a
// successful login) or the protected form: hexadecimal text of an AES-128 ECB encrypted document
// whose key is the first 16 characters of the upper-hex SHA-256 of the last login password. The
// protected document carries the identity, the token with its lifetime and the server addresses.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Msg_AAS2APP_Login : public XmlObj
{
public:
    QString account;  // filled by the login manager from the request
    bool loginfirsttime = false;
    qint32 ret = 500;  // the answer's return; 500 until one is read
    QString desc;
    QString userid;  // the system id
    QString loginid;
    QString token;
    qint32 expiretime = 0;  // token lifetime in seconds
    QString nduid;
    QString user;  // the account id
    QString lang;
    QMap<QString, QString> serverinfo;

    // True only when a protected answer was opened and parsed; fills what it finds either way.
    bool parser(const char* text) override;

    // The keys of /root/serverinfo, in the order they are read.
    static const QStringList& ServerInfoKeys();
};

// Opens a protected answer with the password: lenient hex decoding (pairs, other characters as 0,
// an odd last character dropped), AES-128 ECB over the whole blocks, text up to the first zero byte.
QByteArray DecodeAASAnswer(const QByteArray& hex, const QString& password);
