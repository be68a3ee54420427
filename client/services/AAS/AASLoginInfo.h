// The login request record and its document. The document carries the account, a fresh random
// text and a digest of account, password and random text; the password itself never leaves the
// process. Every coding keeps the record's password as the last login password, from which the
// protected answer's key is derived (Msg_AAS2APP_Login). Coding and parsing run on the GUI thread.
//
// Texts are written as UTF-8, the program's protocol text encoding; the digest hashes UTF-8 bytes.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>

class AASLoginInfo : public XmlObj
{
public:
    qint16 timeOut = 30;   // seconds; the worker waits 30000 ms whatever this says
    QString user;          // the account as typed (mobile numbers in "+86" form)
    QString random;        // 10 to 32 characters of [0-9a-zA-Z], new for every login
    QString password;      // as typed; only its digest is sent
    QString version;       // major.minor.build
    quint16 usertype = 0;  // 11 mail address, 10 mobile number, 0 account name
    quint16 clienttype = 1;
    QString vcStr;  // verification code: null omits the element, empty gives an empty one

    // Does nothing; true.
    bool parser(const char* text) override;
    // The request document: root with user, random, secinfo, version, clienttype, pintype,
    // usertype, devtype, requestip (when known) and vcStr (in CDATA). Sets the last login password.
    QString coder() override;
    using XmlObj::coder;

    // The local address towards the authentication server, as `requestip` carries it.
    static QString RequestIp();
};

// SHA-256 upper-hex of user + SHA-256 upper-hex of password + random: 64 characters.
QString MakeAASSecInfo(const QString& user, const QString& password, const QString& random);

// The password of the latest coded login request (GUI thread only).
QString GetLastLoginPassword();
void SetLastLoginPassword(const QString& password);
