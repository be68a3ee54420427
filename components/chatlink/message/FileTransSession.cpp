#include "components/chatlink/message/FileTransSession.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/message/FileTransSocks5.h"
#include "components/chatlink/message/FileTransXmppClient.h"
#include "platform/talkbase/FileStream.h"
#include "platform/talkbase/Filesystem.h"
#include "platform/talkbase/Pathname.h"
#include "platform/talkbase/Thread.h"

#include <ctime>

namespace MESSAGE {

std::string FileTimeToText(int64_t secondsSince1970)
{
    const time_t t = static_cast<time_t>(secondsSince1970);
    struct tm utc;
    if (!gmtime_r(&t, &utc))
        return std::string();
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0)
        return std::string();
    return text;
}

CFileTransFileInfo::CFileTransFileInfo() : m_stream(new talk_base::FileStream) {}

CFileTransFileInfo::~CFileTransFileInfo()
{
    if (m_stream)
        m_stream->Close();
}

void CFileTransFileInfo::SetPath(const std::string& path)
{
    m_path = path;
    m_name = talk_base::Pathname(path).filename();
    size_t size = 0;
    if (talk_base::Filesystem::IsFile(path) && talk_base::Filesystem::GetFileSize(path, &size)) {
        m_size = size;
        time_t modified = 0;
        if (talk_base::Filesystem::GetFileTime(path, talk_base::FTT_MODIFIED, &modified))
            m_date = FileTimeToText(modified);
    }
}

CFileTransSession::CFileTransSession(talk_base::Thread* xmppThread, buzz::XmppClient* client,
                                     const std::string& localJid, const std::string& remoteJid,
                                     const std::string& sid, int direction)
    : m_thread(xmppThread),
      m_client(new CFileTransXmppClient(client, remoteJid, sid)),
      m_info(new CFileTransFileInfo),
      m_direction(direction),
      m_localJid(localJid),
      m_remoteJid(remoteJid),
      m_sid(sid)
{
    m_client->SignalClientState.connect(this, &CFileTransSession::OnXmppClientStateChange);
    m_client->SignalClientError.connect(this, &CFileTransSession::OnXmppClientError);
}

CFileTransSession::~CFileTransSession()
{
    CHATLINK_LOG(CHATLINK::LOG_DEBUG, "~CFileTransSession(%d)", m_sessionId);
    m_socks5.reset();
    m_client.reset();
    m_info.reset();
}

void CFileTransSession::SetStreamHostList(StreamHostList* hosts)
{
    m_client->SetStreamHostList(hosts);
}

uint64_t CFileTransSession::GetFileSize() const
{
    return m_info->GetSize();
}

int CFileTransSession::SetFilePath(const std::string& path)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "FilePath: %s", path.c_str());
    m_info->SetPath(path);
    talk_base::FileStream* stream = m_info->Stream();
    int error = 0;
    if (m_direction == FILE_TRANS_SEND) {
        if (!talk_base::Filesystem::IsFile(path)) {
            m_state = 3;
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "VELKXMPP_ERR_FILE_NOT_EXIST");
            return 1202;
        }
        if (!stream->Open(path, "rb", &error)) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "Open Send File Fail! ErrorNo: %d", error);
            return 1203;
        }
        return 0;
    }
    if (m_direction != FILE_TRANS_RECV)
        return 0;
    // A resumed transfer goes on from what is on disk: an offset beyond the file there (or any
    // offset into a file that is not there) is cut back before the accept asks for it, so the
    // file never gets a hole.
    const bool exists = talk_base::Filesystem::IsFile(path);
    size_t existing = 0;
    if (!exists || !talk_base::Filesystem::GetFileSize(path, &existing))
        existing = 0;
    if (m_range > existing) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "Range(%u) > file on disk(%u)", m_range,
                     static_cast<unsigned>(existing));
        m_range = static_cast<uint32_t>(existing);
        m_info->SetRange(m_range);
    }
    const char* mode = (!exists || m_range == 0) ? "wb" : "rb+";
    if (!stream->Open(path, mode, &error)) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Open Recv File Fail! ErrorNo: %d", error);
        return 1203;
    }
    if (m_range != 0) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "SetPosition Recv(%d)", static_cast<int>(m_range));
        if (!stream->SetPosition(m_range)) {
            CHATLINK_LOG(CHATLINK::LOG_ERROR, "SetPosition Recv(%d) fail!", static_cast<int>(m_range));
            return 1203;
        }
    }
    return 0;
}

