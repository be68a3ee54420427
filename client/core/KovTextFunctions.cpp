/*
 * Checks, cuts, reformats and generates the short texts the client works with: escaped and
 * length-limited strings, addresses, phone numbers, random identifiers, dates and parsed JSON.
 * Most functions depend on their arguments alone. The exception is the server clock, where
 * SetServerDateTime stores a base time together with a tick reading, GetServerDateTime adds the
 * ticks elapsed since, and GetCurrentTimeString prints the result. The random identifiers draw on
 * SecureRandom, except the UUID, which comes from Qt.
 */
#include "client/core/KovTextFunctions.h"

#include "client/core/GbkText.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsString.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTextCodec>
#include <QtCore/QUuid>

#include <json/json.h>

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>

namespace {

// 10 digits and 2 x 26 letters make 62 characters; CreateRandomString draws its index below 62, so
// both have to change together.
const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

const QRegularExpression& MobilePattern()
{
    // The prefix may be absent, "+", "86" or "+86"; then come 13x, 15x or 18x and eight more
    // digits, 11 in all without the prefix. Being static, the pattern is built once.
    static const QRegularExpression pattern("^(\\+?(86)?)?(13[0-9]|15[0-9]|18[0-9])\\d{8}$");
    return pattern;
}

bool WholeMatch(const QString& pattern, const QString& text)
{
    // Anchoring makes the pattern cover the text from end to end; without it, 11 digits inside a
    // longer number would count as a match.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

// Fills buffer from the kernel's random source; falls back to nothing (zeros) only when the
// source fails, which getrandom does not do once the pool is initialised.
void SecureRandom(void* buffer, size_t size)
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        // The call may deliver fewer bytes than asked for, so each round continues behind the
        // bytes already filled.
        ssize_t n = ::getrandom(bytes + done, size - done, 0);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
}

// A uniform value below bound, without modulo bias.
uint32_t RandomBelow(uint32_t bound)
{
    // The limit is a multiple of bound, so each remainder is equally likely among the accepted
    // values. For bound 62, UINT32_MAX % 62 is 3 and the limit 4294967292; the four values from
    // there up are drawn again. Bound must not be 0, as it divides.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t value;
    do {
        SecureRandom(&value, sizeof(value));
    } while (value >= limit);
    return value % bound;
}

uint32_t DefaultTicks()
{
    // The timer starts at the first call, so a reading means nothing alone; only the difference of
    // two does. Cut to 32 bits, the milliseconds wrap after about 49.7 days.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(timer.elapsed());
}

std::atomic<uint32_t (*)()> g_ticks{&DefaultTicks};
// These two belong together: the server's time and the tick count at which it was stored. The base
// stays null until a server time has been parsed successfully.
QDateTime g_serverBase;
uint32_t g_serverBaseTick = 0;

// Re-encodes each string value in place from UTF-8 to GBK, descending into arrays and objects.
// Member names stay as they were parsed, and numbers, booleans and null are untouched. It must run
// once per tree: a second pass would read GBK bytes as UTF-8.
void ToLocalCodePage(Json::Value& value)
{
    if (value.isString()) {
        const std::string utf8 = value.asString();
        const QByteArray gbk =
            GbkText::ToByteArray(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
        value = Json::Value(std::string(gbk.constData(), static_cast<size_t>(gbk.size())));
    } else if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            ToLocalCodePage(value[i]);
    } else if (value.isObject()) {
        for (const std::string& name : value.getMemberNames())
            ToLocalCodePage(value[name]);
    }
}

}  // namespace

QString XmlEscape(const QString& text)
{
    // One pass over the input means the ampersands of inserted entities are not escaped again: a<b
    // becomes a&lt;b. Text that is already escaped does get escaped a second time.
    QString out;
    out.reserve(static_cast<int>(text.size() * 1.1));
    for (QChar c : text) {
        switch (c.unicode()) {
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&apos;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString ToSingleLineText(QString& text)
{
    // Each line break becomes exactly one space, so length and positions stay the same. The
    // caller's string itself is changed, and the return value is a copy of it.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(0x2028) || text[i] == QChar('\n'))
            text[i] = QChar(' ');
    }
    return text;
}

QString PlainFileName(const QString& name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // Control characters and the Unicode line and paragraph separators become spaces. Format
        // characters, such as zero-width marks and direction overrides that can make a name
        // display in another order, are dropped below.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            plain += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Format)
            plain += c;
    }
    return plain;
}

int32_t GbkByteLength(const QString& text)
{
    return static_cast<int32_t>(GbkText::ToByteArray(text).size());
}

QString CutToGbkBytes(const QString& text, int32_t maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    int32_t bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as one unit, so the cut never falls between its
        // halves.
        const int step =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const int32_t size =
            static_cast<int32_t>(GbkText::Codec()->fromUnicode(text.constData() + i, step).size());
        // Stops before the first character that would exceed the limit. With maxBytes 5 and three
        // Chinese characters of two bytes each, the sum reaches 4, the third would make 6, and two
        // characters remain.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += step;
    }
    return text.left(i);
}

