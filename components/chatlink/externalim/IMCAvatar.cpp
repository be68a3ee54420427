/*
 * Runs the avatar service between the command process and the XMPP client: it requests friends'
 * pictures, publishes the own picture and passes on what the server pushes about a publication.
 * OnRegStateChange opens and closes the service, with state 3 storing the client, connecting the
 * commands and starting the push task, and state 5 undoing this. GetAvatar and Publish turn a
 * parsed command into a request task that takes over the parameters. When the task reports its
 * outcome, OnGetAvatar or OnPublish builds a document from it and sends it out through
 * NotifyAvatar.
 */
#include "components/chatlink/externalim/IMCAvatar.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/core/ServiceSupport.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/externalim/AvatarParam.h"
#include "components/chatlink/externalim/IMCAvatarProcess.h"
#include "platform/compframe/XSFrame.h"
#include "platform/talkbase/Base64.h"
#include "xml/CXML.h"

#include <memory>
#include <vector>

namespace IMCAVATAR {

namespace {

const char NS_AVATAR_GET[] = "rcs:avatar:get";
const char NS_AVATAR_DATA[] = "urn:xmpp:avatar:data";
const buzz::StaticQName QN_AVATAR_GET_QUERY = {NS_AVATAR_GET, "query"};
const buzz::StaticQName QN_AVATAR_GET_ITEM = {NS_AVATAR_GET, "item"};
const buzz::StaticQName QN_AVATAR_DATA = {NS_AVATAR_DATA, "data"};
const buzz::StaticQName QN_NOTI_SUCCESS = {"rcs:avatar:noti:success", "query"};
const buzz::StaticQName QN_NOTI_ERROR = {"rcs:avatar:noti:error", "query"};
const buzz::StaticQName QN_AVATAR_JID = {"", "jid"};
const buzz::StaticQName QN_AVATAR_PICTURE_TYPE = {"", "type"};
const buzz::StaticQName QN_AVATAR_PATH = {"", "path"};
const buzz::StaticQName QN_AVATAR_VERSION = {"", "avatar-version"};

void NotifyAvatar(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kImcAvatarId, id, document, 0);
}

}  // namespace

// ---- push task ----

CIMCAvatarPushTask::CIMCAvatarPushTask(buzz::XmppTaskParentInterface* parent)
    : buzz::ReceiveTask(parent, buzz::XmppEngine::HL_TYPE)
{
}

bool CIMCAvatarPushTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_IQ)
        return false;
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    // Only get and set are requests that call for an answer; result and error iqs are answers
    // themselves and must not be answered again.
    if (type != buzz::STR_GET && type != buzz::STR_SET)
        return false;
    if (!stanza->FirstNamed(QN_NOTI_SUCCESS) && !stanza->FirstNamed(QN_NOTI_ERROR))
        return false;
    // A push whose sender fails this check is not taken, so this task neither reports nor answers
    // it.
    return CHATLINK::IsTrustedPushSender(GetClient(), stanza->Attr(buzz::QN_FROM));
}

void CIMCAvatarPushTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string from = stanza->Attr(buzz::QN_FROM);
    // WantsStanza accepts a stanza only with one of the two queries, so the error query exists
    // whenever the success query does not. If both are present, success wins.
    if (const buzz::XmlElement* success = stanza->FirstNamed(QN_NOTI_SUCCESS))
        SignalPublished(from, success);
    else
        SignalPublishFailed(from, stanza->FirstNamed(QN_NOTI_ERROR));
    // An iq get or set has to be answered, so a result with the request's id goes back whichever
    // of the two was reported.
    std::unique_ptr<buzz::XmlElement> result(MakeIqResult(stanza));
    SendStanza(result.get());
}

// ---- service ----

void CIMCAvatar::Reset()
{
    ConnectCommands(false);
    m_client = nullptr;
    m_lastState = 0;
    m_pushTask = nullptr;
}

void CIMCAvatar::ConnectCommands(bool connect)
{
    if (connect) {
        m_process->SignalGetAvatar.connect(this, &CIMCAvatar::GetAvatar);
        m_process->SignalPublish.connect(this, &CIMCAvatar::Publish);
    } else {
        m_process->SignalGetAvatar.disconnect(this);
        m_process->SignalPublish.disconnect(this);
    }
}

void CIMCAvatar::OnRegStateChange(int state, buzz::XmppClient* client)
{
    // Without this check a repeated 3 would connect the commands a second time and start another
    // push task.
    if (state == m_lastState)
        return;
    if (state == 3) {
        m_client = client;
        ConnectCommands(true);
        // With a null client the commands are connected all the same, but GetAvatar and Publish
        // then discard what they receive.
        if (client) {
            m_pushTask = new CIMCAvatarPushTask(client);
            m_pushTask->SignalPublished.connect(this, &CIMCAvatar::OnAvatarPublish);
            m_pushTask->SignalPublishFailed.connect(this, &CIMCAvatar::OnAvatarPublishFailed);
            m_pushTask->Start();
        }
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        // The teardown runs only when 5 follows 3 or 4; after another state, 5 is merely recorded.
        m_client = nullptr;
        ConnectCommands(false);
        if (m_pushTask) {
            // The signals are cut before Abort so that nothing the task does while ending reaches
            // this service.
            m_pushTask->SignalPublished.disconnect(this);
            m_pushTask->SignalPublishFailed.disconnect(this);
            m_pushTask->Abort();
            m_pushTask = nullptr;
        }
    }
    m_lastState = state;
}

