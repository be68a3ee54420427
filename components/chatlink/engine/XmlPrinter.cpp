#include "components/chatlink/engine/XmlPrinter.h"

#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmlnsStack.h"

#include <ostream>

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

class PrinterImpl
{
public:
    PrinterImpl(std::string* out, const std::string* xmlns, int count) : m_out(out)
    {
        m_ns.PushFrame();
        for (int i = 0; i + 1 < 2 * count; i += 2)
            m_ns.AddXmlns(xmlns[i], xmlns[i + 1]);
    }

    void Print(const XmlElement* element)
    {
        m_ns.PushFrame();
        for (XmlAttr* attr = element->FirstAttr(); attr; attr = attr->NextAttr()) {
            if (attr->Name() == QN_XMLNS)
                m_ns.AddXmlns(std::string(), attr->Value());
            else if (attr->Name().Namespace() == NS_XMLNS)
                m_ns.AddXmlns(attr->Name().LocalPart(), attr->Value());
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
        m_ns.PopFrame();
    }

private:
    void AppendName(const QName& name, bool isAttr)
    {
        const std::pair<std::string, bool> prefix = m_ns.PrefixForNs(name.Namespace(), isAttr);
        if (prefix.second && !prefix.first.empty()) {
            m_out->append(prefix.first);
            m_out->push_back(':');
        }
        m_out->append(name.LocalPart());
    }

    std::string* m_out;
    XmlnsStack m_ns;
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
