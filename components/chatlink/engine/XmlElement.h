// The element tree of the engine: elements with namespaced names, attributes in insertion order
// and mixed text and element children. Stanzas are received, built, copied and printed as trees of
// these nodes. Text is held raw (unescaped); the printer escapes it.
#pragma once

#include "components/chatlink/engine/QName.h"
#include "components/chatlink/engine/XmlNodeCache.h"

#include <string>
#include <utility>

namespace buzz {

class XmlElement;
class XmlText;

class XmlAttr
{
public:
    XmlAttr(const QName& name, const std::string& value) : m_name(name), m_value(value) {}
    XmlAttr(QName&& name, std::string&& value) : m_name(std::move(name)), m_value(std::move(value)) {}
    static void* operator new(size_t size) { return XmlNodeCache::Allocate(size); }
    static void operator delete(void* block, size_t size) { XmlNodeCache::Free(block, size); }
    XmlAttr* NextAttr() const { return m_next; }
    const QName& Name() const { return m_name; }
    const std::string& Value() const { return m_value; }

private:
    friend class XmlElement;
    XmlAttr* m_next = nullptr;
    QName m_name;
    std::string m_value;
};

class XmlChild
{
public:
    // Texts and elements (deleted through this class: the size is the dynamic type's).
    static void* operator new(size_t size) { return XmlNodeCache::Allocate(size); }
    static void operator delete(void* block, size_t size) { XmlNodeCache::Free(block, size); }
    XmlChild* NextChild() const { return m_next; }
    bool IsText() const { return IsTextImpl(); }
    XmlElement* AsElement() { return AsElementImpl(); }
    const XmlElement* AsElement() const { return const_cast<XmlChild*>(this)->AsElementImpl(); }
    XmlText* AsText() { return AsTextImpl(); }
    const XmlText* AsText() const { return const_cast<XmlChild*>(this)->AsTextImpl(); }

protected:
    XmlChild() = default;
    virtual bool IsTextImpl() const = 0;
    virtual XmlElement* AsElementImpl() = 0;
    virtual XmlText* AsTextImpl() = 0;

public:
    virtual ~XmlChild();

private:
    friend class XmlElement;
    XmlChild* m_next = nullptr;  // owned by the parent element, which frees its children in order
};

class XmlText : public XmlChild
{
public:
    explicit XmlText(const std::string& text) : m_text(text) {}
    XmlText(const char* text, size_t len) : m_text(text, len) {}
    XmlText(const XmlText& other) : XmlChild(), m_text(other.m_text) {}
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    void AddText(const std::string& text) { m_text += text; }
    void AddParsedText(const char* buf, size_t len) { m_text.append(buf, len); }

protected:
    bool IsTextImpl() const override { return true; }
    XmlElement* AsElementImpl() override { return nullptr; }
    XmlText* AsTextImpl() override { return this; }

private:
    std::string m_text;
};

class XmlElement : public XmlChild
{
public:
    explicit XmlElement(const QName& name);
    explicit XmlElement(QName&& name);
    // With useDefaultNs the attribute list starts with xmlns = the name's namespace, so that the
    // element prints its own namespace declaration.
    XmlElement(const QName& name, bool useDefaultNs);
    // Deep copy: attributes and children in order.
    XmlElement(const XmlElement& other);
    XmlElement& operator=(const XmlElement&) = delete;
    ~XmlElement() override;

    const QName& Name() const { return m_name; }
    void SetName(const QName& name) { m_name = name; }

    // The value of the first attribute of that name, or the empty text.
    const std::string& Attr(const StaticQName& name) const;
    const std::string& Attr(const QName& name) const;
    bool HasAttr(const StaticQName& name) const;
    bool HasAttr(const QName& name) const;
    // Replaces the value of the first attribute of that name, else appends one.
    void SetAttr(const QName& name, const std::string& value);
    // Always appends; with depth, to the element reached by taking the last child depth times.
    void AddAttr(const QName& name, const std::string& value);
    void AddAttr(QName&& name, std::string&& value);
    void AddAttr(const QName& name, const std::string& value, int depth);
    void ClearAttr(const QName& name);
    XmlAttr* FirstAttr() const { return m_firstAttr; }

    // Appends the child and takes ownership; with depth, at the element reached as above.
    void AddElement(XmlElement* child);
    void AddElement(XmlElement* child, int depth);
    // Empty text adds nothing; text right after a text child joins that child.
    void AddText(const std::string& text);
    void AddText(const std::string& text, int depth);
    void AddParsedText(const char* buf, size_t len);
    // Empty text clears all children; a lone text child gets the new text; otherwise all children
    // are replaced by one text child.
    void SetBodyText(const std::string& text);
    // The text of the only child when that child is a text, else the empty text.
    const std::string& BodyText() const;

    XmlChild* FirstChild() const { return m_firstChild; }
    XmlChild* LastChild() const { return m_lastChild; }
    XmlElement* FirstElement() const;
    XmlElement* NextElement() const;
    XmlElement* FirstNamed(const StaticQName& name) const;
    XmlElement* FirstNamed(const QName& name) const;
    XmlElement* NextNamed(const StaticQName& name) const;
    XmlElement* NextNamed(const QName& name) const;
    XmlElement* FirstWithNamespace(const std::string& ns) const;
    XmlElement* NextWithNamespace(const std::string& ns) const;
    // The text of the first element child of that name (empty when there is none).
    const std::string& TextNamed(const QName& name) const;

    // Removes and frees every element child of that name / all children.
    void ClearNamedChildren(const QName& name);
    void ClearChildren();

    // Printed without preloaded namespace declarations.
    std::string Str() const;
    // Parses a whole document; its root element (owned by the caller) or null when not well formed.
    static XmlElement* ForStr(const std::string& text);

protected:
    bool IsTextImpl() const override { return false; }
    XmlElement* AsElementImpl() override { return this; }
    XmlText* AsTextImpl() override { return nullptr; }

private:
    XmlElement* ElementAtDepth(int depth);
    void AddChildNode(XmlChild* child);
    void AppendAttr(XmlAttr* attr);
    void RemoveChildAfter(XmlChild* predecessor);

    QName m_name;
    XmlAttr* m_firstAttr = nullptr;
    XmlAttr* m_lastAttr = nullptr;
    XmlChild* m_firstChild = nullptr;
    XmlChild* m_lastChild = nullptr;
};

}  // namespace buzz
