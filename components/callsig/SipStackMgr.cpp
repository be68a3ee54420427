/*
 * Runs the SIP stack as a loop between one UDP socket and the SIP library. The socket's event
 * thread puts datagrams in a queue; the SIP thread swaps that queue out, feeds it to the library
 * and hands the resulting events to digest authentication first, then to the handlers. Outgoing
 * messages come back through a static callback and leave on the thread that caused them. Initial
 * has to come before UpdateSetting, which binds the socket and sets route and user. The stack lock
 * covers handlers, rules and route, while the queue, the socket, the thread flags and the logger
 * each have their own mutex.
 */
#include "components/callsig/SipStackMgr.h"

#include "platform/sipwire/SipAuth.h"
#include "platform/sipwire/qsip.h"
#include "runtime/VelkKit/FNetClient.h"
#include "runtime/VelkKit/FSocket.h"

#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace CALLSIG {

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats one log line and cuts it at 511 characters. Send therefore appends the message text to
// the result instead of passing it through here.
std::string Printf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// The link target "/opt/app/prog" gives "/opt/app". readlink writes no terminating NUL, so the
// string is built from the returned length. A failed read gives an empty folder.
std::string ExecutableFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// A To tag marks a message inside a dialog, or a response that has been given one; a request that
// opens a dialog has none. HandleEvent uses this to keep the filter rules to new requests.
bool HasToTag(const qsip_message* message)
{
    osip_to_t* to = message ? message->to : nullptr;
    osip_generic_param_t* tag = nullptr;
    return to && osip_to_get_tag(to, &tag) == 0 && tag;
}

}  // namespace

// "0aFF" gives the bytes 10 and 255 followed by fourteen zeros. Digits after the 32nd are neither
// used nor checked, but they still count for the even length. Decoding goes to a local array, so a
// bad digit halfway leaves no partial key in out.
bool HexToKey(const std::string& text, unsigned char out[16])
{
    std::memset(out, 0, 16);
    if (text.empty() || text.size() % 2 != 0)
        return false;
    unsigned char bytes[16] = {};
    const size_t count = std::min<size_t>(text.size() / 2, 16);
    for (size_t i = 0; i < count; ++i) {
        unsigned value = 0;
        for (char c : {text[2 * i], text[2 * i + 1]}) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
            // The pair "a7" goes from 10 to 10 * 16 + 7 = 167; tolower lets 'A' and 'a' both give
            // 10.
            value = value * 16 +
                    static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                              ? c - '0'
                                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    std::memcpy(out, bytes, 16);
    return true;
}

CSipStackMgr::CSipStackMgr() : m_programFolder(ExecutableFolder()) {}

CSipStackMgr::~CSipStackMgr()
{
    Release();
}

CSipStackMgr& CSipStackMgr::Instance()
{
    // Never destroyed: at exit the libraries it would stop may already be gone. Uninitialising the
    // component stops it.
    static CSipStackMgr* manager = new CSipStackMgr;
    return *manager;
}

// The logger runs with m_logMutex held, so it must not call back into Log or SetLogger. In return,
// SetLogger comes back only when no line is still inside the old logger.
void CSipStackMgr::Log(const std::string& line) const
{
    std::lock_guard<std::mutex> guard(m_logMutex);
    if (m_log)
        m_log(line);
}

size_t CSipStackMgr::RuleCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    return m_rules.Size();
}

// Safe to repeat in the sense that it releases the previous run first, which also closes the
// socket; a new UpdateSetting is then needed before anything can be sent. When a library fails to
// start, the SIP thread is not started and the rules are not read.
int CSipStackMgr::Initial()
{
    Release();
    m_socketBound = false;
    if (AuthInit() != 0)
        return -1;
    if (sipwire_init() != 0) {
        Log("callsig-sipwire_init Fail");
        return -1;
    }
    if (m_setting.m_logOn || m_libraryLogOn)
        sipwire_enable_log(1, m_libraryLogDirectory.c_str());
    // Set before the thread starts, because the first cycle may already make the library send.
    sipwire_set_callback_send_sip_msg(&CSipStackMgr::OnSendSipMsg);
    {
        std::lock_guard<std::mutex> guard(m_threadMutex);
        // The flag is true from construction and after each StopThread. Left true, it would make
        // ThreadMain leave at its first wait.
        m_exitRequested = false;
    }
    if (!m_thread.joinable())
        m_thread = std::thread(&CSipStackMgr::ThreadMain, this);
    LoadRules();
    return 0;
}

