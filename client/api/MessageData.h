// The main program's side of the message service's documents: the writers of the send-message,
// send-receipt and message-answer commands and the readers of the incoming message, receipt, send
// result and notice notifications, the group send result and the VoIP event document.
//
// Every field crosses as UTF-8: the documents between the program and its components are UTF-8
// throughout, so identifiers, URLs and numbers are written and read the same way as the texts.
#pragma once

#include "client/core/XmlObj.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class CXML;

// One one-to-one message to send (command 312).
class MessageSendMsgRequest : public XmlObj
{
public:
    using XmlObj::coder;
    // Writes the command document into an empty document; always true.
    bool coder(CXML* document) const;

    QString m_strMsgId;  // the local message id, not written
    // The component's id of an earlier send of this message, written as "id": a message sent
    // again goes under the id it went under first.
    QString m_strEarlierId;
    QString m_strLogicText1;
    QString m_strFrom;
    QString m_strTo;
    QString m_strBody;
    QString m_strType;
    QString m_strReport;
    QString m_strAudio;
    QString m_strVideo;
    QString m_strVideoFrame;  // the local thumbnail file, not written
    QString m_strThumbnail;
    QString m_strImage;
    QString m_strPlayTime;
    QString m_strSize;
    QString m_strLogicText2;
    // The emoji texts and the seven texts from the card on start empty, not null; the others null.
    QString m_strEmojiAlt = QStringLiteral("");
    QString m_strEmojiTtid = QStringLiteral("");
    QString m_strLogicText3;
    QList<QPair<QString, QString>> m_addresses;  // (JID, description)
    QString m_strPerson = QStringLiteral("");    // "person" when a sender card goes with the message
    QString m_strNick = QStringLiteral("");
    QString m_strLogo = QStringLiteral("");
    QString m_strSign = QStringLiteral("");
    QString m_strLocationDesc = QStringLiteral("");
    QString m_strLatitude = QStringLiteral("");
    QString m_strLongitude = QStringLiteral("");
};

// A receipt to send (command 313).
class MessageSendReadReport : public XmlObj
{
public:
    using XmlObj::coder;
    bool coder(CXML* document) const;

    QString m_strFrom;    // own JID
    QString m_strId;      // the acknowledged message
    QString m_strTo;      // the partner
    QString m_strReport;  // "received", "read" or "recvandread"
};

// The answer to a message (command 314).
class MessageSendReadResponse : public XmlObj
{
public:
    using XmlObj::coder;
    bool coder(CXML* document) const;

    QString m_strTo;
    QString m_strId;
};

// An incoming message (notification 4106, or a bare "message" element). Each child of the message
// is looked up from the first child on, so the order in which the sender wrote them does not
// matter.
class MessageRecvdMessage : public XmlObj
{
public:
    using XmlObj::parser;
    // False when the document is absent or holds no message.
    bool parser(CXML* document);
    // Neither a text nor a medium, sticker or place: a state (typing, say) or an empty message.
    bool ShowsNothing() const;

    QString m_strMsgId;
    QString m_strFrom;
    QString m_strTo;  // never filled
    QString m_strBody;
    QString m_strType;
    QString m_strReport;
    QString m_strAudio;
    QString m_strVideo;
    QString m_strImage;
    QString m_strPlayTime;
    QString m_strThumbnail;
    QString m_strSize;
    QString m_strDelayStamp;  // "date time": the stamp with "T" as a space and without "Z"
    QString m_strPerson;      // "person" when a sender card came with the message
    QString m_strNick;
    QString m_strLogo;
    QString m_strSign;
    QString m_strMobile;
    QString m_strEmail;
    int m_reasonCode = -1;
    QString m_strLocationDesc;
    QString m_strLatitude;
    QString m_strLongitude;
    QString m_strEmojiAlt;
    QString m_strEmojiTtid;
};

// A notice (notification 4112).
class NoticeRecvdNotice : public XmlObj
{
public:
    enum MediaKind { MEDIA_PICTURE = 1, MEDIA_VOICE = 2, MEDIA_VIDEO = 3 };

    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strMsgId;
    QString m_strFrom;
    QString m_strTo;
    QString m_strBody;
    QString m_strRequestType;
    QString m_strSrc;
    QString m_strAlt;
    QString m_strSize;
    QString m_strPlayTime;
    QString m_strThumbnail;
    int m_mediaKind = 0;  // meaningful only with a non-empty m_strSrc
};

// The result of sending a one-to-one message (notification 4111).
class MessageSendMessageResponse : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strFrom;
    QString m_strTo;
    QString m_strId;
    QString m_strErrorCode;  // "0": sent
    QString m_strErrorReason;
};

// The result of sending a group message (the group service's 443).
class GroupMessageSendMessageResponse : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strFrom;
    QString m_strId;
    QString m_strErrorCode;
};

// An incoming receipt (notification 4107).
class MessageRecvReadReport : public XmlObj
{
public:
    using XmlObj::parser;
    bool parser(CXML* document);

    QString m_strId;
    QString m_strFrom;
    QString m_strReport;
    QString m_strText4;
    QString m_strText5;
    QString m_strText6;
    QString m_strText7;
};

// An event of the program's own VoIP client (root "rcs-voip").
class VoIPMessage
{
public:
    VoIPMessage() { reset(); }
    // False when the document is absent or its root is not "rcs-voip" (the rest is read anyway).
    bool parser(CXML* document);
    void reset();

    QString m_strEventType;
    int m_sessionId;
    QString m_strRemoteId;
    int m_role;
    int m_netQuality;
    int m_errorCode;
};

// The leading decimal number of a text (leading blanks and one sign allowed), 0 without one.
int MessageDataLeadingInt(const std::string& text);