void CIMCAvatar::GetAvatar(CAvatarGetFndAvatarParam* parameters)
{
    if (!m_client) {
        // The handler owns the parameters it is given, so it has to free them when no task will
        // take them over. No notification is sent in this case.
        delete parameters;
        return;
    }
    // GiveNamespace dereferences the query, so this relies on parameters that still hold one, as a
    // Parse that returned 0 leaves them.
    buzz::XmlElement* query = parameters->TakeQuery();
    EXTERNALIM::GiveNamespace(query, NS_AVATAR_GET);
    // From here on the task owns the parameters and lends them to OnGetAvatar with the outcome;
    // they must not be deleted here any more.
    CIMCAvatarOutTask* task =
        new CIMCAvatarOutTask(m_client, buzz::STR_GET, parameters->m_to, query, parameters);
    // Connecting comes before Start so that an outcome raised early is not lost.
    task->SignalResult.connect(this, &CIMCAvatar::OnGetAvatar);
    task->Start();
}

void CIMCAvatar::Publish(CAvatarPublishParam* parameters)
{
    if (!m_client) {
        delete parameters;
        return;
    }
    // The query is held here until the task takes it, so the early return below frees it along
    // with the parameters.
    std::unique_ptr<buzz::XmlElement> query(parameters->TakeQuery());
    buzz::XmlElement* data = query ? EXTERNALIM::FirstByLocalName(query.get(), "data") : nullptr;
    if (!data) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "pDataElement == NULL");
        delete parameters;
        return;
    }
    // The query and its data child belong to different namespaces, so each is set on its own. The
    // lookup above goes by local name because the parser builds data without a namespace.
    EXTERNALIM::GiveNamespace(query.get(), "rcs:avatar:update");
    EXTERNALIM::GiveNamespace(data, NS_AVATAR_DATA);
    CIMCAvatarOutTask* task =
        new CIMCAvatarOutTask(m_client, buzz::STR_SET, parameters->m_to, query.release(), parameters);
    task->SignalResult.connect(this, &CIMCAvatar::OnPublish);
    task->Start();
}

void CIMCAvatar::NotifyPreProcess(int kind, const buzz::XmlElement* stanza,
                                  const CAvatarOperateParam* parameters, int replacedCode, CXML* document)
{
    EXTERNALIM::BuildResultDocument("imcavatar", kind, stanza, parameters->m_to, parameters->m_appExtend,
                                    replacedCode, document);
}

// Drops everything from the last @ and turns the first \40, the JID escape for an @ inside the
// local part, back into the character: a\40b@c gives a@b. A string without an @ is used whole.
std::string CIMCAvatar::FriendFileBase(const std::string& jid)
{
    const size_t at = jid.rfind('@');
    std::string name = at == std::string::npos ? jid : jid.substr(0, at);
    const size_t escaped = name.find("\\40");
    if (escaped != std::string::npos)
        name.replace(escaped, 3, "@");
    return name;
}

// For the JID a@b the type image/jpeg gives a.jpg and image/png gives a.png.
std::string CIMCAvatar::FriendFileName(const std::string& jid, const std::string& type)
{
    // A JPEG picture keeps the short extension that picture files carry (.jpg).
    return EXTERNALIM::PictureFileName(FriendFileBase(jid),
                                       type == "image/jpeg" ? std::string("image/jpg") : type);
}

bool CIMCAvatar::WriteData(const std::string& bytes, const std::string& folder, const std::string& fileName,
                           std::string* fullPath)
{
    int error = 0;
    bool openFailed = false;
    if (EXTERNALIM::WritePictureFile(folder, fileName, bytes, false, fullPath, &error, &openFailed))
        return true;
    // openFailed only chooses the log text. A refused file name also lands here, with EINVAL as
    // the error.
    if (openFailed)
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "File error: cannot create/open the file. [ErrorCode = %d]", error);
    else
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "File error: file write failed. [ErrorCode = %d]", error);
    return false;
}

