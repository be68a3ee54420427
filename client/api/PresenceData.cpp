/*
 * Turns a presence record into a "ps" document and back, and show codes into words and back. The
 * writer builds the document step by step around a current element, so its calls must keep their
 * order. The reader does each lookup through Find, which resets the position first, so an absent
 * element only leaves its member as it was. The subscription type and the voip audio are written
 * but not read back.
 */
#include "client/api/PresenceData.h"

#include "client/api/DocumentText.h"
#include "client/core/KovTextFunctions.h"
#include "xml/CXML.h"

#include <string>

using mirelapi::FromDocument;
using mirelapi::ToDocument;

namespace {

// Indexed by PresenceShow code: "dnd" stands at 3, PRESENCE_SHOW_DND. Inserting or moving a word
// shifts the codes of those behind it.
const char* const kShowWords[] = {"",          "away",   "chat",    "dnd",       "busy",      "xa",
                                  "invisible", "online", "offline", "hibernate", "SMS_online"};
constexpr int kShowCount = sizeof(kShowWords) / sizeof(kShowWords[0]);

// Needs a non-null document. After a hit the position stays on the found element, which is where
// the caller's GetData or GetAttrib then reads.
bool Find(CXML* document, const char* path)
{
    document->ResetPos();
    return document->FindByPath(path, 0) != 0;
}

}  // namespace

QString PresenceShowToString(int show)
{
    // Code 0, negative codes and codes past the table give a null text, which the record writer
    // leaves out.
    if (show <= 0 || show >= kShowCount)
        return QString();
    return QString::fromLatin1(kShowWords[show]);
}

int PresenceShowFromString(const QString& word)
{
    for (int code = PRESENCE_SHOW_AWAY; code <= PRESENCE_SHOW_HIBERNATE; ++code) {
        if (word == QLatin1String(kShowWords[code]))
            return code;
    }
    return PRESENCE_SHOW_NONE;
}

std::unique_ptr<CXML> PresenceInfoToXml(const PresenceInfo& info)
{
    std::unique_ptr<CXML> document(new CXML);
    document->AddElem("ps");
    if (!info.m_strFrom.isNull())
        document->AddChildElem("from", ToDocument(info.m_strFrom).c_str());
    if (!info.m_strTo.isNull())
        document->AddChildElem("to", ToDocument(info.m_strTo).c_str());
    document->AddChildElem("presence");
    // Makes "presence" the current element, so the attribute and children below land in it and not
    // in "ps".
    document->IntoElem();
    if (info.m_subscriptionType == 0)
        document->AddAttrib("type", "unsubscribed");
    else if (info.m_subscriptionType == 1)
        document->AddAttrib("type", "subscribed");
    const auto child = [&document](const char* name, const QString& value) {
        if (!value.isNull())
            document->AddChildElem(name, ToDocument(value).c_str());
    };
    child("show", info.m_strShow);
    child("status", info.m_strStatus);
    child("priority", info.m_strPriority);
    // Writes to the child added last, so each call has to follow the AddChildElem it belongs to.
    const auto attr = [&document](const char* name, const QString& value) {
        if (!value.isNull())
            document->AddChildAttrib(name, ToDocument(value).c_str());
    };
    if (!info.m_strNick.isNull() || !info.m_strLogo.isNull() || !info.m_strSign.isNull()) {
        document->AddChildElem("person");
        attr("nick", info.m_strNick);
        attr("logo", info.m_strLogo);
        attr("sign", info.m_strSign);
    }
    child("reason", info.m_strReason);
    if (!info.m_strDeviceType.isNull() || !info.m_strDeviceAudio.isNull() ||
        !info.m_strDeviceVideo.isNull()) {
        document->AddChildElem("device");
        attr("type", info.m_strDeviceType);
        attr("audio", info.m_strDeviceAudio);
        attr("video", info.m_strDeviceVideo);
        // "voip" sits inside "device", so its audio is written only when at least one of the three
        // device texts is set.
        if (!info.m_strVoipAudio.isNull()) {
            document->IntoElem();
            document->AddChildElem("voip");
            document->AddChildAttrib("audio", ToDocument(info.m_strVoipAudio).c_str());
            document->OutOfElem();
        }
    }
    document->OutOfElem();
    return document;
}

std::unique_ptr<PresenceInfo> PresenceInfoFromXml(CXML* document)
{
    std::unique_ptr<PresenceInfo> info(new PresenceInfo);
    if (!document)
        return info;
    if (Find(document, "/ps/from"))
        info->m_strFrom = FromDocument(document->GetData());
    if (Find(document, "/ps/to"))
        info->m_strTo = FromDocument(document->GetData());
    // The type gives a default: a "show" element, read next, replaces "offline" with its own word.
    if (Find(document, "/ps/presence") && document->GetAttrib("type") == "unavailable")
        info->m_strShow = QStringLiteral("offline");
    if (Find(document, "/ps/presence/show"))
        info->m_strShow = FromDocument(document->GetData());
    if (Find(document, "/ps/presence/status"))
        info->m_strStatus = FromDocument(document->GetData());
    if (Find(document, "/ps/presence/sign"))
        info->m_strSign = FromDocument(document->GetData());
    if (Find(document, "/ps/presence/priority"))
        info->m_strPriority = FromDocument(document->GetData());
    // Read after the "sign" element, so with a "person" present its attributes decide the sign.
    if (Find(document, "/ps/presence/person")) {
        info->m_strNick = FromDocument(document->GetAttrib("nick"));
        info->m_strLogo = FromDocument(document->GetAttrib("logo"));
        info->m_strSign = FromDocument(document->GetAttrib("sign"));
    }
    if (Find(document, "/ps/presence/device")) {
        info->m_strDeviceType = FromDocument(document->GetAttrib("type"));
        info->m_strDeviceAudio = FromDocument(document->GetAttrib("audio"));
        info->m_strDeviceVideo = FromDocument(document->GetAttrib("video"));
    }
    if (Find(document, "/ps/presence/reason"))
        info->m_strReason = FromDocument(document->GetData());
    info->m_strNick = BoundedPeerText(info->m_strNick);
    info->m_strStatus = BoundedPeerText(info->m_strStatus);
    info->m_strSign = BoundedPeerText(info->m_strSign);
    return info;
}
