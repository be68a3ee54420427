/*
 * Turns bytes into namespace-aware element events. Parse feeds expat, which calls back into the
 * static thunks with the parser as user data; each element thunk updates the depth and the
 * namespace frames, records the position and then calls the handler. The context given to the
 * handler shares that state, so a name resolves against the scope of the current event. The first
 * error is recorded in the context, makes the later thunks return early, and reaches the handler
 * once through ReportError. After that Parse refuses input until Reset.
 */
#include "components/chatlink/engine/XmlParser.h"

#include "components/chatlink/engine/Constants.h"

#include <expat.h>

#include <strings.h>
#include <cstring>

namespace buzz {

// The view of the parser that handlers receive. It holds the namespace scope, the first error and
// the last event's position, and reaches expat through the parser, so it must not outlive it.
class XmlParser::ParseContext : public XmlParseContext
{
public:
    explicit ParseContext(XmlParser* parser) : m_parser(parser) {}

    QName ResolveQName(const char* qname, bool isAttr) override
    {
        // One pass for the length; the colon is looked for within it.
        const size_t size = std::strlen(qname);
        // For "stream:features" the size is 15 and the colon is at 6: the prefix is the 6 bytes
        // before it, the local name the 8 bytes after it. Names such as ":a", "a:" and "a:b:c"
        // give the empty QName.
        const char* end = qname + size;
        const char* colon = static_cast<const char*>(std::memchr(qname, ':', size));
        if (!colon) {
            static const std::string kNone;
            return QName(isAttr ? kNone : m_ns.DefaultNs(), qname, size);
        }
        // One colon between a prefix and a local name; anything else is not a qualified name.
        const char* local = colon + 1;
        if (colon == qname || local == end || std::memchr(local, ':', static_cast<size_t>(end - local)))
            return QName();
        const std::string* ns = m_ns.NsForPrefix(qname, static_cast<size_t>(colon - qname));
        if (!ns)
            return QName();
        return QName(*ns, local, static_cast<size_t>(end - local));
    }

    void RaiseError(int code) override
    {
        // The handler is not told here: Parse does that once expat has returned. Expat may still
        // deliver an event or two after the stop, which is why the thunks test m_error first.
        if (m_error == 0)
            m_error = code;
        if (m_parser->m_expat)
            XML_StopParser(m_parser->m_expat, XML_FALSE);
    }

    bool GetPosition(unsigned long* line, unsigned long* column, long* byteIndex) override
    {
        // Line and column cost a scan of the text since the last query: they are read only when
        // asked for (inside a handler they describe the event being handled).
        XML_Parser p = m_parser->m_expat;
        if (line)
            *line = p ? XML_GetCurrentLineNumber(p) : 0;
        if (column)
            *column = p ? XML_GetCurrentColumnNumber(p) : 0;
        if (byteIndex)
            *byteIndex = m_byteIndex;
        return true;
    }

    // Called before each handler call, so that the byte index stays that of the last event even
    // when it is asked for between two Parse calls.
    void RecordPosition() { m_byteIndex = static_cast<long>(XML_GetCurrentByteIndex(m_parser->m_expat)); }

    void Reset()
    {
        m_ns.Reset();
        m_error = 0;
        m_byteIndex = 0;
    }

