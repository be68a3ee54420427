// The one reader of the request documents (XML and JSON) that the operator's HTTP servers take in
// their bodies. Whatever a client sends, reading costs bounded time, stack and memory: the body is
// refused before any parsing when it is longer than its bound, and reading stops at the first
// element (XML) or container (JSON) nested deeper than the depth bound, or when the elements,
// values or text pass theirs. The XML reader builds a flat element tree from QXmlStreamReader's
// tokens in one loop (no recursion, so no depth of nesting reaches the stack); a refused document
// keeps nothing, and the memory a large one took goes back to the system. The JSON reader checks
// depth and count in one pass over the bytes before Qt's parser, which recurses, sees them.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QXmlStreamAttributes>

#include <vector>

namespace mirelpeers {

struct BodyBounds
{
    qint64 bytes = 4 * 1024 * 1024;  // the body's size, and the text it holds in all
    int depth = 64;                  // elements (or arrays and objects) inside each other
    int items = 50000;               // elements (XML) or values (JSON) in all
};

// Why a body was not read: not well-formed (or not of the kind asked for), nested past the depth
// bound, or past the size or item bound.
enum class BodyFault { None, Malformed, TooDeep, TooLarge };

// A short text of the fault, for logs and answers ("nested too deep").
QString BodyFaultText(BodyFault fault);

// An XML request document as a flat tree. Element 0 is the root; the others follow in document
// order (so a loop over the indexes walks the whole tree), each with the index of its parent, first
// child and next sibling (-1: none). Read() gives the tree or a fault; after a fault the tree is
// empty.
class XmlBody
{
public:
    struct Element
    {
        QString name;       // qualified, as written ("soap:Body")
        QString localName;  // after the prefix ("Body")
        QXmlStreamAttributes attributes;
        QString text;  // the element's own character data, its children's not included
        int parent = -1;
        int firstChild = -1;
        int nextSibling = -1;
        int depth = 1;  // the root is 1
        // Where the element's character data and its descendants' begin and end in AllText.
        int textBegin = 0;
        int textEnd = 0;
    };

    XmlBody() = default;
    explicit XmlBody(const QByteArray& body, const BodyBounds& bounds = BodyBounds()) { Read(body, bounds); }

    // Reads `body`; true when it is a well-formed document within the bounds.
    bool Read(const QByteArray& body, const BodyBounds& bounds = BodyBounds());
    bool Ok() const { return m_fault == BodyFault::None && !m_elements.empty(); }
    BodyFault Fault() const { return m_fault; }
    // What the XML parser said of a malformed document (empty otherwise).
    QString Error() const { return m_error; }

    int Count() const { return static_cast<int>(m_elements.size()); }
    const Element& At(int index) const { return m_elements[static_cast<size_t>(index)]; }
    // The first child of `parent` with that local name; -1 when there is none.
    int Child(int parent, const QString& localName) const;
    // The trimmed own text of that child; empty when there is none.
    QString ChildText(int parent, const QString& localName) const;
    // The character data of the element and of all its descendants, in document order (what
    // QXmlStreamReader::readElementText gives with IncludeChildElements).
    QString AllText(int index) const;

private:
    // Refused documents above this size hand the memory their reading took back to the system.
    static constexpr int kTrimBytes = 64 * 1024;
    bool Parse(const QByteArray& body, const BodyBounds& bounds);
    void Fail(BodyFault fault, const QString& error = QString());

    std::vector<Element> m_elements;
    QString m_text;  // all character data of the document, in order
    BodyFault m_fault = BodyFault::Malformed;
    QString m_error;
};

// Reads a JSON request body into *document; BodyFault::None when it is a well-formed document
// within the bounds (an array or an object; scalars only if Qt takes them), else the fault, and
// *document is left empty.
BodyFault ReadJsonBody(const QByteArray& body, QJsonDocument* document,
                       const BodyBounds& bounds = BodyBounds());

}  // namespace mirelpeers
