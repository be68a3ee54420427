/*
 * Turns the register service's notifications into application events and reads the documents those
 * events carry. The login and logout callbacks post the document's text, while the network
 * callback hands the document itself to PostDataToAPP. The logout callback also reads the result
 * on the spot and, on error code 0, sets the published wait event before it posts. The parsers
 * work later on the payload and fill only their own object; the wait event pointer is the one
 * piece of shared state.
 */
#include "client/api/RegisterCallback.h"

#include "client/api/ApiLog.h"
#include "client/api/DocumentText.h"
#include "client/api/XmppApi.h"
#include "client/core/KovEventMgr.h"
#include "xml/CXML.h"

#include <atomic>
#include <chrono>
#include <memory>

using mirelapi::FromDocument;

namespace {

// Atomic because a notification may load it while another thread stores it. It does not keep the
// event alive, so the owner must do so for as long as a callback can be using it.
std::atomic<AutoResetEvent*> g_deregisterWait{nullptr};

// The text of the element at `path`, when there is one.
bool IntAt(CXML* document, const char* path, int* out)
{
    // Without the element `out` keeps its value, so an error code stays at its initial -1. Text
    // that is not a number gives 0.
    QString text;
    if (!mirelapi::TextAtPath(document, path, &text))
        return false;
    *out = text.toInt(nullptr, 10);
    return true;
}

// A null document is still posted, as an empty text, so the event arrives either way.
void PostDocumentText(int msgId, int seqId, const char* prefix, CXML* document)
{
    const std::string text = document ? document->GetDoc() : std::string();
    mirelapi::LogDocument(prefix, prefix, text);
    PostEventToAPP(msgId, seqId, text.data(), static_cast<qint32>(text.size()));
}

}  // namespace

// The flag keeps a Set that comes before the Wait. Several Sets with no Wait between them count as
// one.
bool AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signaled = true;
    }
    // Notified after the lock is released, so the woken thread need not block on the mutex at
    // once.
    m_cond.notify_one();
    return true;
}

bool AutoResetEvent::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes wait_for return at once when the flag is already set, and go on waiting
    // after a spurious wakeup.
    const bool set =
        m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_signaled; });
    m_signaled = false;
    return set;
}

AutoResetEvent* DeregisterWaitEvent()
{
    return g_deregisterWait.load();
}

void SetDeregisterWaitEvent(AutoResetEvent* event)
{
    g_deregisterWait.store(event);
}

// For "+86123@host" start is 3 and end is 6, which gives "123"; "bob@host" gives "bob". When the
// "@" comes before the end of "+86", as in "a@b+86c" (start 6, end 1), the result is empty.
QString GetUserIdFromJid(const QString& jid)
{
    const int plus = jid.indexOf(QLatin1String("+86"));
    const int start = plus >= 0 ? plus + 3 : 0;
    const int at = jid.indexOf(QLatin1Char('@'));
    const int end = at >= 0 ? at : jid.size();
    return end > start ? jid.mid(start, end - start) : QString(QLatin1String(""));
}

bool ExtractResultInfo(CXML* document, RegResultInfo* info)
{
    // A null argument also answers true and leaves `info` untouched, so callers have to judge by
    // m_iErrorCode, not by the return value.
    if (!document || !info)
        return true;
    QString jid;
    if (mirelapi::TextAtPath(document, "/reg/jid", &jid))
        info->m_strUserId = GetUserIdFromJid(jid);
    IntAt(document, "/reg/error-code", &info->m_iErrorCode);
    mirelapi::TextAtPath(document, "/reg/error-reason", &info->m_strErrorReason);
    return true;
}

// Fails only on a null document. A missing error code leaves m_iErrorCode at its earlier value, -1
// in a new object.
bool XMPPLoginResultNtf::parser(CXML* document)
{
    if (!document) {
        API_LOG(API_LOG_ERR, "XMPPLoginResultNtf::parser", "%s", "XMPPLoginNtf::parser, xmlOut is NULL!");
        return false;
    }
    mirelapi::TextAtPath(document, "/reg/jid", &m_strJid);
    mirelapi::TextAtPath(document, "/reg/time-stamp", &m_strTimeStamp);
    mirelapi::TextAtPath(document, "/reg/error-reason", &m_strErrorReason);
    IntAt(document, "/reg/error-code", &m_iErrorCode);
    return true;
}

bool XMPPLogoutResultNtf::parser(CXML* document)
{
    if (!document) {
        API_LOG(API_LOG_ERR, "XMPPLogoutResultNtf::parser", "%s", "XMPPLogoutNtf::parser, xmlOut is NULL!");
        return false;
    }
    mirelapi::TextAtPath(document, "/reg/jid", &m_strJid);
    mirelapi::TextAtPath(document, "/reg/error-reason", &m_strErrorReason);
    IntAt(document, "/reg/error-code", &m_iErrorCode);
    return true;
}