// Works in two passes: the first writes the pictures and remembers their paths, the second changes
// the answer. A failure therefore returns with the answer untouched, although files written before
// it stay in the folder. An item without data, or with an empty type or text, is skipped; an empty
// jid, text that decodes to nothing or a failed write ends the whole call with false.
bool CIMCAvatar::SaveImage(buzz::XmlElement* answer, const std::string& folder)
{
    buzz::XmlElement* query = answer ? answer->FirstNamed(QN_AVATAR_GET_QUERY) : nullptr;
    if (!query) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Param error: element 'query' is null");
        return false;
    }
    buzz::XmlElement* item = query->FirstNamed(QN_AVATAR_GET_ITEM);
    if (!item) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Param error: element 'item' is null");
        return false;
    }
    std::vector<std::pair<buzz::XmlElement*, std::string>> saved;
    for (; item; item = item->NextNamed(QN_AVATAR_GET_ITEM)) {
        const std::string& jid = item->Attr(QN_AVATAR_JID);
        if (jid.empty()) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "Parser error: attribute 'jid' is empty");
            return false;
        }
        const buzz::XmlElement* data = item->FirstNamed(QN_AVATAR_DATA);
        if (!data)
            continue;
        const std::string& type = data->Attr(QN_AVATAR_PICTURE_TYPE);
        const std::string& text = data->BodyText();
        if (type.empty() || text.empty()) {
            CHATLINK_LOG(CHATLINK::LOG_WARNING, "data/type is empty or data/bodytext is empty");
            continue;
        }
        const std::string bytes = talk_base::Base64::DecodeLenient(text);
        if (bytes.empty())
            return false;
        std::string path;
        if (!WriteData(bytes, folder, FriendFileName(jid, type), &path))
            return false;
        CHATLINK_LOG(CHATLINK::LOG_INFO, "strFullPath:%s", path.c_str());
        saved.emplace_back(item, path);
    }
    // Only saved items are changed: of three items where the second has no data, the first and
    // third get a path in place of their data and the second goes out as it came.
    for (auto& s : saved) {
        s.first->AddAttr(QN_AVATAR_PATH, s.second);
        s.first->ClearNamedChildren(QN_AVATAR_DATA);
    }
    return true;
}

void CIMCAvatar::OnGetAvatar(int kind, CAvatarOperateParam* parameters, const buzz::XmlElement* stanza)
{
    // The cast holds because GetAvatar, which connects this handler, passes parameters of exactly
    // this type.
    CAvatarGetFndAvatarParam* get = static_cast<CAvatarGetFndAvatarParam*>(parameters);
    int replaced = 0;
    std::unique_ptr<buzz::XmlElement> answer;
    if (kind == 0 && stanza) {
        // The stanza is const and only lent to this handler, so SaveImage works on a copy that it
        // may edit.
        answer.reset(new buzz::XmlElement(*stanza));
        // The parser checked the folder too, but it may have vanished while the request was under
        // way. In that case nothing is saved and the answer's query is reported as received.
        if (EXTERNALIM::PathIsAbsent(get->m_avatarPath)) {
            replaced = 2112;
        } else if (!SaveImage(answer.get(), get->m_avatarPath)) {
            replaced = 2113;
            answer.reset();  // the answer's query goes out unchanged
        }
    }
    CXML document;
    // A replaced value of 0 leaves the outcome's own code in place, which is also the case for
    // requests that failed.
    NotifyPreProcess(kind, answer ? answer.get() : stanza, parameters, replaced, &document);
    NotifyAvatar(NOTIFY_GET_AVATAR, &document);
}

void CIMCAvatar::OnPublish(int kind, CAvatarOperateParam* parameters, const buzz::XmlElement* stanza)
{
    CXML document;
    NotifyPreProcess(kind, stanza, parameters, 0, &document);
    // The version is an attribute of the iq itself, so BuildResultDocument does not carry it over.
    // An avatar-version of 7 is appended as a query element whose avatar-version child has the
    // text 7.
    if (kind == 0 && stanza) {
        buzz::XmlElement query(buzz::QName(std::string(), "query"));
        buzz::XmlElement* version = new buzz::XmlElement(buzz::QName(std::string(), "avatar-version"));
        version->SetBodyText(stanza->Attr(QN_AVATAR_VERSION));
        query.AddElement(version);
        EXTERNALIM::AppendToRoot(&document, query.Str());
    }
    // A failed publication is notified as well, just without the version.
    NotifyAvatar(NOTIFY_PUBLISH, &document);
}

void CIMCAvatar::OnAvatarPublish(const std::string& from, const buzz::XmlElement* query)
{
    CXML document;
    EXTERNALIM::BuildPushDocument("imcavatar", from, query, &document);
    NotifyAvatar(NOTIFY_PUBLISH_PUSH, &document);
}

// Uses the same notification id as a successful push; the error-code element under the root marks
// the failure. The code is 2102 whatever the push contains.
void CIMCAvatar::OnAvatarPublishFailed(const std::string& from, const buzz::XmlElement* query)
{
    CXML document;
    document.AddElem("imcavatar");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("error-code", 2102);
    // The reason is optional: without a text child in the query, error-reason is left out.
    if (const buzz::XmlElement* text = query ? EXTERNALIM::FirstByLocalName(query, "text") : nullptr)
        document.AddChildElem("error-reason", text->BodyText().c_str());
    NotifyAvatar(NOTIFY_PUBLISH_PUSH, &document);
}

}  // namespace IMCAVATAR
