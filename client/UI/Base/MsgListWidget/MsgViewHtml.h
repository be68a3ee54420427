// Small HTML builders of the message view: one-pass placeholder filling, escaping for attributes
// and CSS strings, the file URLs of local pictures and the picture of a sticker.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace msgview {

// Replaces every placeholder of the template in one pass (the longest placeholder wins at a
// position), so a filled-in value that itself holds a placeholder's text is never filled again.
QString FillPlaceholders(const QString& text, const QList<QPair<QString, QString>>& values);
// < > & " ' as entities: safe inside a double- or single-quoted attribute and as element text.
QString EscapeAttribute(const QString& text);
// A text as a CSS identifier (for "#id" selectors): a first character other than a letter or "_",
// and any later one other than a letter, digit, "_" or "-", as a hexadecimal escape.
QString EscapeCssIdentifier(const QString& text);
// A text as the inside of a double-quoted CSS string (for attribute selectors).
QString EscapeCssString(const QString& text);
// The file URL of a local path (absolute when relative), escaped for an attribute.
QString FileUrlAttribute(const QString& path);
// The absolute path of a path relative to the working folder.
QString AbsolutePath(const QString& relative);
// The data part of a view link that carries a file path: "%" written as "%25", so that a path
// with a percent sign comes back unchanged from the engine's URL decoding.
QString LinkData(const QString& data);

// The picture of a sticker a peer names by its id ("set/file.png" below the sticker folder): the
// sticker when the id passes the check of peer names (IsSafePeerPathName), has a picture suffix, is
// in the picker's table (when that is loaded) and its file is there; else the broken sticker, the
// default picture, which reads nothing the id names.
QString ChartletMarkup(const QString& ttid);

}  // namespace msgview
