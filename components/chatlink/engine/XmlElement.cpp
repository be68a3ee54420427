#include "components/chatlink/engine/XmlElement.h"

#include "components/chatlink/engine/XmlBuilder.h"
#include "components/chatlink/engine/XmlParser.h"
#include "components/chatlink/engine/XmlPrinter.h"

#include <memory>

namespace buzz {

namespace {
const std::string kNoText;
}

XmlChild::~XmlChild() = default;

XmlElement::XmlElement(const QName& name) : m_name(name) {}

XmlElement::XmlElement(QName&& name) : m_name(std::move(name)) {}

XmlElement::XmlElement(const QName& name, bool useDefaultNs) : m_name(name)
{
    if (useDefaultNs)
        AddAttr(QName("", "xmlns"), name.Namespace());
}

XmlElement::XmlElement(const XmlElement& other) : XmlChild(), m_name(other.m_name)
{
    for (XmlAttr* attr = other.m_firstAttr; attr; attr = attr->m_next)
        AddAttr(attr->m_name, attr->m_value);
    for (XmlChild* child = other.m_firstChild; child; child = child->m_next) {
        if (child->IsText())
            AddChildNode(new XmlText(*child->AsText()));
        else
            AddChildNode(new XmlElement(*child->AsElement()));
    }
}

XmlElement::~XmlElement()
{
    for (XmlAttr* attr = m_firstAttr; attr;) {
        XmlAttr* next = attr->m_next;
        delete attr;
        attr = next;
    }
    ClearChildren();
}

const std::string& XmlElement::Attr(const StaticQName& name) const
{
    for (XmlAttr* attr = m_firstAttr; attr; attr = attr->m_next) {
        if (attr->m_name == name)
            return attr->m_value;
    }
    return kNoText;
}

const std::string& XmlElement::Attr(const QName& name) const
{
    for (XmlAttr* attr = m_firstAttr; attr; attr = attr->m_next) {
        if (attr->m_name == name)
            return attr->m_value;
    }
    return kNoText;
}

bool XmlElement::HasAttr(const StaticQName& name) const
{
    for (XmlAttr* attr = m_firstAttr; attr; attr = attr->m_next) {
        if (attr->m_name == name)
            return true;
    }
    return false;
}

bool XmlElement::HasAttr(const QName& name) const
{
    for (XmlAttr* attr = m_firstAttr; attr; attr = attr->m_next) {
        if (attr->m_name == name)
            return true;
    }
    return false;
}

void XmlElement::SetAttr(const QName& name, const std::string& value)
{
    for (XmlAttr* attr = m_firstAttr; attr; attr = attr->m_next) {
        if (attr->m_name == name) {
            attr->m_value = value;
            return;
        }
    }
    AddAttr(name, value);
}

void XmlElement::AddAttr(const QName& name, const std::string& value)
{
    AppendAttr(new XmlAttr(name, value));
}

void XmlElement::AddAttr(QName&& name, std::string&& value)
{
    AppendAttr(new XmlAttr(std::move(name), std::move(value)));
}

void XmlElement::AppendAttr(XmlAttr* attr)
{
    if (m_lastAttr)
        m_lastAttr->m_next = attr;
    else
        m_firstAttr = attr;
    m_lastAttr = attr;
}

void XmlElement::AddAttr(const QName& name, const std::string& value, int depth)
{
    ElementAtDepth(depth)->AddAttr(name, value);
}

void XmlElement::ClearAttr(const QName& name)
{
    XmlAttr* previous = nullptr;
    for (XmlAttr* attr = m_firstAttr; attr; previous = attr, attr = attr->m_next) {
        if (attr->m_name == name) {
            (previous ? previous->m_next : m_firstAttr) = attr->m_next;
            if (m_lastAttr == attr)
                m_lastAttr = previous;
            delete attr;
            return;
        }
    }
}

XmlElement* XmlElement::ElementAtDepth(int depth)
{
    XmlElement* element = this;
    for (; depth > 0; --depth) {
        XmlChild* last = element->m_lastChild;
        if (!last || last->IsText())
            break;  // no element child there: stay at the deepest element reached
        element = last->AsElement();
    }
    return element;
}

void XmlElement::AddChildNode(XmlChild* child)
{
    child->m_next = nullptr;
    if (m_lastChild)
        m_lastChild->m_next = child;
    else
        m_firstChild = child;
    m_lastChild = child;
}

void XmlElement::AddElement(XmlElement* child)
{
    if (child)
        AddChildNode(child);
}

void XmlElement::AddElement(XmlElement* child, int depth)
{
    ElementAtDepth(depth)->AddElement(child);
}

void XmlElement::AddText(const std::string& text)
{
    AddParsedText(text.data(), text.size());
}

void XmlElement::AddText(const std::string& text, int depth)
{
    ElementAtDepth(depth)->AddText(text);
}

void XmlElement::AddParsedText(const char* buf, size_t len)
{
    if (len == 0)
        return;
    if (m_lastChild && m_lastChild->IsText())
        m_lastChild->AsText()->AddParsedText(buf, len);
    else
        AddChildNode(new XmlText(buf, len));
}

void XmlElement::SetBodyText(const std::string& text)
{
    if (text.empty()) {
        ClearChildren();
    } else if (m_firstChild && m_firstChild == m_lastChild && m_firstChild->IsText()) {
        m_firstChild->AsText()->SetText(text);
    } else {
        ClearChildren();
        AddText(text);
    }
}

const std::string& XmlElement::BodyText() const
{
    if (m_firstChild && m_firstChild == m_lastChild && m_firstChild->IsText())
        return m_firstChild->AsText()->Text();
    return kNoText;
}

XmlElement* XmlElement::FirstElement() const
{
    for (XmlChild* child = m_firstChild; child; child = child->m_next) {
        if (!child->IsText())
            return child->AsElement();
    }
    return nullptr;
}

XmlElement* XmlElement::NextElement() const
{
    for (XmlChild* child = NextChild(); child; child = child->m_next) {
        if (!child->IsText())
            return child->AsElement();
    }
    return nullptr;
}

XmlElement* XmlElement::FirstNamed(const StaticQName& name) const
{
    for (XmlElement* e = FirstElement(); e; e = e->NextElement()) {
        if (e->m_name == name)
            return e;
    }
    return nullptr;
}

XmlElement* XmlElement::FirstNamed(const QName& name) const
{
    for (XmlElement* e = FirstElement(); e; e = e->NextElement()) {
        if (e->m_name == name)
            return e;
    }
    return nullptr;
}

XmlElement* XmlElement::NextNamed(const StaticQName& name) const
{
    for (XmlElement* e = NextElement(); e; e = e->NextElement()) {
        if (e->m_name == name)
            return e;
    }
    return nullptr;
}

XmlElement* XmlElement::NextNamed(const QName& name) const
{
    for (XmlElement* e = NextElement(); e; e = e->NextElement()) {
        if (e->m_name == name)
            return e;
    }
    return nullptr;
}

XmlElement* XmlElement::FirstWithNamespace(const std::string& ns) const
{
    for (XmlElement* e = FirstElement(); e; e = e->NextElement()) {
        if (e->m_name.Namespace() == ns)
            return e;
    }
    return nullptr;
}

XmlElement* XmlElement::NextWithNamespace(const std::string& ns) const
{
    for (XmlElement* e = NextElement(); e; e = e->NextElement()) {
        if (e->m_name.Namespace() == ns)
            return e;
    }
    return nullptr;
}

const std::string& XmlElement::TextNamed(const QName& name) const
{
    const XmlElement* child = FirstNamed(name);
    return child ? child->BodyText() : kNoText;
}

void XmlElement::RemoveChildAfter(XmlChild* predecessor)
{
    XmlChild* victim = predecessor ? predecessor->m_next : m_firstChild;
    XmlChild* next = victim->m_next;
    (predecessor ? predecessor->m_next : m_firstChild) = next;
    if (m_lastChild == victim)
        m_lastChild = predecessor;
    delete victim;
}

void XmlElement::ClearNamedChildren(const QName& name)
{
    XmlChild* previous = nullptr;
    for (XmlChild* child = m_firstChild; child;) {
        if (!child->IsText() && child->AsElement()->m_name == name) {
            child = child->m_next;
            RemoveChildAfter(previous);
        } else {
            previous = child;
            child = child->m_next;
        }
    }
}

void XmlElement::ClearChildren()
{
    for (XmlChild* child = m_firstChild; child;) {
        XmlChild* next = child->m_next;
        delete child;
        child = next;
    }
    m_firstChild = m_lastChild = nullptr;
}

std::string XmlElement::Str() const
{
    std::string out;
    XmlPrinter::PrintXml(&out, this, nullptr, 0);
    return out;
}

XmlElement* XmlElement::ForStr(const std::string& text)
{
    XmlBuilder builder;
    if (!XmlParser::ParseXml(&builder, text))
        return nullptr;
    return builder.CreateElement();
}

}  // namespace buzz
