#include "components/chatlink/engine/XmlBuilder.h"

#include "components/chatlink/engine/XmlElement.h"

namespace buzz {

XmlBuilder::XmlBuilder() = default;
XmlBuilder::~XmlBuilder() = default;

XmlElement* XmlBuilder::BuildElement(XmlParseContext* context, const char* name, const char** atts)
{
    QName tagName = context->ResolveQName(name, false);
    if (tagName.IsEmpty()) {
        context->RaiseError(XML_PARSE_ERROR_SYNTAX);
        return nullptr;
    }
    std::unique_ptr<XmlElement> element(new XmlElement(tagName));
    for (const char** a = atts; *a; a += 2) {
        QName attrName = context->ResolveQName(a[0], true);
        if (attrName.IsEmpty()) {
            context->RaiseError(XML_PARSE_ERROR_SYNTAX);
            return nullptr;
        }
        // expat refuses a raw name twice; two prefixes bound to one namespace are caught here.
        if (!attrName.Namespace().empty() && element->HasAttr(attrName)) {
            context->RaiseError(XML_PARSE_ERROR_SYNTAX);
            return nullptr;
        }
        element->AddAttr(attrName, a[1]);
    }
    return element.release();
}

void XmlBuilder::StartElement(XmlParseContext* context, const char* name, const char** atts)
{
    XmlElement* element = BuildElement(context, name, atts);
    if (!element)
        return;
    if (!m_root) {
        m_root.reset(element);
        m_parents.push_back(nullptr);
    } else {
        m_current->AddElement(element);
        m_parents.push_back(m_current);
    }
    m_current = element;
}

void XmlBuilder::EndElement(XmlParseContext*, const char*)
{
    if (m_parents.empty())
        return;
    m_current = m_parents.back();
    m_parents.pop_back();
}

void XmlBuilder::CharacterData(XmlParseContext*, const char* text, int len)
{
    if (m_current)
        m_current->AddParsedText(text, static_cast<size_t>(len));
}

void XmlBuilder::Error(XmlParseContext*, int)
{
    Reset();
}

XmlElement* XmlBuilder::CreateElement()
{
    return m_root.release();
}

void XmlBuilder::Reset()
{
    m_root.reset();
    m_current = nullptr;
    m_parents.clear();
}

}  // namespace buzz
