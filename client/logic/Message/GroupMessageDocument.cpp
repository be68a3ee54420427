/*
 * Converts group messages between the program's structures and the group service's XML in two
 * layers. The lower pair maps GroupMessageContent to elements and back; the upper pair fills it
 * from a CMessage for sending and flattens it into GroupMessageFields after receiving. Writing
 * depends on the document's cursor: attributes go to the element added last, and each IntoElem
 * needs its OutOfElem. Reading looks parts up by a path from the root, so their order does not
 * matter. When writing, a null text means an absent part, while an empty one is still written.
 */
#include "client/logic/Message/GroupMessageDocument.h"

#include "client/core/KovTextFunctions.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/GroupAddress.h"
#include "xml/CXML.h"

namespace {

const char kXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

QString Text(const std::string& bytes)
{
    // Passing the length keeps the conversion from ending at a zero byte inside the text.
    return QString::fromUtf8(bytes.c_str(), static_cast<int>(bytes.size()));
}

QByteArray Bytes(const QString& text)
{
    return text.toUtf8();
}

void AddAttr(CXML& document, const char* name, const QString& value)
{
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // for the whole call.
    document.AddAttrib(name, Bytes(value).constData());
}

void AddOptionalAttr(CXML& document, const char* name, const QString& value)
{
    if (!value.isNull())
        AddAttr(document, name, value);
}

// The new element stays the current one, so the attributes that follow belong to it. The two flags
// say which attributes the kind of attachment has; a thumbnail asked for is written even when its
// text is null.
void AddMedia(CXML& document, const char* name, const GroupMediaInfo& media, bool playTime, bool thumbnail)
{
    document.AddElem(name);
    AddAttr(document, "src", media.src);
    AddOptionalAttr(document, "alt", media.alt);
    document.AddAttrib("size", media.size);
    if (playTime)
        document.AddAttrib("playtime", media.playTime);
    if (thumbnail)
        AddAttr(document, "thumbnail", media.thumbnail);
}

bool Found(CXML& document, const char* path)
{
    // A hit leaves the cursor on the element; callers rely on that when they read its data or
    // attributes straight afterwards.
    return document.FindByPath(path, 0) != 0;
}

void ReadAttr(CXML& document, const char* name, QString& into)
{
    // A missing attribute leaves the field at its earlier value.
    if (document.FindAttrib(name))
        into = Text(document.GetAttrib(name));
}

void ReadNumber(CXML& document, const char* name, int& into)
{
    // Leading digits are enough for atoi: "12kb" reads as 12, and a text without a number as 0.
    if (document.FindAttrib(name))
        into = std::atoi(document.GetAttrib(name).c_str());
}

// An attachment's attributes that exist: source, alternative text and size, and the play time and
// thumbnail where the kind has them.
void ReadMedia(CXML& document, const char* path, GroupMediaInfo& media, bool playTime, bool thumbnail)
{
    if (!Found(document, path))
        return;
    ReadAttr(document, "src", media.src);
    ReadAttr(document, "alt", media.alt);
    ReadNumber(document, "size", media.size);
    if (playTime)
        ReadNumber(document, "playtime", media.playTime);
    if (thumbnail)
        ReadAttr(document, "thumbnail", media.thumbnail);
}

}  // namespace

