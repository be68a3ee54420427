// Broadcast units, the cut to the composer's limit and the microblog splitter: character and
// emotion-code boundaries, the piece prefixes, and that joining the pieces gives the text back.
#include "client/UI/Feed/FeedText.h"

#include <gtest/gtest.h>

namespace {

const FeedText::EmotionCodeTest kSmileOnly = [](const QString& code) {
    return code == QLatin1String("[smile]");
};

QByteArray Ascii(int n, char c = 'a')
{
    return QByteArray(n, c);
}

// The text again from the pieces: each one's "(k/n)" taken away.
QByteArray Join(const QList<QByteArray>& pieces)
{
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray all;
    for (const QByteArray& piece : pieces)
        all += piece.mid(piece.indexOf(')') + 1);
    return all;
}

TEST(FeedTextTest, UnitsAreEightBitBytesHalvedRoundingUp)
{
    EXPECT_EQ(FeedText::CountUnits(QString()), 0);
    EXPECT_EQ(FeedText::CountUnits("a"), 1);
    EXPECT_EQ(FeedText::CountUnits("ab"), 1);
    EXPECT_EQ(FeedText::CountUnits(QStringLiteral("中文a")), 3);
    // A character outside GBK keeps its four bytes instead of becoming one "?".
    EXPECT_EQ(FeedText::CountUnits(QString::fromUtf8("\xF0\x9F\x98\x80")), 2);
    EXPECT_EQ(FeedText::FromLocal8(FeedText::ToLocal8(QString::fromUtf8("x\xF0\x9F\x98\x80"))),
              QString::fromUtf8("x\xF0\x9F\x98\x80"));
}

TEST(FeedTextTest, CutKeepsCharactersAndEmotionCodesWhole)
{
    struct Case
    {
        QString text;
        int units;
        QString expected;
    };
    const Case cases[] = {
        {"abcd", 2, "abcd"},
        {"abcde", 2, "abcd"},
        {QStringLiteral("a中文"), 2, QStringLiteral("a中")},  // 3 bytes fit, the next 2 do not
        {QString::fromUtf8("ab\xF0\x9F\x98\x80"), 2, "ab"},   // the surrogate pair stays whole
        {"ab[smile]", 3, "ab"},                               // the code crossing the cut goes
        {"ab[other]", 3, "ab[oth"},                           // a bracket text is cut
        {"[smile]xyz", 4, "[smile]x"},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        const QString cut = FeedText::CutToUnits(c.text, c.units, kSmileOnly);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.units;
        EXPECT_LE(FeedText::CountUnits(cut), c.units);
    }
}

TEST(FeedTextTest, SplitFollowsTheLimitCharactersAndCodes)
{
    const QByteArray wide = FeedText::ToLocal8(QStringLiteral("中"));
    struct Case
    {
        const char* name;
        QByteArray text;
        QList<QByteArray> expected;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"exactly the limit", Ascii(280), {Ascii(280)}},
        {"one byte over", Ascii(281), {"(1/2)" + Ascii(275), "(2/2)" + Ascii(6)}},
        // A double-byte character on bytes 280 and 281 starts the next piece.
        {"character across the cut",
         Ascii(274) + wide + Ascii(10),
         {"(1/2)" + Ascii(274), "(2/2)" + wide + Ascii(10)}},
        {"code across the cut",
         Ascii(272) + "[smile]" + Ascii(4),
         {"(1/2)" + Ascii(272), "(2/2)[smile]" + Ascii(4)}},
        {"bracket text that is no code",
         Ascii(272) + "[other]" + Ascii(4),
         {"(1/2)" + Ascii(272) + "[ot", "(2/2)her]" + Ascii(4)}},
        // The rest after the first cut is exactly the limit: it is the last piece.
        {"rest of exactly the limit", Ascii(275 + 275), {"(1/2)" + Ascii(275), "(2/2)" + Ascii(275)}},
        {"three pieces", Ascii(600), {"(1/3)" + Ascii(275), "(2/3)" + Ascii(275), "(3/3)" + Ascii(50)}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> pieces{"stale"};
        EXPECT_EQ(FeedText::splitForSina(c.text, 280, pieces, kSmileOnly), c.expected.size()) << c.name;
        EXPECT_EQ(pieces, c.expected) << c.name;
        if (!c.text.isEmpty())
            EXPECT_EQ(Join(pieces), c.text) << c.name;
    }
}

TEST(FeedTextTest, TenPiecesOrMoreStillFitAndNumberThemselves)
{
    const QByteArray text = Ascii(275 * 11 - 3, 'z');
    QList<QByteArray> pieces;
    const int count = FeedText::splitForSina(text, 280, pieces, kSmileOnly);
    ASSERT_EQ(count, 12);
    EXPECT_TRUE(pieces.front().startsWith("(1/12)"));
    EXPECT_TRUE(pieces.back().startsWith("(12/12)"));
    for (const QByteArray& piece : pieces)
        EXPECT_LE(piece.size(), 280);
    EXPECT_EQ(Join(pieces), text);
}

}  // namespace
