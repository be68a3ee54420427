/*
 * Turns GB2312 text into pinyin by walking the bytes, copying ASCII and converting each two-byte
 * pair into a decimal code that SyllableOf looks up in the tables. Codes without a syllable become
 * "?".
 */
#include "client/core/pinyin/Pinyin.h"

#include "client/core/pinyin/PinyinTable.h"

#include <algorithm>

namespace {

const char* SyllableOf(int32_t code)
{
    using namespace mirelpinyin;
    if (code >= 5601 && code <= 8794) {
        const unsigned short index = kSecondLevel[code - 5601];
        return index ? kSyllables[index] : "?";
    }
    if (code >= 1601 && code <= 5589) {
        const PinyinRun* end = kFirstLevelRuns + kFirstLevelRunCount;
        // Finds the first run whose last code is not below the wanted one, which needs the runs
        // sorted by code. The check of its first code then rejects codes that fall in a gap
        // between runs.
        const PinyinRun* run = std::lower_bound(kFirstLevelRuns, end, code,
                                                [](const PinyinRun& r, int32_t c) { return r.last < c; });
        if (run != end && run->first <= code)
            return kSyllables[run->syllable];
    }
    return "?";
}

}  // namespace

std::string GetPinyinSyllable(int32_t code)
{
    return SyllableOf(code);
}

std::string ToPinyin(const std::string& text, bool firstLetterOnly)
{
    std::string result;
    result.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            result += static_cast<char>(lead);
            ++i;
            continue;
        }
        const unsigned char trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (lead > 0xA0 && trail > 0xA0) {
            // Row times 100 plus column: bytes B0 A1 give 16 and 1, hence 1601, the lowest
            // first-level code.
            const char* syllable = SyllableOf((lead - 160) * 100 + (trail - 160));
            if (firstLetterOnly)
                result += syllable[0];
            else
                result += syllable;
            i += 2;
            continue;
        }
        // With B0 followed by "A", B0 is dropped and "A" is still copied in the next round.
        ++i;  // not a GB2312 pair: drop this byte and look at the next one afresh
    }
    return result;
}

QByteArray ToPinyin(const QByteArray& text, bool firstLetterOnly)
{
    const std::string result = ToPinyin(text.toStdString(), firstLetterOnly);
    return QByteArray(result.data(), static_cast<int>(result.size()));
}
