// The portal's account requests and their answers: the invitation to register, the password
// change, the verification code of a binding, binding and unbinding a mobile number or mail
// address, and the number-section query. Each request codes the XML document that the portal
// worker posts; each answer parses the document the server returns. Between the API and the worker,
// and inside the result events, the records travel in their byte-stream form: the fields in
// declaration order, nothing else.
//
// Answer texts are read as UTF-8 throughout, the encoding of every protocol document here.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>
#include <QtCore/QVector>

// Invitation of numbers to register (0xA001).
class Request_Invite_User : public XmlObj
{
public:
    quint16 timeout = 30;  // seconds
    QString token;         // travels with the request, never sent
    QString account;       // the inviter's user id
    QString displayName;   // the inviter's name shown in the invitation
    QString destUser;      // the invited numbers as one text
    QString inviteType;    // a decimal number as text; callers put "0"

    // <root> account, displayName, destUser, inviteType (unsigned decimal) </root> and one blank.
    QString coder() override;
    using XmlObj::coder;
};

// The outcome for one invited number; a new one holds three empty (not null) texts.
class Res_Invite_DesUser
{
public:
    QString destUser = QLatin1String("");
    QString retCode = QLatin1String("");
    QString retDesc = QLatin1String("");
};

class Res_Invite_User : public XmlObj
{
public:
    Request_Invite_User request;  // the request as sent, filled by the worker
    QString retCode;
    QString retDesc;
    QVector<Res_Invite_DesUser> qvecUserRes;

    // result/retCode, retDesc, inviteRetInfos/InviteRetInfo*; false for a missing or empty text.
    bool parser(const char* text) override;
};

// Password change (0xA002); the document carries only the digests of the passwords.
class Modify_User_Pwd : public XmlObj
{
public:
    qint32 timeout = 30;
    QString token;
    QString spare1;
    QString spare2;
    QString account;
    QString oldPasswd;  // as typed
    QString newPasswd;  // as typed

    // <root> account, oldPasswd, newPasswd </root>, each password as its upper-case SHA-256 hex.
    QString coder() override;
    using XmlObj::coder;
};

class Modify_PWD_RES : public XmlObj
{
public:
    Modify_User_Pwd request;  // the request as sent, filled by the worker
    QString retCode;
    QString retDesc;

    // root/retCode, retDesc; false for a missing or empty text.
    bool parser(const char* text) override;
};

// Verification code for a binding (0xA003).
class struGetBindIdentity : public XmlObj
{
public:
    quint32 timeout = 30;
    QString spare1;
    QString MSISDN;    // the number that receives the code
    QString operType;  // "0" binding, "1" cancelling a binding, "2"
    QString spare2;

    // Declaration, then <root> MSISDN, operType </root>.
    QString coder() override;
    using XmlObj::coder;
};

// Binding of a mobile number or a mail address (0xA004).
class struBindInfo : public XmlObj
{
public:
    quint32 timeout = 30;
    bool isEmail = false;
    QString spare;
    QString account;
    QString MSISDN;            // mobile only
    QString verificationCode;  // mobile only
    QString displayName;       // mail only
    QString emailAddr;         // mail only

    // Declaration, then <root> account and either displayName, emailAddr (mail) or MSISDN,
    // verificationCode (mobile) </root>, and one blank.
    QString coder() override;
    using XmlObj::coder;
};

// Cancelling a binding (0xA005).
class struCancelBind : public XmlObj
{
public:
    quint32 timeout = 30;
    QString account;
    QString operType;          // "0" mobile number, "1" mail address, "2"
    QString verificationCode;  // empty for a mail address

    // <root> account, operType, verificationCode </root>.
    QString coder() override;
    using XmlObj::coder;
};

// Answer of 0xA003, 0xA004 and 0xA005.
class struReturn : public XmlObj
{
public:
    QString target;  // filled by the worker
    QString retCode;
    QString retDesc;
    QString stcode;
    bool isEmail = false;  // filled by the worker

    // result/retCode, retDesc, stcode; a missing text sets retCode "-1" and gives false.
    bool parser(const char* text) override;
};

// Number-section query of a mobile number (0xA006).
class struQueryRNSMSSection : public XmlObj
{
public:
    quint32 timeout = 30;
    QString mobile;

    // <root> mobile </root>.
    QString coder() override;
    using XmlObj::coder;
};

class Res_Query_RNSMS_Section : public XmlObj
{
public:
    QString retCode;
    QString retDesc;
    QString provName;
    QString cityName;

    // result/retCode, retDesc, provName, cityName; a missing text, or one without retCode, sets
    // retCode "-1"; false only for a missing text.
    bool parser(const char* text) override;
};

QDataStream& operator<<(QDataStream& out, const Request_Invite_User& r);
QDataStream& operator>>(QDataStream& in, Request_Invite_User& r);
QDataStream& operator<<(QDataStream& out, const Res_Invite_DesUser& r);
QDataStream& operator>>(QDataStream& in, Res_Invite_DesUser& r);
QDataStream& operator<<(QDataStream& out, const Res_Invite_User& r);
QDataStream& operator>>(QDataStream& in, Res_Invite_User& r);
QDataStream& operator<<(QDataStream& out, const Modify_User_Pwd& r);
QDataStream& operator>>(QDataStream& in, Modify_User_Pwd& r);
QDataStream& operator<<(QDataStream& out, const Modify_PWD_RES& r);
QDataStream& operator>>(QDataStream& in, Modify_PWD_RES& r);
QDataStream& operator<<(QDataStream& out, const struGetBindIdentity& r);
QDataStream& operator>>(QDataStream& in, struGetBindIdentity& r);
QDataStream& operator<<(QDataStream& out, const struBindInfo& r);
QDataStream& operator>>(QDataStream& in, struBindInfo& r);
QDataStream& operator<<(QDataStream& out, const struCancelBind& r);
QDataStream& operator>>(QDataStream& in, struCancelBind& r);
QDataStream& operator<<(QDataStream& out, const struReturn& r);
QDataStream& operator>>(QDataStream& in, struReturn& r);
QDataStream& operator<<(QDataStream& out, const struQueryRNSMSSection& r);
QDataStream& operator>>(QDataStream& in, struQueryRNSMSSection& r);
QDataStream& operator<<(QDataStream& out, const Res_Query_RNSMS_Section& r);
QDataStream& operator>>(QDataStream& in, Res_Query_RNSMS_Section& r);