void CFileTransSession::SetRecvFileInfo(const CFileTransFileInfo* offer)
{
    if (!offer)
        return;
    m_info->SetOfferedSize(offer->GetOfferedSize());
    m_info->SetHash(offer->GetHash());
}

int CFileTransSession::SetRange(uint32_t offset)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "Range: %d", static_cast<int>(offset));
    const uint64_t limit = m_direction == FILE_TRANS_RECV ? m_info->GetOfferedSize() : m_info->GetSize();
    if (offset > limit) {
        CHATLINK_LOG(CHATLINK::LOG_ERROR, "Range(%d) > Filesize(%d)", static_cast<int>(offset),
                     static_cast<int>(limit));
        return 1208;
    }
    m_range = offset;
    m_info->SetRange(offset);
    return 0;
}

void CFileTransSession::Send()
{
    m_client->Request(m_info.get());
}

void CFileTransSession::Accept()
{
    m_client->Accept(m_remoteJid, m_iqId, m_range);
}

void CFileTransSession::Reject()
{
    m_client->Reject(m_remoteJid, m_iqId);
    m_state = 3;
}

void CFileTransSession::Cancel()
{
    m_userCancel = true;
    if (m_socks5)
        m_socks5->Close();
    else
        CHATLINK_LOG(CHATLINK::LOG_INFO, "Socks5 Is NOT Created!");
    CancelPeer();
}

void CFileTransSession::CancelPeer()
{
    if (m_cancelSent)
        return;
    m_cancelSent = true;
    m_client->Cancel();
}

void CFileTransSession::OnFileCancel(const std::string& iqId)
{
    m_client->OnFileCancel(m_remoteJid, iqId);
}

void CFileTransSession::OnSocks5Request(const std::string& iqId, const CStreamHost* host)
{
    // The peer names a host and port for this end to connect to: followed only for a receive the
    // user accepted, once. Before that (or for a send of ours) nothing connects, and the offer's
    // iq id stays the one the accept answers.
    if (m_direction != FILE_TRANS_RECV || !m_client->AwaitsStreamHost()) {
        CHATLINK_LOG(CHATLINK::LOG_WARNING, "SessionId(%d): stream host request refused, not accepted",
                     m_sessionId);
        m_client->RefuseSocks5Request(m_remoteJid, iqId);
        return;
    }
    m_iqId = iqId;
    m_client->OnSocks5Request(host);
}

void CFileTransSession::End(int endState, int code, const std::string& text)
{
    if (m_ended)
        return;
    m_ended = true;
    // After the user's own cancel nothing is reported, also not a failure it caused on the way.
    if (m_userCancel)
        SignalFileTransClosed(m_sessionId, FILE_TRANS_STATE_RELEASING, 0, std::string());
    else
        SignalFileTransClosed(m_sessionId, endState, code, text);
}

void CFileTransSession::CreatSocks5Connect(int type)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "FT_SOCKS5_TYPE: %d", type);
    const CStreamHost* host = m_client->StreamHostUsed();
    if (!host) {
        // No stream host to connect to: the transfer cannot go on.
        m_state = 3;
        CancelPeer();
        End(FILE_TRANS_STATE_FAILED, 1209, std::string());
        return;
    }
    m_proxy.address = talk_base::SocketAddress(host->host, host->port);
    std::string requester;
    std::string target;
    if (type == FT_SOCKS5_TYPE_SEND) {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "The sender Creat Socks5 Connect");
        requester = m_localJid;
        target = m_remoteJid;
        m_info->SetRange(m_client->Offset());
    } else {
        CHATLINK_LOG(CHATLINK::LOG_INFO, "The Receiver Creat Socks5 Connect");
        requester = m_remoteJid;
        target = m_localJid;
    }
    CHATLINK_LOG(CHATLINK::LOG_INFO, "strRequester:%s, strTarget:%s", requester.c_str(), target.c_str());
    const std::string destination = CFileTransSocks5::DestAddr(m_sid, requester, target);
    m_socks5.reset(new CFileTransSocks5(m_thread, m_proxy, m_info.get(), type, destination));
    m_socks5->SignalSocks5State.connect(this, &CFileTransSession::OnSocks5StateChange);
    m_socks5->SignalSocks5Error.connect(this, &CFileTransSession::OnSocks5Error);
    m_socks5->Connect();
}