QString BuildUrl(const QString& authority, const QString& path, const QString& scheme)
{
    if (authority.isEmpty())
        return QString();
    QString host = authority;
    if (!scheme.isEmpty() && host.contains(scheme))
        host.remove(scheme + "://");
    if (host.endsWith('/'))
        host.chop(1);
    QString url = scheme + "://" + host;
    if (!path.isEmpty())
        url += path.startsWith('/') ? path : "/" + path;
    return url;
}

namespace {
int PortColon(const QString& address)
{
    // The search starts behind "://" so that the scheme's own colon is not taken for the port's;
    // with a four-letter scheme that is index 7. The result is -1 when there is no port.
    const int scheme = address.indexOf("://");
    return scheme >= 0 ? address.indexOf(':', scheme + 3) : address.indexOf(':');
}
}  // namespace

QString GetAddressWithoutPort(const QString& address)
{
    const int colon = PortColon(address);
    return colon >= 0 ? address.left(colon) : address;
}

uint16_t GetAddressPort(const QString& address)
{
    const int colon = PortColon(address);
    // Without a colon the whole text is tried as the number, so a bare "8080" gives 8080 and a
    // host name alone gives 0.
    const QString text = colon >= 0 ? address.mid(colon + 1) : address;
    bool ok = false;
    const qulonglong port = text.toULongLong(&ok, 10);
    return ok ? static_cast<uint16_t>(port) : 0;
}

int32_t GetAccountType(const QString& account)
{
    if (account.contains('@'))
        return kAccountMail;
    // Bare mobile numbers have 11 characters and those with "+86" have 14, so other lengths skip
    // the pattern match.
    if (account.size() < 11 || account.size() > 14)
        return kAccountName;
    return MobilePattern().match(account).hasMatch() ? kAccountMobile : kAccountName;
}

QString FormatMobileNumber(const QString& number)
{
    // Prefix and length alone decide here; the digits are not checked. Recognised forms end up as
    // "+86" and 11 more characters, and anything else is returned unchanged.
    if (number.startsWith("+86") && number.size() == 14)
        return number;
    if (number.startsWith('+') && number.size() == 12) {
        QString out = number;
        return out.replace("+", "+86");
    }
    if (number.startsWith("86") && number.size() == 13)
        return "+" + number;
    if (number.size() == 11)
        return "+86" + number;
    return number;
}

bool IsMobileNumber(const QString& text)
{
    return MobilePattern().match(text).hasMatch();
}

bool IsPhoneNumber(const QString& text)
{
    return WholeMatch("[+]86\\d{11}", text) || WholeMatch("86\\d{11}", text) || WholeMatch("\\d{11}", text);
}

bool IsNumericId(const QString& text)
{
    // Must come first: 11 plain digits would also pass the pattern below.
    if (IsPhoneNumber(text))
        return false;
    // Requires digits only, at least one of them not zero: "0070" passes, "000" does not.
    return WholeMatch("^[0-9]*[1-9][0-9]*$", text);
}

bool IsNumberWithPrefix(const QString& number)
{
    static const QStringList kPrefixes;  // no prefixes are configured
    if (number.size() < 3 || number.size() > 32)
        return false;
    const QString bare = number.startsWith("+86") ? number.mid(3) : number;
    for (const QString& prefix : kPrefixes) {
        if (bare.startsWith(prefix))
            return true;
    }
    return false;
}

QString CreateRandomString()
{
    // RandomBelow(23) gives 0 to 22, so the length is 10 to 32.
    const int length = static_cast<int>(RandomBelow(23)) + 10;
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar(kAlphabet[RandomBelow(62)]);
    return text;
}

QString CreateUuidString()
{
    QString text = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return text.replace('-', '_');
}

