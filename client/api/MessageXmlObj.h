// The small documents of file transfer, new-mail notices and chatlink's log path: the common base
// of their records, the records (each written or read as one root with one child per member, in
// member order), and the reader of a mail notice's body line.
//
// Every member crosses as UTF-8 (the documents between the program and its components are UTF-8).
// A reader looks for the children one after the other, so a child that stands before one already
// found is not seen; chatlink writes them in this order.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QString>

#include <string>

class CXML;

class MessageXmlObj : public XmlObj
{
public:
    using XmlObj::coder;
    // Reads nothing from text: false.
    bool parser(const char* text) override;
    // Reads the record from the document; the base reads nothing: true.
    virtual bool parser(CXML* document);
    // Writes the record into an empty document; the base writes nothing: true.
    virtual bool coder(CXML* document);
    // The request body as 8-bit text; the base gives the empty text.
    virtual std::string buildStr();
};

// Input of command 301.
class MessageSendFile : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strFrom;
    QString m_strTo;
    QString m_strFile;
};

// Output of command 301.
class MessageSendFileResult : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strRet;
    QString m_strSessionId;
    QString m_strFileSize;
};

// Input of command 302.
class MessageAcceptFileTrans : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
    QString m_strFileName;
    QString m_strOffset;
};

// Input of command 303.
class MessageRejectFileTrans : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
};

// Input of command 304.
class MessageCancelFileTrans : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
};

// Output of commands 302, 303 and 304.
class MessageFileRequestOutParam : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strRet;
};

// Notification 4096: a file offered. Name, size, date and hash are attributes of "file".
class MessageFileInvite : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strFrom;
    QString m_strTo;
    QString m_strSessionId;
    QString m_strFileName;
    QString m_strFileSize;
    QString m_strFileDate;
    QString m_strFileHash;
};

// Notification 4097.
class MessageFileAcceptedNotify : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
    QString m_strOffset;
};

// Notification 4098.
class MessageFileState : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
    QString m_strBytes;
};

// Notification 4100: further offers of the peer "from" are declined as busy.
class MessageFileOffersDeclined : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strFrom;
};

// Notification 4099.
class MessageCloseFileTransNotify : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strSessionId;
    QString m_strStatusCode;
    QString m_strReason;
};

// Notification 4110; the body stands in "message".
class MessageNtfEMail : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strFrom;
    QString m_strTo;
    QString m_strId;
    QString m_strBody;
};

// Input of chatlink's command 1 (root "xmpp").
class StruSetXmppLog : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strLogPath;
};

// Output of chatlink's command 1.
class StruSetXmppLogOut : public MessageXmlObj
{
public:
    bool parser(CXML* document) override;
    bool coder(CXML* document) override;
    QString m_strRet;
};

// What the message API hands back to the chat window after command 301 (never a document).
struct MessageSendFileResultEvent
{
    QString m_strRet;
    QString m_strSessionId;
    QString m_strFileSize;
    QString m_strMsgToId;
    QString m_strFilename;
};

// The seven comma-separated fields of a mail notice's body.
struct MailNoticeInfo
{
    QString m_fields[7];
};

// Splits a mail notice's body into its seven fields: false for an empty body, a body without a
// comma or one that starts with a comma. A comma right after a backslash belongs to its field
// (with the backslash); fields the text does not reach are empty, text after the seventh is
// dropped.
bool ParseMailNoticeBody(MailNoticeInfo& info, const QString& body);
// Takes the next field off the front of `rest`.
QString NextMailField(QString& rest);