// The file is read into a separate table without the stack lock, so a running cycle does not wait
// for the disk. Only the final move takes the lock, and routing sees either the old table or the
// new one.
void CSipStackMgr::LoadRules()
{
    const std::string path = m_programFolder + "/sip_ifc.conf";
    Log("strIniFile is " + path + "\n");
    // A file that gives no rule leaves the table as it was.
    CIFCTable fresh;
    if (fresh.OpenIFCConfig(path.c_str(), [this](const char* line) { Log(line); }) != 0) {
        Log("OpenIFCConfig Fail");
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    m_rules = std::move(fresh);
}

// Setting the flag under the mutex keeps the wake-up from falling between the thread's check and
// its sleep. The join waits for a running cycle to end, so the caller must not hold the stack
// lock, which that cycle needs, and must not be the SIP thread itself.
void CSipStackMgr::StopThread()
{
    {
        std::lock_guard<std::mutex> guard(m_threadMutex);
        m_exitRequested = true;
    }
    m_threadWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CSipStackMgr::Release()
{
    // The thread has to be gone before the library quits, since a cycle calls into it throughout.
    StopThread();
    sipwire_quit();
    {
        std::lock_guard<std::recursive_mutex> guard(m_locker);
        {
            // Queue lock inside stack lock is the order RunCycle uses too; the reverse order
            // elsewhere could deadlock.
            std::lock_guard<std::mutex> queue(m_queueMutex);
            m_queue.clear();
        }
        AuthRelease();
    }
    m_socketBound = false;
    VelkKit::FSocket* socket = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_socketMutex);
        // Once the pointer is swapped out, a later Send finds no socket and reports failure. The
        // close happens outside m_socketMutex, so a receive that is waiting for that mutex can
        // still finish.
        std::swap(socket, m_socket);
    }
    if (socket) {
        // The socket's event thread must not call into this library once it may be unloaded.
        socket->m_pfnReadable = nullptr;
        VelkKit::FNetClient::CloseSocket(socket);
        while (m_receiving.load() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Takes one of two paths to a bound socket, keeping the present one or opening another, and then
// sets route, local address and digest user on either path. So a changed proxy or password alone
// does not interrupt the socket.
int CSipStackMgr::UpdateSetting(const CSipStackConfig* setting)
{
    if (!setting)
        return -1;
    // The stored port is the one really bound. If 5060 was asked for and 5062 obtained, a repeated
    // request for 5060 counts as a change and binds again.
    if (m_socketBound && setting->m_localIp == m_setting.m_localIp &&
        setting->m_localSipPort == m_setting.m_localSipPort &&
        setting->m_netSocketType == m_setting.m_netSocketType) {
        Log("need to do nothing!\n");
        m_setting = *setting;
    } else {
        if (m_socketBound) {
            Log("UpdateSetting, Localip or localport has changed!");
            // Restarting closes the old socket and clears m_socketBound. It runs before the new
            // setting is stored, so it still goes by the old setting's log flag.
            Initial();
        }
        m_setting = *setting;
        if (SetGlobalSocket() != 0) {
            Log("SetGlobalSocket fail");
            return -1;
        }
        // An int, so that -1 can mean failure while 0 stays a valid port to have bound.
        int bound = -1;
        uint16_t port = m_setting.m_localSipPort;
        // Starting at 5060, the ten attempts are 5060, 5062 and so on up to 5078. The cast wraps,
        // so 65534 is followed by 0.
        for (int attempt = 0; attempt < kBindAttempts; ++attempt, port = static_cast<uint16_t>(port + 2)) {
            if (m_socket->Bind(m_setting.m_localIp, port) == 0) {
                bound = port;
                break;
            }
        }
        if (bound < 0) {
            Log("Socket bind fail");
            // Setting() then shows no local address, and with m_socketBound still false the next
            // command takes the binding path again.
            m_setting.m_localIp.clear();
            m_setting.m_localSipPort = 0;
            return -1;
        }
        m_socketBound = true;
        // The port the socket holds (port 0 asks the system for one).
        m_setting.m_localSipPort =
            m_socket->GetLocalPort() ? m_socket->GetLocalPort() : static_cast<uint16_t>(bound);
        m_socket->m_pfnReadable = &CSipStackMgr::ProcessRecvMsg;
    }

    // Held to the end of the method, so no cycle runs between the new route and the new digest
    // user. SetAuthInfo takes the same lock again, which works because it is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    if (sipwire_set_preset_route(m_setting.m_proxyIp.c_str(),
                                 std::to_string(m_setting.m_proxyPort).c_str()) != 0) {
        Log("callsig-sipwire_set_preset_route Fail");
        return -1;
    }
    // Copied only after the library accepted the route, so PresetRouteHost and PresetRoutePort do
    // not report a refused one.
    m_routeHost = m_setting.m_proxyIp;
    m_routePort = m_setting.m_proxyPort;
    sipwire_local_net_info info;
    // Zeroing first and copying at most size - 1 bytes leaves each field NUL-terminated; strncpy
    // alone would not terminate a text that fills the field. Longer values are cut.
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.transport, m_setting.m_protocol.c_str(), sizeof info.transport - 1);
    std::strncpy(info.port, std::to_string(m_setting.m_localSipPort).c_str(), sizeof info.port - 1);
    std::strncpy(info.address, m_setting.m_localIp.c_str(), sizeof info.address - 1);
    if (sipwire_set_local_net_info(&info) != 0) {
        Log("callsig-sipwire_set_local_net_info Fail");
        return -1;
    }
    SetAuthInfo();
    return 0;
}

