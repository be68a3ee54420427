// The operator XMPP server's own small element tree, kept apart from the client's engine: names and
// attributes are held as written (prefixes and xmlns declarations included), so a stanza can be
// routed on with a changed sender and otherwise unchanged.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QXmlStreamReader>

#include <memory>
#include <vector>

namespace mirelpeers {

struct XmlNode
{
    QString name;  // qualified, as written
    QList<QPair<QString, QString>> attrs;
    QString text;  // for a text node (name empty)
    std::vector<std::unique_ptr<XmlNode>> children;

    bool IsText() const { return name.isEmpty(); }
    QString Attr(const QString& attr) const;
    void SetAttr(const QString& attr, const QString& value);
    // The local name (after any prefix).
    QString LocalName() const;
    // The namespace declared on this element itself ("xmlns"), else empty.
    QString OwnNamespace() const { return Attr(QStringLiteral("xmlns")); }
    const XmlNode* FirstChild(const QString& localName) const;
    // Concatenated text children.
    QString Text() const;
    QByteArray Print() const;
    std::unique_ptr<XmlNode> Clone() const;
};

// Feeds the bytes of one XMPP stream and hands out its events: the stream's start tag, each
// complete child of the stream element, the stream's end, or an error.
class StanzaReader
{
public:
    enum Event { NeedMore, StreamStart, Stanza, StreamEnd, Error };

    void AddData(const QByteArray& bytes) { m_reader.addData(bytes); }
    // The next event; for StreamStart and Stanza the element is in *node.
    Event Next(std::unique_ptr<XmlNode>* node);
    void Restart();
    QString ErrorText() const { return m_reader.errorString(); }

private:
    QXmlStreamReader m_reader{QByteArray()};
    int m_depth = 0;
    std::vector<XmlNode*> m_stack;
    std::unique_ptr<XmlNode> m_root;
    bool m_init = false;
};

}  // namespace mirelpeers
