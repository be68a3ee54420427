#include "client/UI/Group/SplitTempGroupName.h"

#include "client/core/GbkText.h"

namespace KOVXU {

namespace {

// The length of the character that starts at `at`: 1 for a single byte, 2 for a lead byte
// followed by a trail byte, 4 for a four-byte sequence; a lead byte without its trail counts 1.
std::size_t CharLength(const std::string& s, std::size_t at)
{
    const auto byte = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x81 || lead > 0xFE)
        return 1;
    const unsigned second = byte(at + 1);
    if (second >= 0x40 && second <= 0xFE && second != 0x7F)
        return 2;
    if (second >= 0x30 && second <= 0x39 && byte(at + 2) >= 0x81 && byte(at + 2) <= 0xFE &&
        byte(at + 3) >= 0x30 && byte(at + 3) <= 0x39)
        return 4;
    return 1;
}

std::size_t ByteLength(const QString& text)
{
    return GbkText::ToBytes(text).size();
}

}  // namespace

void SplitTempGroupName(std::string& bytes, std::size_t maxBytes)
{
    if (bytes.size() <= maxBytes)
        return;
    // Walk from the start: the step-back of a double-byte code page is only sure from a known
    // character boundary.
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + CharLength(bytes, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    bytes.resize(end);
}

QString MakeTempGroupName(const QString& ownName, const QStringList& memberNicks)
{
    const auto cut = [](const QString& text) {
        std::string bytes = GbkText::ToBytes(text);
        SplitTempGroupName(bytes, kTempGroupNameBytes);
        return GbkText::FromBytes(bytes);
    };
    QString name = QStringLiteral("聊吧:") + ownName;
    if (ByteLength(name) > kTempGroupNameBytes)
        return cut(name);
    for (const QString& nick : memberNicks) {
        const QString longer = name + QStringLiteral("，") + nick;
        if (ByteLength(longer) > kTempGroupNameBytes)
            return cut(longer);
        name = longer;
    }
    return name;
}

}  // namespace KOVXU
