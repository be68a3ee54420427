// A test host of the call components: the project's host with callsig, mediaport, regport and
// callport loaded, the sound devices of the engine backed by WAV files of a scratch folder (the
// microphone reads in.wav, the speaker writes out.wav), and every notification of the three
// components recorded.
#pragma once

#include "platform/audiodev/WavFile.h"
#include "platform/compframe/XSFrame.h"
#include "tests/common/TestSupport.h"
#include "xml/CXML.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace callpartstest {

constexpr char kCallsig[] = "{5A746ABD-5095-0108-3A18-E91E16290270}";
constexpr char kRegPort[] = "{598DFD35-30BD-4920-111E-7659017279B0}";
constexpr char kCallPort[] = "{21E5D035-E0CF-B44C-86EE-AC61FC9F89A3}";
constexpr char kMediaPort[] = "{694B2B2C-CDA5-e8e7-B621-3F484676B1E4}";

// One notification as it arrived.
struct Note
{
    std::string sender;
    int id;
    std::string text;
    // The text at an absolute path of the document ("" when missing).
    std::string At(const char* path) const
    {
        CXML doc(text.c_str());
        std::string value;
        doc.GetDataByPath(path, value);
        return value;
    }
    bool Has(const char* path) const
    {
        CXML doc(text.c_str());
        std::string value;
        return doc.GetDataByPath(path, value) != 0;
    }
};

class NoteLog
{
public:
    static NoteLog& Instance()
    {
        static NoteLog log;
        return log;
    }
    static int Record(const char* sender, int id, CXML* doc)
    {
        std::lock_guard<std::mutex> guard(Instance().m_lock);
        Instance().m_notes.push_back({sender ? sender : "", id, doc ? doc->GetDoc() : std::string()});
        return 0;
    }
    std::vector<Note> All()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notes;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notes.clear();
    }
    // The first notification `id` whose `path` reads `value` (any when path is null); waits for it.
    bool Wait(int id, Note& found, const char* path = nullptr, const std::string& value = std::string(),
              int timeoutMs = 20000)
    {
        return mireltest::WaitFor(
            [&] {
                for (const Note& n : All())
                    if (n.id == id && (!path || n.At(path) == value)) {
                        found = n;
                        return true;
                    }
                return false;
            },
            timeoutMs);
    }
    int Count(int id)
    {
        int count = 0;
        for (const Note& n : All())
            count += n.id == id;
        return count;
    }

private:
    std::mutex m_lock;
    std::vector<Note> m_notes;
};

// A UDP socket bound to a loopback address (any port), with a receive time-out: the far end of
// the components' SIP and media sockets in the suites.
struct LoopbackSocket
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;
    explicit LoopbackSocket(const char* address = "127.0.0.1", int timeoutMs = 5000)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~LoopbackSocket() { ::close(fd); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    void SendTo(int to, const void* data, size_t size) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(to));
        ::sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The next datagram; empty after the time-out.
    std::string Recv() const
    {
        char buffer[9000];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
};

// A sine of `frequency` Hz, `seconds` long, at amplitude 8000.
inline std::vector<int16_t> Sine(double frequency, double seconds, double amplitude = 8000)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 8000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / 8000));
    return samples;
}

inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples)
{
    audiodev::WavWriter writer;
    return writer.open(path) && writer.write(samples.data(), samples.size()) && writer.close();
}

// A free UDP port of 127.0.0.1 whose next port is free too (for RTP and RTCP).
inline int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int a = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t n = sizeof addr;
        ::getsockname(a, reinterpret_cast<sockaddr*>(&addr), &n);
        const int port = ntohs(addr.sin_port) & ~1;
        ::close(a);
        bool free = true;
        for (int p : {port, port + 1, port + 2, port + 3}) {
            const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
            addr.sin_port = htons(static_cast<uint16_t>(p));
            free = free && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(s);
        }
        if (free && port > 1024)
            return port;
    }
    return 0;
}

class CallPartsHost
{
public:
    CallPartsHost() = default;
    ~CallPartsHost() { Stop(); }

