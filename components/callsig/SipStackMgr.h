// The SIP stack inside callsig: it starts and stops the SIP and digest libraries, owns the one UDP
// socket of all SIP traffic, runs the SIP thread that feeds received datagrams to the library and
// offers every library event to the registered handlers (other components' SIP services).
//
// Threads: the host threads that start and configure the stack; the SIP thread; the socket's
// event thread, which only queues datagrams; handlers' own threads, which call the library and so
// reach OnSendSipMsg. The stack lock is recursive and held for a whole cycle of event handling,
// so a handler runs with it held and may call the library or (de)register handlers.
#pragma once

#include "components/callsig/CIFC.h"
#include "platform/sipwire/sipwire.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelkKit {
class FSocket;
}

#define CALLSIG_SIP_EXPORT __attribute__((visibility("default")))

// A SIP service of another component. Server and component names hold at most 255 characters;
// the component name is what the filter rules name.
class CALLSIG_SIP_EXPORT ISipStackEvent
{
public:
    ISipStackEvent() = default;
    ISipStackEvent(const ISipStackEvent&) = default;
    ISipStackEvent& operator=(const ISipStackEvent&) = default;
    virtual ~ISipStackEvent() = default;

    // Offered one event; -1 means not taken, any other value taken.
    virtual int OnSipStackEvent(sipwire_event* event) = 0;
    virtual const char* GetModuleName() = 0;

    virtual void SetServerName(const char* name) { Store(m_serverName, name); }
    virtual const char* GetServerName(int* length = nullptr) { return Give(m_serverName, length); }
    virtual void SetComponentName(const char* name) { Store(m_componentName, name); }
    virtual const char* GetComponentName(int* length = nullptr) { return Give(m_componentName, length); }

private:
    static void Store(std::string& field, const char* name)
    {
        if (name)
            field.assign(name, std::min<size_t>(strnlen(name, 255), 255));
    }
    static const char* Give(const std::string& field, int* length)
    {
        if (length)
            *length = static_cast<int>(field.size());
        return field.c_str();
    }

    std::string m_serverName;
    std::string m_componentName;
};

namespace CALLSIG {

// What command 2 configures; the fields of the system-settings document that the stack uses.
struct CSipStackConfig
{
    std::string m_localIp;
    bool m_logOn = false;
    uint16_t m_localSipPort = 5060;
    std::string m_protocol;
    std::string m_proxyIp;
    uint16_t m_proxyPort = 5060;
    int m_localType = 2;  // 23 selects IPv6
    std::string m_userUri;
    std::string m_impi;
    std::string m_password;  // never logged
    std::string m_proxyDomain;
    std::string m_akaK;    // 32 hexadecimal digits; never logged
    std::string m_akaOpc;  // 32 hexadecimal digits; never logged
    std::string m_authMode;
    int m_netSocketType = 0;  // 1: sockets over the VPN layer
};

// The bytes of a hexadecimal text, at most 16; an empty or odd-length text (or a bad digit) gives
// false and leaves out zeroed.
bool HexToKey(const std::string& text, unsigned char out[16]);

class CSipStackMgr
{
public:
    using Logger = std::function<void(const std::string& line)>;

    static constexpr size_t kMaxQueued = 1000;
    static constexpr size_t kBufferBytes = 8192;
    static constexpr int kBindAttempts = 10;
    // Datagrams read in one readable callback at most.
    static constexpr int kReadsPerWake = 256;

    CSipStackMgr();
    ~CSipStackMgr();
    CSipStackMgr(const CSipStackMgr&) = delete;
    CSipStackMgr& operator=(const CSipStackMgr&) = delete;

    // Starts the libraries and the SIP thread and (re)reads the rule file; stops first. 0 or -1.
    int Initial();
    // Stops the thread and the libraries and closes the socket; handlers and rules stay.
    void Release();
    // Command 2: binds the socket (moving on by 2 while a port is taken), sets the route, the local
    // network record and the digest user. A changed address, port or socket type restarts the stack.
    int UpdateSetting(const CSipStackConfig* setting);

    int RegisterHandler(ISipStackEvent* handler);
    int DeRegisterHandler(ISipStackEvent* handler);

    // The send callback given to the library, and the socket's readable callback.
    static int OnSendSipMsg(qsip_message* message, const char* host, int port);
    static void ProcessRecvMsg(VelkKit::FSocket* socket);

    // What the readable callback does with one received datagram that is not a keep-alive: queued
    // for the SIP thread; false when the queue is full (the datagram is dropped and logged).
    bool QueueDatagram(const std::string& host, uint16_t port, const std::string& text);
    // One cycle of the SIP thread: the queued datagrams into the library, then its events offered.
    void RunCycle();

