// The records of the feed-and-settings server's settings requests and answers that the server-side
// settings send and receive: the short-message do-not-disturb rule, the offline-message policy and
// the common configuration. Between the service API and its worker, and inside the result events,
// the rule and policy records travel in their byte-stream form (the fields in declaration order,
// nothing else, but for the two records whose order is given with their byte forms); the common configuration
// travels as XML text, and its answer as a delivery document that joins the request and the server's answer,
// read with the parsers here.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>

// Do-not-disturb rule request: operation 1 add, 2 delete, 3 query, 4 modify the time span, 5 set
// status "disabled", 6 set status "enabled". Times are "0000-00-00 HH:mm" in UTC.
class ShortMessageDND : public XmlObj
{
public:
    quint16 timeout = 30;  // seconds
    QString spare;
    QString beginTime;
    QString endTime;
    QString ruleId;
    qint32 operation = 0;
    QString userName;  // the user's system id

    // The envelope "root" with "strSCCUserName" and, as CDATA, the "services" document of the
    // operation (svcId 100006, property "filter_rule").
    QString coder() override;
    using XmlObj::coder;
};

// Answer to a set: the request as sent, the return code, a text not used here, the rule id.
class Msg_CAB2APP_ShortMessageDNDRst : public XmlObj
{
public:
    ShortMessageDND request;
    QString retCode;
    QString retDesc;  // "-1" when the answer was empty
    QString ruleId;

    // "result" with "retCode" and, in the "retInfo" document, the property's "id".
    bool parser(const char* text) override;
};

// Answer to a query: the user's filter rule. The time slots are "begin-end" in UTC.
class Msg_SMSDND_FilterRule : public XmlObj
{
public:
    ShortMessageDND request;
    QString retCode;
    QString ruleId;
    QString ruleType;
    QString effectiveMode;
    QString timeSlots;
    QString status;  // "enabled" or "disabled"
    QString updateTime;
    QString filterAction;

    // As the set answer, then the rule's children of the property.
    bool parser(const char* text) override;
};

// Offline-message policy: 5 offline messages are received on the PC, 3 they are not.
class MODIFY_MSG_POLICY : public XmlObj
{
public:
    qint32 timeout = 30;
    QString serverAddress;  // the feed-and-settings server's rif address
    QString userName;       // the user id
    qint32 policy = 0;

    // The envelope with the "services" document (svcId 100005, property "policies" holding
    // "pc_receiving_policy").
    QString coder() override;
    using XmlObj::coder;
};

class MODIFY_MSG_POLICY_RES : public XmlObj
{
public:
    MODIFY_MSG_POLICY request;
    QString retCode;
    QString retInfo;

    // "retCode" and "retInfo" of the root; false for an empty text.
    bool parser(const char* text) override;
};

class QUERY_MSG_POLICY : public XmlObj
{
public:
    qint32 timeout = 30;
    QString serverAddress;
    QString userName;

    // The envelope with the "services" query of the "policies" property.
    QString coder() override;
    using XmlObj::coder;
};

class QUERY_MSG_POLICY_RES : public XmlObj
{
public:
    QUERY_MSG_POLICY request;
    QString retCode;
    qint32 policy = 0;

    // "/result/retCode" and "pc_receiving_policy" of the "retInfo" document; false for an empty
    // text.
    bool parser(const char* text) override;
};

// The common configuration; -1 means a value is not given.
class OSE_CommonConfig : public XmlObj
{
public:
    QString account;
    qint32 rejectFeed = -1;
    qint32 acceptStrangerIM = -1;
    qint32 autoConfirm = -1;

    // "CommonSetting" with "account" and one "setting" ("name", "value") per given value, in the
    // order rejectFeed, acceptStrangerIM, autoConfirm.
    QString coder() override;
    using XmlObj::coder;
    // Reads a "CommonSetting" document; false without that root. A value that is no number
    // reads as 0; unknown names are skipped.
    bool parser(const char* text) override;
};

class OSE_SetCommonConfigResult : public XmlObj
{
public:
    qint32 resultCode = -1;
    QString resultDesc;

    // Reads a "result" document (attributes, replaced by child elements of the same names);
    // false without that root.
    bool parser(const char* text) override;
};

class OSE_QueryCommonConfigResult : public XmlObj
{
public:
    qint32 resultCode = -1;
    QString resultDesc;
    OSE_CommonConfig config;

    // As the set result, then the "setting" children of "result" into `config`.
    bool parser(const char* text) override;
};

// The query document of the common configuration: "QueryCommonSetting" with the account and the
// three setting names.
QString MakeQueryCommonConfigXml(const QString& account);

QDataStream& operator<<(QDataStream& out, const ShortMessageDND& r);
QDataStream& operator>>(QDataStream& in, ShortMessageDND& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_ShortMessageDNDRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_ShortMessageDNDRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_SMSDND_FilterRule& r);
QDataStream& operator>>(QDataStream& in, Msg_SMSDND_FilterRule& r);
QDataStream& operator<<(QDataStream& out, const MODIFY_MSG_POLICY& r);
QDataStream& operator>>(QDataStream& in, MODIFY_MSG_POLICY& r);
QDataStream& operator<<(QDataStream& out, const MODIFY_MSG_POLICY_RES& r);
QDataStream& operator>>(QDataStream& in, MODIFY_MSG_POLICY_RES& r);
QDataStream& operator<<(QDataStream& out, const QUERY_MSG_POLICY& r);
QDataStream& operator>>(QDataStream& in, QUERY_MSG_POLICY& r);
QDataStream& operator<<(QDataStream& out, const QUERY_MSG_POLICY_RES& r);
QDataStream& operator>>(QDataStream& in, QUERY_MSG_POLICY_RES& r);
