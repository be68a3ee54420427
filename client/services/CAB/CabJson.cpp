/*
 * Parses JSON answers, converts their values to Qt strings and integers under fixed rules for
 * absent, null and wrongly typed members, and builds and writes JSON for requests. An answer goes
 * through OpenAnswer first; the lookups then return pointers into that tree, which stay valid only
 * while it is neither changed nor destroyed. The converters report failure by returning false and,
 * apart from TextAlways, leave the output as it was. In the other direction Str and
 * SetEntriesArray make values that Write turns into text.
 */
#include "client/services/CAB/CabJson.h"

#include "client/core/rcs/RcsLogSlots.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>

namespace CabJson {

void Log(int level, const char* location, const char* utf8Text)
{
    RCS_LOG(level, location, "%s", utf8Text);
}

void LogIndexed(int level, const char* location, const char* utf8Text, int index)
{
    // The index replaces "%d" as plain characters, so "item %d" with 3 logs "item 3". The text
    // itself never serves as a format string.
    QString text = QString::fromUtf8(utf8Text);
    text.replace(QLatin1String("%d"), QString::number(index));
    RCS_LOG(level, location, "%s", text.toUtf8().constData());
}

namespace {

// The reader of answers: comments accepted, any value as the root, no comments kept. It is built
// once per thread (a reader keeps its parse state, so threads do not share one).
Json::CharReader& AnswerReader()
{
    thread_local const std::unique_ptr<Json::CharReader> reader([] {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        builder["collectComments"] = false;
        // Hostile nesting must not exhaust the worker's stack.
        builder["stackLimit"] = 256;
        return builder.newCharReader();
    }());
    return *reader;
}

}  // namespace

bool OpenAnswer(const char* text, Json::Value& root, const char* location, const char* nullText,
                const char* syntaxText)
{
    if (!text) {
        Log(Err, location, nullText);
        return false;
    }
    const char* end = text + std::char_traits<char>::length(text);
    std::string errors;
    Json::Value parsed;
    bool ok = false;
    // JsonCpp throws, rather than returning false, when nesting passes the stack limit; catching
    // it here gives such an answer the same result as a syntax error.
    try {
        ok = AnswerReader().parse(text, end, &parsed, &errors);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        Log(Err, location, syntaxText);
        return false;
    }
    // Reached only after a successful parse, so a failed call leaves the caller's root unchanged.
    // Swapping hands the tree over without copying it.
    root.swap(parsed);
    return true;
}

// The type check must come first, because find raises an error on arrays, strings and numbers.
// Callers can therefore pass any value and get null when there is nothing to find.
const Json::Value* Member(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::char_traits<char>::length(key));
}

// Null, [] and {} count as absent, just like a missing member. Strings, numbers and bools count as
// present whatever they hold, so 0 and false are present.
bool IsPresent(const Json::Value* value)
{
    if (!value)
        return false;
    switch (value->type()) {
        case Json::nullValue:
            return false;
        case Json::arrayValue:
        case Json::objectValue:
            return !value->empty();
        default:
            return true;
    }
}

const Json::Value* Present(const Json::Value& object, const char* key)
{
    const Json::Value* m = Member(object, key);
    return IsPresent(m) ? m : nullptr;
}

// Looks up several keys in one walk over the object; out needs room for count pointers, and out[k]
// answers keys[k]. With the keys "id" and "name", the object {"name":"A"} gives a null and a
// pointer to "A". If keys holds a name twice, only its first slot is filled, because the inner
// loop stops at the first match.
void Members(const Json::Value& object, const char* const* keys, int count, const Json::Value** out)
{
    for (int k = 0; k < count; ++k)
        out[k] = nullptr;
    if (!object.isObject())
        return;
    // Keys are short, so comparing the length and the first byte settles most candidates.
    const auto end = object.end();
    for (auto it = object.begin(); it != end; ++it) {
        const char* nameEnd = nullptr;
        const char* name = it.memberName(&nameEnd);
        const size_t length = static_cast<size_t>(nameEnd - name);
        if (length == 0)
            continue;
        for (int k = 0; k < count; ++k) {
            const char* key = keys[k];
            if (key[0] == name[0] && std::char_traits<char>::length(key) == length &&
                std::char_traits<char>::compare(name, key, length) == 0) {
                out[k] = &*it;
                break;
            }
        }
    }
}

QString FromUtf8(const std::string& bytes)
{
    if (bytes.empty())
        return QStringLiteral("");
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Converts strings, bools and null only. A number, array or object returns false with out
// untouched, so 7 is refused while true becomes "true".
bool ToText(const Json::Value& value, QString& out)
{
    switch (value.type()) {
        case Json::nullValue:
            out = QStringLiteral("");
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            // Taking both ends of the string keeps its real length, so a zero byte inside it does
            // not cut the text short.
            if (!value.getString(&begin, &end) || !begin) {
                out = QStringLiteral("");
                return true;
            }
            out = begin == end ? QStringLiteral("") : QString::fromUtf8(begin, static_cast<int>(end - begin));
            return true;
        }
        case Json::booleanValue:
            out = value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
            return true;
        default:
            return false;
    }
}

