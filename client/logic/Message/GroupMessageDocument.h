// The group service's message document, the one coder of it in the program: the send command
// (433) and the two documents that come back, a send result (443, also 4130) and a message
// received in a group (4131). The group logic's message adapter and the message manager both write
// and read it here. Received documents come from the network: every field may be missing.
//
// All texts travel as UTF-8. Besides the message the send command may carry an app-extend text,
// which the service hands back unchanged in the send result; the message manager puts the message
// type there, since a send result holds no message element to read it from.
#pragma once

#include <QtCore/QString>

class CMessage;
class CXML;

// An attachment: where it can be fetched, its alternative text, a thumbnail (video only), the
// size in bytes and the play time (audio and video).
struct GroupMediaInfo
{
    QString src;
    QString alt;
    QString thumbnail;
    int size = 0;
    int playTime = 0;
};

struct GroupLocationInfo
{
    QString longitude;
    QString latitude;
    QString desc;
};

struct GroupEmojiInfo
{
    QString alt;
    QString ttid;
};

// The fields of the document. Texts start null; an optional part is written only when its text
// is not null (the attachments when their source is, the emoticon when its id is).
struct GroupMessageContent
{
    QString senderId;
    QString senderNick;
    QString groupId;
    QString privateRecipient;  // a member's user id for a private message, else null
    QString messageId;
    QString type;  // "im-gp-public", "im-gp-private" or "im-gp-locshare"
    QString body;
    QString html;
    GroupMediaInfo audio;
    GroupMediaInfo image;  // no thumbnail or play time
    GroupMediaInfo video;
    GroupLocationInfo location;
    GroupEmojiInfo emoji;
    QString delayStamp;  // "T" made a space, "Z" removed
    QString appExtend;
    int status = 0;
    int errorCode = 0;
    QString errorReason;
};

// The 433 document of `content` into `document`. False, with `document` emptied, when the sender,
// group or private recipient is not a bare id that may stand in an address.
bool WriteGroupMessageDocument(const GroupMessageContent& content, CXML& document);
// Reads a send result or a received message into `content`; absent parts leave their fields.
void ReadGroupMessageDocument(CXML& document, GroupMessageContent& content);

// What the message manager takes from a received group message or a group send result.
struct GroupMessageFields
{
    QString groupId;   // the node of the group's address
    QString senderId;  // the member's user id (the resource of the sender's group address)
    QString id;
    QString type;  // the message's type, else the app-extend text of a send result
    QString body;
    QString time;  // "yyyy-MM-dd hh:mm:ss", UTC
    QString image;
    QString audio;
    QString audioPlayTime;
    QString video;
    QString videoPlayTime;
    QString videoSize;
    QString videoThumbnail;
    QString locationDesc;
    QString latitude;
    QString longitude;
    QString emojiAlt;
    QString emojiTtid;
    int errorCode = 0;
    QString errorReason;
};

// The 433 input for `message` (sender written only when not empty); false when an id is refused.
bool WriteGroupSendDocument(const CMessage& message, const QString& sender, CXML* document);
// A received group message (0x5016) or a send result (0x5015); false when the root is not "group".
bool ReadGroupMessageDocument(CXML& document, GroupMessageFields& out);
