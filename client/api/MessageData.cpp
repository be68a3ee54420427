#include "client/api/MessageData.h"

#include "client/api/DocumentText.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/FunctionTrace.h"
#include "xml/CXML.h"

#include <cctype>
#include <climits>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

void AddChild(CXML* document, const char* name, const QString& value)
{
    document->AddElem(name, ToDocument(value).c_str());
}

void SetAttr(CXML* document, const char* name, const QString& value)
{
    document->AddAttrib(name, ToDocument(value).c_str());
}

QString Attr(const CXML* document, const char* name)
{
    return FromDocument(document->GetAttrib(name));
}

// The first child of that name under the current parent, whatever was found before.
bool FindFromStart(CXML* document, const char* name)
{
    document->ResetMainPos();
    return document->FindElem(name) != 0;
}

#define MESSAGEDATA_TRACE(name) FunctionTrace trace_(RcsFunctionLogHandle(), name, __FILE__, __LINE__)

}  // namespace

int MessageDataLeadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

bool MessageSendMsgRequest::coder(CXML* document) const
{
    MESSAGEDATA_TRACE("MessageSendMsgRequest::coder");
    if (!document)
        return true;
    document->InsertElem("im");
    document->IntoElem();
    AddChild(document, "from", m_strFrom);
    AddChild(document, "to", m_strTo);
    if (!m_strReport.isEmpty())
        AddChild(document, "report", m_strReport);
    if (!m_strEarlierId.isEmpty())
        AddChild(document, "id", m_strEarlierId);
    document->AddElem("message");
    SetAttr(document, "type", m_strType);
    document->IntoElem();
    AddChild(document, "body", m_strBody);
    if (m_strType == QLatin1String("im-locshare")) {
        document->AddElem("location");
        SetAttr(document, "lo", m_strLongitude);
        SetAttr(document, "la", m_strLatitude);
        SetAttr(document, "desc", m_strLocationDesc);
    }
    if (!m_strEmojiTtid.isEmpty()) {
        document->AddElem("emoji");
        SetAttr(document, "alt", m_strEmojiAlt);
        SetAttr(document, "ttid", m_strEmojiTtid);
    }
    if (!m_addresses.isEmpty()) {
        document->AddElem("addresses");
        document->IntoElem();
        for (const QPair<QString, QString>& address : m_addresses) {
            document->AddElem("address");
            document->AddAttrib("type", "to");
            SetAttr(document, "jid", address.first);
            SetAttr(document, "desc", address.second);
        }
        document->OutOfElem();
    }
    if (!m_strPerson.isEmpty()) {
        document->AddElem("person");
        if (!m_strNick.isEmpty())
            SetAttr(document, "nick", m_strNick);
        if (!m_strLogo.isEmpty())
            SetAttr(document, "logo", m_strLogo);
        if (!m_strSign.isEmpty())
            SetAttr(document, "sign", m_strSign);
    }
    if (!m_strImage.isEmpty() || !m_strAudio.isEmpty() || !m_strVideo.isEmpty())
        document->AddElem("html");
    if (!m_strAudio.isEmpty()) {
        document->AddElem("audio");
        SetAttr(document, "src", m_strAudio);
        if (!m_strSize.isEmpty())
            SetAttr(document, "size", m_strSize);
        if (!m_strPlayTime.isEmpty())
            SetAttr(document, "playtime", m_strPlayTime);
    }
    if (!m_strImage.isEmpty()) {
        document->AddElem("image");
        SetAttr(document, "src", m_strImage);
        if (!m_strSize.isEmpty())
            SetAttr(document, "size", m_strSize);
    }
    if (!m_strVideo.isEmpty()) {
        document->AddElem("video");
        SetAttr(document, "src", m_strVideo);
        if (!m_strSize.isEmpty())
            SetAttr(document, "size", m_strSize);
        if (!m_strPlayTime.isEmpty())
            SetAttr(document, "playtime", m_strPlayTime);
        SetAttr(document, "thumbnail", m_strThumbnail);
    }
    document->OutOfElem();
    document->OutOfElem();
    return true;
}

