// Fuzz target of the XMPP stream parser and element builder. The first byte picks the slice size
// in which the rest is fed (so element boundaries fall at every place between two reads) and
// whether the bytes go to the stanza parser alone or to an engine whose stream is already open
// (dispatch, error answers, stream errors). Besides the sanitizers it checks that printing a
// received stanza, parsing the print again and printing that gives the same text.
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmlPrinter.h"
#include "components/chatlink/engine/XmppAuth.h"
#include "components/chatlink/engine/XmppEngineImpl.h"
#include "components/chatlink/engine/XmppStanzaParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace buzz;

namespace {

const std::string kStream[] = {"stream", NS_STREAM, "", NS_CLIENT};

std::string Print(const XmlElement* e)
{
    std::string out;
    XmlPrinter::PrintXml(&out, e, kStream, 2);
    return out;
}

void CheckRoundTrip(const XmlElement* stanza)
{
    const std::string first = Print(stanza);
    // Line ends and tabs are normalised by any XML parser: such texts do not come back byte for byte.
    if (first.find_first_of("\r\n\t") != std::string::npos)
        return;
    const std::string wrapped =
        "<stream:stream xmlns:stream='http://etherx.jabber.org/streams' "
        "xmlns='jabber:client:simplified'>" +
        first + "</stream:stream>";
    std::unique_ptr<XmlElement> again(XmlElement::ForStr(wrapped));
    if (!again || !again->FirstElement())
        std::abort();  // the printer wrote something that does not parse
    if (Print(again->FirstElement()) != first)
        std::abort();
}

class Sink : public XmppStanzaParseHandler
{
public:
    void StartStream(const XmlElement* header) override { (void)header->Str(); }
    void Stanza(const XmlElement* stanza) override
    {
        XmlElement copy(*stanza);
        CheckRoundTrip(&copy);
    }
    void EndStream() override {}
    void XmlError() override {}
};

class Handlers : public XmppOutputHandler, public XmppSessionHandler, public XmppStanzaHandler
{
public:
    void WriteOutput(const char* bytes, size_t len) override
    {
        written += len;
        (void)bytes;
    }
    void WriteSensitiveOutput(const char*, size_t) override {}
    void StartTls(const std::string&) override {}
    void CloseConnection() override {}
    void OnStateChange(int, int, int) override {}
    bool HandleStanza(const XmlElement* stanza) override
    {
        CheckRoundTrip(stanza);
        return stanza->Name() == QN_MESSAGE;
    }
    size_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t slice = 1 + (data[0] & 0x3f);
    const bool viaEngine = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;

    if (!viaEngine) {
        Sink sink;
        XmppStanzaParser parser(&sink);
        parser.set_max_stanza_bytes(4096);
        parser.set_max_depth(32);
        while (left > 0) {
            const size_t n = left < slice ? left : slice;
            if (!parser.Parse(bytes, n, false))
                break;
            bytes += n;
            left -= n;
        }
        std::unique_ptr<XmlElement> whole(
            XmlElement::ForStr(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
        if (whole)
            (void)whole->Str();
        return 0;
    }

    Handlers h;
    XmppEngineImpl engine(0);
    engine.SetOutputHandler(&h);
    engine.SetSessionHandler(&h);
    engine.SetUser(Jid("", "mirel.test", ""));
    engine.SetUseTls(false);
    engine.SetStanzaLimits(4096, 32);
    XmppAuth* auth = new XmppAuth;
    auth->set_token_credential("Y3JlZA==");
    engine.SetSaslHandler(auth);
    engine.Connect();
    const std::string open =
        "<stream:stream xmlns='jabber:client:simplified' "
        "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' id='f'>"
        "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>";
    engine.HandleInput(open.data(), open.size());
    engine.AddStanzaHandler(&h, XmppEngine::HL_TYPE);
    while (left > 0 && engine.GetState() != XmppEngine::STATE_CLOSED) {
        const size_t n = left < slice ? left : slice;
        engine.HandleInput(bytes, n);
        bytes += n;
        left -= n;
    }
    return 0;
}