// Only the exact text "UDP" is accepted, and other protocols fail before a socket is created. The
// network environment is set for the socket type first, ahead of the socket made in it.
int CSipStackMgr::SetGlobalSocket()
{
    VelkKit::FNetClient::InitNetworkEnvironment(
        static_cast<VelkKit::tagFNetSocketType>(m_setting.m_netSocketType));
    Log("m_Setting->m_strProtocol is " + m_setting.m_protocol);
    if (m_setting.m_protocol != "UDP")
        return -1;
    VelkKit::FSocket* socket = VelkKit::FNetClient::CreateSocket(
        m_setting.m_localType == 23 ? VelkKit::E_FSOCKET_PROTOCOL_UDP6 : VelkKit::E_FSOCKET_PROTOCOL_UDP);
    if (!socket)
        return -1;
    socket->m_eProtocol = 1;
    std::lock_guard<std::mutex> guard(m_socketMutex);
    m_socket = socket;
    return 0;
}

int CSipStackMgr::SetAuthInfo()
{
    user_info user;
    std::memset(&user, 0, sizeof user);
    const std::string& mode = m_setting.m_authMode;
    // The comparison is case-sensitive: "AKA" gives 3, "MD5" gives 2 and an empty mode 1, while
    // other text, "md5" included, gives 4.
    user.mode = mode == "AKA" ? 3 : mode == "MD5" ? 2 : mode.empty() ? 1 : 4;
    user.user_uri = m_setting.m_userUri.c_str();
    user.impi = m_setting.m_impi.c_str();
    user.password = m_setting.m_password.c_str();
    user.domain = m_setting.m_proxyDomain.c_str();
    HexToKey(m_setting.m_akaK, user.k);
    HexToKey(m_setting.m_akaOpc, user.opc);
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    const int result = AuthSetUser(&user);
    // Done before the result is checked, so the binary keys are cleared from this frame on failure
    // as well.
    std::memset(user.k, 0, sizeof user.k);
    std::memset(user.opc, 0, sizeof user.opc);
    if (result != 0) {
        Log("callsig-AuthSetUser Fail");
        return -1;
    }
    return 0;
}

