// Text, number, time and identifier helpers of the client: XML escaping, account-name and mobile
// number rules, random texts and identifiers, the program version, presence predicates, a clock
// that follows the server's time, display formats of times, JSON answers in the local code page
// and the coordinates of a shared map link. Stateless except for the server time base.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

// Account types of GetAccountType.
enum { kAccountName = 0, kAccountMobile = 10, kAccountMail = 11 };

// Replaces < > & " ' by their XML entities; every other character is copied.
QString XmlEscape(const QString& text);
// Replaces every line feed and U+2028 by a blank in `text` itself and returns the changed text.
QString ToSingleLineText(QString& text);
// A file name someone else chose, fit to show and to store: controls (C0, DEL, C1) and the line
// and paragraph separators become blanks, as reading an XML attribute does with tab, CR and LF;
// format characters (direction embeddings, overrides, isolates and marks, zero-width characters)
// are removed, so that nothing in the name reorders or hides the text around it.
QString PlainFileName(const QString& name);
// Length in bytes of the text's GBK form: 1 for an ASCII character, 2 for a Chinese one. Input
// limits of short entries are counted this way.
int32_t GbkByteLength(const QString& text);
// The longest start of text whose GBK form has at most maxBytes bytes; a character (or surrogate
// pair) is never split. maxBytes <= 0 gives an empty text.
QString CutToGbkBytes(const QString& text, int32_t maxBytes);
// scheme "://" authority ["/" path]; the authority loses "<scheme>://" prefixes and one trailing
// "/". An empty authority gives an empty text.
QString BuildUrl(const QString& authority, const QString& path, const QString& scheme);
// The text before the port colon of "[scheme://]host[:port][/path]" (all of it without a colon).
QString GetAddressWithoutPort(const QString& address);
// The decimal port after the port colon, cut to 16 bits; 0 when that text is no number.
uint16_t GetAddressPort(const QString& address);

// 11 with "@" anywhere, 10 for a mobile number of 11 to 14 characters, else 0.
int32_t GetAccountType(const QString& account);
// "+86" and the 11 digits for the usual spellings of a number; other texts unchanged.
QString FormatMobileNumber(const QString& number);
bool IsMobileNumber(const QString& text);
// "+86", "86" or nothing followed by exactly 11 digits.
bool IsPhoneNumber(const QString& text);
// Digits only with at least one non-zero digit, and no phone number.
bool IsNumericId(const QString& text);
// Whether the number (without "+86") starts with a listed prefix; the list is empty.
bool IsNumberWithPrefix(const QString& number);

// 10 to 32 characters of [0-9a-zA-Z] from the system's secure random source.
QString CreateRandomString();
// A random UUID, lower-case hexadecimal, "_" in place of "-" (8_4_4_4_12).
QString CreateUuidString();
// A random GUID as "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X" (third group lower case).
QString CreateGuidText();

// "major.minor.patch" of the program's version (the application version); empty without one.
QString GetAppVersion();

// False for 0, 8 and 11.
bool IsOnlineStatus(int32_t code);
// False for 0, 6, 8 and 11.
bool IsVisibleOnlineStatus(int32_t code);

// Sets the server time base from "yyyy-MM-ddTHH:mm:ssZ" (UTC); false keeps the old base.
bool SetServerDateTime(const QString& serverTime);
// The server time now, in local time; null before the first successful SetServerDateTime.
QDateTime GetServerDateTime();
// GetServerDateTime as "yyyy-MM-dd hh:mm:ss:zzz"; empty without a base.
QString GetCurrentTimeString();
// The millisecond tick source of the server clock (a monotonic counter by default); tests set
// their own. Null restores the default.
void SetServerClockTickSource(uint32_t (*ticks)());

QDateTime ToUtcDateTime(const QDateTime& dateTime);
// The fields of dateTime taken as UTC, converted to local time.
QDateTime UtcToLocalDateTime(const QDateTime& dateTime);
// "昨天 hh:mm" for the day before the reference, "hh:mm" for the same day, else "MM-dd hh:mm";
// both texts "yyyy-MM-dd hh:mm:ss". Empty when either does not parse.
QString FormatDayTime(const QString& time, const QString& reference);

// Parses UTF-8 JSON (comments allowed) into root and turns every string value below it into GBK
// bytes. False on a parse error.
bool ParseJsonText(const std::string& text, Json::Value& root);

// The two coordinates of a shared map link: the link without the map URL of the URL map, split at
// "%2c"; a link without "%2c" gives the same text to both.
void ParseMapUrlCoordinates(const QString& link, QString& first, QString& second);
// Splits the rest of a map link, once mapUrl is removed, at "%2c" into the first and last parts.
void SplitMapUrlCoordinates(const QString& mapUrl, const QString& link, QString& first, QString& second);

// A text a peer chose for himself (nickname, status, signature, a field of his profile), cut to 256
// characters: a nickname of a megabyte would be laid out, stored and read out in every row and
// title that shows it. A cut never splits a surrogate pair.
QString BoundedPeerText(const QString& text);
// A longer text a peer wrote for others to read (a group's introduction or bulletin, a member's
// description, the reason of an invitation or a request), cut to as many characters as a message
// view shows of a message. A cut never splits a surrogate pair.
constexpr int kMaxPeerLongText = 20000;
QString BoundedPeerLongText(const QString& text);
// The start of `text` of at most `max` characters, one less where the last would be the first half
// of a surrogate pair; `leftOut`, when given, gets how many characters were left out.
QString TextStart(const QString& text, int max, int* leftOut = nullptr);
