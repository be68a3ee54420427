#include "components/chatlink/message/FileTransManager.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmppClient.h"
#include "components/chatlink/engine/XmppClientSettings.h"
#include "components/chatlink/message/FileTransSession.h"
#include "components/chatlink/message/FileTransXmppClient.h"
#include "components/chatlink/message/MessageProcess.h"
#include "platform/compframe/XSFrame.h"
#include "platform/talkbase/Filesystem.h"
#include "platform/talkbase/Helpers.h"
#include "platform/talkbase/Thread.h"
#include "xml/CXML.h"

#include <vector>

namespace MESSAGE {

namespace {

struct ClosedNote
{
    int id;
    int code;
    std::string text;
};

void Notify(int id, CXML* document)
{
    XSExpressNotify(CHATLINK::kMessageId, id, document, 0);
}

}  // namespace

std::string SafeFileName(const std::string& offered)
{
    const size_t slash = offered.find_last_of("/\\");
    std::string name = slash == std::string::npos ? offered : offered.substr(slash + 1);
    std::string clean;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            clean += c;
    }
    if (clean.size() > 255) {
        size_t cut = 255;
        // Never cut inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
            --cut;
        clean.resize(cut);
    }
    if (clean.empty() || clean == "." || clean == "..")
        clean = "file";
    return clean;
}

CFileTransManager::CFileTransManager() = default;

CFileTransManager::~CFileTransManager()
{
    DisconnectCommands();
    if (m_listener) {
        m_listener->SignalGone.disconnect(this);
        m_listener->SignalFileInvite.disconnect(this);
        m_listener->SignalFileCancel.disconnect(this);
        m_listener->SignalSocks5Request.disconnect(this);
        m_listener = nullptr;
    }
    DestroySessions();
    DestroyStreamHostList();
    m_query.reset();
}

void CFileTransManager::SetProcess(CMessageProcess* process)
{
    DisconnectCommands();
    m_process = process;
}

void CFileTransManager::ConnectCommands()
{
    if (!m_process || m_commandsConnected)
        return;
    m_process->SignalFileSend.connect(this, &CFileTransManager::Send);
    m_process->SignalFileAccept.connect(this, &CFileTransManager::Accept);
    m_process->SignalFileReject.connect(this, &CFileTransManager::Reject);
    m_process->SignalFileCancel.connect(this, &CFileTransManager::Cancel);
    m_process->SignalFileClearSessions.connect(this, &CFileTransManager::ClearAllDoneSessions);
    m_commandsConnected = true;
}

void CFileTransManager::DisconnectCommands()
{
    if (!m_process || !m_commandsConnected)
        return;
    m_process->SignalFileSend.disconnect(this);
    m_process->SignalFileAccept.disconnect(this);
    m_process->SignalFileReject.disconnect(this);
    m_process->SignalFileCancel.disconnect(this);
    m_process->SignalFileClearSessions.disconnect(this);
    m_commandsConnected = false;
}

void CFileTransManager::OnRegisterStateChange(int state, buzz::XmppClient* client)
{
    if (state == m_lastState) {
        CHATLINK_LOG(CHATLINK::LOG_DEBUG, "RegisterState is not changed!");
        return;
    }
    if (state == 3 && client) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "STATE_OPEN");
        m_client = client;
        // The stream binds no resource: the account's JID is what the server names us by, and
        // what the peers and the stream host see as our address.
        const buzz::Jid bound = client->jid();
        const buzz::Jid own = bound.IsEmpty() ? client->OwnJid().BareJid() : bound;
        m_localJid = own.Str();
        m_domain = own.domain();
        CHATLINK_LOG(CHATLINK::LOG_INFO, "JidLocal = %s", m_localJid.c_str());
        m_thread = talk_base::Thread::Current();
        QueryStreamHost();
    } else if (state == 5 && (m_lastState == 3 || m_lastState == 4)) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "STATE_CLOSED");
        DisconnectCommands();
        if (m_listener) {
            m_listener->SignalGone.disconnect(this);
            m_listener->Abort(true);
            m_listener = nullptr;
        }
        m_query.reset();
        m_declined.clear();
        DestroySessions();
        DestroyStreamHostList();
        m_client = nullptr;
    }
    m_lastState = state;
}

