// The database core's one 8-bit code page: text columns, statement texts and bound text values hold
// GB18030 bytes (the same bytes as GBK for every GBK character, and able to hold every other Unicode
// character as well). Every conversion between Qt texts and database bytes goes through these
// functions; nothing in the database code relies on a process-wide codec.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <string>

namespace DbText {

// The GB18030 bytes of `text`.
std::string ToBytes(const QString& text);
QByteArray ToByteArray(const QString& text);

// `bytes` (GB18030) as a Qt text. Empty input gives an empty, non-null text.
QString FromBytes(const char* bytes, int length);
QString FromBytes(const std::string& bytes);
QString FromBytes(const QByteArray& bytes);

}  // namespace DbText
