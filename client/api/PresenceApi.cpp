#include "client/api/PresenceApi.h"

#include "client/api/ApiLog.h"
#include "client/api/DocumentText.h"
#include "client/api/PresenceData.h"
#include "client/api/XmppApi.h"
#include "client/core/KovEventMgr.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

using mirelapi::FromDocument;

namespace {

enum { kPublish = 201, kUnavailable = 202, kAddFriend = 203, kAuthToFriend = 204, kDelFriend = 205 };

// Runs a presence command; 0 when its "ret" is 0, else -1.
int RunCommand(const char* function, int commandId, CXML* input)
{
    API_TRACE(function);
    CXML output;
    XSExecuteCommand(XMPP_PRESENCE_ID, commandId, input, &output);
    mirelapi::LogDocument(function, function, input->GetDoc());
    mirelapi::LogDocument(function, function, output.GetDoc());
    return DecodePsCxmlReturnCode(&output) == 0 ? 0 : -1;
}

int PostPresence(int eventId, const char* name, CXML* document)
{
    const std::string text = document ? document->GetDoc() : std::string();
    mirelapi::LogDocument(name, name, text);
    PostEventToAPP(eventId, 1000, text.data(), static_cast<qint32>(text.size()));
    return 0;
}

}  // namespace

std::unique_ptr<CXML> PSPresenceInfo::coder() const
{
    PresenceInfo record;
    record.m_strShow = PresenceShowToString(m_iShow);
    record.m_strStatus = m_strStatus;
    record.m_strPriority = m_strPriority;
    record.m_strNick = m_strNick;
    record.m_strLogo = m_strLogo;
    record.m_strSign = m_strSign;
    record.m_strDeviceType = m_strDeviceType;
    record.m_strDeviceAudio = m_strDeviceAudio;
    record.m_strDeviceVideo = m_strDeviceVideo;
    record.m_strVoipAudio = QStringLiteral("true");
    return PresenceInfoToXml(record);
}

std::unique_ptr<CXML> PSAddFriendRequest::coder() const
{
    PresenceInfo record;
    record.m_strFrom = m_strFrom;
    record.m_strTo = m_strTo;
    record.m_strNick = m_strNick;
    record.m_strLogo = m_strLogo;
    record.m_strReason = m_strReason;
    return PresenceInfoToXml(record);
}

bool PSAddFriendRequest::parser(CXML* document)
{
    const std::unique_ptr<PresenceInfo> record = PresenceInfoFromXml(document);
    m_strFrom = record->m_strFrom;
    m_strTo = record->m_strTo;
    m_strNick = record->m_strNick;
    m_strLogo = record->m_strLogo;
    m_strReason = record->m_strReason;
    return true;
}

std::unique_ptr<CXML> PSDelFriendRequest::coder() const
{
    PresenceInfo record;
    record.m_strFrom = m_strFrom;
    record.m_strTo = m_strTo;
    return PresenceInfoToXml(record);
}

bool PSDelFriendRequest::parser(CXML* document)
{
    const std::unique_ptr<PresenceInfo> record = PresenceInfoFromXml(document);
    m_strFrom = record->m_strFrom;
    m_strTo = record->m_strTo;
    return true;
}

std::unique_ptr<CXML> PSAuthFriendRequest::coder() const
{
    PresenceInfo record;
    record.m_strFrom = m_strFrom;
    record.m_strTo = m_strTo;
    record.m_subscriptionType = m_agree;
    return PresenceInfoToXml(record);
}

bool PSAuthFriendRequest::parser(CXML* document)
{
    if (!document)
        return true;
    mirelapi::TextAtPath(document, "/ps/from", &m_strFrom);
    mirelapi::TextAtPath(document, "/ps/to", &m_strTo);
    mirelapi::TextAtPath(document, "/ps/presence/occasion", &m_strOccasion);
    document->ResetPos();
    if (document->FindElem("ps")) {
        const std::string type = document->GetAttrib("type");
        if (type == "unsubscribed")
            m_agree = 0;
        else if (type == "subscribed")
            m_agree = 1;
    }
    return true;
}

bool PSFriendStatus::parser(CXML* document)
{
    const std::unique_ptr<PresenceInfo> record = PresenceInfoFromXml(document);
    m_strFrom = record->m_strFrom;
    m_iShow = PresenceShowFromString(record->m_strShow);
    m_strStatus = record->m_strStatus;
    m_strPriority = record->m_strPriority;
    m_strNick = record->m_strNick;
    m_strLogo = record->m_strLogo;
    m_strSign = record->m_strSign;
    m_strDeviceType = record->m_strDeviceType;
    m_strDeviceAudio = record->m_strDeviceAudio;
    m_strDeviceVideo = record->m_strDeviceVideo;
    return true;
}