void CFileTransManager::QueryStreamHost()
{
    if (!m_client)
        return;
    m_query.reset(new CQueryStreamHostXmlImpl(&m_hosts));
    m_query->SignalStreamHosts.connect(this, &CFileTransManager::OnQueryStreamHostResponse);
    CQueryStreamHostIqTask* task = new CQueryStreamHostIqTask(m_client, "streamer." + m_domain);
    task->SignalResult.connect(this, &CFileTransManager::OnQueryStreamHostResult);
    task->Start();
}

void CFileTransManager::OnQueryStreamHostResult(const buzz::XmlElement* stanza)
{
    if (m_query)
        m_query->Parser(stanza);
}

void CFileTransManager::OnQueryStreamHostResponse(StreamHostList*)
{
    StartListenFileInvite();
    ConnectCommands();
}

void CFileTransManager::StartListenFileInvite()
{
    if (!m_client || m_listener)
        return;
    m_listener = new CFileInviteListenTask(m_client);
    m_listener->SignalFileInvite.connect(this, &CFileTransManager::OnFileInvite);
    m_listener->SignalFileCancel.connect(this, &CFileTransManager::OnFileCancel);
    m_listener->SignalSocks5Request.connect(this, &CFileTransManager::OnSocks5Request);
    m_listener->SignalGone.connect(this, &CFileTransManager::OnListenerGone);
    m_listener->Start();
}

std::string CFileTransManager::NewStreamId()
{
    std::string random;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (talk_base::CreateRandomString(6, &random))
            break;
        random.clear();
    }
    return random + std::to_string(++m_streamIdCounter);
}

CFileTransSession* CFileTransManager::CreatSessionInternal(const std::string& sid,
                                                           const std::string& localJid,
                                                           const std::string& remoteJid, int direction,
                                                           int* id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int sessionId = ++m_sessionCounter;
    std::unique_ptr<CFileTransSession> session(
        new CFileTransSession(m_thread, m_client, localJid, remoteJid, sid, direction));
    CFileTransSession* raw = session.get();
    m_sessions[sessionId] = std::move(session);
    raw->SetStreamHostList(&m_hosts);
    raw->SignalFileTransProgress.connect(this, &CFileTransManager::OnFileTransProgress);
    raw->SignalFileTransClosed.connect(this, &CFileTransManager::OnFileTransClosed);
    raw->SignalFileTransAccepted.connect(this, &CFileTransManager::OnFileTransAccepted);
    raw->SetSessionId(sessionId);
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Session Has Created, SessionId(%d)", sessionId);
    if (id)
        *id = sessionId;
    return raw;
}

int CFileTransManager::FileSendCreatSession(const std::string& to, const std::string& path, int* id,
                                            uint64_t* size)
{
    if (m_hosts.empty()) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "StreamHostList is empty! Service unavaliable!");
        return 1209;
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int sessionId = 0;
    CFileTransSession* session =
        CreatSessionInternal(NewStreamId(), m_localJid, to, FILE_TRANS_SEND, &sessionId);
    const int code = session->SetFilePath(path);
    if (code != 0) {
        DelSessionById(sessionId);
        return code;
    }
    if (id)
        *id = sessionId;
    if (size)
        *size = session->GetFileSize();
    return 0;
}

int CFileTransManager::PrepareAccept(int id, const std::string& path, uint32_t offset)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CFileTransSession* session = FindSessionById(id);
    if (!session || session->GetDirection() != FILE_TRANS_RECV)
        return 1201;
    const uint64_t offered = session->GetFileInfo()->GetOfferedSize();
    if (offered > kMaxTransferSize)
        return 1208;
    int64_t freeBytes = 0;
    if (!talk_base::Filesystem::GetDiskFreeSpace(path, &freeBytes))
        freeBytes = 0;
    const uint64_t needed = offset >= offered ? 0 : offered - offset;
    if (static_cast<uint64_t>(freeBytes < 0 ? 0 : freeBytes) < needed)
        return 1210;
    int code = session->SetRange(offset);
    if (code != 0)
        return code;
    return session->SetFilePath(path);
}

bool CFileTransManager::HasSession(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return FindSessionById(id) != nullptr;
}

CFileTransSession* CFileTransManager::FindSessionById(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto it = m_sessions.find(id);
    if (it == m_sessions.end()) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Session(%d) Not Found!", id);
        return nullptr;
    }
    return it->second.get();
}

