/*
 * Holds the XML tree used for stanzas and the reader that builds it from a byte stream. AddData
 * feeds expat, whose callbacks assemble nodes and queue events; Next hands these out one at a
 * time, so no caller code runs inside a parser callback. The stream's root element is reported by
 * itself as soon as it opens, and each of its direct children is reported as a complete stanza
 * when it closes. Limits on size, depth and attributes are checked during parsing, and the first
 * failure ends the reading until Restart.
 */
#include "operator/xmpp/XmlNode.h"

#include <expat.h>

#include <cstring>

namespace mirelpeers {

namespace {

// Works byte by byte on UTF-8, where the escaped characters never occur inside a multi-byte
// sequence. Quotes need escaping only in attributes, which PrintNode puts in double quotes.
void Escape(QByteArray* out, const QString& text, bool attr)
{
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        switch (c) {
            case '<':
                out->append("&lt;");
                break;
            case '>':
                out->append("&gt;");
                break;
            case '&':
                out->append("&amp;");
                break;
            case '"':
                if (attr) {
                    out->append("&quot;");
                    break;
                }
                out->append(c);
                break;
            default:
                out->append(c);
        }
    }
}

// Recurses once per level. Element and attribute names are written as they are; only values and
// text are escaped.
void PrintNode(const XmlNode& node, QByteArray* out)
{
    if (node.IsText()) {
        Escape(out, node.text, false);
        return;
    }
    out->append('<').append(node.name.toUtf8());
    for (const auto& attr : node.attrs) {
        out->append(' ').append(attr.first.toUtf8()).append("=\"");
        Escape(out, attr.second, true);
        out->append('"');
    }
    if (node.children.empty()) {
        out->append("/>");
        return;
    }
    out->append('>');
    for (const auto& child : node.children)
        PrintNode(*child, out);
    out->append("</").append(node.name.toUtf8()).append('>');
}

}  // namespace

// Matches the full name with any prefix; a missing attribute gives a null string.
QString XmlNode::Attr(const QString& attr) const
{
    for (const auto& a : attrs) {
        if (a.first == attr)
            return a.second;
    }
    return QString();
}

// Replaces the value in place, which keeps the attribute order and avoids a duplicate name.
void XmlNode::SetAttr(const QString& attr, const QString& value)
{
    for (auto& a : attrs) {
        if (a.first == attr) {
            a.second = value;
            return;
        }
    }
    attrs.append({attr, value});
}

QString XmlNode::LocalName() const
{
    // With a prefix, stream:features gives features.
    const int colon = name.indexOf(':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// Looks at direct children only and ignores the namespace, which callers must check themselves.
const XmlNode* XmlNode::FirstChild(const QString& localName) const
{
    for (const auto& child : children) {
        if (!child->IsText() && child->LocalName() == localName)
            return child.get();
    }
    return nullptr;
}

// Joins the direct text children only: x<b>y</b>z inside an element gives xz.
QString XmlNode::Text() const
{
    QString out;
    for (const auto& child : children) {
        if (child->IsText())
            out += child->text;
    }
    return out;
}

QByteArray XmlNode::Print() const
{
    QByteArray out;
    PrintNode(*this, &out);
    return out;
}

// Children are owned by their parent, so the whole subtree is copied.
std::unique_ptr<XmlNode> XmlNode::Clone() const
{
    std::unique_ptr<XmlNode> copy(new XmlNode);
    copy->name = name;
    copy->attrs = attrs;
    copy->text = text;
    for (const auto& child : children)
        copy->children.push_back(child->Clone());
    return copy;
}

// Owns the expat parser. It is created without namespace processing, so names keep their prefixes
// and xmlns declarations arrive as ordinary attributes, which OnStart relies on to count them.
struct StanzaReader::Parser
{
    explicit Parser(StanzaReader* reader) : parser(XML_ParserCreate(nullptr))
    {
        // The callbacks keep this raw pointer, so the reader must stay at its address as long as
        // the parser lives.
        XML_SetUserData(parser, reader);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
        // A stanza is handled as soon as its last byte is in, not when more bytes follow (expat
        // before 2.6 never defers).
        XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char** atts) {
                static_cast<StanzaReader*>(data)->OnStart(name, atts);
            },
            [](void* data, const XML_Char*) { static_cast<StanzaReader*>(data)->OnEnd(); });
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int len) {
            static_cast<StanzaReader*>(data)->OnText(text, len);
        });
        // XMPP streams carry no document type (and so no entity of their own to expand).
        XML_SetStartDoctypeDeclHandler(
            parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                static_cast<StanzaReader*>(data)->Fail("restricted-xml", QStringLiteral("document type"));
            });
    }
    ~Parser()
    {
        XML_ParserFree(parser);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    XML_Parser parser;
};

StanzaReader::StanzaReader() : m_parser(new Parser(this)) {}

StanzaReader::~StanzaReader() = default;

void StanzaReader::Restart()
{
    // An expat parser reads a single document, so a new stream needs a new one. Its byte offsets
    // start at zero again, which is why m_fed and m_boundary are reset with it.
    m_parser.reset(new Parser(this));
    m_pending.clear();
    m_stack.clear();
    m_root.reset();
    m_text.clear();
    m_depth = 0;
    m_fed = 0;
    m_boundary = 0;
    m_failed = false;
    m_ended = false;
    m_errorText.clear();
    m_errorCondition = "not-well-formed";
}