    XmlnsStack m_ns;
    int m_error = 0;
    long m_byteIndex = 0;

private:
    XmlParser* m_parser;
};

XmlParser::XmlParser(XmlParseHandler* handler) : m_handler(handler), m_context(new ParseContext(this))
{
    CreateExpat();
}

XmlParser::~XmlParser()
{
    if (m_expat)
        XML_ParserFree(m_expat);
}

void XmlParser::CreateExpat()
{
    // Expat state cannot be carried over, so a new parser is made and all callbacks are registered
    // again. As the old one is freed, this must not run inside an expat callback.
    if (m_expat)
        XML_ParserFree(m_expat);
    m_expat = XML_ParserCreate(nullptr);
    XML_SetUserData(m_expat, this);
    XML_SetElementHandler(m_expat, &XmlParser::StartElementThunk, &XmlParser::EndElementThunk);
    XML_SetCharacterDataHandler(m_expat, &XmlParser::CharacterDataThunk);
    XML_SetXmlDeclHandler(m_expat, &XmlParser::XmlDeclThunk);
    XML_SetStartDoctypeDeclHandler(m_expat, &XmlParser::DoctypeThunk);
    XML_SetEntityDeclHandler(m_expat, &XmlParser::EntityDeclThunk);
    XML_SetParamEntityParsing(m_expat, XML_PARAM_ENTITY_PARSING_NEVER);
}

void XmlParser::Reset()
{
    // The handler and the depth limit survive a reset; everything that belongs to one stream is
    // dropped.
    CreateExpat();
    m_context->Reset();
    m_raised = false;
    m_depth = 0;
    m_fed = 0;
}

int XmlParser::ErrorCode() const
{
    return m_context->m_error;
}

bool XmlParser::Parse(const char* data, size_t len, bool isFinal)
{
    if (m_raised)
        return false;
    m_fed += static_cast<long>(len);
    if (XML_Parse(m_expat, data, static_cast<int>(len), isFinal ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        // A stop from a callback makes expat report a plain abort. The code recorded by the
        // callback says why, so expat's own code is taken only when there is none.
        if (m_context->m_error == 0)
            m_context->m_error = static_cast<int>(XML_GetErrorCode(m_expat));
        ReportError();
        return false;
    }
    if (m_context->m_error != 0) {
        ReportError();
        return false;
    }
    return true;
}

void XmlParser::Fail(int code)
{
    if (m_raised)
        return;
    // An error recorded earlier keeps its code, and that one is reported. When called during
    // Parse, the flag set by ReportError keeps Parse from reporting a second time.
    m_context->RaiseError(code);
    ReportError();
}

void XmlParser::ReportError()
{
    if (m_raised)
        return;
    // Set before the call, so that a handler that calls Fail or Parse from Error does not cause
    // another report.
    m_raised = true;
    m_handler->Error(m_context.get(), m_context->m_error);
}

bool XmlParser::ParseXml(XmlParseHandler* handler, const std::string& text)
{
    XmlParser parser(handler);
    // The text is passed as final, so a truncated or empty one fails too. The default depth limit
    // applies.
    return parser.Parse(text.data(), text.size(), true);
}

void XmlParser::StartElementThunk(void* user, const char* name, const char** atts)
{
    XmlParser* self = static_cast<XmlParser*>(user);
    ParseContext* context = self->m_context.get();
    if (context->m_error != 0)
        return;
    // Tested before counting: with a limit of 128, the element at level 128 passes and one nested
    // inside it is refused.
    if (self->m_maxDepth > 0 && self->m_depth >= self->m_maxDepth) {
        context->RaiseError(XML_PARSE_ERROR_LIMIT);
        return;
    }
    ++self->m_depth;
    // Every counted element gets a frame, even without declarations, because EndElementThunk pops
    // one for each.
    context->m_ns.PushFrame();
    int attributes = 0;
    for (const char** a = atts; *a; a += 2) {
        if (++attributes > kMaxAttributes) {
            context->RaiseError(XML_PARSE_ERROR_LIMIT);
            return;
        }
        if (a[0][0] != 'x')
            continue;  // not a declaration
        // Only declarations count here: with 64 in scope a further xmlns is refused, while
        // xml:lang still passes.
        if (context->m_ns.Size() >= static_cast<size_t>(kMaxNamespaceDeclarations) &&
            std::strncmp(a[0], "xmlns", 5) == 0 && (a[0][5] == '\0' || a[0][5] == ':')) {
            context->RaiseError(XML_PARSE_ERROR_LIMIT);
            return;
        }
        if (std::strcmp(a[0], "xmlns") == 0) {
            context->m_ns.AddXmlns(std::string(), a[1]);
        } else if (std::strncmp(a[0], "xmlns:", 6) == 0) {
            // A prefix cannot be bound to the empty namespace. The plain xmlns="" is accepted
            // above and cancels the default namespace.
            if (a[1][0] == '\0') {
                context->RaiseError(XML_PARSE_ERROR_SYNTAX);
                return;
            }
            context->m_ns.AddXmlns(a[0] + 6, a[1]);
        }
    }
    // The handler comes after the whole loop, since the element's own name and attributes may use
    // prefixes declared anywhere in its tag.
    context->RecordPosition();
    self->m_handler->StartElement(context, name, atts);
}

void XmlParser::EndElementThunk(void* user, const char* name)
{
    XmlParser* self = static_cast<XmlParser*>(user);
    ParseContext* context = self->m_context.get();
    if (context->m_error != 0)
        return;
    --self->m_depth;
    // The frame goes before the handler runs: inside EndElement, names resolve in the parent's
    // scope, without the declarations of the closing element.
    context->m_ns.PopFrame();
    context->RecordPosition();
    self->m_handler->EndElement(context, name);
}

void XmlParser::CharacterDataThunk(void* user, const char* text, int len)
{
    XmlParser* self = static_cast<XmlParser*>(user);
    ParseContext* context = self->m_context.get();
    if (context->m_error != 0)
        return;
    // Expat may split one text into several calls, and the text is not null-terminated: handlers
    // must join the pieces and respect len.
    context->RecordPosition();
    self->m_handler->CharacterData(context, text, len);
}

void XmlParser::XmlDeclThunk(void* user, const char* version, const char* encoding, int standalone)
{
    XmlParser* self = static_cast<XmlParser*>(user);
    ParseContext* context = self->m_context.get();
    // Expat gives -1 when standalone is absent and 0 for "no", so only an explicit "no" is
    // refused.
    if (standalone == 0 || (version && std::strcmp(version, "1.0") != 0)) {
        context->RaiseError(XML_PARSE_ERROR_SYNTAX);
        return;
    }
    if (encoding && strncasecmp(encoding, "UTF-8", 5) != 0)
        context->RaiseError(XML_PARSE_ERROR_INCORRECT_ENCODING);
}

void XmlParser::DoctypeThunk(void* user, const char*, const char*, const char*, int)
{
    // Raised at the start of the declaration, before the entities of its internal subset are read.
    static_cast<XmlParser*>(user)->m_context->RaiseError(XML_PARSE_ERROR_FORBIDDEN);
}

void XmlParser::EntityDeclThunk(void* user, const char*, int, const char*, int, const char*, const char*,
                                const char*, const char*)
{
    static_cast<XmlParser*>(user)->m_context->RaiseError(XML_PARSE_ERROR_FORBIDDEN);
}

}  // namespace buzz
