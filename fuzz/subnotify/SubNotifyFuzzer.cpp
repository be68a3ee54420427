// Fuzz target of eventwatch's SIP handler: for a live subscription, outside bytes make the
// notifier's answer to its SUBSCRIBE (status, Expires, Min-Expires) and two NOTIFY requests
// (Subscription-State value and parameters, Content-Type, body with any bytes, "]]>" and NUL
// included). The stack answers and routes them as it would on the SIP thread; every published
// document must read back with CXML (the body up to its first NUL); the registry is cleared at the
// end, after which no platform event may reach a subscription.
//
// Input: byte 0 picks the status and the refresh flag, then lines (LF-ended): Expires value,
// Min-Expires value, first Subscription-State, first Content-Type, second Subscription-State; the
// rest is split at the first "\n\n" into the first and the second NOTIFY body.
#include "components/eventwatch/SubProcess.h"
#include "components/eventwatch/SubSipProcess.h"
#include "components/eventwatch/SubcribeCfg.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace EVENTWATCH;

namespace {

// The stack's clock: each input moves it on far enough for every transaction of the one before to
// end, so that nothing piles up between inputs.
uint64_t g_now = 1000000;
uint64_t FakeNow()
{
    return g_now;
}

std::mutex g_sentMutex;
std::vector<std::string> g_sent;

int Capture(qsip_message* message, const char*, int)
{
    const std::string text = qsip_message_to_text(message);
    std::lock_guard<std::mutex> guard(g_sentMutex);
    g_sent.push_back(text);
    return 0;
}

std::string TakeLast()
{
    std::lock_guard<std::mutex> guard(g_sentMutex);
    std::string last = g_sent.empty() ? std::string() : g_sent.back();
    g_sent.clear();
    return last;
}

int Publish(const char*, int id, CXML* document, int)
{
    CXML copy(document->GetDoc().c_str());
    std::string value;
    if (copy.GetDataByPath("/sub/id", value) == 0 || std::atoi(value.c_str()) <= 0)
        std::abort();
    copy.GetDataByPath("/sub/msgbody", value);
    (void)id;
    return 0;
}

std::string Header(const std::string& text, const char* name)
{
    const std::string key = std::string("\r\n") + name + ": ";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t end = text.find("\r\n", at + key.size());
    return text.substr(at + key.size(), end - at - key.size());
}

// A header value of outside bytes: CR, LF and NUL dropped.
std::string Clean(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

struct Harness
{
    Harness()
    {
        sipwire_set_clock(&FakeNow);
        sipwire_init();
        sipwire_set_callback_send_sip_msg(&Capture);
        sipwire_local_net_info info{};
        std::snprintf(info.transport, sizeof info.transport, "UDP");
        std::snprintf(info.port, sizeof info.port, "5070");
        std::snprintf(info.address, sizeof info.address, "127.0.0.1");
        sipwire_set_local_net_info(&info);
        sipwire_set_preset_route("127.0.0.1", "5080");
        sip.SetPublisher(&Publish);
        sip.SetConfig(&cfg);
        process.SetConfig(&cfg);
        sip.SetIdCounter(10000);
    }
    void Deliver(const std::string& text)
    {
        if (!text.empty())
            sipwire_handle_incoming_message(text.data(), text.size(), 0, "127.0.0.1", 5080);
        sipwire_execute();
        while (sipwire_event* event = sipwire_event_get()) {
            sip.OnSipStackEvent(event);
            sipwire_event_free(event);
        }
    }
    CXmlCEventwatchFactory factory;
    CSubSipCfg cfg;
    CSubSipProcess sip{&factory, &cfg};
    CSubProcess process{&factory, &sip};
};

std::string Answer(const std::string& request, int status, const std::string& expires, const std::string& min)
{
    std::string out = "SIP/2.0 " + std::to_string(status) + " Answer\r\n";
    out += "Via: " + Header(request, "Via") + "\r\n";
    out += "From: " + Header(request, "From") + "\r\n";
    out += "To: " + Header(request, "To") + ";tag=ntf1\r\n";
    out += "Call-ID: " + Header(request, "Call-ID") + "\r\n";
    out += "CSeq: " + Header(request, "CSeq") + "\r\n";
    if (!expires.empty())
        out += "Expires: " + expires + "\r\n";
    if (!min.empty())
        out += "Min-Expires: " + min + "\r\n";
    return out + "Content-Length: 0\r\n\r\n";
}

std::string Notify(const std::string& request, int cseq, const std::string& state, const std::string& type,
                   const std::string& body)
{
    std::string out =
        "NOTIFY sip:alice@127.0.0.1:5070 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKf" +
        std::to_string(cseq) + "\r\nFrom: <sip:bob@127.0.0.1>;tag=ntf1\r\nTo: " + Header(request, "From") +
        "\r\nCall-ID: " + Header(request, "Call-ID") + "\r\nCSeq: " + std::to_string(cseq) +
        " NOTIFY\r\nEvent: presence\r\n";
    if (!state.empty())
        out += "Subscription-State: " + state + "\r\n";
    if (!type.empty())
        out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return out + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness* harness = new Harness;
    if (size < 1)
        return 0;
    static const int kStatuses[] = {200, 202, 423, 403, 481, 489, 504, 180, 302, 500};
    const int status = kStatuses[data[0] % 10];
    const bool refresh = (data[0] & 0x80) != 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string lines[5];
    for (std::string& line : lines) {
        const size_t end = rest.find('\n');
        line = Clean(rest.substr(0, end));
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    const size_t split = rest.find("\n\n");
    const std::string firstBody = rest.substr(0, split);
    const std::string secondBody = split == std::string::npos ? std::string() : rest.substr(split + 2);

    CXML input((std::string("<sub><from>sip:alice@127.0.0.1</from><to>sip:bob@127.0.0.1</to><event>presence"
                            "</event><expires>60</expires><module>PRESENCE</module><ifrefresh>") +
                (refresh ? "1" : "0") + "</ifrefresh></sub>")
                   .c_str());
    CXML output;
    if (harness->process.DispatchCommand(2, &input, &output) != 0)
        std::abort();
    const std::string request = TakeLast();
    harness->Deliver(Answer(request, status, lines[0], lines[1]));
    const std::string again = TakeLast();
    harness->Deliver(Notify(again.empty() ? request : again, 1, lines[2], lines[3], firstBody));
    harness->Deliver(Notify(again.empty() ? request : again, 2, lines[4], "", secondBody));
    harness->sip.ClearMap();
    for (int step = 0; step < 4; ++step) {
        g_now += 40000;
        harness->Deliver(std::string());
    }
    TakeLast();
    if (harness->sip.Count() != 0)
        std::abort();
    return 0;
}