// Keeps the bare pointer without owning it, so the handler must outlive its registration.
// Registering twice succeeds but adds nothing, and the order of registration is the order in which
// Offer asks.
int CSipStackMgr::RegisterHandler(ISipStackEvent* handler)
{
    if (!handler)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
        m_handlers.push_back(handler);
    return 0;
}

// A handler that was not registered also gives 0. It must still be alive here, because its name is
// read. From another thread, taking the stack lock waits for a running cycle, so no handler call
// is in progress when this returns.
int CSipStackMgr::DeRegisterHandler(ISipStackEvent* handler)
{
    if (!handler) {
        Log("there is no this handle.\n");
        return -1;
    }
    Log(Printf("module is %s\n", handler->GetModuleName()));
    Log(Printf("module address is %p\n", static_cast<void*>(handler)));
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
    return 0;
}

void CSipStackMgr::ThreadMain()
{
    // Cycles start every cycle length, counted from the start of the one before: the time a cycle
    // spends on datagrams and events does not stretch the wait of what arrives meanwhile. A cycle
    // that ran late starts the count again from its end. A received datagram starts a cycle at
    // once, so an answer does not wait up to a cycle length in the queue; the stack's timers keep
    // their beat.
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(m_cycleMs.load());
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_threadMutex);
            // A timeout returns the condition's value, so an exit request is noticed even then. A
            // plain timeout or a waiting datagram falls through to a cycle.
            if (m_threadWake.wait_until(guard, next,
                                        [this] { return m_exitRequested || m_datagramWaiting; }) &&
                m_exitRequested)
                break;
            // Cleared before RunCycle takes the queue. A datagram that arrives later sets it again
            // and starts another cycle; clearing it afterwards could leave that datagram waiting
            // for the timer.
            m_datagramWaiting = false;
        }
        RunCycle();
        const Clock::time_point now = Clock::now();
        if (now < next)
            continue;  // started by a datagram: the beat stays
        // With 50 ms cycles and a start due at 100, ending at 130 makes 150 the next start. Ending
        // at 170 finds 150 already past, so the next start becomes 220 instead of a burst of late
        // cycles.
        next += std::chrono::milliseconds(m_cycleMs.load());
        if (next < now)
            next = now + std::chrono::milliseconds(m_cycleMs.load());
    }
    Log("CSipStackMgr::Thread exit success!");
}

void CSipStackMgr::RunCycle()
{
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    // The whole queue each cycle: one datagram per 50 ms would let retransmissions pile up.
    // What arrives meanwhile waits for the next cycle, which it starts.
    std::deque<Datagram> queued;
    {
        std::lock_guard<std::mutex> queue(m_queueMutex);
        // The swap keeps the queue lock short: the event thread can go on queueing while the
        // library parses.
        queued.swap(m_queue);
    }
    // The datagrams and the timers under one hold of the stack's lock: the machines run once for
    // all of them, and a thread sending a request waits for the lock once per cycle instead of
    // once per datagram.
    sipwire_lock();
    for (Datagram& datagram : queued) {
        if (Logging()) {
            Log("callsig-msg -" + sipwire_redact_credentials(datagram.text.data(), datagram.text.size()));
            Log("callsig-host " + datagram.host);
        }
        sipwire_handle_incoming_message(datagram.text.data(), datagram.text.size(), 0, datagram.host.c_str(),
                                        datagram.port);
    }
    sipwire_execute();
    sipwire_unlock();
    // Each event is freed here after its offer, so a handler may use the pointer only during the
    // call. An event that the digest code answers, result 0, does not reach the handlers.
    while (sipwire_event* event = sipwire_event_get()) {
        if (Logging())
            Log(Printf("callsig-sid:%d\tdid:%d\ttid:%d\ttype:%d\n", event->sid, event->did, event->tid,
                       event->type));
        if (AuthProcessIncomingMsg(event) == 0) {
            // The challenge was answered; the events behind it wait for the next cycle.
            Log("callsig:Auth Process Success");
            sipwire_event_free(event);
            return;
        }
        HandleEvent(event);
        sipwire_event_free(event);
    }
}

