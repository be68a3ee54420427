/*
 * Cuts the byte stream into a stream header, whole stanzas and an end, guided by a depth counter:
 * the root's start tag is the header, a return to depth 1 completes a stanza, a return to 0 ends
 * the stream. Elements passed to the handler are freed when its callback returns. The size limit
 * counts from m_boundary, which moves on at the header and at each completed stanza.
 */
#include "components/chatlink/engine/XmppStanzaParser.h"

#include "components/chatlink/engine/XmlElement.h"

#include <memory>

namespace buzz {

XmppStanzaParser::XmppStanzaParser(XmppStanzaParseHandler* psph)
    : m_psph(psph), m_handler(this), m_parser(&m_handler)
{
}

bool XmppStanzaParser::Parse(const char* data, size_t len, bool isFinal)
{
    // Feed in slices so that the size limit is checked while a long stanza is still arriving.
    constexpr size_t kSlice = 64 * 1024;
    // With 150000 bytes the slices are 65536, 65536 and 18928, and only the last can carry
    // isFinal. The loop body runs once even for length 0, so an empty final call still reaches the
    // parser.
    do {
        const size_t n = len < kSlice ? len : kSlice;
        if (!m_parser.Parse(data, n, isFinal && n == len))
            return false;
        // Catches input that grows without causing a callback, such as an unfinished tag.
        if (m_maxStanzaBytes > 0 && m_depth >= 1 && m_parser.bytes_fed() - m_boundary > m_maxStanzaBytes) {
            m_parser.Fail(XML_PARSE_ERROR_LIMIT);
            return false;
        }
        data += n;
        len -= n;
    } while (len > 0);
    return true;
}

void XmppStanzaParser::Reset()
{
    m_parser.Reset();
    m_builder.Reset();
    m_depth = 0;
    m_boundary = 0;
}

// With m_boundary 1000 and a limit of 500, index 1500 passes and 1501 does not; a limit of 0 or
// less turns the check off.
bool XmppStanzaParser::OverLimit(XmlParseContext* context) const
{
    long index = 0;
    context->GetPosition(nullptr, nullptr, &index);
    return m_maxStanzaBytes > 0 && index - m_boundary > m_maxStanzaBytes;
}

void XmppStanzaParser::ParseHandler::StartElement(XmlParseContext* context, const char* name,
                                                  const char** atts)
{
    XmppStanzaParser* o = m_outer;
    if (o->m_depth++ == 0) {
        std::unique_ptr<XmlElement> header(XmlBuilder::BuildElement(context, name, atts));
        if (!header)
            return;  // the builder raised the syntax error
        context->GetPosition(nullptr, nullptr, &o->m_boundary);
        o->m_psph->StartStream(header.get());
        return;
    }
    if (o->OverLimit(context)) {
        context->RaiseError(XML_PARSE_ERROR_LIMIT);
        return;
    }
    o->m_builder.StartElement(context, name, atts);
}

void XmppStanzaParser::ParseHandler::EndElement(XmlParseContext* context, const char* name)
{
    XmppStanzaParser* o = m_outer;
    if (--o->m_depth == 0) {
        o->m_psph->EndStream();
        return;
    }
    o->m_builder.EndElement(context, name);
    if (o->m_depth == 1) {
        context->GetPosition(nullptr, nullptr, &o->m_boundary);
        std::unique_ptr<XmlElement> stanza(o->m_builder.CreateElement());
        // The builder is emptied before the handler runs, so the next stanza starts clean whatever
        // the handler does.
        o->m_builder.Reset();
        if (stanza)
            o->m_psph->Stanza(stanza.get());
    }
}

void XmppStanzaParser::ParseHandler::CharacterData(XmlParseContext* context, const char* text, int len)
{
    XmppStanzaParser* o = m_outer;
    if (o->m_depth < 2)
        return;  // blanks between stanzas
    if (o->OverLimit(context)) {
        context->RaiseError(XML_PARSE_ERROR_LIMIT);
        return;
    }
    o->m_builder.CharacterData(context, text, len);
}

void XmppStanzaParser::ParseHandler::Error(XmlParseContext* context, int code)
{
    m_outer->m_builder.Error(context, code);
    m_outer->m_psph->XmlError();
}

}  // namespace buzz