namespace {

// The whole-number value of a JSON number, bool or null (fractions cut toward zero); false for
// other types and for values beyond 64 bits.
bool WholeNumber(const Json::Value& value, double& out)
{
    switch (value.type()) {
        case Json::nullValue:
            out = 0;
            return true;
        case Json::booleanValue:
            out = value.asBool() ? 1 : 0;
            return true;
        case Json::intValue:
            out = static_cast<double>(value.asInt64());
            return true;
        case Json::uintValue:
            out = static_cast<double>(value.asUInt64());
            return true;
        case Json::realValue: {
            const double d = value.asDouble();
            // NaN would pass the callers' range checks, since both comparisons are false for it,
            // and casting it to an integer is undefined.
            if (!std::isfinite(d))
                return false;
            out = std::trunc(d);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Integers are checked exactly, so 2147483648 is refused. Only the other types go through double:
// 3.9 gives 3, -3.9 gives -3, true gives 1 and null gives 0, while the string "12" is refused.
bool ToInteger(const Json::Value& value, qint32& out)
{
    if (value.type() == Json::intValue || value.type() == Json::uintValue) {
        if (!value.isInt())
            return false;
        out = value.asInt();
        return true;
    }
    double d = 0;
    if (!WholeNumber(value, d))
        return false;
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. Both limits are exact in a double.
    if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(d);
    return true;
}

// Follows the same path as ToInteger with unsigned limits: -1 is refused, but -0.5 is cut to zero
// before the range test and gives 0.
bool ToUnsigned(const Json::Value& value, quint32& out)
{
    if (value.type() == Json::intValue || value.type() == Json::uintValue) {
        if (!value.isUInt())
            return false;
        out = value.asUInt();
        return true;
    }
    double d = 0;
    if (!WholeNumber(value, d))
        return false;
    if (d < 0 || d > std::numeric_limits<quint32>::max())
        return false;
    out = static_cast<quint32>(d);
    return true;
}

// Assigns the field in both cases, so no earlier content survives a missing or unconvertible
// member; the result still tells the two apart.
bool TextAlways(const Json::Value& object, const char* key, QString& field)
{
    if (TextIfPresent(object, key, field))
        return true;
    field = QStringLiteral("");
    return false;
}

bool TextIfPresent(const Json::Value& object, const char* key, QString& field)
{
    return TextIfPresent(Member(object, key), field);
}

// False means the field kept its earlier value, which lets a caller set a default first. Null is
// rejected here, before ToText could accept it.
bool TextIfPresent(const Json::Value* member, QString& field)
{
    if (!IsPresent(member))
        return false;
    // A text converts into the field itself; other types go through a temporary so that a value
    // that does not convert leaves the field alone.
    if (member->type() == Json::stringValue)
        return ToText(*member, field);
    QString text;
    if (!ToText(*member, text))
        return false;
    field = text;
    return true;
}

bool TextElements(const Json::Value& object, const char* key, QStringList& out)
{
    return TextElements(Member(object, key), out);
}

// Appends to whatever out already holds and skips elements that are not strings: ["a",1,"b"] adds
// "a" and "b", so positions may differ from the array's. An empty array returns true; false means
// there was no array.
bool TextElements(const Json::Value* member, QStringList& out)
{
    if (!member || !member->isArray())
        return false;
    // Walking the elements in order; indexing would look each one up again.
    for (auto it = member->begin(); it != member->end(); ++it) {
        QString text;
        if (it->type() == Json::stringValue && ToText(*it, text))
            out.append(text);
    }
    return true;
}

void ReadEnvelope(const Json::Value& root, QString& resultCode, QString& resultDesc)
{
    // Stands in for a missing "Result": lookups in a null value find nothing, so both outputs are
    // still assigned.
    static const Json::Value kNull;
    const Json::Value* result = Member(root, "Result");
    const Json::Value& r = result ? *result : kNull;
    TextAlways(r, "resultCode", resultCode);
    TextAlways(r, "resultDesc", resultDesc);
}

Json::Value Str(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Passing both ends keeps zero bytes inside the text; a plain character pointer would stop at
    // the first one.
    return Json::Value(utf8.constData(), utf8.constData() + utf8.size());
}

// Surrounding blanks are ignored, so " 42 " gives 42. "12a" and the too large "2147483648" both
// give 0, which callers cannot tell from a real 0.
qint32 DecimalOrZero(const QString& text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

QString Write(const Json::Value& root)
{
    // Built on the first call and never deleted, so it remains usable while the process shuts
    // down.
    static const Json::StreamWriterBuilder* const kBuilder = [] {
        auto* b = new Json::StreamWriterBuilder;
        (*b)["indentation"] = "";
        (*b)["emitUTF8"] = true;
        (*b)["commentStyle"] = "None";
        return b;
    }();
    const std::string body = Json::writeString(*kBuilder, root);
    return QString::fromUtf8(body.data(), static_cast<int>(body.size())) + QLatin1Char('\n');
}

// A null QString marks an unset entry. Unset entries at the end are dropped, while those in
// between become JSON null so that later entries keep their index: "a", unset, "b", unset gives
// last = 2 and ["a",null,"b"].
Json::Value SetEntriesArray(const QStringList& list)
{
    int last = -1;
    for (int i = 0; i < list.size(); ++i)
        if (!list.at(i).isNull())
            last = i;
    // With no entry set, the result is a JSON null rather than an empty array.
    if (last < 0)
        return Json::Value();
    Json::Value array(Json::arrayValue);
    for (int i = 0; i <= last; ++i)
        array.append(list.at(i).isNull() ? Json::Value() : Str(list.at(i)));
    return array;
}

}  // namespace CabJson
