// The file transfers of the message service: the session table with its session ids, the stream
// hosts of the operator's server (asked for at each login), the listener for the peers' offers,
// the commands 301 to 305 on the XMPP thread and the notifications 4096 to 4099. At logout every
// session ends without a notification; the session counter goes on across logins.
#pragma once

#include "components/chatlink/message/FileTransTask.h"
#include "platform/talkbase/MessageQueue.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace buzz {
class XmlElement;
class XmppClient;
}  // namespace buzz
namespace talk_base {
class Thread;
}

namespace MESSAGE {

class CFileTransFileInfo;
class CFileTransSession;
class CMessageProcess;

enum {
    NOTIFY_FILE_INVITE = 4096,
    NOTIFY_FILE_ACCEPTED = 4097,
    NOTIFY_FILE_PROGRESS = 4098,
    NOTIFY_FILE_CLOSED = 4099,
    // Offers of one peer were declined as busy: once for a run of them.
    NOTIFY_FILE_DECLINED = 4100,
};

// The offered file name as one file name: the part after the last separator, without control
// characters, never empty, "." or "..", at most 255 bytes.
std::string SafeFileName(const std::string& offered);

class CFileTransManager : public talk_base::MessageHandler, public sigslot::has_slots
{
public:
    enum { MSG_DELETE_SESSION = 305, MSG_NOTIFY_CLOSED = 4099 };
    // Offers one peer may have open with us at a time (waiting for an answer or under way); the
    // program's own sender runs five at most. Further offers are declined as busy.
    enum { kMaxOpenOffersPerPeer = 10 };

    CFileTransManager();
    ~CFileTransManager() override;

    // The command object whose signals 301 to 305 are connected while file transfer is on.
    void SetProcess(CMessageProcess* process);

    // Slot of the client object's state signal (XMPP thread).
    void OnRegisterStateChange(int state, buzz::XmppClient* client);

    // The synchronous work of the commands, under the lock (XMPP thread; see the command object).
    int FileSendCreatSession(const std::string& to, const std::string& path, int* id, uint64_t* size);
    int PrepareAccept(int id, const std::string& path, uint32_t offset);
    bool HasSession(int id);

    // The commands on the XMPP thread.
    void Send(int id);
    void Accept(int id);
    void Reject(int id);
    void Cancel(int id);
    void ClearAllDoneSessions();

    void OnMessage(talk_base::Message* msg) override;

    // For the tests: the stream hosts known now and the number of sessions in the table.
    size_t StreamHostCount();
    size_t SessionCount();

private:
    void QueryStreamHost();
    void OnQueryStreamHostResult(const buzz::XmlElement* stanza);
    void OnQueryStreamHostResponse(StreamHostList* hosts);
    void StartListenFileInvite();
    void ConnectCommands();
    void DisconnectCommands();
    CFileTransSession* CreatSessionInternal(const std::string& sid, const std::string& localJid,
                                            const std::string& remoteJid, int direction, int* id);
    CFileTransSession* FindSessionById(int id);
    CFileTransSession* FindSessionBySidJidRemote(const std::string& sid, const std::string& jid);
    void DelSessionById(int id);
    void DestroySessions();
    void DestroyStreamHostList();
    std::string NewStreamId();

    void OnFileInvite(const std::string& from, const std::string& to, const std::string& sid,
                      const std::string& iqId, CFileTransFileInfo* info);
    void OnFileCancel(const std::string& from, const std::string& sid, const std::string& iqId);
    void OnSocks5Request(const std::string& from, const std::string& sid, const std::string& iqId,
                         CStreamHost* host);
    void OnFileTransAccepted(int id, uint32_t offset);
    void OnFileTransProgress(int id, uint32_t bytes);
    void OnFileTransClosed(int id, int endState, int code, const std::string& text);
    void OnListenerGone() { m_listener = nullptr; }
    size_t OpenReceivesFrom(const std::string& bareJid);
    void DeclineBusy(const std::string& from, const std::string& iqId);

    buzz::XmppClient* m_client = nullptr;
    talk_base::Thread* m_thread = nullptr;
    std::map<int, std::unique_ptr<CFileTransSession>> m_sessions;
    StreamHostList m_hosts;
    int m_lastState = 0;
    std::unique_ptr<CQueryStreamHostXmlImpl> m_query;
    int m_sessionCounter = 0;
    uint32_t m_streamIdCounter = 0;
    std::recursive_mutex m_lock;
    std::string m_localJid;
    std::string m_domain;
    CMessageProcess* m_process = nullptr;
    CFileInviteListenTask* m_listener = nullptr;
    bool m_commandsConnected = false;
    // Per peer (bare JID), the offers declined as busy since the last one that was taken.
    std::map<std::string, int> m_declined;
};

}  // namespace MESSAGE
