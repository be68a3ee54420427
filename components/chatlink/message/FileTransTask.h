// The stanzas of a file transfer: the stream hosts of the operator's server, the objects that
// build and read the payloads of the offer, the bytestream request, the activation and the
// stream-host query, the iq tasks that carry them, and the listener that hears the peers' offers,
// cancels and bytestream requests. Everything here runs on the XMPP thread.
#pragma once

#include "components/chatlink/engine/IqTask.h"
#include "components/chatlink/engine/QName.h"
#include "components/chatlink/engine/ReceiveTask.h"
#include "platform/talkbase/Sigslot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace buzz {
class XmlElement;
}

namespace MESSAGE {

extern const char NS_SI[];             // "http://jabber.org/protocol/si"
extern const char NS_FILE_TRANSFER[];  // "http://jabber.org/protocol/si/profile/file-transfer"
extern const char NS_FEATURE_NEG[];    // "http://jabber.org/protocol/feature-neg"
extern const char NS_DATA_FORM[];      // "jabber:x:data"
extern const char NS_BYTESTREAMS[];    // "http://jabber.org/protocol/bytestreams"
extern const char NS_IBB[];            // "http://jabber.org/protocol/ibb"

class CFileTransFileInfo;

inline buzz::QName FtName(const char* ns, const char* local)
{
    return buzz::QName(std::string(ns), local);
}
inline buzz::QName FtAttr(const char* local)
{
    return buzz::QName(std::string(), local);
}

// A proxy stream host: where to connect and the JID that activates it.
class CStreamHost
{
public:
    std::string host;
    int port = 0;
    std::string jid;
    std::string hostdomain;
};

using StreamHostList = std::vector<std::unique_ptr<CStreamHost>>;

// The offer; its parser reads the receiver's accept (the first child of "file" carries the offset).
class CFileRequestXmlImpl : public sigslot::has_slots
{
public:
    CFileRequestXmlImpl(const std::string& sid, CFileTransFileInfo* info) : m_sid(sid), m_info(info) {}
    buzz::XmlElement* MakePayload() const;
    void Parser(const buzz::XmlElement* stanza);

    // (offset, stream method)
    sigslot::signal2<uint32_t, int> SignalFileResponse;

private:
    std::string m_sid;
    CFileTransFileInfo* m_info;
};

// The bytestream request with every stream host of the list; its parser reads the stream host used.
class CSocks5RequestXmlImpl : public sigslot::has_slots
{
public:
    CSocks5RequestXmlImpl(const std::string& sid, const StreamHostList* hosts) : m_sid(sid), m_hosts(hosts) {}
    buzz::XmlElement* MakePayload() const;
    void Parser(const buzz::XmlElement* stanza);

    // (answered stream id, JID of the stream host used)
    sigslot::signal2<const std::string&, const std::string&> SignalSocks5Response;

private:
    std::string m_sid;
    const StreamHostList* m_hosts;
};

// The activation of the bytestream at the stream host.
class CSocks5ActivateXmlImpl : public sigslot::has_slots
{
public:
    CSocks5ActivateXmlImpl(const std::string& sid, const std::string& target) : m_sid(sid), m_target(target)
    {
    }
    buzz::XmlElement* MakePayload() const;
    void Parser(const buzz::XmlElement*) { SignalActivated(); }

    sigslot::signal0<> SignalActivated;

private:
    std::string m_sid;
    std::string m_target;
};

// The stream-host query; its parser appends the answered stream hosts to the list.
class CQueryStreamHostXmlImpl : public sigslot::has_slots
{
public:
    explicit CQueryStreamHostXmlImpl(StreamHostList* hosts) : m_hosts(hosts) {}
    static buzz::XmlElement* MakePayload();
    void Parser(const buzz::XmlElement* stanza);

