/*
 * Walks an element tree depth first and appends its text to one string. Each element opens a
 * namespace frame, adds its own declarations, chooses prefixes for its tag and attributes, prints
 * its children in the same scope and closes the frame again. The scope holds pointers to strings
 * of the tree and of the caller, so neither may change during a print. Text and attribute values
 * pass through a table-driven escaper.
 */
#include "components/chatlink/engine/XmlPrinter.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

#include <ostream>
#include <vector>

namespace buzz {

namespace {

// These have static storage because the scope keeps and returns their addresses. The empty one
// serves both as the empty prefix and as the namespace when no default is declared.
const std::string kPrintNoPrefix;
const std::string kPrintXmlPrefix = "xml";
const std::string kPrintXmlnsPrefix = "xmlns";
const std::string kPrintXmlNs = NS_XML;
const std::string kPrintXmlnsNs = NS_XMLNS;

// Characters that print as entities: in text <, > and &; in attribute values the double quote too.
struct EscapeTable
{
    // Indexed by byte value; nonzero means that the byte is replaced.
    unsigned char text[256] = {};
    unsigned char attr[256] = {};
    EscapeTable()
    {
        text['<'] = text['>'] = text['&'] = 1;
        // Values are printed between double quotes, so an apostrophe needs no entity.
        attr['<'] = attr['>'] = attr['&'] = attr['"'] = 1;
    }
};
const EscapeTable kEscape;

// Copies the stretches between special characters in one go. For "a<b&c", the loop stops at 1 and
// appends "a" and an entity, stops at 3 and appends "b" and an entity, and the last append adds
// "c".
void AppendEscaped(std::string* out, const std::string& text, bool attr)
{
    const unsigned char* table = attr ? kEscape.attr : kEscape.text;
    const char* data = text.data();
    const size_t size = text.size();
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        // The cast matters where char is signed: a UTF-8 byte above 127 would otherwise be a
        // negative index.
        if (!table[static_cast<unsigned char>(data[i])])
            continue;
        out->append(data + run, i - run);
        switch (data[i]) {
            case '<':
                out->append("&lt;", 4);
                break;
            case '>':
                out->append("&gt;", 4);
                break;
            case '&':
                out->append("&amp;", 5);
                break;
            // Only the double quote gets here, as the tables mark no other characters than these
            // four.
            default:
                out->append("&quot;", 6);
                break;
        }
        run = i + 1;
    }
    // The tail after the last entity, or the whole text when nothing was replaced.
    out->append(data + run, size - run);
}

// Declarations in scope while printing: pointers into the tree and the caller's pairs, which
// outlive the print, so nothing is copied. The first few pairs and frames live inside the printer
// (a stanza rarely declares more), the rest in vectors.
class PrinterNs
{
public:
    // A frame is the number of pairs at its start, so closing it means cutting the list back to
    // that size. Push and Pop must balance.
    void Push() { m_frames.Push(m_pairs.Size()); }
    void Pop()
    {
        // The pairs are cut first, because the loop below compares with the new size. With a frame
        // begun at 2 and a default at position 3, the pairs shrink to 2 and position 3 is dropped.
        m_pairs.Resize(m_frames.Back());
        m_frames.PopBack();
        while (m_defaults.Size() > 0 && m_defaults.Back() >= m_pairs.Size())
            m_defaults.PopBack();
    }
    void Add(const std::string* prefix, const std::string* ns)
    {
        m_pairs.Push({prefix, ns});
        if (prefix->empty())
            m_defaults.Push(m_pairs.Size() - 1);
    }

    // The prefix to print for a namespace (null: none, print the bare name).
    const std::string* PrefixFor(const std::string& ns, bool isAttr) const
    {
        if (isAttr && ns.empty())
            return nullptr;
        if (ns == kPrintXmlNs)
            return &kPrintXmlPrefix;
        if (ns == kPrintXmlnsNs)
            return &kPrintXmlnsPrefix;
        // A default namespace serves elements only: an attribute without a prefix has no
        // namespace, so it must go on to find a prefix.
        if (!isAttr && ns == DefaultNs())
            return nullptr;
        for (size_t i = m_pairs.Size(); i-- > 0;) {
            const Pair& pair = m_pairs[i];
            if (*pair.ns != ns || (isAttr && pair.prefix->empty()))
                continue;
            // A prefix that is redeclared further in now means something else. With the pairs (a,
            // one) and (a, two), a name in "one" must not print as a:, since a reader would take
            // it for "two"; the search goes on outward.
            bool shadowed = false;
            for (size_t j = i + 1; j < m_pairs.Size() && !shadowed; ++j)
                shadowed = *m_pairs[j].prefix == *pair.prefix;
            if (!shadowed)
                return pair.prefix;
        }
        return nullptr;
    }

private:
    const std::string& DefaultNs() const
    {
        return m_defaults.Size() > 0 ? *m_pairs[m_defaults.Back()].ns : kPrintNoPrefix;
    }

