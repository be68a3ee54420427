// Builds element trees from parser events: the first element is the root, later ones are appended
// to the element they were opened in.
#pragma once

#include "components/chatlink/engine/XmlParser.h"

#include <memory>
#include <vector>

namespace buzz {

class XmlElement;

class XmlBuilder : public XmlParseHandler
{
public:
    XmlBuilder();
    ~XmlBuilder() override;

    // One element from a tag name and its attributes alone (names resolved in the context); null
    // after raising error 2 when a name does not resolve or a namespaced attribute repeats.
    static XmlElement* BuildElement(XmlParseContext* context, const char* name, const char** atts);

    void StartElement(XmlParseContext* context, const char* name, const char** atts) override;
    void EndElement(XmlParseContext* context, const char* name) override;
    void CharacterData(XmlParseContext* context, const char* text, int len) override;
    void Error(XmlParseContext* context, int code) override;

    // Hands the finished root to the caller (null when there is none).
    XmlElement* CreateElement();
    // The root being built (still owned by the builder).
    XmlElement* BuiltElement() const { return m_root.get(); }
    void Reset();

private:
    XmlElement* m_current = nullptr;
    std::unique_ptr<XmlElement> m_root;
    std::vector<XmlElement*> m_parents;
};

}  // namespace buzz
