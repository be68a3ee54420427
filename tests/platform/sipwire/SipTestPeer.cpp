#include "tests/platform/sipwire/SipTestPeer.h"

#include "platform/sipwire/SipAuth.h"

#include <atomic>
#include <mutex>

namespace siptest {

namespace {

std::atomic<uint64_t> g_now{1000000};
std::mutex g_sentMu;
std::vector<Sent> g_sent;
std::atomic<bool> g_fail{false};

uint64_t FakeNow()
{
    return g_now.load();
}

int Capture(qsip_message* message, const char* host, int port)
{
    AuthProcessOutgoingMsg(message);
    std::string text = qsip_message_to_text(message);
    if (text.empty())
        return -1;
    std::lock_guard<std::mutex> guard(g_sentMu);
    g_sent.push_back(Sent{text, host ? host : "", port});
    return g_fail ? -1 : 0;
}

}  // namespace

StackPeer::StackPeer(const std::string& logDir)
{
    sipwire_set_clock(&FakeNow);
    sipwire_init();
    AuthInit();
    if (!logDir.empty())
        sipwire_enable_log(1, logDir.c_str());
    sipwire_set_callback_send_sip_msg(&Capture);
    sipwire_local_net_info info{};
    std::snprintf(info.transport, sizeof(info.transport), "UDP");
    std::snprintf(info.port, sizeof(info.port), "5070");
    std::snprintf(info.address, sizeof(info.address), "127.0.0.1");
    sipwire_set_local_net_info(&info);
    sipwire_set_preset_route("127.0.0.1", "5080");
    TakeSent();
}

StackPeer::~StackPeer()
{
    sipwire_enable_log(0, nullptr);
    AuthRelease();
    sipwire_quit();
    sipwire_set_clock(nullptr);
    FailSends(false);
    TakeSent();
}

void StackPeer::FailSends(bool on)
{
    g_fail = on;
}

std::vector<Sent> StackPeer::TakeSent()
{
    std::lock_guard<std::mutex> guard(g_sentMu);
    std::vector<Sent> out;
    out.swap(g_sent);
    return out;
}

int StackPeer::Deliver(const std::string& text)
{
    return sipwire_handle_incoming_message(text.data(), text.size(), 0, "127.0.0.1", 5080);
}

void StackPeer::Advance(int ms, int step)
{
    for (int done = 0; done < ms; done += step) {
        g_now += static_cast<uint64_t>(step);
        sipwire_execute();
    }
}

std::vector<Event> StackPeer::TakeEvents()
{
    std::vector<Event> out;
    while (sipwire_event* e = sipwire_event_get())
        out.emplace_back(e);
    return out;
}

Event StackPeer::Next(int type)
{
    while (sipwire_event* e = sipwire_event_get()) {
        if (e->type == type)
            return Event(e);
        sipwire_event_free(e);
    }
    return Event();
}

std::string StackPeer::Header(const std::string& text, const std::string& name)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos || end == pos)
            break;
        std::string line = text.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos && qsip_strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
            size_t v = line.find_first_not_of(' ', colon + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
        pos = end + 2;
    }
    return std::string();
}

std::string StackPeer::Answer(const std::string& request, int status, const std::string& extra,
                              const std::string& toTag)
{
    std::string out = "SIP/2.0 " + std::to_string(status) + " Answer\r\n";
    size_t pos = 0;
    while (pos < request.size()) {
        size_t end = request.find("\r\n", pos);
        if (end == std::string::npos || end == pos)
            break;
        std::string line = request.substr(pos, end - pos);
        std::string name = line.substr(0, line.find(':'));
        if (qsip_strcasecmp(name.c_str(), "Via") == 0 || qsip_strcasecmp(name.c_str(), "From") == 0 ||
            qsip_strcasecmp(name.c_str(), "Call-ID") == 0 || qsip_strcasecmp(name.c_str(), "CSeq") == 0)
            out += line + "\r\n";
        if (qsip_strcasecmp(name.c_str(), "To") == 0)
            out += line + (line.find("tag=") == std::string::npos && status > 100 ? ";tag=" + toTag : "") +
                   "\r\n";
        pos = end + 2;
    }
    out += Crlf(extra);
    out += "Content-Length: 0\r\n\r\n";
    return out;
}

int CallBob(const std::string& sdp)
{
    qsip_message* invite = nullptr;
    if (sipwire_call_build_initial_invite(&invite, "<sip:bob@mirel.test>", "<sip:alice@mirel.test>", nullptr,
                                          nullptr) != 0)
        return -1;
    if (!sdp.empty() && (qsip_message_set_content_type(invite, "application/sdp") != 0 ||
                         qsip_message_set_body(invite, sdp.data(), sdp.size()) != 0)) {
        qsip_message_free(invite);
        return -1;
    }
    return sipwire_call_send_initial_invite(invite);
}

std::string StackPeer::Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace siptest