CFileTransSession* CFileTransManager::FindSessionBySidJidRemote(const std::string& sid,
                                                                const std::string& jid)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto& entry : m_sessions) {
        if (entry.second->GetStreamId() == sid && entry.second->GetRemoteJid() == jid)
            return entry.second.get();
    }
    CHATLINK_LOG(CHATLINK::LOG_WARNING, "Session(%s, %s) Not Found!", sid.c_str(), jid.c_str());
    return nullptr;
}

void CFileTransManager::DelSessionById(int id)
{
    std::unique_ptr<CFileTransSession> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        if (it == m_sessions.end())
            return;
        gone = std::move(it->second);
        m_sessions.erase(it);
    }
    gone.reset();
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Session Has Deleted, SessionId(%d)", id);
}

void CFileTransManager::DestroySessions()
{
    std::map<int, std::unique_ptr<CFileTransSession>> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        gone.swap(m_sessions);
    }
    gone.clear();
}

void CFileTransManager::DestroyStreamHostList()
{
    m_hosts.clear();
}

size_t CFileTransManager::StreamHostCount()
{
    size_t count = 0;
    CHATLINK::RunOnXmppThread([&] { count = m_hosts.size(); });
    return count;
}

size_t CFileTransManager::SessionCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_sessions.size();
}

void CFileTransManager::Send(int id)
{
    CFileTransSession* session = FindSessionById(id);
    if (!session) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Can't Find Session!");
        return;
    }
    session->Send();
}

void CFileTransManager::Accept(int id)
{
    if (CFileTransSession* session = FindSessionById(id)) {
        session->SetStreamHostList(&m_hosts);
        session->Accept();
    }
}

void CFileTransManager::Reject(int id)
{
    if (CFileTransSession* session = FindSessionById(id))
        session->Reject();
}

void CFileTransManager::Cancel(int id)
{
    if (CFileTransSession* session = FindSessionById(id))
        session->Cancel();
}

void CFileTransManager::ClearAllDoneSessions()
{
    std::vector<std::unique_ptr<CFileTransSession>> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            const int state = it->second->GetState();
            if (state == 3 || state == 5) {
                CHATLINK_LOG(CHATLINK::LOG_INFO, "State is Done, Session Has Cleared, SessionId(%d)",
                             it->first);
                gone.push_back(std::move(it->second));
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    gone.clear();
}

void CFileTransManager::OnFileInvite(const std::string& from, const std::string& to, const std::string& sid,
                                     const std::string& iqId, CFileTransFileInfo* info)
{
    if (!info)
        return;
    // An offer costs a session and a row in the chat window: one peer gets a bounded number open,
    // and each offer beyond it costs one refusal, with one log line for a run of them.
    const std::string peer = buzz::Jid(from).BareJid().Str();
    if (OpenReceivesFrom(peer) >= kMaxOpenOffersPerPeer) {
        DeclineBusy(from, iqId);
        if (m_declined[peer]++ == 0) {
            CHATLINK_LOG(CHATLINK::LOG_WARNING, "%s has %d offers open, further ones are declined as busy",
                         peer.c_str(), static_cast<int>(kMaxOpenOffersPerPeer));
            CXML document;
            document.AddElem("im");
            document.AddChildElem("from", peer.c_str());
            Notify(NOTIFY_FILE_DECLINED, &document);
        }
        return;
    }
    auto declined = m_declined.find(peer);
    if (declined != m_declined.end()) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "%d offers of %s were declined as busy", declined->second,
                     peer.c_str());
        m_declined.erase(declined);
    }
    // The sender names the stream by the address it sent the offer to (a full JID when it
    // addressed our resource), and the stream host checks the same name: this end uses that
    // address too, as long as it is ours.
    const buzz::Jid addressed(to);
    const std::string local = !addressed.IsEmpty() && addressed.BareJid() == buzz::Jid(m_localJid).BareJid()
                                  ? addressed.Str()
                                  : m_localJid;
    int id = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        CFileTransSession* session = CreatSessionInternal(sid, local, from, FILE_TRANS_RECV, &id);
        session->SetIqId(iqId);
        session->SetRecvFileInfo(info);
    }
    CXML document;
    document.AddElem("im");
    document.AddChildElem("from", from.c_str());
    document.AddChildElem("id", id);
    document.AddChildElem("file");
    document.AddChildAttrib("name", SafeFileName(info->GetName()).c_str());
    document.AddChildAttrib("size", std::to_string(info->GetOfferedSize()).c_str());
    document.AddChildAttrib("date", info->GetDate().c_str());
    document.AddChildAttrib("hash", "");
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Notify  File Invite");
    Notify(NOTIFY_FILE_INVITE, &document);
}

