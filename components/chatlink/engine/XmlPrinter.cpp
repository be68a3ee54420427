#include "components/chatlink/engine/XmlPrinter.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"

#include <ostream>
#include <vector>

namespace buzz {

namespace {

void AppendEscaped(std::string* out, const std::string& text, bool attr)
{
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '&':
                entity = "&amp;";
                break;
            case '"':
                if (attr)
                    entity = "&quot;";
                break;
            default:
                break;
        }
        if (entity) {
            out->append(text, run, i - run);
            out->append(entity);
            run = i + 1;
        }
    }
    out->append(text, run, std::string::npos);
}

// Declarations in scope while printing: pointers into the tree and the caller's pairs, which
// outlive the print, so nothing is copied.
class PrinterNs
{
public:
    void Push() { m_frames.push_back(m_pairs.size()); }
    void Pop()
    {
        m_pairs.resize(m_frames.back());
        m_frames.pop_back();
    }
    void Add(const std::string* prefix, const std::string* ns) { m_pairs.push_back({prefix, ns}); }

    // The prefix to print for a namespace (null: none, print the bare name).
    const std::string* PrefixFor(const std::string& ns, bool isAttr) const
    {
        static const std::string kXml = "xml";
        static const std::string kXmlns = "xmlns";
        if (ns == NS_XML)
            return &kXml;
        if (ns == NS_XMLNS)
            return &kXmlns;
        if (isAttr ? ns.empty() : ns == DefaultNs())
            return nullptr;
        for (size_t i = m_pairs.size(); i-- > 0;) {
            const Pair& pair = m_pairs[i];
            if (*pair.ns != ns || (isAttr && pair.prefix->empty()))
                continue;
            bool shadowed = false;
            for (size_t j = i + 1; j < m_pairs.size() && !shadowed; ++j)
                shadowed = *m_pairs[j].prefix == *pair.prefix;
            if (!shadowed)
                return pair.prefix;
        }
        return nullptr;
    }

private:
    const std::string& DefaultNs() const
    {
        static const std::string kEmpty;
        for (size_t i = m_pairs.size(); i-- > 0;) {
            if (m_pairs[i].prefix->empty())
                return *m_pairs[i].ns;
        }
        return kEmpty;
    }

    struct Pair
    {
        const std::string* prefix;
        const std::string* ns;
    };
    std::vector<Pair> m_pairs;
    std::vector<size_t> m_frames;
};

class PrinterImpl
{
public:
    PrinterImpl(std::string* out, const std::string* xmlns, int count) : m_out(out)
    {
        m_ns.Push();
        for (int i = 0; i + 1 < 2 * count; i += 2)
            m_ns.Add(&xmlns[i], &xmlns[i + 1]);
    }

    void Print(const XmlElement* element)
    {
        static const std::string kNoPrefix;
        m_ns.Push();
        for (XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr()) {
            if (attr->Name() == QN_XMLNS)
                m_ns.Add(&kNoPrefix, &attr->Value());
            else if (attr->Name().Namespace() == NS_XMLNS)
                m_ns.Add(&attr->Name().LocalPart(), &attr->Value());
        }
        m_out->push_back('<');
        AppendName(element->Name(), false);
        for (XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr()) {
            m_out->push_back(' ');
            AppendName(attr->Name(), true);
            m_out->append("=\"");
            AppendEscaped(m_out, attr->Value(), true);
            m_out->push_back('"');
        }
        XmlChild* child = element->FirstChild();
        if (!child) {
            m_out->append("/>");
        } else {
            m_out->push_back('>');
            for (; child; child = child->NextChild()) {
                if (child->IsText())
                    AppendEscaped(m_out, child->AsText()->Text(), false);
                else
                    Print(child->AsElement());
            }
            m_out->append("</");
            AppendName(element->Name(), false);
            m_out->push_back('>');
        }
        m_ns.Pop();
    }

private:
    void AppendName(const QName& name, bool isAttr)
    {
        if (const std::string* prefix = m_ns.PrefixFor(name.Namespace(), isAttr)) {
            if (!prefix->empty()) {
                m_out->append(*prefix);
                m_out->push_back(':');
            }
        }
        m_out->append(name.LocalPart());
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
    std::string text;
    PrintXml(&text, element, xmlns, count);
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace buzz
