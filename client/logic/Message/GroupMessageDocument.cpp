#include "client/logic/Message/GroupMessageDocument.h"

#include "client/core/ClientConfig.h"
#include "client/logic/Message/CMessage.h"
#include "xml/CXML.h"

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
}

QString ChildText(CXML& document, const char* name)
{
    document.ResetMainPos();
    return document.FindElem(name) ? Utf8(document.GetData()) : QString();
}

QString Attr(CXML& document, const char* name)
{
    return Utf8(document.GetAttrib(name));
}

}  // namespace

void WriteGroupSendDocument(const CMessage& message, const QString& sender, CXML* document)
{
    document->SetDoc("");
    document->AddElem("group");
    document->IntoElem();
    if (!sender.isEmpty())
        document->AddElem("from", sender.toUtf8().constData());
    document->AddElem("to", (message.GetPeerGroupID() + GetGroupXmppDomain()).toUtf8().constData());
    document->AddElem("app-extend", message.m_strMsgType.toUtf8().constData());
    document->AddElem("message");
    document->SetAttrib("type", message.m_strMsgType.toUtf8().constData());
    document->IntoElem();
    document->AddElem("body", message.m_strBody.toUtf8().constData());
    if (!message.m_strEmojiTtid.isEmpty()) {
        document->AddElem("emoji");
        document->SetAttrib("alt", message.m_strEmojiAlt.toUtf8().constData());
        document->SetAttrib("ttid", message.m_strEmojiTtid.toUtf8().constData());
    }
    const CMultiMediaInfo& media = message.m_multiMediaInfo;
    const QByteArray url = media.m_strUrl.toUtf8();
    const QByteArray playTime = QByteArray::number(media.m_iPlayTime);
    switch (media.m_eType) {
        case MultiMedia_Image:
            document->AddElem("image");
            document->SetAttrib("src", url.constData());
            break;
        case MultiMedia_Audio:
            document->AddElem("audio");
            document->SetAttrib("src", url.constData());
            document->SetAttrib("playtime", playTime.constData());
            break;
        case MultiMedia_Video:
            document->AddElem("video");
            document->SetAttrib("src", url.constData());
            document->SetAttrib("playtime", playTime.constData());
            document->SetAttrib("thumbnail", media.m_strThumbnailUrl.toUtf8().constData());
            document->SetAttrib("size", QByteArray::number(media.m_strFileSize.toLongLong()).constData());
            break;
        default:
            break;
    }
    document->OutOfElem();
    document->OutOfElem();
}

bool ReadGroupMessageDocument(CXML& document, GroupMessageFields& out)
{
    document.ResetPos();
    if (!document.FindElem("group"))
        return false;
    document.IntoElem();
    const QString from = ChildText(document, "from");
    const int at = from.indexOf(QLatin1Char('@'));
    out.groupId = at < 0 ? from : from.left(at);
    const int slash = from.indexOf(QLatin1Char('/'));
    out.senderId = slash < 0 ? QString() : from.mid(slash + 1);
    out.id = ChildText(document, "id");
    out.errorCode = ChildText(document, "error-code").toInt();
    out.errorReason = ChildText(document, "error-reason");
    out.type = ChildText(document, "app-extend");
    document.ResetMainPos();
    if (!document.FindElem("message"))
        return true;
    const QString type = Attr(document, "type");
    if (!type.isEmpty())
        out.type = type;
    document.IntoElem();
    out.body = ChildText(document, "body");
    document.ResetMainPos();
    if (document.FindElem("image"))
        out.image = Attr(document, "src");
    document.ResetMainPos();
    if (document.FindElem("audio")) {
        out.audio = Attr(document, "src");
        out.audioPlayTime = Attr(document, "playtime");
    }
    document.ResetMainPos();
    if (document.FindElem("video")) {
        out.video = Attr(document, "src");
        out.videoPlayTime = Attr(document, "playtime");
        out.videoSize = Attr(document, "size");
        out.videoThumbnail = Attr(document, "thumbnail");
    }
    document.ResetMainPos();
    if (document.FindElem("location")) {
        out.locationDesc = Attr(document, "desc");
        out.latitude = Attr(document, "la");
        out.longitude = Attr(document, "lo");
    }
    document.ResetMainPos();
    if (document.FindElem("emoji")) {
        out.emojiAlt = Attr(document, "alt");
        out.emojiTtid = Attr(document, "ttid");
    }
    document.ResetMainPos();
    if (document.FindElem("delay")) {
        QString stamp = Attr(document, "stamp");
        stamp.replace(QLatin1Char('T'), QLatin1Char(' '));
        stamp.remove(QLatin1Char('Z'));
        out.time = stamp.left(19);
    }
    document.OutOfElem();
    return true;
}
