// The XML parser of the engine over expat, with namespaces resolved here (expat runs without
// namespace processing so that prefixes and declarations stay visible to the element builder).
//
// Outside input is parsed defensively: a document type declaration (and with it every entity
// declaration) is refused, and elements may nest only so deep (a setting; the printer, copies and
// destructors of the tree recurse per level).
#pragma once

#include "components/chatlink/engine/QName.h"
#include "components/chatlink/engine/XmlnsStack.h"

#include <cstddef>
#include <memory>
#include <string>

typedef struct XML_ParserStruct* XML_Parser;

namespace buzz {

// Error codes: expat's own numbering (2 syntax, 19 incorrect encoding, ...), plus the two codes
// of the refusals above, outside expat's range.
enum XmlParseError {
    XML_PARSE_ERROR_NONE = 0,
    XML_PARSE_ERROR_SYNTAX = 2,
    XML_PARSE_ERROR_INCORRECT_ENCODING = 19,
    XML_PARSE_ERROR_LIMIT = 1000,     // nesting depth or stanza size above the configured limit
    XML_PARSE_ERROR_FORBIDDEN = 1001  // document type or entity declaration
};

class XmlParseContext
{
public:
    virtual ~XmlParseContext() = default;
    // The name resolved against the declarations in scope; the empty QName when its prefix is
    // undeclared. Unprefixed attributes have no namespace.
    virtual QName ResolveQName(const char* qname, bool isAttr) = 0;
    // Records an error (only the first counts) and ends the parse.
    virtual void RaiseError(int code) = 0;
    // Position of the last event; false when unknown.
    virtual bool GetPosition(unsigned long* line, unsigned long* column, long* byteIndex) = 0;
};

class XmlParseHandler
{
public:
    virtual ~XmlParseHandler() = default;
    // atts: name, value, name, value, ..., null.
    virtual void StartElement(XmlParseContext* context, const char* name, const char** atts) = 0;
    virtual void EndElement(XmlParseContext* context, const char* name) = 0;
    virtual void CharacterData(XmlParseContext* context, const char* text, int len) = 0;
    virtual void Error(XmlParseContext* context, int code) = 0;
};

class XmlParser
{
public:
    static constexpr int kDefaultMaxDepth = 128;
    // An element with more attributes, or more namespace declarations in scope at once (the
    // stream's own included), ends the parse with XML_PARSE_ERROR_LIMIT: a stanza of a hundred
    // thousand of them would cost a look-up per name against all and a tree of their size.
    static constexpr int kMaxAttributes = 256;
    static constexpr int kMaxNamespaceDeclarations = 64;

    explicit XmlParser(XmlParseHandler* handler);
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Feeds bytes; false once an error was raised (further input is ignored until Reset).
    bool Parse(const char* data, size_t len, bool isFinal);
    // A fresh parse: new expat state, namespaces, error and flag cleared.
    void Reset();
    // Ends the parse with an error found outside the parser's events (first error wins).
    void Fail(int code);
    bool HasError() const { return m_raised; }
    int ErrorCode() const;

    // Elements nested deeper than this end the parse with XML_PARSE_ERROR_LIMIT (0: no limit).
    void set_max_depth(int depth) { m_maxDepth = depth; }
    int max_depth() const { return m_maxDepth; }

    // Bytes fed since the last Reset.
    long bytes_fed() const { return m_fed; }

    // Parses a whole text in one call; false when it is not well formed.
    static bool ParseXml(XmlParseHandler* handler, const std::string& text);

    class ParseContext;

private:
    static void StartElementThunk(void* user, const char* name, const char** atts);
    static void EndElementThunk(void* user, const char* name);
    static void CharacterDataThunk(void* user, const char* text, int len);
    static void XmlDeclThunk(void* user, const char* version, const char* encoding, int standalone);
    static void DoctypeThunk(void* user, const char* name, const char* sysid, const char* pubid,
                             int hasInternalSubset);
    static void EntityDeclThunk(void* user, const char* name, int isParameter, const char* value,
                                int valueLength, const char* base, const char* systemId, const char* publicId,
                                const char* notationName);
    void CreateExpat();
    void ReportError();

    XmlParseHandler* m_handler;
    std::unique_ptr<ParseContext> m_context;
    XML_Parser m_expat = nullptr;
    bool m_raised = false;
    int m_depth = 0;
    int m_maxDepth = kDefaultMaxDepth;
    long m_fed = 0;
};

}  // namespace buzz