    sigslot::signal1<StreamHostList*> SignalStreamHosts;

private:
    StreamHostList* m_hosts;
};

// An iq request of a file transfer: the result stanza goes out on SignalResult (the payload
// object that reads it belongs to whoever listens, so a late answer reaches nothing once it is
// gone); errors and the time-out on the base's SignalError.
class CFileTransIqTask : public buzz::IqTask
{
public:
    CFileTransIqTask(buzz::XmppTaskParentInterface* parent, const std::string& verb, const std::string& to,
                     buzz::XmlElement* payload, int timeoutSeconds);

    sigslot::signal1<const buzz::XmlElement*> SignalResult;

protected:
    void HandleResult(const buzz::XmlElement* stanza) override { SignalResult(stanza); }
};

class CQueryStreamHostIqTask : public CFileTransIqTask
{
public:
    CQueryStreamHostIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to)
        : CFileTransIqTask(parent, "get", to, CQueryStreamHostXmlImpl::MakePayload(), 15)
    {
    }
};

class CFileRequestIqTask : public CFileTransIqTask
{
public:
    // The offer waits as long as the receiver takes to decide.
    CFileRequestIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to,
                       buzz::XmlElement* payload)
        : CFileTransIqTask(parent, "set", to, payload, 2147483647)
    {
    }
};

class CSocks5RequestIqTask : public CFileTransIqTask
{
public:
    CSocks5RequestIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to,
                         buzz::XmlElement* payload)
        : CFileTransIqTask(parent, "set", to, payload, 30)
    {
    }
};

class CSocks5ActivateIqTask : public CFileTransIqTask
{
public:
    CSocks5ActivateIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to,
                          buzz::XmlElement* payload)
        : CFileTransIqTask(parent, "set", to, payload, 15)
    {
    }
};

// The cancel; its answer is reported with the answer's id as a number.
class CFileCancelIqTask : public buzz::IqTask
{
public:
    CFileCancelIqTask(buzz::XmppTaskParentInterface* parent, const std::string& to, const std::string& sid);

    sigslot::signal1<int> SignalCancelResult;

protected:
    void HandleResult(const buzz::XmlElement* stanza) override;
};

// Hears iq sets with an "si" or a bytestreams "query" child: offers, cancels and bytestream
// requests of the peers. It never answers; the sessions do.
class CFileInviteListenTask : public buzz::ReceiveTask
{
public:
    explicit CFileInviteListenTask(buzz::XmppTaskParentInterface* parent);
    ~CFileInviteListenTask() override;

    // (from, to, stream id, iq id, offered file)
    sigslot::signal5<const std::string&, const std::string&, const std::string&, const std::string&,
                     CFileTransFileInfo*>
        SignalFileInvite;
    // (from, stream id, iq id)
    sigslot::signal3<const std::string&, const std::string&, const std::string&> SignalFileCancel;
    // (from, stream id, iq id, first stream host)
    sigslot::signal4<const std::string&, const std::string&, const std::string&, CStreamHost*>
        SignalSocks5Request;
    // The task is being deleted.
    sigslot::signal0<> SignalGone;

protected:
    bool WantsStanza(const buzz::XmlElement* stanza) override;
    void ReceiveStanza(const buzz::XmlElement* stanza) override;
};

// What a peer's iq set of a file transfer asks for, as the listener reads it.
struct FileTransRequest
{
    enum Kind { NONE, INVITE, CANCEL, SOCKS5 };
    Kind kind = NONE;
    std::string from;
    std::string to;  // the address the peer sent the request to
    std::string sid;
    std::string iqId;
    // INVITE: the offered file.
    std::string name;
    uint64_t size = 0;
    std::string date;
    std::string hash;
    // SOCKS5: the first stream host named.
    CStreamHost host;
};

// Whether the listener takes the stanza (an iq set with an "si" or a bytestreams "query" child),
// and what it asks for (NONE: nothing the listener reports).
bool IsFileTransRequest(const buzz::XmlElement* stanza);
FileTransRequest ReadFileTransRequest(const buzz::XmlElement* stanza);

// The leading decimal digits of a text as an unsigned 64-bit number (0 without digits; values
// beyond the range saturate).
uint64_t DecimalU64(const std::string& text);

}  // namespace MESSAGE