bool MessageSendReadReport::coder(CXML* document) const
{
    MESSAGEDATA_TRACE("MessageSendReadReport::coder");
    if (!document)
        return true;
    document->InsertElem("im");
    document->IntoElem();
    AddChild(document, "from", m_strFrom);
    AddChild(document, "id", m_strId);
    AddChild(document, "to", m_strTo);
    AddChild(document, "report", m_strReport);
    document->OutOfElem();
    return true;
}

bool MessageSendReadResponse::coder(CXML* document) const
{
    MESSAGEDATA_TRACE("MessageSendReadResponse::coder");
    if (!document)
        return true;
    document->InsertElem("im");
    document->IntoElem();
    AddChild(document, "to", m_strTo);
    AddChild(document, "id", m_strId);
    document->OutOfElem();
    return true;
}

bool MessageRecvdMessage::parser(CXML* document)
{
    MESSAGEDATA_TRACE("MessageRecvdMessage::parser");
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem("message") && !document->FindByPath("/im/message"))
        return false;
    m_strMsgId = Attr(document, "id");
    m_strFrom = Attr(document, "from");
    m_strType = Attr(document, "type");
    document->IntoElem();
    if (FindFromStart(document, "location")) {
        m_strLongitude = Attr(document, "lo");
        m_strLatitude = Attr(document, "la");
        m_strLocationDesc = Attr(document, "desc");
    }
    if (FindFromStart(document, "body"))
        m_strBody = FromDocument(document->GetData());
    if (FindFromStart(document, "emoji")) {
        m_strEmojiAlt = Attr(document, "alt");
        m_strEmojiTtid = Attr(document, "ttid");
    }
    if (FindFromStart(document, "audio")) {
        m_strAudio = Attr(document, "src");
        m_strSize = Attr(document, "size");
        m_strPlayTime = Attr(document, "playtime");
    }
    if (FindFromStart(document, "image")) {
        m_strImage = Attr(document, "src");
        m_strSize = Attr(document, "size");
    }
    if (FindFromStart(document, "video")) {
        m_strVideo = Attr(document, "src");
        m_strSize = Attr(document, "size");
        m_strPlayTime = Attr(document, "playtime");
        m_strThumbnail = Attr(document, "thumbnail");
    }
    if (FindFromStart(document, "person")) {
        m_strPerson = QStringLiteral("person");
        m_strNick = Attr(document, "nick");
        m_strLogo = Attr(document, "logo");
        m_strSign = Attr(document, "sign");
        m_strMobile = Attr(document, "mobile");
        m_strEmail = Attr(document, "email");
    }
    if (FindFromStart(document, "reasoncode"))
        m_reasonCode = MessageDataLeadingInt(document->GetData());
    if (FindFromStart(document, "delay")) {
        QString stamp = Attr(document, "stamp");
        stamp.replace(QLatin1Char('T'), QLatin1Char(' '));
        stamp.remove(QLatin1Char('Z'));
        m_strDelayStamp = stamp;
    }
    document->OutOfElem();
    std::string report;
    if (document->GetDataByPath("/im/report", report))
        m_strReport = FromDocument(report);
    return true;
}

bool MessageRecvdMessage::ShowsNothing() const
{
    return m_strBody.isEmpty() && m_strImage.isEmpty() && m_strAudio.isEmpty() && m_strVideo.isEmpty() &&
           m_strEmojiTtid.isEmpty() && m_strLatitude.isEmpty() && m_strLongitude.isEmpty();
}

