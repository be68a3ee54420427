// The program's one 8-bit code page, "GBK", as GB18030: the same bytes as GBK for every GBK character,
// and able to hold every other Unicode character as well. Qt 5 has no process-wide C-string codec,
// so every conversion between Qt texts and 8-bit bytes (database texts, settings files, style
// sheets, file names the Windows side kept in its code page) goes through these functions.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>

class QTextCodec;

namespace GbkText {

// The GB18030 codec (never null).
QTextCodec* Codec();

// The GB18030 bytes of `text`.
std::string ToBytes(const QString& text);
QByteArray ToByteArray(const QString& text);

// `bytes` (GB18030) as a Qt text. Empty input gives an empty, non-null text.
QString FromBytes(const char* bytes, int length);
QString FromBytes(const std::string& bytes);
QString FromBytes(const QByteArray& bytes);

// The text as the 8-bit code page keeps it: characters it cannot hold are lost.
QString RoundTrip(const QString& text);

}  // namespace GbkText