bool WriteGroupMessageDocument(const GroupMessageContent& content, CXML& document)
{
    // Emptied before the ids are checked, so a refusal leaves nothing of an earlier document
    // behind.
    document.SetDoc("");
    // A null sender is allowed and only drops the "from" element, whereas a given sender that
    // ToUserJid turns into null is a refusal. The check below compares both values to tell these
    // cases apart.
    const QString from = content.senderId.isNull() ? QString() : ToUserJid(content.senderId);
    QString to = ToGroupJid(content.groupId);
    const bool refused = (!content.senderId.isNull() && from.isNull()) || to.isNull() ||
                         (!content.privateRecipient.isNull() && !IsBareIdSafe(content.privateRecipient));
    if (refused)
        return false;
    if (!content.privateRecipient.isNull())
        to += QLatin1Char('/') + content.privateRecipient;
    document.AddElem("group");
    document.IntoElem();
    if (!from.isNull())
        document.AddElem("from", Bytes(from).constData());
    document.AddElem("to", Bytes(to).constData());
    if (!content.appExtend.isNull())
        document.AddElem("app-extend", Bytes(content.appExtend).constData());
    document.AddElem("message");
    // Has to come before IntoElem, while "message" is still the element that takes attributes.
    AddAttr(document, "type", content.type);
    document.IntoElem();
    document.AddElem("body", Bytes(content.body).constData());
    // This part nests one level deeper than the others and steps out again at its end; otherwise
    // the attachments after it would land inside "html".
    if (!content.html.isNull()) {
        document.AddElem("html");
        document.IntoElem();
        document.AddElem("body", Bytes(content.html).constData());
        document.AddAttrib("xmlns", kXhtmlNamespace);
        document.OutOfElem();
    }
    if (!content.audio.src.isNull())
        AddMedia(document, "audio", content.audio, true, false);
    if (!content.video.src.isNull())
        AddMedia(document, "video", content.video, true, true);
    if (!content.image.src.isNull())
        AddMedia(document, "image", content.image, false, false);
    // The type decides here, not the texts, so a location message carries all three attributes
    // even when they are null.
    if (content.type == QLatin1String("im-gp-locshare")) {
        document.AddElem("location");
        AddAttr(document, "lo", content.location.longitude);
        AddAttr(document, "la", content.location.latitude);
        AddAttr(document, "desc", content.location.desc);
    }
    if (!content.emoji.ttid.isNull()) {
        document.AddElem("emoji");
        AddOptionalAttr(document, "alt", content.emoji.alt);
        AddAttr(document, "ttid", content.emoji.ttid);
    }
    // The first step leaves "message", the second "group".
    document.OutOfElem();
    document.OutOfElem();
    return true;
}

void ReadGroupMessageDocument(CXML& document, GroupMessageContent& content)
{
    document.ResetPos();
    // The presence of an error code, whatever its value, marks a send result. It must be known
    // before the address is read, because only a received message takes its sender from there.
    const bool isResult = Found(document, "/group/error-code");
    if (Found(document, "/group/from")) {
        const QString from = Text(document.GetData());
        content.groupId = BareIdOf(from);
        if (!isResult) {
            const int slash = from.indexOf(QLatin1Char('/'));
            content.senderId = slash < 0 ? from : from.mid(slash + 1);
        }
    }
    if (Found(document, "/group/ret"))
        content.status = std::atoi(document.GetData().c_str());
    if (Found(document, "/group/id"))
        content.messageId = Text(document.GetData());
    // Searched a second time because the look-ups since the first hit have moved the cursor.
    if (isResult && Found(document, "/group/error-code"))
        content.errorCode = std::atoi(document.GetData().c_str());
    if (Found(document, "/group/error-reason"))
        content.errorReason = Text(document.GetData());
    if (Found(document, "/group/app-extend"))
        content.appExtend = Text(document.GetData());
    if (Found(document, "/group/message"))
        ReadAttr(document, "type", content.type);
    if (Found(document, "/group/message/fgnick"))
        content.senderNick = BoundedPeerText(Text(document.GetData()));
    if (Found(document, "/group/message/body"))
        content.body = Text(document.GetData());
    if (Found(document, "/group/message/html/body/p"))
        content.html = Text(document.GetSubDoc());
    ReadMedia(document, "/group/message/audio", content.audio, true, false);
    // The picture is looked up from the root like the other parts: searched onward from the
    // element found last, a message with nothing but a picture would lose it.
    ReadMedia(document, "/group/message/image", content.image, false, false);
    ReadMedia(document, "/group/message/video", content.video, true, true);
    if (Found(document, "/group/message/location")) {
        ReadAttr(document, "lo", content.location.longitude);
        ReadAttr(document, "la", content.location.latitude);
        ReadAttr(document, "desc", content.location.desc);
    }
    if (Found(document, "/group/message/emoji")) {
        ReadAttr(document, "alt", content.emoji.alt);
        ReadAttr(document, "ttid", content.emoji.ttid);
    }
    if (Found(document, "/group/message/delay") && document.FindAttrib("stamp")) {
        QString stamp = Text(document.GetAttrib("stamp"));
        stamp.replace(QLatin1Char('T'), QLatin1Char(' '));
        stamp.remove(QLatin1Char('Z'));
        content.delayStamp = stamp;
    }
}