bool NoticeRecvdNotice::parser(CXML* document)
{
    MESSAGEDATA_TRACE("NoticeRecvdNotice::parser");
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem("im"))
        return false;
    document->IntoElem();
    if (document->FindElem("from"))
        m_strFrom = FromDocument(document->GetData());
    if (document->FindElem("to"))
        m_strTo = FromDocument(document->GetData());
    if (document->FindElem("id"))
        m_strMsgId = FromDocument(document->GetData());
    if (!FindFromStart(document, "message"))
        return true;
    document->IntoElem();
    if (FindFromStart(document, "body"))
        m_strBody = FromDocument(document->GetData());
    if (FindFromStart(document, "request"))
        m_strRequestType = Attr(document, "type");
    struct Media
    {
        const char* name;
        int kind;
    };
    for (const Media& media :
         {Media{"audio", MEDIA_VOICE}, Media{"image", MEDIA_PICTURE}, Media{"video", MEDIA_VIDEO}}) {
        if (!FindFromStart(document, media.name) || document->GetAttrib("src").empty())
            continue;
        m_mediaKind = media.kind;
        m_strSrc = Attr(document, "src");
        m_strAlt = Attr(document, "alt");
        m_strSize = Attr(document, "size");
        if (media.kind != MEDIA_PICTURE)
            m_strPlayTime = Attr(document, "playtime");
        if (media.kind == MEDIA_VIDEO)
            m_strThumbnail = Attr(document, "thumbnail");
        break;
    }
    return true;
}

bool MessageSendMessageResponse::parser(CXML* document)
{
    MESSAGEDATA_TRACE("MessageSendMessageResponse::parser");
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem("im"))
        return false;
    document->IntoElem();
    struct Field
    {
        const char* name;
        QString* value;
    };
    for (const Field& f : {Field{"from", &m_strFrom}, Field{"to", &m_strTo}, Field{"id", &m_strId},
                           Field{"error-code", &m_strErrorCode}, Field{"error-reason", &m_strErrorReason}}) {
        if (document->FindElem(f.name))
            *f.value = FromDocument(document->GetData());
    }
    return true;
}

bool GroupMessageSendMessageResponse::parser(CXML* document)
{
    MESSAGEDATA_TRACE("GroupMessageSendMessageResponse::parser");
    if (!document)
        return false;
    document->ResetPos();
    std::string value;
    if (document->GetDataByPath("/group/from", value))
        m_strFrom = FromDocument(value);
    if (document->GetDataByPath("/group/id", value))
        m_strId = FromDocument(value);
    if (document->GetDataByPath("/group/error-code", value))
        m_strErrorCode = FromDocument(value);
    return true;
}

bool MessageRecvReadReport::parser(CXML* document)
{
    MESSAGEDATA_TRACE("MessageRecvReadReport::parser");
    if (!document)
        return false;
    document->ResetPos();
    if (!document->FindElem("im"))
        return false;
    document->IntoElem();
    if (document->FindElem("from"))
        m_strFrom = FromDocument(document->GetData());
    if (document->FindElem("id"))
        m_strId = FromDocument(document->GetData());
    if (document->FindElem("report"))
        m_strReport = FromDocument(document->GetData());
    return true;
}

void VoIPMessage::reset()
{
    m_strEventType.clear();
    m_strRemoteId.clear();
    m_sessionId = -1;
    m_role = -1;
    m_netQuality = -1;
    m_errorCode = -1;
}

bool VoIPMessage::parser(CXML* document)
{
    MESSAGEDATA_TRACE("VoIPMessage::parser");
    if (!document)
        return false;
    document->ResetPos();
    const bool rooted = document->FindElem("rcs-voip") != 0;
    document->IntoElem();
    if (!document->FindElem("event"))
        return false;
    m_strEventType = Attr(document, "type");
    document->IntoElem();
    if (document->FindElem("session-id"))
        m_sessionId = MessageDataLeadingInt(document->GetData());
    if (document->FindElem("remote-id"))
        m_strRemoteId = FromDocument(document->GetData());
    if (document->FindElem("role"))
        m_role = MessageDataLeadingInt(document->GetData());
    if (document->FindElem("net-quality"))
        m_netQuality = MessageDataLeadingInt(document->GetData());
    if (document->FindElem("error-code"))
        m_errorCode = MessageDataLeadingInt(document->GetData());
    return rooted;
}
