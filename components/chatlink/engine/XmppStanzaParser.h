// Splits the incoming byte stream of one XMPP stream into the stream's start tag, its stanzas (the
// children of the stream element, built as element trees) and its end.
//
// A stanza may hold only so many bytes (a setting): bytes since the end of the previous stanza
// beyond the limit end the parse with XML_PARSE_ERROR_LIMIT, so a peer cannot make the engine
// buffer without bound. Nesting depth is limited by the XML parser.
#pragma once

#include "components/chatlink/engine/XmlBuilder.h"
#include "components/chatlink/engine/XmlParser.h"

#include <cstddef>

namespace buzz {

class XmlElement;

class XmppStanzaParseHandler
{
public:
    virtual ~XmppStanzaParseHandler() = default;
    virtual void StartStream(const XmlElement* header) = 0;
    virtual void Stanza(const XmlElement* stanza) = 0;
    virtual void EndStream() = 0;
    virtual void XmlError() = 0;
};

class XmppStanzaParser
{
public:
    static constexpr long kDefaultMaxStanzaBytes = 4 * 1024 * 1024;

    explicit XmppStanzaParser(XmppStanzaParseHandler* psph);

    bool Parse(const char* data, size_t len, bool isFinal);
    void Reset();

    void set_max_stanza_bytes(long bytes) { m_maxStanzaBytes = bytes; }
    void set_max_depth(int depth) { m_parser.set_max_depth(depth); }
    int ErrorCode() const { return m_parser.ErrorCode(); }

private:
    class ParseHandler : public XmlParseHandler
    {
    public:
        explicit ParseHandler(XmppStanzaParser* outer) : m_outer(outer) {}
        void StartElement(XmlParseContext* context, const char* name, const char** atts) override;
        void EndElement(XmlParseContext* context, const char* name) override;
        void CharacterData(XmlParseContext* context, const char* text, int len) override;
        void Error(XmlParseContext* context, int code) override;

    private:
        XmppStanzaParser* m_outer;
    };

    bool OverLimit(XmlParseContext* context) const;

    XmppStanzaParseHandler* m_psph;
    ParseHandler m_handler;
    XmlParser m_parser;
    XmlBuilder m_builder;
    int m_depth = 0;
    long m_boundary = 0;  // byte index where the current stanza (or the gap before it) began
    long m_maxStanzaBytes = kDefaultMaxStanzaBytes;
};

}  // namespace buzz