// Asks in turn until one handler returns something other than -1; later handlers then do not see
// the event.
bool CSipStackMgr::Offer(sipwire_event* event, bool logEach)
{
    // A copy: a handler may deregister itself (or another) while it runs.
    const std::vector<ISipStackEvent*> handlers = m_handlers;
    for (ISipStackEvent* handler : handlers) {
        if (logEach)
            Log(Printf("%s process the event", handler->GetModuleName()));
        if (handler->OnSipStackEvent(event) != -1) {
            if (logEach)
                Log(Printf("%s process the event", handler->GetModuleName()));
            return true;
        }
    }
    return false;
}

// Decides who gets an event. With a To tag it is offered in turn. A new INVITE first goes by the
// filter rules to one named component; if no rule matches or no handler bears that name, it is
// offered like other events. A request nobody takes is answered with 501.
void CSipStackMgr::HandleEvent(sipwire_event* event)
{
    qsip_message* message = event->message;
    bool taken = false;
    if (HasToTag(message)) {
        taken = Offer(event, Logging());
    } else {
        const char* method = message ? qsip_message_get_method(message) : nullptr;
        // Status code 0 means the message is a request, since responses carry 100 or more.
        if (message && qsip_message_get_status_code(message) == 0 && method &&
            std::strcmp(method, "INVITE") == 0) {
            const std::optional<std::string> component = m_rules.Route(message);
            if (component) {
                for (ISipStackEvent* handler : m_handlers) {
                    if (*component == handler->GetComponentName()) {
                        // The result is not looked at: the component a rule names counts as having
                        // taken the call, even if it returns -1, so no other handler is asked and
                        // no 501 goes out.
                        handler->OnSipStackEvent(event);
                        taken = true;
                        // Leaving at once also matters because this loop walks m_handlers itself,
                        // not a copy. The handler may have registered or deregistered during the
                        // call, which can invalidate the iterator.
                        break;
                    }
                }
            }
        }
        if (!taken)
            taken = Offer(event, false);
    }
    // Responses and events without a message get no answer; 501 is SIP's "Not Implemented".
    if (!taken && message && qsip_message_get_status_code(message) == 0) {
        qsip_message* answer = nullptr;
        if (sipwire_message_build_response(&answer, 501, event->tid) == 0)
            sipwire_message_send_response(event->tid, answer);
    }
}

// The library takes a plain function pointer, so sends go to the process's one manager, whichever
// object installed the callback.
int CSipStackMgr::OnSendSipMsg(qsip_message* message, const char* host, int port)
{
    return Instance().Send(message, host, port);
}

int CSipStackMgr::Send(qsip_message* message, const char* host, int port)
{
    if (!message || !host)
        return -1;
    // Has to come before the message is turned into text, or credentials added here would be
    // missing from the datagram.
    AuthProcessOutgoingMsg(message);
    char* text = nullptr;
    size_t length = 0;
    if (qsip_message_to_str(message, &text, &length) != 0 || !text) {
        Log("callsig-qsip_message_to_str() fail.");
        return -1;
    }
    if (Logging())
        Log(Printf("send to message %s:%d -", host, port) + sipwire_redact_credentials(text, length));
    // Stays 0 when there is no socket, before binding or after Release, and so ends in the failure
    // branch below.
    int sent = 0;
    {
        std::lock_guard<std::mutex> guard(m_socketMutex);
        if (m_socket)
            sent = m_socket->SendTo(text, static_cast<int>(length), host, static_cast<uint16_t>(port));
    }
    osip_free(text);
    if (sent < 1) {
        Log(Printf("Send message failed, error code: %d", sent));
        return -1;
    }
    Log("Send message success");
    return 0;
}