    // The library log switch of the log command, applied at the next start.
    void SetLibraryLog(bool on, const std::string& directory)
    {
        m_libraryLogOn = on;
        m_libraryLogDirectory = directory;
    }

    // Installs the line logger (a null one drops every line); with it the lines are taken.
    void SetLogger(Logger log)
    {
        std::lock_guard<std::mutex> guard(m_logMutex);
        m_logging = static_cast<bool>(log);
        m_log = std::move(log);
    }
    // Whether the installed logger keeps lines now (the component's log being open): the lines of
    // every datagram and event are only made while it does.
    void SetLogging(bool on) { m_logging = on; }
    bool Logging() const { return m_logging; }
    // The folder that holds "sip_ifc.conf" (default: the running program's folder).
    void SetProgramFolder(const std::string& folder) { m_programFolder = folder; }
    const std::string& ProgramFolder() const { return m_programFolder; }
    // Time between two cycles of the SIP thread (50 ms).
    void SetCycleMs(int ms) { m_cycleMs = ms; }
    // Whether a received datagram starts a cycle at once (yes); tests that run cycles themselves
    // turn it off.
    void SetWakeOnDatagram(bool wake) { m_wakeOnDatagram = wake; }

    const CSipStackConfig& Setting() const { return m_setting; }
    // The proxy host of the route the last command 2 set ("" before one), for handlers that take
    // new requests only from it.
    std::string PresetRouteHost() const;
    // Its port (0 before a command 2).
    int PresetRoutePort() const;
    bool SocketBound() const { return m_socketBound; }
    size_t RuleCount() const;

    // The process's one manager (callsig_Initial and friends use it).
    static CSipStackMgr& Instance();

private:
    struct Datagram
    {
        std::string host;
        uint16_t port;
        std::string text;
    };

    void Log(const std::string& line) const;
    int SetGlobalSocket();
    int SetAuthInfo();
    void LoadRules();
    void StopThread();
    void ThreadMain();
    void HandleEvent(sipwire_event* event);
    bool Offer(sipwire_event* event, bool logEach);
    int Send(qsip_message* message, const char* host, int port);
    void Receive(VelkKit::FSocket* socket);

    mutable std::recursive_mutex m_locker;  // the stack lock
    std::vector<ISipStackEvent*> m_handlers;
    CSipStackConfig m_setting;
    std::string m_routeHost;  // under m_locker
    int m_routePort = 0;      // under m_locker
    // The received datagrams waiting for the SIP thread, under a lock of their own: the socket's
    // event thread queues them without waiting for a cycle that holds the stack lock.
    std::mutex m_queueMutex;
    std::deque<Datagram> m_queue;
    CIFCTable m_rules;

    std::mutex m_threadMutex;
    std::condition_variable m_threadWake;
    std::thread m_thread;
    bool m_exitRequested = true;
    bool m_datagramWaiting = false;  // a datagram was queued since the last cycle began
    std::atomic<bool> m_wakeOnDatagram{true};
    bool m_socketBound = false;

    // The socket is swapped only by the host thread; sends and receives use it under m_socketMutex,
    // so that a send after Release finds none and a send never overlaps a receive.
    std::mutex m_socketMutex;
    VelkKit::FSocket* m_socket = nullptr;
    std::vector<char> m_buffer;       // used by the socket's event thread only
    std::atomic<int> m_receiving{0};  // readable callbacks running now

    mutable std::mutex m_logMutex;
    Logger m_log;
    std::atomic<bool> m_logging{false};
    bool m_libraryLogOn = false;
    std::string m_libraryLogDirectory;
    std::string m_programFolder;
    std::atomic<int> m_cycleMs{50};
};

}  // namespace CALLSIG

extern "C" {
CALLSIG_SIP_EXPORT int callsig_Initial();
CALLSIG_SIP_EXPORT void callsig_Release();
CALLSIG_SIP_EXPORT int callsig_RegisterHandler(ISipStackEvent* handler);
CALLSIG_SIP_EXPORT int callsig_DeRegisterHandler(ISipStackEvent* handler);
// Copies the proxy host of the preset route (NUL-terminated, cut to size - 1 bytes) into host and
// returns its full length; -1 for a null buffer.
CALLSIG_SIP_EXPORT int callsig_GetPresetRouteHost(char* host, int size);
// The port of that proxy (0 before the route is set).
CALLSIG_SIP_EXPORT int callsig_GetPresetRoutePort();
}
