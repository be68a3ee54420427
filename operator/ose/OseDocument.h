// The request documents of the operator's feed-and-settings server as a small element tree, and
// the writer of its answer documents.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QXmlStreamAttributes>
#include <QtCore/QXmlStreamWriter>

#include <functional>
#include <memory>
#include <vector>

namespace mirelpeers {

// One element of a request document: its name, attributes, text and child elements.
struct OseNode
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<std::unique_ptr<OseNode>> children;

    const OseNode* Child(const char* childName) const
    {
        for (const auto& child : children) {
            if (child->name == QLatin1String(childName))
                return child.get();
        }
        return nullptr;
    }
    QString ChildText(const char* childName) const
    {
        const OseNode* child = Child(childName);
        return child ? child->text.trimmed() : QString();
    }
    QString Attribute(const char* attributeName) const
    {
        return attributes.value(QLatin1String(attributeName)).toString();
    }
};

// The root element of a document; null for text that is no well-formed document or is past the
// bounds of the operator's request documents (operator/common/BodyDocument.h), so a tree is never
// deeper than BodyBounds::depth and freeing it recurses only that far.
std::unique_ptr<OseNode> ParseOseDocument(const QByteArray& text);
// An answer document: the declaration, then what `write` writes.
QByteArray OseDocument(const std::function<void(QXmlStreamWriter&)>& write);

}  // namespace mirelpeers
