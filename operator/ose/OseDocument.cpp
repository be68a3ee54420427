#include "operator/ose/OseDocument.h"

#include "operator/common/BodyDocument.h"

namespace mirelpeers {

std::unique_ptr<OseNode> ParseOseDocument(const QByteArray& text)
{
    const XmlBody xml(text);
    if (!xml.Ok())
        return nullptr;
    // The bounded tree as nodes; parents come before their children in document order.
    std::unique_ptr<OseNode> root;
    std::vector<OseNode*> nodes(static_cast<size_t>(xml.Count()), nullptr);
    for (int i = 0; i < xml.Count(); ++i) {
        const XmlBody::Element& element = xml.At(i);
        auto node = std::make_unique<OseNode>();
        node->name = element.name;
        node->attributes = element.attributes;
        node->text = element.text;
        nodes[static_cast<size_t>(i)] = node.get();
        if (element.parent < 0)
            root = std::move(node);
        else
            nodes[static_cast<size_t>(element.parent)]->children.push_back(std::move(node));
    }
    return root;
}

QByteArray OseDocument(const std::function<void(QXmlStreamWriter&)>& write)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    write(xml);
    xml.writeEndDocument();
    return out;
}

}  // namespace mirelpeers