// "reg" and "net-state" are required, "nic-lists" is optional. Entries are appended to m_nics, so
// parse into a new object to get one document's list.
bool XMPPNetStateChangeNtf::parser(CXML* document)
{
    static const char kFn[] = "XMPPNetStateChangeNtf::parser";
    if (!document) {
        API_LOG(API_LOG_ERR, kFn, "%s", "XMPPNetStateChangeNtf::parser, xmlOut is NULL!");
        return false;
    }
    document->ResetMainPos();
    if (!document->FindElem("reg")) {
        API_LOG(API_LOG_ERR, kFn, "%s", "XMPPNetStateChangeNtf::parser, xmlOut does't contain reg element!");
        return false;
    }
    document->IntoElem();
    if (!document->FindElem("net-state")) {
        API_LOG(API_LOG_ERR, kFn, "%s",
                "XMPPNetStateChangeNtf::parser, xmlOut does't contain ret net-state!");
        return false;
    }
    m_iNetState = FromDocument(document->GetData()).toInt(nullptr, 10);
    API_LOG(API_LOG_INF, kFn, "XMPPNetStateChangeNtf::parser, m_iNetState:%d", m_iNetState);
    if (!document->FindElem("nic-lists"))
        return true;
    // The count is what the attribute says; m_nics holds the entries actually found, so use its
    // own size to index it.
    m_iNicCount = FromDocument(document->GetAttrib("count")).toInt(nullptr, 10);
    std::unique_ptr<CXML> scratch(new CXML);
    document->ResetChildPos();
    while (document->FindChildElem("nic")) {
        // Each "nic" is read in a document of its own, so stepping into it does not move the
        // position that FindChildElem goes on from.
        scratch->SetDoc(document->GetChildSubDoc().c_str());
        scratch->ResetPos();
        XMPPNicInfo nic;
        scratch->FindElem();
        scratch->IntoElem();
        // The three are looked up in this order with no reset in between; one that is not found
        // leaves its text null.
        if (scratch->FindElem("state")) {
            nic.m_strState = FromDocument(scratch->GetData());
            API_LOG(API_LOG_INF, kFn, "XMPPNetStateChangeNtf::parser, m_strState:%s",
                    scratch->GetData().c_str());
        }
        if (scratch->FindElem("ip")) {
            nic.m_strIP = FromDocument(scratch->GetData());
            API_LOG(API_LOG_INF, kFn, "XMPPNetStateChangeNtf::parser, m_strIP:%s",
                    scratch->GetData().c_str());
        }
        if (scratch->FindElem("gate-way")) {
            nic.m_strGateway = FromDocument(scratch->GetData());
            API_LOG(API_LOG_INF, kFn, "XMPPNetStateChangeNtf::parser, m_strGateway:%s",
                    scratch->GetData().c_str());
        }
        m_nics.append(nic);
    }
    return true;
}

namespace REGISTERCALLBACK {

int RegStatus_Ntf(const char*, int, CXML* document)
{
    API_TRACE("REGISTERCALLBACK::RegStatus_Ntf");
    PostDocumentText(XMPP_EVENT_LOGIN_RESULT, XMPP_REGISTER_SEQ_ID, "RegStatus_Ntf", document);
    return 0;
}

int DeregStatus_Ntf(const char*, int, CXML* document)
{
    static const char kFn[] = "REGISTERCALLBACK::DeregStatus_Ntf";
    API_TRACE(kFn);
    const std::string text = document ? document->GetDoc() : std::string();
    mirelapi::LogDocument(kFn, "DeregStatus_Ntf", text);
    RegResultInfo info;
    // Read from a copy, so the lookups do not move the position in the caller's document.
    CXML copy(text.c_str());
    ExtractResultInfo(&copy, &info);
    // A document without an error code keeps -1 and does not release the waiter, though the logout
    // event is still posted below.
    if (info.m_iErrorCode == 0) {
        if (AutoResetEvent* wait = DeregisterWaitEvent()) {
            if (wait->Set())
                API_LOG(API_LOG_INF, kFn, "%s", "reset deregister xmpp service event ok");
            else
                API_LOG(API_LOG_ERR, kFn, "%s", "reset deregister xmpp service event failed");
        }
    }
    PostEventToAPP(XMPP_EVENT_LOGOUT_RESULT, XMPP_REGISTER_SEQ_ID, text.data(),
                   static_cast<qint32>(text.size()));
    return 0;
}

int NetState_Ntf(const char*, int, CXML* document)
{
    API_TRACE("REGISTERCALLBACK::NetState_Ntf");
    // Uses sequence id 1000, not XMPP_REGISTER_SEQ_ID as the two callbacks above do.
    return PostDataToAPP(XMPP_EVENT_NET_STATE, 1000, document);
}

}  // namespace REGISTERCALLBACK
