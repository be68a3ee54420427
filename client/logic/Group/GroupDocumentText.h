// What the adapters' coders and parsers share: a writer of "group" command documents and the
// look-ups of the parsers. Internal to the group adapters.
#pragma once

#include "client/core/KovTextFunctions.h"
#include "xml/CXML.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdlib>
#include <functional>
#include <string>

namespace groupdoc {

inline QString Text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.c_str(), static_cast<int>(bytes.size()));
}

inline int Number(const std::string& text)
{
    return std::atoi(text.c_str());
}

inline QString Decimal(int value)
{
    return QString::number(value);
}

// The text after the last "/" (the whole text when there is none).
inline QString AfterLastSlash(const QString& text)
{
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

// Builds a document under the root "group", standing inside it.
class Writer
{
public:
    Writer()
    {
        m_doc.AddElem("group");
        m_doc.IntoElem();
    }
    // An element after the current one (empty for a null text); it becomes the current one.
    void Elem(const char* name, const QString& text = QString())
    {
        m_doc.AddElem(name, text.isNull() ? nullptr : text.toUtf8().constData());
    }
    void OptElem(const char* name, const QString& text)
    {
        if (!text.isNull())
            Elem(name, text);
    }
    void Attr(const char* name, const QString& value) { m_doc.AddAttrib(name, value.toUtf8().constData()); }
    void Attr(const char* name, int value) { m_doc.AddAttrib(name, value); }
    void OptAttr(const char* name, const QString& value)
    {
        if (!value.isNull())
            Attr(name, value);
    }
    void Into() { m_doc.IntoElem(); }
    void Out() { m_doc.OutOfElem(); }
    // "from" and "to" when their address is not null.
    void Addresses(const QString& from, const QString& to)
    {
        OptElem("from", from);
        OptElem("to", to);
    }
    CXML Take()
    {
        m_doc.ResetPos();
        return m_doc;
    }

private:
    CXML m_doc;
};

// FindByPath from the root (or onward from the last match).
inline bool Find(CXML& document, const char* path, bool onward = false)
{
    return document.FindByPath(path, onward ? 1 : 0) != 0;
}

inline QString Data(CXML& document)
{
    return Text(document.GetData());
}

// The attribute's text, empty when it is absent.
inline QString Attr(CXML& document, const char* name)
{
    return Text(document.GetAttrib(name));
}

// Sets `into` only when the attribute exists.
inline bool AttrIf(CXML& document, const char* name, QString& into)
{
    if (!document.FindAttrib(name))
        return false;
    into = Attr(document, name);
    return true;
}

// Sets `into` to the element's text when `path` exists.
inline bool DataIf(CXML& document, const char* path, QString& into)
{
    if (!Find(document, path))
        return false;
    into = Data(document);
    return true;
}

// The cut readers: a name a peer gave himself or his group (a group nick, a group or chat bar's
// name, its label, an inviter's or an owner's nick) and a member's status text are cut where they
// are read, as those of a presence are, so the member lists, the message rows and every title
// that shows them hold the short form; the longer texts (a group's introduction and bulletin, a
// member's description, a reason) are cut as a message view cuts a message.
inline bool CutRead(bool found, QString& into, QString (*cut)(const QString&))
{
    if (found)
        into = cut(into);
    return found;
}

inline bool NameIf(CXML& document, const char* path, QString& into)
{
    return CutRead(DataIf(document, path, into), into, &BoundedPeerText);
}

inline bool NameAttrIf(CXML& document, const char* name, QString& into)
{
    return CutRead(AttrIf(document, name, into), into, &BoundedPeerText);
}

inline bool LongTextIf(CXML& document, const char* path, QString& into)
{
    return CutRead(DataIf(document, path, into), into, &BoundedPeerLongText);
}

// The type of an item or form: the "fixtype" text when the type text is "fixed".
inline QString TypeText(const QString& type, const QString& fixType)
{
    return type == QLatin1String("fixed") ? fixType : type;
}

// Calls `read` with each child "item" of the element at `path`, copied out into a document of its
// own that stands before its root (paths inside it begin with "/item/").
inline void ForEachItem(CXML& document, const char* path, const std::function<void(CXML& item)>& read)
{
    if (!Find(document, path))
        return;
    document.ResetChildPos();
    CXML item;
    while (document.FindChildElem("item")) {
        if (!item.SetDoc(document.GetChildSubDoc().c_str()))
            continue;
        item.ResetPos();
        item.FindElem();
        read(item);
    }
}

// Calls `read` with each child "item" of the element at `path`, in place: during the call the
// item is the current element (its attributes are read directly, its children with ChildDataIf),
// so no item is copied out. For the long lists of the group service.
inline void ForEachItemInPlace(CXML& document, const char* path, const std::function<void(CXML& item)>& read)
{
    if (!Find(document, path))
        return;
    document.ResetChildPos();
    while (document.FindChildElem("item")) {
        document.IntoElem();
        read(document);
        document.OutOfElem();
    }
}

// Sets `into` to the text of the current element's first child `name` when there is one.
inline bool ChildDataIf(CXML& document, const char* name, QString& into)
{
    document.ResetChildPos();
    if (!document.FindChildElem(name))
        return false;
    into = Text(document.GetChildData());
    return true;
}

// ChildDataIf for a name and for a longer text (see NameIf, LongTextIf).
inline bool ChildNameIf(CXML& document, const char* name, QString& into)
{
    return CutRead(ChildDataIf(document, name, into), into, &BoundedPeerText);
}

inline bool ChildLongTextIf(CXML& document, const char* name, QString& into)
{
    return CutRead(ChildDataIf(document, name, into), into, &BoundedPeerLongText);
}

}  // namespace groupdoc