    struct Pair
    {
        const std::string* prefix;
        const std::string* ns;
    };

    // A stack whose first 16 items need no heap. Item 16 is the first of the vector, so indexes
    // are shifted by kInline there. Back and PopBack need at least one item.
    template <typename T>
    class Small
    {
    public:
        size_t Size() const { return m_size; }
        const T& operator[](size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
        const T& Back() const { return (*this)[m_size - 1]; }
        void Push(const T& value)
        {
            if (m_size < kInline)
                m_inline[m_size] = value;
            else
                m_more.push_back(value);
            ++m_size;
        }
        void PopBack() { Resize(m_size - 1); }
        // Shrinks only; a larger size is ignored. From 20 items to 17 the vector goes from 4 to 1,
        // and to 10 it becomes empty.
        void Resize(size_t size)
        {
            if (size < m_size) {
                m_size = size;
                if (m_more.size() > (size > kInline ? size - kInline : 0))
                    m_more.resize(size > kInline ? size - kInline : 0);
            }
        }

    private:
        static constexpr size_t kInline = 16;
        T m_inline[kInline];
        std::vector<T> m_more;
        size_t m_size = 0;
    };

    Small<Pair> m_pairs;
    Small<size_t> m_frames;
    Small<size_t> m_defaults;  // positions of the default declarations among the pairs
};

class PrinterImpl
{
public:
    PrinterImpl(std::string* out, const std::string* xmlns, int count) : m_out(out)
    {
        // The caller's pairs form the outermost frame, which stays open for the printer's life.
        // With a count of 2 the loop takes texts 0 and 1, then 2 and 3; with 0 it does not touch
        // xmlns.
        m_ns.Push();
        for (int i = 0; i + 1 < 2 * count; i += 2)
            m_ns.Add(&xmlns[i], &xmlns[i + 1]);
    }

    void Print(const XmlElement* element)
    {
        m_ns.Push();
        // Declarations are gathered in a pass of their own, since the element's name, printed
        // before its attributes, may depend on them.
        for (XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr()) {
            const QName& name = attr->Name();
            // A declaration comes in two forms: xmlns itself, without a namespace, sets the
            // default; a name in the xmlns namespace declares its local part as prefix.
            if (name.Namespace().empty() ? name.LocalPart() == kPrintXmlnsPrefix
                                         : name.Namespace() == kPrintXmlnsNs)
                m_ns.Add(name.Namespace().empty() ? &kPrintNoPrefix : &name.LocalPart(), &attr->Value());
        }
        // The start and end tags print the same prefix.
        const std::string* prefix = m_ns.PrefixFor(element->Name().Namespace(), false);
        m_out->push_back('<');
        AppendName(prefix, element->Name().LocalPart());
        for (XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr()) {
            m_out->push_back(' ');
            AppendName(m_ns.PrefixFor(attr->Name().Namespace(), true), attr->Name().LocalPart());
            m_out->append("=\"", 2);
            AppendEscaped(m_out, attr->Value(), true);
            m_out->push_back('"');
        }
        XmlChild* child = element->FirstChild();
        if (!child) {
            m_out->append("/>", 2);
        } else {
            m_out->push_back('>');
            for (; child; child = child->NextChild()) {
                if (child->IsText())
                    AppendEscaped(m_out, child->AsText()->Text(), false);
                else
                    Print(child->AsElement());
            }
            m_out->append("</", 2);
            AppendName(prefix, element->Name().LocalPart());
            m_out->push_back('>');
        }
        // Closed after the end tag, so that siblings do not see this element's declarations.
        m_ns.Pop();
    }

private:
    void AppendName(const std::string* prefix, const std::string& local)
    {
        // Null and the empty prefix both print the bare name.
        if (prefix && !prefix->empty()) {
            m_out->append(*prefix);
            m_out->push_back(':');
        }
        m_out->append(local);
    }

    std::string* m_out;
    PrinterNs m_ns;
};

}  // namespace

void XmlPrinter::PrintXml(std::string* out, const XmlElement* element, const std::string* xmlns, int count)
{
    PrinterImpl(out, xmlns, count).Print(element);
}

void XmlPrinter::PrintXml(std::ostream* out, const XmlElement* element, const std::string* xmlns, int count)
{
    // The whole text is built in memory and goes to the stream in one write.
    std::string text;
    PrintXml(&text, element, xmlns, count);
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace buzz
