// The group service's message documents as the message manager reads and writes them: the send
// command (433) with the message element and the message type also carried as the command's
// app-extend text, which the service hands back in the send result; the send result; and a
// received group message (the service's document with the message stanza inside). The documents
// come from the component, whose input comes from the network: every field may be missing.
#pragma once

#include <QtCore/QString>

class CMessage;
class CXML;

// What the manager takes from a received group message or a group send result.
struct GroupMessageFields
{
    QString groupId;   // the node of the group's address
    QString senderId;  // the member's user id (the resource of the sender's group address)
    QString id;
    QString type;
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

// The 433 input for `message` (sender written only when not empty).
void WriteGroupSendDocument(const CMessage& message, const QString& sender, CXML* document);
// A received group message (0x5016) or a send result (0x5015); false when the root is not "group".
bool ReadGroupMessageDocument(CXML& document, GroupMessageFields& out);