std::string CSipStackMgr::PresetRouteHost() const
{
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    return m_routeHost;
}

int CSipStackMgr::PresetRoutePort() const
{
    std::lock_guard<std::recursive_mutex> guard(m_locker);
    return m_routePort;
}

void CSipStackMgr::ProcessRecvMsg(VelkKit::FSocket* socket)
{
    Instance().Receive(socket);
}

void CSipStackMgr::Receive(VelkKit::FSocket* socket)
{
    // Counts this call from its first step and uncounts it on each way out. Release waits for the
    // count to reach zero before it returns.
    struct InFlight
    {
        std::atomic<int>& count;
        explicit InFlight(std::atomic<int>& c) : count(c) { ++count; }
        ~InFlight() { --count; }
    } inFlight(m_receiving);
    if (!socket)
        return;
    if (m_buffer.empty()) {
        Log("g_SipBuff is null,need to new.\n");
        m_buffer.resize(kBufferBytes + 1);
    }
    // Every datagram waiting now (up to a bound, so that the event thread's other sockets get
    // their turn): the event thread reports the socket readable once per pass, and one datagram
    // per pass would hold the stack to the rate of those passes.
    // The buffer is not cleared between datagrams: only the bytes a read returns are used.
    for (int taken = 0; taken < kReadsPerWake; ++taken) {
        std::string host;
        uint16_t port = 0;
        int size = 0;
        {
            // The socket records the last peer on every send and receive: one user at a time.
            std::lock_guard<std::mutex> guard(m_socketMutex);
            // The mutex is taken for each read and not for the whole loop, so sends from other
            // threads can get in between.
            size = socket->RecvFrom(m_buffer.data(), static_cast<int>(kBufferBytes), host, port);
        }
        if (size < 1 || size > static_cast<int>(kBufferBytes)) {
            // Nothing (more) to read ends the wake without a line; a first read that fails is logged.
            if (taken == 0 || size > 0)
                Log(Printf("iMsgSize is %d.\n", size));
            return;
        }
        // Built with the length, so zero bytes inside a datagram are kept.
        const std::string text(m_buffer.data(), static_cast<size_t>(size));
        if (text[0] == '\0') {
            Log("strRecvMsg is null.\n");
            continue;
        }
        // Answers a keep-alive directly, without the SIP thread. The length check is needed
        // because strcasecmp stops at a zero byte: "hello" followed by a zero and more data would
        // otherwise match.
        if (strcasecmp(text.c_str(), "hello") == 0 && text.size() == 5) {
            int sent = 0;
            {
                std::lock_guard<std::mutex> guard(m_socketMutex);
                sent = socket->SendTo("hello", 5, host, port);
            }
            if (sent < 1)
                Log("callsig ZVS_SendTo():Failed. ret = hello");
            continue;
        }
        QueueDatagram(host, port, text);
    }
}

// With 1000 datagrams waiting, the new one is dropped and the older ones stay. The drop is logged
// after the queue lock is released, so a slow logger does not hold up the SIP thread's swap.
bool CSipStackMgr::QueueDatagram(const std::string& host, uint16_t port, const std::string& text)
{
    bool full = false;
    {
        std::lock_guard<std::mutex> queue(m_queueMutex);
        full = m_queue.size() >= kMaxQueued;
        if (!full)
            m_queue.push_back(Datagram{host, port, text});
    }
    if (full) {
        Log(Printf("receive queue full (%zu), datagram from %s:%u dropped", kMaxQueued, host.c_str(), port));
        return false;
    }
    if (!m_wakeOnDatagram)
        return true;
    {
        // Set after the push, so a thread woken by the flag finds the datagram in the queue. The
        // two locks are taken one after the other, not nested.
        std::lock_guard<std::mutex> wake(m_threadMutex);
        m_datagramWaiting = true;
    }
    m_threadWake.notify_all();
    return true;
}

}  // namespace CALLSIG