void CFileTransSession::OnXmppClientStateChange(int state)
{
    CHATLINK_LOG(CHATLINK::LOG_INFO, "SessionId(%d), XMPP_CLIENT_STATE(%d)", m_sessionId, state);
    if (m_ended)
        return;
    switch (state) {
        case XMPP_CLIENT_STATE_IDLE:
            m_state = 3;
            End(FILE_TRANS_STATE_RELEASING, 0, std::string());
            break;
        case XMPP_CLIENT_STATE_ACCEPTED:
            SignalFileTransAccepted(m_sessionId, m_info->GetRange());
            break;
        case SOCKS5_RESPONSE:
            CreatSocks5Connect(FT_SOCKS5_TYPE_SEND);
            break;
        case XMPP_CLIENT_STATE_ACTIVATED:
            if (m_socks5)
                m_socks5->Send();
            else
                CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pSocks5 is NULL!");
            break;
        case XMPP_CLIENT_STATE_REJECTED:
            m_state = 5;
            End(FILE_TRANS_STATE_REJECTED, 1206, "reject");
            break;
        case ON_SOCKS5_REQUEST:
            CreatSocks5Connect(FT_SOCKS5_TYPE_RECV);
            break;
        case XMPP_CLIENT_STATE_CANCELED:
            if (m_socks5)
                m_socks5->Close();
            else
                CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pSocks5 is NULL!");
            m_state = 3;
            End(FILE_TRANS_STATE_CANCELED, 1205, "canceled");
            break;
        default:
            break;
    }
}

void CFileTransSession::OnXmppClientError(int code, const std::string& text)
{
    if (m_ended)
        return;
    m_state = 5;
    End(FILE_TRANS_STATE_FAILED, code, text);
}

void CFileTransSession::OnSocks5StateChange(int state, uint32_t offset, uint32_t bytes, uint32_t total)
{
    (void)offset;
    if (state != FT_SOCKS5_STATE_SENDING && state != FT_SOCKS5_STATE_RECEIVING)
        CHATLINK_LOG(CHATLINK::LOG_INFO, "sessionid(%d), state(%d), offset(%d), bytes(%d), amout(%d)",
                     m_sessionId, state, 0, static_cast<int>(bytes), static_cast<int>(total));
    if (m_ended)
        return;
    switch (state) {
        case FT_SOCKS5_STATE_CLOSED:
            if (m_direction == FILE_TRANS_SEND && m_state == 4) {
                m_state = 5;
                End(FILE_TRANS_STATE_RELEASING, 0, std::string());
            } else if (m_socks5 && m_socks5->ErrorCode() != 0) {
                CancelPeer();
                m_state = 3;
            } else {
                m_state = 5;
                if (!m_socks5)
                    CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pSocks5 is NULL!");
            }
            break;
        case FT_SOCKS5_STATE_CLOSING:
            if (bytes < total)
                SignalFileTransProgress(m_sessionId, bytes);
            break;
        case FT_SOCKS5_STATE_OPEN:
            CHATLINK_LOG(CHATLINK::LOG_INFO, "FT_SOCKS5_STATE_OPEN, JidRemote:%s, IqId:%s",
                         m_remoteJid.c_str(), m_iqId.c_str());
            m_client->OnSocks5Connect(m_remoteJid, m_iqId);
            break;
        case FT_SOCKS5_STATE_SENDING:
        case FT_SOCKS5_STATE_RECEIVING:
            SignalFileTransProgress(m_sessionId, bytes);
            break;
        case FT_SOCKS5_STATE_SEND_DONE:
        case FT_SOCKS5_STATE_RECV_DONE:
            if (m_direction == FILE_TRANS_RECV) {
                if (m_socks5)
                    m_socks5->Close();
                else
                    CHATLINK_LOG(CHATLINK::LOG_ERROR, "m_pSocks5 is NULL!");
                m_state = 5;
            } else {
                m_state = 4;
            }
            SignalFileTransProgress(m_sessionId, bytes);
            End(FILE_TRANS_STATE_COMPLETED, 0, "complate");
            break;
        default:
            break;
    }
}

void CFileTransSession::OnSocks5Error(int code, const std::string& text)
{
    CHATLINK_LOG(CHATLINK::LOG_ERROR, "SessionId(%d), ErrCode: %d, ErrDes: %s", m_sessionId, code,
                 text.c_str());
    if (m_ended)
        return;
    int mapped = 0;
    switch (code) {
        case 1:
        case 2:
            mapped = 1216;
            break;
        case 3:
            CancelPeer();
            mapped = 1203;
            break;
        case 4:
            CancelPeer();
            mapped = 1204;
            break;
        default:
            return;
    }
    m_state = 3;
    End(FILE_TRANS_STATE_FAILED, mapped, text);
}

}  // namespace MESSAGE
