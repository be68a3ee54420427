#include "client/UI/Feed/FeedText.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include <QtCore/QTextCodec>
#include <QtCore/QVector>

namespace FeedText {

namespace {

QTextCodec* Codec()
{
    static QTextCodec* codec = QTextCodec::codecForName("GB18030");
    return codec;
}

bool IsCode(const EmotionCodeTest& isCode, const QString& text)
{
    return isCode ? isCode(text) : IsEmotionCode(text);
}

// The offsets at which the characters of bytes start, and bytes.size() at the end.
QVector<int> CharStarts(const QByteArray& bytes)
{
    QVector<int> starts;
    starts.reserve(bytes.size() + 1);
    for (int at = 0; at < bytes.size(); at += CharLength(bytes, at))
        starts.push_back(at);
    starts.push_back(bytes.size());
    return starts;
}

}  // namespace

QByteArray ToLocal8(const QString& text)
{
    return Codec() ? Codec()->fromUnicode(text) : text.toUtf8();
}

QString FromLocal8(const QByteArray& bytes)
{
    return Codec() ? Codec()->toUnicode(bytes) : QString::fromUtf8(bytes);
}

int CountUnits(const QString& text)
{
    return (ToLocal8(text).size() + 1) / 2;
}

int CharLength(const QByteArray& bytes, int at)
{
    const int left = bytes.size() - at;
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (left <= 0)
        return 0;
    if (byte(0) < 0x81 || byte(0) == 0xFF || left < 2)
        return 1;
    if (byte(1) >= 0x30 && byte(1) <= 0x39)
        return left >= 4 ? 4 : 1;
    if (byte(1) >= 0x40 && byte(1) != 0x7F && byte(1) != 0xFF)
        return 2;
    return 1;
}

QString CutToUnits(const QString& text, int maxUnits, const EmotionCodeTest& isCode)
{
    if (CountUnits(text) <= maxUnits)
        return text;
    const int maxBytes = qMax(0, maxUnits) * 2;
    // Walk the text by code points, adding each one's bytes, up to the last one that fits.
    int cut = 0;
    int bytes = 0;
    while (cut < text.size()) {
        const int width =
            (text[cut].isHighSurrogate() && cut + 1 < text.size() && text[cut + 1].isLowSurrogate()) ? 2 : 1;
        const int add = ToLocal8(text.mid(cut, width)).size();
        if (bytes + add > maxBytes)
            break;
        bytes += add;
        cut += width;
    }
    // An emotion code across the cut goes out whole.
    const int open = text.lastIndexOf(QLatin1Char('['), cut - 1);
    if (open >= 0 && text.lastIndexOf(QLatin1Char(']'), cut - 1) < open) {
        const int close = text.indexOf(QLatin1Char(']'), cut);
        if (close >= 0 && IsCode(isCode, text.mid(open, close - open + 1)))
            cut = open;
    }
    return text.left(cut);
}

int splitForSina(const QByteArray& text, int limit, QList<QByteArray>& pieces, const EmotionCodeTest& isCode)
{
    pieces.clear();
    if (text.isEmpty())
        return 0;
    if (text.size() <= limit) {
        pieces << text;
        return 1;
    }
    // Each prefix holds the count as a run of 'n' as wide as the count's digits, overwritten at
    // the end; a count wider than guessed (ten pieces or more) runs the cut again with the
    // wider run, so that the final prefixes still fit the limit.
    int width = 1;
    QList<int> prefixLengths;
    for (;;) {
        pieces.clear();
        prefixLengths.clear();
        const QByteArray placeholder(width, 'n');
        const auto prefix = [&](int k) {
            return QByteArray("(") + QByteArray::number(k) + '/' + placeholder + ')';
        };
        QByteArray head = prefix(1);
        QByteArray rest = head + text;
        int headLength = head.size();
        while (rest.size() > limit) {
            const QVector<int> starts = CharStarts(rest);
            // The last character start at or before the limit (the cut never splits one).
            int index =
                static_cast<int>(std::upper_bound(starts.begin(), starts.end(), limit) - starts.begin()) - 1;
            int cut = starts[index];
            // A "[" before the cut with no "]" after it, whose first "]" at or after the cut
            // closes an emotion code: the code goes whole into the next piece. Brackets are
            // looked for at character starts only (a double-byte character can hold their byte).
            int open = -1;
            for (int i = index - 1; i >= 0 && starts[i] >= headLength; --i) {
                const char c = rest[starts[i]];
                if (c == ']')
                    break;
                if (c == '[') {
                    open = i;
                    break;
                }
            }
            if (open >= 0 && starts[open] > headLength) {
                for (int i = index; i + 1 < starts.size(); ++i) {
                    if (rest[starts[i]] == ']') {
                        const int from = starts[open];
                        if (IsCode(isCode, FromLocal8(rest.mid(from, starts[i] + 1 - from))))
                            cut = from;
                        break;
                    }
                }
            }
            // Every piece carries at least one character of the text, so the cutting ends.
            if (cut <= headLength)
                cut = headLength + CharLength(rest, headLength);
            pieces << rest.left(cut);
            prefixLengths << headLength;
            head = prefix(pieces.size() + 1);
            headLength = head.size();
            rest = head + rest.mid(cut);
        }
        pieces << rest;
        prefixLengths << headLength;
        if (QByteArray::number(pieces.size()).size() <= width)
            break;
        width = QByteArray::number(pieces.size()).size();
    }
    const QByteArray count = QByteArray::number(pieces.size()).rightJustified(width, '0');
    for (int k = 0; k < pieces.size(); ++k)
        pieces[k].replace(prefixLengths[k] - 1 - width, width, count);
    return pieces.size();
}

}  // namespace FeedText