    // Loads the components with the engine's devices on the WAV files of `folder`.
    bool Start(const std::string& folder)
    {
        m_in = folder + "/in.wav";
        m_out = folder + "/out.wav";
        ::setenv("MIREL_AUDIO_DEVICE", ("file:" + m_in + "," + m_out).c_str(), 1);
        NoteLog::Instance().Clear();
        if (XSInitializeFrame() != 0)
            return false;
        m_running = true;
        for (const char* file : {"callsig.dll", "mediaport.dll", "regport.dll", "callport.dll"}) {
            char identifier[XS_IDENTIFIER_SIZE] = {0};
            if (XSCMLoad(file, 0, identifier) != 0)
                return false;
        }
        for (int id : {4096, 4097})
            XSSubNotify(kRegPort, id, &NoteLog::Record);
        for (int id : {4098, 4102, 4104, 4105})
            XSSubNotify(kCallPort, id, &NoteLog::Record);
        XSSubNotify(kMediaPort, 4169, &NoteLog::Record);
        return true;
    }
    // Unloads everything; the speaker's WAV file is complete afterwards.
    void Stop()
    {
        if (m_running)
            XSUninitializeFrame();
        m_running = false;
    }

    // Commands 1 and 2 of callsig, the system settings and mediaport's settings as the VoIP
    // client sends them; false when one is refused.
    bool Configure(int sipPort, int proxyPort)
    {
        if (Command(kCallsig, 1, "").find("<ret>0</ret>") == std::string::npos)
            return false;
        const std::string settings =
            "<system-settings><local-ip>127.0.0.1</local-ip><local-sip-port>" + std::to_string(sipPort) +
            "</local-sip-port><protocol>UDP</protocol><proxy-ip>127.0.0.1</proxy-ip><proxy-port>" +
            std::to_string(proxyPort) +
            "</proxy-port><user-uri>sip:alice@mirel.test</user-uri><impi>alice</impi>"
            "<password>wonder-land</password><proxy-domain>mirel.test</proxy-domain>"
            "<auth-mode>MD5</auth-mode></system-settings>";
        if (Command(kCallsig, 2, settings).find("<ret>0</ret>") == std::string::npos)
            return false;
        CXML out;
        CXML system(
            "<system-settings><local-ip>127.0.0.1</local-ip><uri>sip:alice@mirel.test</uri>"
            "<user-num>1234</user-num></system-settings>");
        if (XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_INIT, &system, &out) != 0)
            return false;
        return Ok(Command(
                   kMediaPort, 1,
                   "<media><trans-local><addr>127.0.0.1</addr></trans-local><sdp><audio-codec>0,8</"
                   "audio-codec>"
                   "<video-codec></video-codec><rfc2833><use-2833>1</use-2833></rfc2833></sdp></media>")) &&
               Ok(Command(
                   kMediaPort, 4,
                   "<media><device><capturer-index>0</capturer-index><playback-index>0</playback-index>"
                   "<clockrate>8000</clockrate><channel>1</channel><bit>16</bit><option><anc>1</anc>"
                   "<aec>1</aec><agc>0</agc></option></device><codec><name>PCMU</name><pt>0</pt>"
                   "<ingain>0</ingain><outgain>0</outgain></codec><trans><local-port>10500</local-port>"
                   "</trans></media>")) &&
               Ok(Command(
                   kCallPort, 1,
                   "<call><max-call-num>1</max-call-num><extension count=\"2\"><name intension=\"supported\">"
                   "100rel</name><name intension=\"supported\">precondition</name></extension>"
                   "<session-expires>3600</session-expires></call>"));
    }

    static std::string Command(const char* guid, int id, const std::string& document)
    {
        CXML input(document.c_str());
        CXML output;
        XSExecuteCommand(guid, id, document.empty() ? nullptr : &input, &output);
        return output.GetDoc();
    }
    static bool Ok(const std::string& answer) { return answer.find("<ret>0</ret>") != std::string::npos; }
    static std::string At(const std::string& text, const char* path)
    {
        CXML doc(text.c_str());
        std::string value;
        doc.GetDataByPath(path, value);
        return value;
    }

    const std::string& In() const { return m_in; }
    const std::string& Out() const { return m_out; }

private:
    bool m_running = false;
    std::string m_in, m_out;
};

}  // namespace callpartstest
