// The JSON conventions shared by every address-book request coder and answer parser: how an answer
// is opened, when a key counts as present, the type-checked conversions from JSON values into record
// fields, and the compact sorted writer of request bodies.
//
// Conversions never throw and never turn a text into a number or a number into a text: a value of a
// type that a field cannot take (an object where a text is read, a text where a number is read, a
// negative number where an unsigned one is read, a number outside 32 bits) is treated as if the key
// were absent, so a hostile answer cannot stop the worker.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <json/value.h>

#include <string>

namespace CabJson {

// Log levels of the logging library.
enum LogLevel { Err = 0, War = 1, Inf = 2 };

// Writes one address-book log line with the coder's or parser's own name as the location.
void Log(int level, const char* location, const char* utf8Text);
// The same with "%d" in the text replaced by `index`.
void LogIndexed(int level, const char* location, const char* utf8Text, int index);

// Parses an answer body as UTF-8 JSON (comments accepted, any value as root). A null text logs
// `nullText`, a syntax error logs `syntaxText`, both at Err, and give false.
bool OpenAnswer(const char* text, Json::Value& root, const char* location, const char* nullText,
                const char* syntaxText);

// The member `key` of `object`, or null when `object` is not an object or has no such member.
const Json::Value* Member(const Json::Value& object, const char* key);
// True when the value is neither null nor an empty array nor an empty object.
bool IsPresent(const Json::Value* value);
// The member when it is present (as above), else null.
const Json::Value* Present(const Json::Value& object, const char* key);
// The member of each of `count` keys in one walk over the object's members (null for a missing
// key or when `object` is not an object), for readers that take many keys of the same object.
// The keys are distinct and not empty.
void Members(const Json::Value& object, const char* const* keys, int count, const Json::Value** out);

// Conversions of one value; each returns false and leaves `out` alone when the type does not fit.
bool ToText(const Json::Value& value, QString& out);
bool ToInteger(const Json::Value& value, qint32& out);
bool ToUnsigned(const Json::Value& value, quint32& out);

// Key readers in the three modes. *Always*: an absent (or unconvertible) key stores the empty text
// or 0. *IfPresent*: an absent key leaves the field. The *logged* mode is IfPresent plus a log line
// when it returns false.
// The overloads taking a member (null when missing) read a member that was already looked up.
bool TextAlways(const Json::Value& object, const char* key, QString& field);
bool TextIfPresent(const Json::Value& object, const char* key, QString& field);
bool TextIfPresent(const Json::Value* member, QString& field);

template <typename T>
bool IntegerIfPresent(const Json::Value* member, T& field)
{
    qint32 v = 0;
    if (!IsPresent(member) || !ToInteger(*member, v))
        return false;
    field = static_cast<T>(v);
    return true;
}
template <typename T>
bool IntegerIfPresent(const Json::Value& object, const char* key, T& field)
{
    return IntegerIfPresent(Member(object, key), field);
}
template <typename T>
bool UnsignedIfPresent(const Json::Value& object, const char* key, T& field)
{
    quint32 v = 0;
    const Json::Value* m = Present(object, key);
    if (!m || !ToUnsigned(*m, v))
        return false;
    field = static_cast<T>(v);
    return true;
}
template <typename T>
void IntegerAlways(const Json::Value& object, const char* key, T& field)
{
    if (!IntegerIfPresent(object, key, field))
        field = 0;
}
template <typename T>
void UnsignedAlways(const Json::Value& object, const char* key, T& field)
{
    if (!UnsignedIfPresent(object, key, field))
        field = 0;
}

// Every text element of the array member `key` (elements of another type are skipped); false when
// the member is absent or not an array.
bool TextElements(const Json::Value& object, const char* key, QStringList& out);
bool TextElements(const Json::Value* member, QStringList& out);

// Reads "Result"."resultCode" and "Result"."resultDesc" in mode always.
void ReadEnvelope(const Json::Value& root, QString& resultCode, QString& resultDesc);

// A JSON string value of a text (UTF-8).
Json::Value Str(const QString& text);
// A text of UTF-8 bytes; set (not null) even when empty.
QString FromUtf8(const std::string& bytes);
// The decimal value of a text, 0 when it is not a whole number.
qint32 DecimalOrZero(const QString& text);

// Writes a request body: compact, members in ascending byte order of their keys, raw UTF-8, one
// final line feed; a null tree is "null" and a line feed.
QString Write(const Json::Value& root);

// An array of the list's set entries at their positions: unset entries before the last set one
// become null, unset entries after it are left out. Null when no entry is set.
Json::Value SetEntriesArray(const QStringList& list);

}  // namespace CabJson
