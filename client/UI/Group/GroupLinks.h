// The rich-text pieces of the group windows that carry outside text: the "GID:" and "FID:" links
// (the shown name escaped, the id percent-encoded in the link and escaped in the text) and their
// reading back, which takes only ids that pass the group logic's id check; and the byte cut of the
// 8-bit code page that never splits a character.
#pragma once

#include <QtCore/QString>

namespace KOVXU {
namespace grouplinks {

// A text of the windows, written in UTF-8 in the code.
inline QString Tr(const char* text)
{
    return QString::fromUtf8(text);
}

// <a href="PREFIX:id" style="text-decoration:none">name(id)</a>, every outside part made safe.
QString Link(const QString& prefix, const QString& id, const QString& name);
inline QString GroupLink(const QString& groupId, const QString& name)
{
    return Link(QStringLiteral("GID"), groupId, name);
}
inline QString PersonLink(const QString& userId, const QString& name)
{
    return Link(QStringLiteral("FID"), userId, name);
}

// Reads a link made by Link: its kind ("GID", "FID"; the first three characters) and the decoded
// id. False, with both cleared, for another form, an empty id or an id that may not stand in an
// address.
bool ParseLink(const QString& link, QString* kind, QString* id);

// The longest start of text whose code-page form has at most maxBytes bytes.
QString CutToBytes(const QString& text, int maxBytes);
// The code-page byte length of text.
int ByteLength(const QString& text);

}  // namespace grouplinks
}  // namespace KOVXU
