// Pinyin of GB2312 codes (table samples, run boundaries, empty positions) and the byte walk of
// ToPinyin over GBK text.
#include "client/core/pinyin/Pinyin.h"

#include <gtest/gtest.h>

#include <QtCore/QTextCodec>

namespace {

// Checks the code-to-syllable lookup directly, then the text conversion that walks encoded bytes.
// A code is row * 100 + position, where each is a GB2312 byte minus 0xA0: D5 C5 gives 53 and 37,
// so 5337, ZHANG. The text cases are encoded here first, since ToPinyin takes bytes; GB18030 keeps
// the two-byte GBK form of these characters.
std::string Gbk(const QString& text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text).toStdString();
}

TEST(Pinyin, SyllablesOfCodes)
{
    struct Case
    {
        int code;
        const char* syllable;
    };
    // Neighbouring codes pin both ends of a run: 1602 is still A, 1603 already AI. Positions stop
    // at 94, so the code after 1794 is 1801, and the BING run has to carry across that gap.
    const Case cases[] = {
        {1601, "A"},
        {1602, "A"},
        {1603, "AI"},
        {1615, "AI"},
        {1616, "AN"},
        {1624, "AN"},
        {1625, "ANG"},
        {1788, "BING"},
        {1794, "BING"},
        {1801, "BING"},
        {1802, "BING"},
        {1803, "BO"},
        {1833, "CA"},
        {5507, "ZHUAI"},
        {5582, "ZUO"},
        {5589, "ZUO"},
        {5601, "CHU"},
        {5603, "WU"},
        {6001, "PENG"},
        {8794, "ZHA"},
        // Symbols, empty positions and codes outside both levels.
        {101, "?"},
        {323, "?"},
        {1594, "?"},
        {1595, "?"},
        {1600, "?"},
        {5590, "?"},
        {5594, "?"},
        {5600, "?"},
        {5695, "?"},
        {5700, "?"},
        {8795, "?"},
        {8801, "?"},
        {9494, "?"},
        {0, "?"},
        {-1, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinSyllable(c.code), c.syllable) << c.code;
}

TEST(Pinyin, EveryFirstLevelCharacterHasASyllable)
{
    for (int row = 16; row <= 55; ++row) {
        for (int pos = 1; pos <= 94; ++pos) {
            const int code = row * 100 + pos;
            // Row 55 is filled only up to position 89; since it is the last row, this break also
            // ends the walk.
            if (code > 5589)
                break;
            const std::string syllable = GetPinyinSyllable(code);
            EXPECT_NE(syllable, "?") << code;
            for (char c : syllable)
                EXPECT_TRUE(c >= 'A' && c <= 'Z') << code;
        }
    }
}

TEST(Pinyin, TranscribesGbkText)
{
    struct Case
    {
        QString text;
        const char* full;
        const char* initials;
    };
    // Initials shorten Chinese syllables only, while ASCII words are copied whole. The vowel ü
    // comes out as U, hence LU, NU, LUE, NUE.
    const Case cases[] = {
        {QString::fromUtf8("张三"), "ZHANGSAN", "ZS"},
        {QString::fromUtf8("驴女略虐"), "LUNULUENUE", "LNLN"},
        {QString::fromUtf8("Li 李 Lei2"), "Li LI Lei2", "Li L Lei2"},
        {QString::fromUtf8("Plain ascii 123"), "Plain ascii 123", "Plain ascii 123"},
        {QString::fromUtf8("Ａ，。"), "???", "???"},  // full-width letter and Chinese punctuation
        {QString(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToPinyin(Gbk(c.text), false), c.full) << c.text.toStdString();
        EXPECT_EQ(ToPinyin(Gbk(c.text), true), c.initials) << c.text.toStdString();
    }
    EXPECT_EQ(ToPinyin(QByteArray(Gbk(QString::fromUtf8("王")).c_str()), true), QByteArray("W"));
}

TEST(Pinyin, StrayHighBytesAreDroppedOneAtATime)
{
    EXPECT_EQ(ToPinyin(std::string("ab\xD5"), false), "ab");           // last byte without a partner
    EXPECT_EQ(ToPinyin(std::string("\x81\x41x"), false), "Ax");        // GBK lead outside GB2312, ASCII trail
    // Dropping 81 together with D5 would leave C5 without a partner and lose the character.
    EXPECT_EQ(ToPinyin(std::string("\x81\xD5\xC5"), false), "ZHANG");  // the lead alone is dropped
    EXPECT_EQ(ToPinyin(std::string("\xA1\xA1"), true), "?");           // ideographic space: row 1
}

}  // namespace
