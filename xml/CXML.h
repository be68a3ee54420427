// CXML: one XML document held as a single text, walked and edited through positions.
//
// The document is kept as text; element records (start offset, lengths, links to parent, children
// and siblings) index into it, so reading never builds a tree of node objects and editing replaces
// one span of the text while keeping the records in step. Navigation uses three positions: the
// parent position, the main (current) position and the child position. Position 0 means "none";
// a parent position of 0 is the document level.
//
// Every program and component uses this class for the documents that cross between them, so the
// header depends on nothing but the C++ standard library. Text is handled as bytes (UTF-8 or any
// ASCII-compatible encoding); only numeric character references are decoded, to UTF-8.
//
// Truth-valued members return 1 for true and 0 for false. No member throws for bad input.
#pragma once

#include <string>

// Only the class is exported from the shared library; its internals stay private to it.
#define MIREL_XML_EXPORT __attribute__((visibility("default")))

class MIREL_XML_EXPORT CXML
{
public:
    // Flags of the element adders; they may be combined.
    enum AddFlags {
        CDataValue = 0x1,        // write the value as a CDATA section instead of escaping it
        NoLineBreaks = 0x2,      // no "\r\n" line breaks around the new element
        SpaceBeforeSlash = 0x4,  // an element without value ends with " />" instead of "/>"
        KeepRefs = 0x8,          // keep entity and character references already in the value
        StartTagOnly = 0x10,     // start tag only; fails with a non-empty value
        EscapeQuotes = 0x100,    // also escape the single and the double quote in the value
        InsertBefore = 0x2000,   // before the reference element instead of after it
        ChildForm = 0x4000,      // among the children of the main position
    };

    // An empty document: all positions none, diagnostic "Empty document".
    CXML();
    // As the default constructor, then SetDoc(text).
    CXML(const char* text);
    // Complete, independent copies: text, diagnostic, records, positions and saved positions.
    CXML(const CXML& other);
    CXML& operator=(const CXML& other);
    // Moves leave the source holding an empty document.
    CXML(CXML&& other) noexcept;
    CXML& operator=(CXML&& other) noexcept;
    ~CXML();

    // Replaces the text (null empties it) and parses it. True when the document is well-formed with
    // exactly one root element; an ill-formed document stays navigable as far as it was read.
    int SetDoc(const char* text);
    // Reads the whole file at `path` and parses it as SetDoc does; false when the file cannot be
    // read or the document is not well-formed.
    int Load(const char* path);
    // The document text itself.
    const std::string& GetDoc() const;
    // Diagnostic of the last parse: empty for a well-formed document, else the first problem met.
    const std::string& GetError() const;

    // Navigation. FindElem searches the elements under the parent position after the main position
    // (any element for a null or empty name); FindChildElem does the same among the children of
    // the main position after the child position. A given name matches an element's tag name when
    // it starts with that tag name and ends there or goes on with ' ', '=', '/', '[' or ']'.
    int FindElem(const char* name = nullptr);
    int FindChildElem(const char* name = nullptr);
    // The main position becomes the parent, the child position the main one.
    int IntoElem();
    // The parent position becomes the main one, the main one the child position.
    int OutOfElem();
    void ResetPos();       // document level: all positions none
    void ResetMainPos();   // main and child none; the next FindElem starts at the parent's first child
    void ResetChildPos();  // child none; the next FindChildElem starts at the first child

    // Finds an element by an absolute path such as "/root/list/item" or "/a/b[@id=\"7\"]" (at most
    // 10 steps, 254 characters). `cont` 0 starts at the root; any other value continues after the
    // last match. The match becomes the main position; on failure the earlier position is kept.
    int FindByPath(const char* path, int cont = 0);
    // FindByPath(path, 0); on success `out` receives GetData(). Result is that of the search.
    int GetDataByPath(const char* path, std::string& out);

    // Reading. Data is the decoded text of an element without child elements (CDATA joined);
    // attribute values are decoded; sub-documents and content are raw markup.
    std::string GetData() const;
    std::string GetChildData() const;
    std::string GetAttrib(const char* name) const;
    std::string GetChildAttrib(const char* name) const;
    int FindAttrib(const char* name) const;
    std::string GetSubDoc() const;
    std::string GetChildSubDoc() const;
    std::string GetElemContent() const;

    // Adding elements. AddElem puts the element after the main position (at the end of the parent
    // when there is none) and makes it the main position; InsertElem puts it before. The child
    // forms work among the children of the main position relative to the child position and make
    // the new element the child position. A null value gives an empty element.
    int AddElem(const char* name, const char* value = nullptr, int flags = 0);
    int AddElem(const char* name, int value, int flags = 0);
    int InsertElem(const char* name, const char* value = nullptr, int flags = 0);
    int AddChildElem(const char* name, const char* value = nullptr, int flags = 0);
    int AddChildElem(const char* name, int value, int flags = 0);
    int AddChildULElem(const char* name, unsigned int value, int flags = 0);
    int InsertChildElem(const char* name, const char* value = nullptr, int flags = 0);
    // Places the markup of one element (or of a document whose root it is) where AddElem would
    // place a new element, with records for it and its descendants; it becomes the main (child)
    // position. False when the markup holds no element.
    int AddSubDoc(const char* markup);
    int AddChildSubDoc(const char* markup);

    // Attributes: replaces the value when the attribute exists, else appends it to the start tag.
    // Values are escaped and written between double quotes.
    int AddAttrib(const char* name, const char* value);
    int AddAttrib(const char* name, int value);
    int SetAttrib(const char* name, const char* value);
    int AddChildAttrib(const char* name, const char* value);
    int AddChildAttrib(const char* name, int value);

    // Replaces the content of the main element with the decimal text of `value`.
    int SetData(int value);

private:
    struct Impl;
    Impl* m_p;
};