QString CreateGuidText()
{
    unsigned char b[16];
    SecureRandom(b, sizeof(b));
    // The low four bits stay random and the high four become 4; two lines of this kind leave 122
    // random bits.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // variant 1
    const unsigned data1 = (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
    const unsigned data2 = (unsigned(b[4]) << 8) | b[5];
    const unsigned data3 = (unsigned(b[6]) << 8) | b[7];
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3,
                  b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return QString::fromLatin1(text);
}

QString GetAppVersion()
{
    const QStringList parts = QCoreApplication::applicationVersion().split('.');
    if (parts.isEmpty() || parts.first().isEmpty())
        return QString();
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return QString();
    }
    return QString("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

bool IsOnlineStatus(int32_t code)
{
    return code != 0 && code != 8 && code != 11;
}

bool IsVisibleOnlineStatus(int32_t code)
{
    return IsOnlineStatus(code) && code != 6;
}

bool SetServerDateTime(const QString& serverTime)
{
    const QString format = "yyyy-MM-ddTHH:mm:ssZ";
    QDateTime parsed = QDateTime::fromString(serverTime, format);
    // A failed parse leaves the earlier base and its tick in force.
    if (!parsed.isValid())
        return false;
    // The Z in the format is matched as a plain letter, so the parsed value is taken as local
    // time. This relabels the same clock reading as UTC, and the next step converts it: 12:00
    // becomes 20:00 in a UTC+8 zone.
    parsed.setTimeSpec(Qt::UTC);
    const QDateTime local = parsed.toLocalTime();
    // Through the text form and back: a local date-time of whole seconds.
    g_serverBase = QDateTime::fromString(local.toString(format), format);
    g_serverBaseTick = g_ticks.load()();
    return true;
}

QDateTime GetServerDateTime()
{
    if (g_serverBase.isNull())
        return QDateTime();
    // Unsigned subtraction carries across the wrap: from base tick 4294967290 to a reading of 4 it
    // gives 10 ms. This holds while less than 2^32 ms have passed since the base was set.
    const uint32_t elapsed = g_ticks.load()() - g_serverBaseTick;  // one wrap is harmless
    return g_serverBase.addMSecs(static_cast<qint64>(elapsed));
}

QString GetCurrentTimeString()
{
    const QDateTime now = GetServerDateTime();
    return now.isNull() ? QString() : now.toString("yyyy-MM-dd hh:mm:ss:zzz");
}

void SetServerClockTickSource(uint32_t (*ticks)())
{
    // Null restores the default source. Install a source before the server time is set, because a
    // base tick from one source cannot be compared with readings of another.
    g_ticks = ticks ? ticks : &DefaultTicks;
}

QDateTime ToUtcDateTime(const QDateTime& dateTime)
{
    return dateTime.toUTC();
}

QDateTime UtcToLocalDateTime(const QDateTime& dateTime)
{
    // Takes the date and time fields as UTC whatever time zone the argument carries, unlike
    // ToUtcDateTime, which converts.
    QDateTime utc(dateTime.date(), dateTime.time(), Qt::UTC);
    return utc.toLocalTime();
}

QString FormatDayTime(const QString& time, const QString& reference)
{
    const QString format = "yyyy-MM-dd hh:mm:ss";
    const QDateTime when = QDateTime::fromString(time, format);
    const QDateTime ref = QDateTime::fromString(reference, format);
    if (!when.isValid() || !ref.isValid())
        return QString();
    // Counts calendar days, not spans of 24 hours: 23:59 against 00:01 of the next day is 1,
    // "yesterday". The same day shows the time alone; all other days, later ones included, get
    // month and day.
    const qint64 days = when.date().daysTo(ref.date());
    QString prefix;
    if (days == 1)
        prefix = QString::fromUtf8("昨天 ");
    else if (days != 0)
        prefix = when.toString("MM-dd ");
    return prefix + when.toString("hh:mm");
}

bool ParseJsonText(const std::string& text, Json::Value& root)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return false;
    ToLocalCodePage(root);
    return true;
}

void SplitMapUrlCoordinates(const QString& mapUrl, const QString& link, QString& first, QString& second)
{
    QString rest = link;
    if (!mapUrl.isEmpty())
        rest.remove(mapUrl);
    // Only the lower-case "%2c" separates. With empty parts kept the list has at least one entry,
    // so first() and last() are valid; without a separator both results are the same text.
    const QStringList parts = rest.split("%2c", Qt::KeepEmptyParts, Qt::CaseSensitive);
    first = parts.first();
    second = parts.last();
}

void ParseMapUrlCoordinates(const QString& link, QString& first, QString& second)
{
    // Through the 8-bit form, as every URL of the map is compared in it.
    const std::string mapUrl = Rcs::WStrToStr(UrlConfigMap::GetMapUrl().toStdWString());
    SplitMapUrlCoordinates(QString::fromUtf8(mapUrl.c_str()), link, first, second);
}

QString TextStart(const QString& text, int max, int* leftOut)
{
    int keep = std::min(text.size(), max);
    // Steps back when the cut would split a surrogate pair. For three letters and an emoji (5
    // units) with max 4, the last kept unit is a high surrogate, so 3 units stay and leftOut is 2.
    if (keep < text.size() && keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    if (leftOut)
        *leftOut = text.size() - keep;
    return keep == text.size() ? text : text.left(keep);
}

QString BoundedPeerText(const QString& text)
{
    constexpr int kMaxPeerText = 256;
    return TextStart(text, kMaxPeerText);
}

QString BoundedPeerLongText(const QString& text)
{
    return TextStart(text, kMaxPeerLongText);
}
