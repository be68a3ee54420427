#include "operator/xmpp/XmlNode.h"

namespace mirelpeers {

namespace {

void Escape(QByteArray* out, const QString& text, bool attr)
{
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        switch (c) {
            case '<':
                out->append("&lt;");
                break;
            case '>':
                out->append("&gt;");
                break;
            case '&':
                out->append("&amp;");
                break;
            case '"':
                if (attr) {
                    out->append("&quot;");
                    break;
                }
                out->append(c);
                break;
            default:
                out->append(c);
        }
    }
}

void PrintNode(const XmlNode& node, QByteArray* out)
{
    if (node.IsText()) {
        Escape(out, node.text, false);
        return;
    }
    out->append('<').append(node.name.toUtf8());
    for (const auto& attr : node.attrs) {
        out->append(' ').append(attr.first.toUtf8()).append("=\"");
        Escape(out, attr.second, true);
        out->append('"');
    }
    if (node.children.empty()) {
        out->append("/>");
        return;
    }
    out->append('>');
    for (const auto& child : node.children)
        PrintNode(*child, out);
    out->append("</").append(node.name.toUtf8()).append('>');
}

}  // namespace

QString XmlNode::Attr(const QString& attr) const
{
    for (const auto& a : attrs) {
        if (a.first == attr)
            return a.second;
    }
    return QString();
}

void XmlNode::SetAttr(const QString& attr, const QString& value)
{
    for (auto& a : attrs) {
        if (a.first == attr) {
            a.second = value;
            return;
        }
    }
    attrs.append({attr, value});
}

QString XmlNode::LocalName() const
{
    const int colon = name.indexOf(':');
    return colon < 0 ? name : name.mid(colon + 1);
}

const XmlNode* XmlNode::FirstChild(const QString& localName) const
{
    for (const auto& child : children) {
        if (!child->IsText() && child->LocalName() == localName)
            return child.get();
    }
    return nullptr;
}

QString XmlNode::Text() const
{
    QString out;
    for (const auto& child : children) {
        if (child->IsText())
            out += child->text;
    }
    return out;
}

QByteArray XmlNode::Print() const
{
    QByteArray out;
    PrintNode(*this, &out);
    return out;
}

std::unique_ptr<XmlNode> XmlNode::Clone() const
{
    std::unique_ptr<XmlNode> copy(new XmlNode);
    copy->name = name;
    copy->attrs = attrs;
    copy->text = text;
    for (const auto& child : children)
        copy->children.push_back(child->Clone());
    return copy;
}

void StanzaReader::Restart()
{
    m_reader.clear();
    m_depth = 0;
    m_stack.clear();
    m_root.reset();
}

StanzaReader::Event StanzaReader::Next(std::unique_ptr<XmlNode>* node)
{
    if (!m_init) {
        m_reader.setNamespaceProcessing(false);
        m_init = true;
    }
    while (!m_reader.atEnd() || m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return NeedMore;
        if (m_reader.hasError())
            return Error;
        switch (token) {
            case QXmlStreamReader::StartElement: {
                std::unique_ptr<XmlNode> element(new XmlNode);
                element->name = m_reader.qualifiedName().toString();
                for (const QXmlStreamAttribute& a : m_reader.attributes())
                    element->attrs.append({a.qualifiedName().toString(), a.value().toString()});
                // Namespace declarations are reported apart when namespace processing is off.
                for (const QXmlStreamNamespaceDeclaration& d : m_reader.namespaceDeclarations()) {
                    const QString attr = d.prefix().isEmpty()
                                             ? QStringLiteral("xmlns")
                                             : QStringLiteral("xmlns:") + d.prefix().toString();
                    if (element->Attr(attr).isNull())
                        element->attrs.prepend({attr, d.namespaceUri().toString()});
                }
                ++m_depth;
                if (m_depth == 1) {
                    *node = std::move(element);
                    return StreamStart;
                }
                XmlNode* raw = element.get();
                if (m_depth == 2)
                    m_root = std::move(element);
                else
                    m_stack.back()->children.push_back(std::move(element));
                m_stack.push_back(raw);
                break;
            }
            case QXmlStreamReader::EndElement:
                --m_depth;
                if (m_depth == 0)
                    return StreamEnd;
                m_stack.pop_back();
                if (m_depth == 1) {
                    *node = std::move(m_root);
                    return Stanza;
                }
                break;
            case QXmlStreamReader::Characters:
                if (m_depth >= 2) {
                    std::unique_ptr<XmlNode> text(new XmlNode);
                    text->text = m_reader.text().toString();
                    m_stack.back()->children.push_back(std::move(text));
                }
                break;
            default:
                break;
        }
    }
    return NeedMore;
}

}  // namespace mirelpeers
