#include "operator/ose/OseDocument.h"

#include <QtCore/QXmlStreamReader>

namespace mirelpeers {

std::unique_ptr<OseNode> ParseOseDocument(const QByteArray& text)
{
    QXmlStreamReader xml(text);
    std::unique_ptr<OseNode> root;
    std::vector<OseNode*> open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            auto node = std::make_unique<OseNode>();
            node->name = xml.qualifiedName().toString();
            node->attributes = xml.attributes();
            OseNode* raw = node.get();
            if (open.empty()) {
                if (root)
                    return nullptr;
                root = std::move(node);
            } else {
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(raw);
        } else if (xml.isEndElement()) {
            open.pop_back();
        } else if (xml.isCharacters() && !open.empty()) {
            open.back()->text += xml.text();
        }
    }
    if (xml.hasError() || !root)
        return nullptr;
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