void StanzaReader::AddData(const QByteArray& bytes)
{
    if (m_failed || m_ended || bytes.isEmpty())
        return;
    // What expat holds of an unfinished stanza stays within the limit and one read.
    if (m_maxStanzaBytes > 0 && m_fed - m_boundary > m_maxStanzaBytes) {
        Fail("policy-violation", QStringLiteral("stanza too large"));
        return;
    }
    m_fed += bytes.size();
    // Stopping the parser in Fail also makes XML_Parse report an error; the flags keep that, and
    // bytes behind the stream's end, from being taken for malformed XML.
    if (XML_Parse(m_parser->parser, bytes.constData(), bytes.size(), XML_FALSE) == XML_STATUS_ERROR &&
        !m_failed && !m_ended)
        Fail("not-well-formed", QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser->parser))));
}

StanzaReader::Event StanzaReader::Next(std::unique_ptr<XmlNode>* node)
{
    // Stanzas completed before a failure are handed out first. Once the queue is empty, a failed
    // reader keeps returning Error, and node is left unchanged.
    if (m_pending.empty())
        return m_failed ? Error : NeedMore;
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    if (node)
        *node = std::move(next.node);
    return next.event;
}

void StanzaReader::Fail(const char* condition, const QString& text)
{
    // The first failure wins, so its condition isn't overwritten by one that follows from it.
    if (m_failed)
        return;
    m_failed = true;
    m_errorCondition = condition;
    m_errorText = text;
    m_pending.push_back({Error, nullptr});
    // Expat may still make a few callbacks after being stopped, so the handlers test m_failed
    // first.
    XML_StopParser(m_parser->parser, XML_FALSE);
}

bool StanzaReader::OverLimit() const
{
    // Measures from the end of the last stanza, or of the stream header, to the start of the
    // current parse event.
    return m_maxStanzaBytes > 0 && XML_GetCurrentByteIndex(m_parser->parser) - m_boundary > m_maxStanzaBytes;
}

// Expat may deliver one run of text in several pieces. They are gathered as bytes and become one
// node when the next tag arrives, so a run isn't split in the tree.
void StanzaReader::FlushText()
{
    if (m_text.isEmpty())
        return;
    if (!m_stack.empty()) {
        std::unique_ptr<XmlNode> text(new XmlNode);
        text->text = QString::fromUtf8(m_text);
        m_stack.back()->children.push_back(std::move(text));
    }
    m_text.clear();
}

void StanzaReader::OnStart(const char* name, const char** atts)
{
    if (m_failed || m_ended)
        return;
    if (OverLimit()) {
        Fail("policy-violation", QStringLiteral("stanza too large"));
        return;
    }
    if (m_depth > kMaxDepth) {
        Fail("policy-violation", QStringLiteral("stanza nested too deep"));
        return;
    }
    // Depth 1 means that only the stream is open, so a new stanza starts here and gets a fresh
    // count.
    if (m_depth == 1)
        m_declarations = 0;
    int attributes = 0;
    for (int i = 0; atts[i] && atts[i + 1]; i += 2) {
        const bool declaration =
            std::strncmp(atts[i], "xmlns", 5) == 0 && (atts[i][5] == '\0' || atts[i][5] == ':');
        // Declarations are summed over the whole stanza, while the attribute count is per element.
        // Those on the stream's root, at depth 0, are left out of the sum.
        if (++attributes > kMaxAttributes ||
            (declaration && m_depth >= 1 && ++m_declarations > kMaxNamespaceDeclarations)) {
            Fail("policy-violation", QStringLiteral("too many attributes or namespace declarations"));
            return;
        }
    }
    // Text before this element must be added to the parent first, or it would end up after it.
    FlushText();
    std::unique_ptr<XmlNode> element(new XmlNode);
    element->name = QString::fromUtf8(name);
    for (int i = 0; atts[i] && atts[i + 1]; i += 2)
        element->attrs.append({QString::fromUtf8(atts[i]), QString::fromUtf8(atts[i + 1])});
    ++m_depth;
    if (m_depth == 1) {
        // Stanza sizes are counted from just behind the header's tag.
        m_boundary = XML_GetCurrentByteIndex(m_parser->parser) + XML_GetCurrentByteCount(m_parser->parser);
        m_pending.push_back({StreamStart, std::move(element)});
        return;
    }
    // Taken before the move: m_root or the parent owns the element, and the stack only borrows it.
    XmlNode* raw = element.get();
    if (m_depth == 2)
        m_root = std::move(element);
    else
        m_stack.back()->children.push_back(std::move(element));
    m_stack.push_back(raw);
}

void StanzaReader::OnEnd()
{
    if (m_failed || m_ended)
        return;
    // Must run before the pop, while the closing element is still on top of the stack to receive
    // its text.
    FlushText();
    --m_depth;
    if (m_depth == 0) {
        m_ended = true;
        m_pending.push_back({StreamEnd, nullptr});
        return;
    }
    // The root is never pushed, so the stack holds one entry less than the depth. For a stanza
    // with one child the depth goes 2, 3, 2, 1, and the return to 1 completes it.
    m_stack.pop_back();
    if (m_depth == 1) {
        m_boundary = XML_GetCurrentByteIndex(m_parser->parser) + XML_GetCurrentByteCount(m_parser->parser);
        m_pending.push_back({Stanza, std::move(m_root)});
    }
}

void StanzaReader::OnText(const char* text, int len)
{
    // Text directly under the root, such as white space between stanzas, is dropped.
    if (m_failed || m_ended || m_depth < 2)
        return;
    if (OverLimit()) {
        Fail("policy-violation", QStringLiteral("stanza too large"));
        return;
    }
    m_text.append(text, len);
}

}  // namespace mirelpeers