bool PSOperateResult::parser(CXML* document)
{
    if (!document)
        return true;
    mirelapi::TextAtPath(document, "/ps/from", &m_strFrom);
    mirelapi::TextAtPath(document, "/ps/to", &m_strTo);
    QString code;
    m_iErrorCode = mirelapi::TextAtPath(document, "/ps/error-code", &code) ? code.toInt(nullptr, 10) : 0;
    mirelapi::TextAtPath(document, "/ps/error-reason", &m_strErrorReason);
    return true;
}

int DecodePsCxmlReturnCode(CXML* output)
{
    if (!output)
        return -1;
    output->ResetPos();
    if (!output->FindByPath("/ps/ret"))
        return -1;
    return FromDocument(output->GetData()).toInt(nullptr, 10);
}

extern "C" {

int PS_PublishPresence(int, const PSPresenceInfo& info)
{
    const PSPresenceInfo copy = info;
    return RunCommand("PS_PublishPresence", kPublish, copy.coder().get());
}

int PS_Unavailable()
{
    CXML input;
    input.AddElem("ps");
    return RunCommand("PS_Unavailable", kUnavailable, &input);
}

int PS_AddFriend(int, const PSAddFriendRequest& request)
{
    const PSAddFriendRequest copy = request;
    return RunCommand("PS_AddFriend", kAddFriend, copy.coder().get());
}

int PS_AuthToFriend(int, const PSAuthFriendRequest& request)
{
    const PSAuthFriendRequest copy = request;
    return RunCommand("PS_AuthToFriend", kAuthToFriend, copy.coder().get());
}

int PS_DelFriend(int, const PSDelFriendRequest& request)
{
    const PSDelFriendRequest copy = request;
    return RunCommand("PS_DelFriend", kDelFriend, copy.coder().get());
}

}  // extern "C"

namespace PSCALLBACK {

int FriendStatus_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::FriendStatus_Ntf");
    return PostPresence(PS_EVENT_FRIEND_STATUS, "FriendStatus_Ntf", document);
}

int Unavailable_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::Unavailable_Ntf");
    if (document) {
        document->ResetPos();
        if (document->FindByPath("/ps/presence")) {
            document->AddAttrib("type", "unavailable");
        } else {
            document->ResetPos();
            if (document->FindElem("ps")) {
                document->AddChildElem("presence");
                document->AddChildAttrib("type", "unavailable");
            }
        }
    }
    return PostPresence(PS_EVENT_FRIEND_STATUS, "Unavailable_Ntf", document);
}

int AddFriend_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::AddFriend_Ntf");
    return PostPresence(PS_EVENT_ADD_FRIEND, "AddFriend_Ntf", document);
}

int AddRespones_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::AddRespones_Ntf");
    return PostPresence(PS_EVENT_ADD_RESPONSE, "AddRespones_Ntf", document);
}

int AuthRequest_Ntf(const char*, int notifyId, CXML* document)
{
    static const char kFn[] = "PSCALLBACK::AuthRequest_Ntf";
    API_TRACE(kFn);
    if (document) {
        API_LOG(API_LOG_ERR, kFn, "AuthRequest_Ntf\n%s", document->GetDoc().c_str());
        const char* type = notifyId == 4100 ? "subscribed" : notifyId == 4101 ? "unsubscribed" : nullptr;
        document->ResetPos();
        if (type && document->FindElem("ps"))
            document->AddAttrib("type", type);
    }
    return PostPresence(PS_EVENT_AUTH_REQUEST, "AuthRequest_Ntf", document);
}

int ConfirmRespones_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::ConfirmRespones_Ntf");
    return PostPresence(PS_EVENT_CONFIRM_RESPONSE, "ConfirmRespones_Ntf", document);
}

int DelRespones_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::DelRespones_Ntf");
    return PostPresence(PS_EVENT_DEL_RESPONSE, "DelRespones_Ntf", document);
}

int DelFriend_Ntf(const char*, int, CXML* document)
{
    API_TRACE("PSCALLBACK::DelFriend_Ntf");
    return PostPresence(PS_EVENT_DEL_FRIEND, "DelFriend_Ntf", document);
}

}  // namespace PSCALLBACK
