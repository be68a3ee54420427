#include "client/core/GbkText.h"

#include <QtCore/QTextCodec>

namespace GbkText {

QTextCodec* Codec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GB18030");
    return codec;
}

namespace {

// One encoder and decoder per thread: they keep the codec's converter open between calls (opening it
// costs more than converting a short text). GB18030 carries no state from one text to the next.
QTextEncoder& Encoder()
{
    thread_local QTextEncoder encoder(Codec(), QTextCodec::IgnoreHeader);
    return encoder;
}

QTextDecoder& Decoder()
{
    thread_local QTextDecoder decoder(Codec(), QTextCodec::IgnoreHeader);
    return decoder;
}

// Plain ASCII is the same in GB18030: most keys, ids and numbers take this short way.
bool IsAscii(const QChar* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i].unicode() >= 0x80)
            return false;
    }
    return true;
}

bool IsAscii(const char* bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

QByteArray ToByteArray(const QString& text)
{
    if (IsAscii(text.constData(), text.size()))
        return text.toLatin1();
    return Encoder().fromUnicode(text);
}

std::string ToBytes(const QString& text)
{
    const int n = text.size();
    const QChar* units = text.constData();
    if (IsAscii(units, n)) {
        std::string out(static_cast<size_t>(n), '\0');
        for (int i = 0; i < n; ++i)
            out[static_cast<size_t>(i)] = static_cast<char>(units[i].unicode());
        return out;
    }
    const QByteArray bytes = Encoder().fromUnicode(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString FromBytes(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return QString(QLatin1String(""));
    if (IsAscii(bytes, length))
        return QString::fromLatin1(bytes, length);
    return Decoder().toUnicode(bytes, length);
}

QString FromBytes(const std::string& bytes)
{
    return FromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

QString FromBytes(const QByteArray& bytes)
{
    return FromBytes(bytes.constData(), bytes.size());
}

QString RoundTrip(const QString& text)
{
    return FromBytes(ToByteArray(text));
}

}  // namespace GbkText
