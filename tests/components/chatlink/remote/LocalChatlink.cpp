/*
 * Runs the chat services inside the test's own process, sends them commands and collects the
 * notifications they publish. Start loads the services and subscribes Collect, which stores notes
 * in one box guarded by a mutex; Next waits on that box and takes matching notes out, while
 * Pending only looks. The box belongs to the process and not to an instance, so two instances
 * running together would share their notes. Stop also runs from the destructor.
 */
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include "components/chatlink/core/RcsZorvClient.h"
#include "components/chatlink/core/ServiceIds.h"
#include "components/chatlink/message/MessageEntry.h"
#include "components/chatlink/presence/PresenceService.h"
#include "components/chatlink/register/RegisterEntry.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <algorithm>
#include <chrono>
#include <deque>

namespace mireltest {

namespace {

struct NoteBox
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<LocalNote> notes;
    std::function<void(const LocalNote&)> counter;
} g_box;

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Collect(const char* sender, int id, CXML* document)
{
    LocalNote note;
    note.steadyNs = SteadyNs();
    note.sender = sender ? sender : "";
    note.id = id;
    std::lock_guard<std::mutex> guard(g_box.lock);
    // With a counter set the note carries no document text and is not queued, so Next will not see
    // it. The counter runs with the box locked: calling Next, Pending, Clear or SetCounter from it
    // would deadlock.
    if (g_box.counter) {
        g_box.counter(note);
        return 0;
    }
    note.document = document ? document->GetDoc() : std::string();
    g_box.notes.push_back(std::move(note));
    g_box.changed.notify_all();
    return 0;
}

const char* const kIdentifiers[] = {CHATLINK::kChatlinkId, CHATLINK::kRegisterId, CHATLINK::kMessageId,
                                    CHATLINK::kPresenceId};

}  // namespace

LocalChatlink::LocalChatlink() = default;

LocalChatlink::~LocalChatlink()
{
    Stop();
}

bool LocalChatlink::Start()
{
    if (m_started)
        return true;
    if (XSInitializeFrame() != 0)
        return false;
    Clear();
    m_zorv = new CHATLINK::CRcsZorvClient;
    CHATLINK::SetZorvClient(m_zorv);
    XSCMLoadStatic(PRESENCE_XSCFillEntries, 0, 0);
    XSCMLoadStatic(MESSAGE_XSCFillEntries, 0, 0);
    XSCMLoadStatic(REGISTER_XSCFillEntries, 0, 0);
    // Subscribed before Init, so notifications sent during Init are collected too. The inner loop
    // covers 16 ids for each identifier.
    for (const char* identifier : kIdentifiers) {
        for (int id = 4096; id <= 4111; ++id)
            XSSubNotify(identifier, id, &Collect);
    }
    m_started = m_zorv->Init();
    return m_started;
}

void LocalChatlink::Stop()
{
    // Tests the client and not m_started, so a Start whose Init failed is still torn down.
    if (!m_zorv)
        return;
    for (const char* identifier : {CHATLINK::kMessageId, CHATLINK::kPresenceId, CHATLINK::kRegisterId})
        XSCMUnload(identifier, 1);
    CHATLINK::SetZorvClient(nullptr);
    delete m_zorv;
    m_zorv = nullptr;
    XSUninitializeFrame();
    SetCounter(nullptr);
    m_started = false;
}

int LocalChatlink::Command(const char* service, int id, const std::string& document, std::string* answer)
{
    CXML input(document.c_str());
    CXML output;
    // An empty document reaches the service as a null pointer, not as an empty CXML.
    const int rc = XSExecuteCommand(service, id, document.empty() ? nullptr : &input, &output);
    if (answer)
        *answer = Flat(output.GetDoc());
    return rc;
}

bool LocalChatlink::Next(const std::function<bool(const LocalNote&)>& pred, LocalNote* out, int timeoutMs,
                         const std::function<void()>& onWait)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> guard(g_box.lock);
    for (;;) {
        for (auto it = g_box.notes.begin(); it != g_box.notes.end(); ++it) {
            if (pred(*it)) {
                if (out)
                    *out = *it;
                g_box.notes.erase(it);
                return true;
            }
        }
        // Checked after the scan, so a timeout of 0 still looks through the box once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (onWait) {
            // Unlocked so that onWait can call back into this class or trigger notes. The wait is
            // then cut to 20 ms, because onWait may have to run many times before a match arrives.
            guard.unlock();
            onWait();
            guard.lock();
            g_box.changed.wait_for(guard, std::chrono::milliseconds(20));
        } else {
            g_box.changed.wait_until(guard, deadline);
        }
    }
}

bool LocalChatlink::Next(const char* sender, int id, LocalNote* out, int timeoutMs)
{
    const std::string s = sender;
    return Next([&](const LocalNote& n) { return n.sender == s && n.id == id; }, out, timeoutMs);
}

bool LocalChatlink::Pending(const std::function<bool(const LocalNote&)>& pred)
{
    std::lock_guard<std::mutex> guard(g_box.lock);
    return std::any_of(g_box.notes.begin(), g_box.notes.end(), pred);
}

void LocalChatlink::Clear()
{
    std::lock_guard<std::mutex> guard(g_box.lock);
    g_box.notes.clear();
}

void LocalChatlink::SetCounter(const std::function<void(const LocalNote&)>& counter)
{
    std::lock_guard<std::mutex> guard(g_box.lock);
    g_box.counter = counter;
}

std::string RegisterDocument(const std::string& jid, const std::string& token, int port,
                             const std::string& extra)
{
    // Nothing is escaped: the arguments go in as XML text, and extra may hold whole elements.
    return "<reg><jid>" + jid + "</jid><server-ip>127.0.0.1</server-ip><server-port>" + std::to_string(port) +
           "</server-port><auth-token>" + token + "</auth-token><client-type>pc</client-type>" + extra +
           "</reg>";
}

std::string ChildText(const std::string& document, const char* child)
{
    CXML doc(document.c_str());
    doc.ResetPos();
    // The marker keeps a missing child apart from one that is present but empty.
    if (!doc.FindElem() || !doc.FindChildElem(child))
        return "<missing>";
    return doc.GetChildData();
}

std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

}  // namespace mireltest