bool WriteGroupSendDocument(const CMessage& message, const QString& sender, CXML* document)
{
    GroupMessageContent content;
    // An empty sender must stay null: an empty but non-null id passes the check and would be
    // written as an address made of the suffix alone.
    if (!sender.isEmpty())
        content.senderId = sender;
    content.groupId = message.GetPeerGroupID();
    content.type = message.m_strMsgType;
    content.appExtend = message.m_strMsgType;
    content.body = message.m_strBody;
    // The writer tests the id for null only, so copying an empty one unchecked could add an
    // emoticon element to a plain message.
    if (!message.m_strEmojiTtid.isEmpty()) {
        content.emoji.alt = message.m_strEmojiAlt;
        content.emoji.ttid = message.m_strEmojiTtid;
    }
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    // The writer adds an attachment when its source is not null, so filling at most one source
    // here yields at most one attachment element.
    switch (media.m_eType) {
        case MultiMedia_Image:
            content.image.src = media.m_strUrl;
            break;
        case MultiMedia_Audio:
            content.audio.src = media.m_strUrl;
            content.audio.playTime = media.m_iPlayTime;
            break;
        case MultiMedia_Video:
            content.video.src = media.m_strUrl;
            content.video.playTime = media.m_iPlayTime;
            content.video.thumbnail = media.m_strThumbnailUrl;
            // A size text that is empty or not a number becomes 0.
            content.video.size = static_cast<int>(media.m_strFileSize.toLongLong());
            break;
        default:
            break;
    }
    if (!WriteGroupMessageDocument(content, *document))
        return false;
    // A message sent before goes again under the id of its first send, so a member who got it
    // then can tell the copy.
    if (!message.m_strSeqID.isEmpty()) {
        // The writer has stepped out of "group" by now, so the cursor is put back on it first;
        // AddChildElem then places the id beside "to" and "message".
        document->ResetPos();
        document->FindElem("group");
        document->AddChildElem("id", Bytes(message.m_strSeqID).constData());
    }
    return true;
}

bool ReadGroupMessageDocument(CXML& document, GroupMessageFields& out)
{
    document.ResetPos();
    // The field reader reports no failure and would just find nothing in a foreign document, so
    // the root is tested here, before `out` is touched.
    if (!document.FindElem("group"))
        return false;
    // Starts from defaults, and each field of `out` is assigned below, so no value from an earlier
    // use of `out` survives.
    GroupMessageContent content;
    ReadGroupMessageDocument(document, content);
    out.groupId = content.groupId;
    out.senderId = content.senderId;
    out.id = content.messageId;
    // WriteGroupSendDocument stores the type in both places, which lets a send result, having no
    // message type, still report it.
    out.type = content.type.isEmpty() ? content.appExtend : content.type;
    out.body = content.body;
    // 19 characters are exactly "yyyy-MM-dd hh:mm:ss"; fractions of a second after them are cut
    // off.
    out.time = content.delayStamp.left(19);
    out.image = content.image.src;
    out.audio = content.audio.src;
    // An absent play time or size is 0 in the content and therefore arrives as the text "0", not
    // as an empty one.
    out.audioPlayTime = QString::number(content.audio.playTime);
    out.video = content.video.src;
    out.videoPlayTime = QString::number(content.video.playTime);
    out.videoSize = QString::number(content.video.size);
    out.videoThumbnail = content.video.thumbnail;
    out.locationDesc = content.location.desc;
    out.latitude = content.location.latitude;
    out.longitude = content.location.longitude;
    out.emojiAlt = content.emoji.alt;
    out.emojiTtid = content.emoji.ttid;
    out.errorCode = content.errorCode;
    out.errorReason = content.errorReason;
    return true;
}