size_t CFileTransManager::OpenReceivesFrom(const std::string& bareJid)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    size_t open = 0;
    for (const auto& entry : m_sessions) {
        const CFileTransSession& session = *entry.second;
        const int state = session.GetState();
        if (session.GetDirection() == FILE_TRANS_RECV && state != 3 && state != 5 &&
            buzz::Jid(session.GetRemoteJid()).BareJid().Str() == bareJid)
            ++open;
    }
    return open;
}

void CFileTransManager::DeclineBusy(const std::string& from, const std::string& iqId)
{
    if (!m_client)
        return;
    std::unique_ptr<buzz::XmlElement> iq(
        CFileTransXmppClient::MakeErrorIq(from, iqId, "wait", "500", "resource-constraint"));
    m_client->SendStanza(iq.get());
}

void CFileTransManager::OnFileCancel(const std::string& from, const std::string& sid, const std::string& iqId)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CFileTransSession* session = FindSessionBySidJidRemote(sid, from);
    if (!session) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Session Can't Find By Sid!");
        return;
    }
    session->OnFileCancel(iqId);
}

void CFileTransManager::OnSocks5Request(const std::string& from, const std::string& sid,
                                        const std::string& iqId, CStreamHost* host)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (CFileTransSession* session = FindSessionBySidJidRemote(sid, from))
        session->OnSocks5Request(iqId, host);
}

void CFileTransManager::OnFileTransAccepted(int id, uint32_t offset)
{
    CXML document;
    document.AddElem("im");
    document.AddChildElem("id", id);
    document.AddChildElem("offset", std::to_string(static_cast<int32_t>(offset)).c_str());
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Notify FileTrans Accepted");
    Notify(NOTIFY_FILE_ACCEPTED, &document);
}

void CFileTransManager::OnFileTransProgress(int id, uint32_t bytes)
{
    CXML document;
    document.AddElem("im");
    document.AddChildElem("id", id);
    document.AddChildElem("bytes", std::to_string(bytes).c_str());
    Notify(NOTIFY_FILE_PROGRESS, &document);
}

void CFileTransManager::OnFileTransClosed(int id, int endState, int code, const std::string& text)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "sid: %d, state: %d, errCode: %d, errReason: %s", id, endState, code,
                 text.c_str());
    if (!m_thread)
        return;
    m_thread->Post(this, MSG_DELETE_SESSION, new talk_base::TypedMessageData<int>(id));
    if (endState == FILE_TRANS_STATE_RELEASING) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "Session Is RELEASING!");
        return;
    }
    m_thread->Post(this, MSG_NOTIFY_CLOSED,
                   new talk_base::TypedMessageData<ClosedNote>(ClosedNote{id, code, text}));
}

void CFileTransManager::OnMessage(talk_base::Message* msg)
{
    if (msg->message_id == MSG_DELETE_SESSION) {
        if (auto* data = dynamic_cast<talk_base::TypedMessageData<int>*>(msg->pdata))
            DelSessionById(data->data());
    } else if (msg->message_id == MSG_NOTIFY_CLOSED) {
        if (auto* data = dynamic_cast<talk_base::TypedMessageData<ClosedNote>*>(msg->pdata)) {
            const ClosedNote& note = data->data();
            CXML document;
            document.AddElem("im");
            document.AddChildElem("id", note.id);
            document.AddChildElem("error-code", note.code);
            document.AddChildElem("error-reason", note.text.c_str());
            document.AddChildElem("status-code", note.code);
            document.AddChildElem("reason", note.text.c_str());
            CHATLINK_LOG(CHATLINK::LOG_INFO, "XSExpressNotify(VELKXMPP_MESSAGE_NTF_FILE_CLOSED)!");
            Notify(NOTIFY_FILE_CLOSED, &document);
        }
    }
    delete msg->pdata;
    msg->pdata = nullptr;
}

}  // namespace MESSAGE
