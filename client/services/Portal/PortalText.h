// Small text rules of the portal documents and results.
#pragma once

#include <QtCore/QString>

#include <string>

class CXML;

namespace PortalText {

// The declaration line that starts the documents which carry one.
extern const char kXmlDeclaration[];
// The document text of the document class as a text.
QString Document(const CXML& xml);

// The text as UTF-8 bytes for the document class.
std::string Utf8(const QString& text);
// UTF-8 bytes of the document class as a text (never null).
QString FromUtf8(const std::string& bytes);

// Reads a decimal number the way the C library's atoi does: optional leading white space and a
// sign, then digits up to the first other character. *value is 0 when no digit was read and is
// held to the 32-bit range. True when at least one digit was read.
bool LeadingNumber(const QString& text, qint32* value);

}  // namespace PortalText
