// One file transfer in one direction: the file with its stream, the negotiation with the peer and,
// once the stream host is agreed, the SOCKS5 data connection. The session turns what these report
// into three signals for the manager: progress, accepted and the end of the transfer, which it
// signals exactly once. On the XMPP thread, except SetFilePath and SetRange (see the manager).
#pragma once

#include "components/chatlink/message/FileTransTask.h"
#include "platform/talkbase/ProxyInfo.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace buzz {
class XmppClient;
}
namespace talk_base {
class FileStream;
class Thread;
}  // namespace talk_base

namespace MESSAGE {

class CFileTransSocks5;
class CFileTransXmppClient;

enum FILE_TRANS_DIRECTION { FILE_TRANS_SEND = 1, FILE_TRANS_RECV = 2 };

enum FILE_TRANS_STATE {
    FILE_TRANS_STATE_FAILED = 3,
    FILE_TRANS_STATE_REJECTED = 4,
    FILE_TRANS_STATE_COMPLETED = 5,
    FILE_TRANS_STATE_CANCELED = 6,
    FILE_TRANS_STATE_RELEASING = 7,
};

// Files of 4 GiB and more cannot be carried: sizes, offsets and counts are 32-bit on the wire.
constexpr uint64_t kMaxTransferSize = 0xFFFFFFFFull;

// The time as XML date-time text in UTC ("2024-05-01T08:09:10Z"); empty when it cannot be converted.
std::string FileTimeToText(int64_t secondsSince1970);

class CFileTransFileInfo
{
public:
    CFileTransFileInfo();
    ~CFileTransFileInfo();
    CFileTransFileInfo(const CFileTransFileInfo&) = delete;
    CFileTransFileInfo& operator=(const CFileTransFileInfo&) = delete;

    // Stores the path and its name; for an existing file also its size and last-write time.
    void SetPath(const std::string& path);

    const std::string& GetPath() const { return m_path; }
    const std::string& GetName() const { return m_name; }
    uint64_t GetSize() const { return m_size; }
    const std::string& GetDate() const { return m_date; }
    // No hash ever leaves a session.
    std::string GetHash() const { return std::string(); }
    uint32_t GetRange() const { return m_range; }
    uint64_t GetOfferedSize() const { return m_offeredSize; }

    void SetName(const std::string& name) { m_name = name; }
    void SetDate(const std::string& date) { m_date = date; }
    void SetHash(const std::string& hash) { m_hash = hash; }
    void SetRange(uint32_t range) { m_range = range; }
    void SetOfferedSize(uint64_t size) { m_offeredSize = size; }

    talk_base::FileStream* Stream() { return m_stream.get(); }

private:
    std::string m_path;
    std::string m_name;
    uint64_t m_size = 0;
    uint64_t m_offeredSize = 0;
    std::string m_date;
    std::string m_hash;
    uint32_t m_range = 0;
    std::unique_ptr<talk_base::FileStream> m_stream;
};

class CFileTransSession : public sigslot::has_slots
{
public:
    CFileTransSession(talk_base::Thread* xmppThread, buzz::XmppClient* client, const std::string& localJid,
                      const std::string& remoteJid, const std::string& sid, int direction);
    ~CFileTransSession() override;

    void SetStreamHostList(StreamHostList* hosts);
    int SetFilePath(const std::string& path);
    void SetRecvFileInfo(const CFileTransFileInfo* offer);
    int SetRange(uint32_t offset);
    void Send();
    void Accept();
    void Reject();
    void Cancel();
    void OnFileCancel(const std::string& iqId);
    void OnSocks5Request(const std::string& iqId, const CStreamHost* host);

    int GetSessionId() const { return m_sessionId; }
    void SetSessionId(int id) { m_sessionId = id; }
    int GetState() const { return m_state; }
    CFileTransFileInfo* GetFileInfo() { return m_info.get(); }
    const std::string& GetStreamId() const { return m_sid; }
    const std::string& GetRemoteJid() const { return m_remoteJid; }
    uint64_t GetFileSize() const;
    int GetDirection() const { return m_direction; }
    void SetIqId(const std::string& iqId) { m_iqId = iqId; }

    // (session id, end state, code, text)
    sigslot::signal4<int, int, int, const std::string&> SignalFileTransClosed;
    // (session id, byte count)
    sigslot::signal2<int, uint32_t> SignalFileTransProgress;
    // (session id, offset)
    sigslot::signal2<int, uint32_t> SignalFileTransAccepted;

private:
    void CreatSocks5Connect(int type);
    void OnXmppClientStateChange(int state);
    void OnXmppClientError(int code, const std::string& text);
    void OnSocks5StateChange(int state, uint32_t offset, uint32_t bytes, uint32_t total);
    void OnSocks5Error(int code, const std::string& text);
    void End(int endState, int code, const std::string& text);
    void CancelPeer();

    talk_base::Thread* m_thread;
    std::unique_ptr<CFileTransXmppClient> m_client;
    std::unique_ptr<CFileTransSocks5> m_socks5;
    std::unique_ptr<CFileTransFileInfo> m_info;
    int m_direction;
    std::string m_localJid;
    std::string m_remoteJid;
    std::string m_iqId;
    std::string m_sid;
    uint32_t m_range = 0;
    int m_state = 0;
    talk_base::ProxyInfo m_proxy;
    int m_sessionId = 0;
    bool m_ended = false;       // the end signal went out; later events change nothing
    bool m_cancelSent = false;  // the peer is told of a failure once
    bool m_userCancel = false;  // the user cancelled: the session ends quietly, whatever follows
};

}  // namespace MESSAGE
