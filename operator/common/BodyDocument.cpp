/*
 * Turns a request body into an indexed element tree or a Qt JSON document, or into a fault that
 * BodyFaultText puts in words. XmlBody::Read resets the object and checks the size, then Parse
 * fills m_elements and m_text side by side; an XML refusal goes through Fail, which empties both.
 * The lookups walk the indexes Read left behind, so an index holds only until the next Read.
 * ReadJsonBody keeps no state and works in three steps: size, byte scan, Qt's parser.
 */
#include "operator/common/BodyDocument.h"

#include "operator/common/FreeMemory.h"

#include <QtCore/QJsonParseError>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>

namespace mirelpeers {

QString BodyFaultText(BodyFault fault)
{
    switch (fault) {
        case BodyFault::None:
            return QString();
        case BodyFault::Malformed:
            return QStringLiteral("not a well-formed document");
        case BodyFault::TooDeep:
            return QStringLiteral("nested too deep");
        case BodyFault::TooLarge:
            return QStringLiteral("document too large");
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new fault has no text.
    return QString();
}

bool XmlBody::Read(const QByteArray& body, const BodyBounds& bounds)
{
    // An object may be read into again, so the former tree goes first. The fault starts as None
    // and only Fail changes it: a path that returns false must call Fail.
    m_elements.clear();
    m_text.clear();
    m_error.clear();
    m_fault = BodyFault::None;
    if (body.size() > bounds.bytes) {
        Fail(BodyFault::TooLarge);
        return false;
    }
    const bool ok = Parse(body, bounds);
    // A large refused document leaves its memory free in the thread's heap, where it would stay
    // for good: it goes back to the system at once (the reader is gone by now).
    if (!ok && body.size() > kTrimBytes)
        ReturnFreedMemory();
    return ok;
}

bool XmlBody::Parse(const QByteArray& body, const BodyBounds& bounds)
{
    // The names of a document repeat: each is held once and shared by its elements.
    QSet<QString> names;
    // QString shares its buffer on copy, so a thousand elements of one name hold one buffer, which
    // outlives the set.
    const auto shared = [&names](const QStringRef& name) -> QString {
        const QString text = name.toString();
        const auto found = names.constFind(text);
        return found != names.constEnd() ? *found : *names.insert(text);
    };
    // The path from the root to the current element. It holds indexes, not pointers, because
    // m_elements moves its contents as it grows.
    struct Open
    {
        int index;
        int lastChild;
    };
    std::vector<Open> open;
    qint64 items = 0;
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                // The open elements are the new one's ancestors: with a depth of 64 the 64th level
                // passes and the 65th is refused.
                if (static_cast<int>(open.size()) >= bounds.depth) {
                    Fail(BodyFault::TooDeep);
                    return false;
                }
                Element element;
                element.attributes = reader.attributes();
                // Attributes count with the elements: each costs about as much.
                items += 1 + element.attributes.size();
                if (items > bounds.items) {
                    Fail(BodyFault::TooLarge);
                    return false;
                }
                element.name = shared(reader.qualifiedName());
                element.localName = shared(reader.name());
                element.depth = static_cast<int>(open.size()) + 1;
                element.textBegin = m_text.size();
                // Taken before the push_back below, so it is the place the element will get.
                const int index = Count();
                if (!open.empty()) {
                    Open& parent = open.back();
                    element.parent = parent.index;
                    // Remembering the last child saves a walk along the siblings. If the root's
                    // children are 1 and 3 (2 lies inside 1), the root's firstChild becomes 1 and
                    // element 1's nextSibling becomes 3.
                    if (parent.lastChild < 0)
                        m_elements[static_cast<size_t>(parent.index)].firstChild = index;
                    else
                        m_elements[static_cast<size_t>(parent.lastChild)].nextSibling = index;
                    parent.lastChild = index;
                }
                m_elements.push_back(std::move(element));
                open.push_back({index, -1});
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!open.empty()) {
                    // In <a>x<b>yz</b>w</a>, b spans 1 to 3 and a spans 0 to 4, so AllText gives
                    // "yz" and "xyzw", while a's own text is "xw".
                    m_elements[static_cast<size_t>(open.back().index)].textEnd = m_text.size();
                    open.pop_back();
                }
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (!open.empty()) {
                    const QStringRef text = reader.text();
                    // Entities may make the text longer than the body.
                    if (m_text.size() + static_cast<qint64>(text.size()) > bounds.bytes) {
                        Fail(BodyFault::TooLarge);
                        return false;
                    }
                    m_elements[static_cast<size_t>(open.back().index)].text += text;
                    m_text += text;
                }
                break;
            default:
                break;
        }
    }
    // The loop also ends on a parser error, such as a body cut short, with part of the tree built.
    if (reader.hasError() || m_elements.empty()) {
        Fail(BodyFault::Malformed, reader.errorString());
        return false;
    }
    return true;
}

void XmlBody::Fail(BodyFault fault, const QString& error)
{
    m_fault = fault;
    m_error = error;
    // What was built goes at once, its capacity too.
    std::vector<Element>().swap(m_elements);
    m_text = QString();
}

// The prefix plays no part in the match. A parent of -1 gives -1, so calls can be nested without a
// check between them.
int XmlBody::Child(int parent, const QString& localName) const
{
    if (parent < 0 || parent >= Count())
        return -1;
    for (int child = At(parent).firstChild; child >= 0; child = At(child).nextSibling) {
        if (At(child).localName == localName)
            return child;
    }
    return -1;
}

QString XmlBody::ChildText(int parent, const QString& localName) const
{
    // A missing child and a blank one both read as empty; Child tells them apart.
    const int child = Child(parent, localName);
    return child < 0 ? QString() : At(child).text.trimmed();
}

QString XmlBody::AllText(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    const Element& element = At(index);
    return m_text.mid(element.textBegin, element.textEnd - element.textBegin);
}

BodyFault ReadJsonBody(const QByteArray& body, QJsonDocument* document, const BodyBounds& bounds)
{
    *document = QJsonDocument();
    if (body.size() > bounds.bytes)
        return BodyFault::TooLarge;
    // Qt's parser recurses once per level and takes any number of values: both are checked here
    // first, in one pass that skips what is inside strings.
    int depth = 0;
    // Openings plus commas: [1,2,3] counts 1 + 2 = 3, the number of values inside.
    qint64 items = 0;
    bool inString = false;
    bool escaped = false;
    // Going byte by byte is enough: in UTF-8 no byte of a multi-byte character equals a quote,
    // backslash, bracket or comma.
    for (const char c : body) {
        if (inString) {
            // The character after a backslash is passed over, so \" does not end the string and a
            // bracket after it still isn't counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > bounds.depth)
                    return BodyFault::TooDeep;
                ++items;
                break;
            case ']':
            case '}':
                // Pairs are not matched here; a stray or wrong closing bracket is left for Qt's
                // parser to reject.
                --depth;
                break;
            case ',':
                ++items;
                break;
            default:
                break;
        }
        if (items > bounds.items)
            return BodyFault::TooLarge;
    }
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || read.isNull())
        return BodyFault::Malformed;
    *document = read;
    return BodyFault::None;
}

}  // namespace mirelpeers
