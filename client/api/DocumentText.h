// The one text conversion of the protocol documents: UTF-8 in both directions. An empty value
// reads as an empty (not null) text, so that readers can tell it from a value never read.
#pragma once

#include <QtCore/QString>

#include <string>

class CXML;

namespace mirelapi {

inline std::string ToDocument(const QString& text)
{
    return text.toUtf8().toStdString();
}

inline QString FromDocument(const std::string& text)
{
    QString out = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (out.isNull())
        out = QLatin1String("");
    return out;
}

// The text of the element at `path` (searched from the document's start) into `out`; false, with
// `out` unchanged, when there is no such element.
bool TextAtPath(CXML* document, const char* path, QString* out);

}  // namespace mirelapi
