// The operator XMPP server's own small element tree, kept apart from the client's engine: names and
// attributes are held as written (prefixes and xmlns declarations included), so a stanza can be
// routed on with a changed sender and otherwise unchanged.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <deque>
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

// Feeds the bytes of one XMPP stream (an expat parser) and hands out its events: the stream's
// start tag, each complete child of the stream element, the stream's end, or an error. A stanza
// nested deeper than kMaxDepth, holding more than the byte limit, an element with more than
// kMaxAttributes or more than kMaxNamespaceDeclarations in the stanza ends the stream with an error
// (ErrorCondition() "policy-violation"), as does a document type declaration ("restricted-xml"),
// so no peer makes the reader build an unbounded tree or buffer without end; every element tree it
// hands out is at most kMaxDepth deep, so printing, copying and freeing one recurse only that far.
class StanzaReader
{
public:
    enum Event { NeedMore, StreamStart, Stanza, StreamEnd, Error };
    // The elements a stanza may nest (the stanza itself is depth 1), as the client's engine takes.
    static constexpr int kMaxDepth = 128;
    // The bytes of one stanza the client's engine reads.
    static constexpr qint64 kClientStanzaBytes = 4 * 1024 * 1024;
    // The attributes of one element, and the namespace declarations of one stanza, that the
    // client's engine takes (it counts the stream's two declarations among its own 64).
    static constexpr int kMaxAttributes = 256;
    static constexpr int kMaxNamespaceDeclarations = 60;

    StanzaReader();
    ~StanzaReader();
    StanzaReader(const StanzaReader&) = delete;
    StanzaReader& operator=(const StanzaReader&) = delete;

    void SetMaxStanzaBytes(qint64 bytes) { m_maxStanzaBytes = bytes; }
    void AddData(const QByteArray& bytes);
    // The next event; for StreamStart and Stanza the element is in *node.
    Event Next(std::unique_ptr<XmlNode>* node);
    // Starts over with a new stream (after STARTTLS), dropping what was not handed out yet.
    void Restart();
    QString ErrorText() const { return m_errorText; }
    // The stream error condition the error calls for ("not-well-formed", "policy-violation", ...).
    const char* ErrorCondition() const { return m_errorCondition; }

private:
    struct Parser;
    struct Pending
    {
        Event event;
        std::unique_ptr<XmlNode> node;
    };
    void Fail(const char* condition, const QString& text);
    void FlushText();
    void OnStart(const char* name, const char** atts);
    void OnEnd();
    void OnText(const char* text, int len);
    bool OverLimit() const;

    std::unique_ptr<Parser> m_parser;
    std::deque<Pending> m_pending;
    std::vector<XmlNode*> m_stack;  // the open elements of the stanza being read
    std::unique_ptr<XmlNode> m_root;
    QByteArray m_text;       // character data not yet added to the open element
    int m_depth = 0;         // 1 inside the stream element, 2 inside a stanza
    int m_declarations = 0;  // namespace declarations of the stanza being read
    qint64 m_fed = 0;
    qint64 m_boundary = 0;  // stream byte index where the current stanza (or the gap before it) began
    qint64 m_maxStanzaBytes = kClientStanzaBytes;
    bool m_failed = false;
    bool m_ended = false;
    QString m_errorText;
    const char* m_errorCondition = "not-well-formed";
};

}  // namespace mirelpeers
