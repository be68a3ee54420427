// The message text helpers: the emotion table file, time texts against a fixed server clock,
// emotion codes and pictures both ways, links, wrapping and GBK cuts. Every helper must end on
// any input, so the inputs that used to send the scans round again are here too.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include "client/core/KovTextFunctions.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

namespace {

uint32_t FixedTicks()
{
    return 1000;
}

// Makes the server clock read `local` (local time) from now on.
void SetNow(const QDateTime& local)
{
    SetServerClockTickSource(&FixedTicks);
    ASSERT_TRUE(SetServerDateTime(local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))));
}

QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class MsgTextHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        smile = dir.filePath(QStringLiteral("Emotion/exp_smile.png"));
        QDir().mkpath(dir.filePath(QStringLiteral("Emotion")));
        WriteFile(smile, "png");
        GetEmotionTable().clear();
        SetEmotionTableFile(dir.filePath(QStringLiteral("none.xml")));
        EmotionTable& table = GetEmotionTable();
        table.insert(1, qMakePair(smile, QStringLiteral("[smile]")));
        table.insert(
            2, qMakePair(dir.filePath(QStringLiteral("Emotion/exp_gone.png")), QStringLiteral("[gone]")));
    }
    void TearDown() override
    {
        GetEmotionTable().clear();
        SetEmotionTableFile(QString());
        SetServerClockTickSource(nullptr);
    }
    QString Img() const { return QStringLiteral("<img src = \"%1\">").arg(smile); }

    QTemporaryDir dir;
    QString smile;
};

TEST_F(MsgTextHelpersTest, EmotionTableTakesOnlyTagsOfThreeChildrenAndTheLastOfAnId)
{
    GetEmotionTable().clear();
    const QString file = dir.filePath(QStringLiteral("Emotion.xml"));
    WriteFile(file,
              "<?xml version=\"1.0\"?><Emotions><group>"
              "<tag><id>3</id><path>a/Emotion/exp_a.png</path><code>[a]</code></tag>"
              "<tag><id>4</id><path>b/Emotion/exp_b.png</path></tag>"
              "<tag><id>5</id><!-- c --><path>c/Emotion/exp_c.png</path><code>[c]</code></tag>"
              "<tag><x>3</x><y>d/Emotion/exp_d.png</y><z>[d]</z></tag>"
              "<tag><id>x</id><path>e/Emotion/exp_e.png</path><code>[e]</code></tag>"
              "</group></Emotions>");
    SetEmotionTableFile(file);
    const EmotionTable& table = GetEmotionTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(3), qMakePair(QStringLiteral("d/Emotion/exp_d.png"), QStringLiteral("[d]")));
    EXPECT_EQ(table.value(0).second, QStringLiteral("[e]"));  // an id that is no number reads as 0

    // Tags of the wrong shape only: the table stays empty and the next call tries the file again.
    GetEmotionTable().clear();
    WriteFile(file, "<E><tag><a/><b/></tag><tag><a/><b/><c/><d/></tag></E>");
    EXPECT_TRUE(GetEmotionTable().isEmpty());
    WriteFile(file, "<E><tag><a>7</a><b>p</b><c>[p]</c></tag></E>");
    EXPECT_EQ(GetEmotionTable().value(7).second, QStringLiteral("[p]"));
    // Not XML at all: nothing, and no complaint.
    GetEmotionTable().clear();
    WriteFile(file, "<E><tag>");
    EXPECT_TRUE(GetEmotionTable().isEmpty());
}

TEST_F(MsgTextHelpersTest, ChatTimeByCalendarDays)
{
    struct Case
    {
        const char* now;
        const char* time;
        const char* expected;
    };
    const Case cases[] = {
        {"2012-05-06 23:59:30", "2012-05-06 23:59:00", "23:59"},
        {"2012-05-07 00:01:00", "2012-05-06 23:59:00", "昨天 23:59"},
        {"2012-05-07 18:00:00", "2012-05-06 23:59:00", "昨天 23:59"},
        {"2012-05-08 09:00:00", "2012-05-06 23:59:00", "05-06 23:59:00"},
        {"2012-05-05 09:00:00", "2012-05-06 23:59:00", "05-06 23:59:00"},
        {"2012-05-06 23:59:30", "2012-05-06 08:07:09:123", "08:07"},
        {"2012-05-06 23:59:30", "not a time", ""},
    };
    for (const Case& c : cases) {
        SetNow(At(c.now));
        EXPECT_EQ(FormatChatTime(QString::fromUtf8(c.time)), QString::fromUtf8(c.expected))
            << c.now << " " << c.time;
    }
}

TEST_F(MsgTextHelpersTest, RelativeTime)
{
    struct Case
    {
        const char* now;
        const char* time;
        const char* expected;
    };
    const Case cases[] = {
        {"2012-05-06 12:30:00", "2012-05-06 10:00:00", "2小时前"},
        {"2012-05-06 12:01:30", "2012-05-06 12:00:00", "1分钟前"},
        {"2012-05-06 12:00:59", "2012-05-06 12:00:00", "59秒钟前"},
        {"2012-05-06 12:00:00", "2012-05-06 12:00:00", "刚刚"},
        {"2012-05-06 12:00:00", "2012-05-06 13:00:00", "刚刚"},
        {"2012-05-07 00:00:01", "2012-05-06 23:59:59", "1天前"},
        {"2012-05-09 23:00:00", "2012-05-06 23:59:59", "3天前"},
        {"2012-05-09 23:00:00", "", ""},
    };
    for (const Case& c : cases) {
        SetNow(At(c.now));
        EXPECT_EQ(FormatRelativeTime(QString::fromUtf8(c.time)), QString::fromUtf8(c.expected))
            << c.now << " " << c.time;
    }
}

TEST_F(MsgTextHelpersTest, EmotionCodesBecomePictures)
{
    EXPECT_EQ(ReplaceEmotionCodes(QStringLiteral("a[smile]b[smile]"), false),
              QStringLiteral("a%1b%1").arg(Img()));
    EXPECT_EQ(ReplaceEmotionCodes(QStringLiteral("[smile x [nope] [a[smile]]"), false),
              QStringLiteral("[smile x [nope] [a%1]").arg(Img()));
    // A code whose picture file is missing is taken out of the text.
    EXPECT_EQ(ReplaceEmotionCodes(QStringLiteral("x[gone]y"), false), QStringLiteral("xy"));
    EXPECT_TRUE(IsEmotionCode(QStringLiteral("[smile]")));
    EXPECT_FALSE(IsEmotionCode(QStringLiteral("smile")));
    QString text = QStringLiteral("[none]");
    EXPECT_FALSE(EmotionCodeToImgOne(text, QStringLiteral("[none]")));
    EXPECT_EQ(text, QStringLiteral("[none]"));
    EXPECT_EQ(EmotionImgTag(dir.filePath(QStringLiteral("missing.png"))), QString());
}

TEST_F(MsgTextHelpersTest, PictureTagsBackToCodes)
{
    const QString emotion = QStringLiteral("<img src=\"/r/Emotion/exp_smile.png\" />");
    const QString unknown = QStringLiteral("<img src=\"/r/Emotion/exp_other.png\" />");
    const QString photo = QStringLiteral("<img src=\"/home/u/a&amp;b.jpg\" />");
    EXPECT_EQ(EmotionImgToCode(QStringLiteral("1%1 2%2 3%3 4%3").arg(emotion, unknown, photo)),
              QStringLiteral("1[smile] 2[other] 3 4"));
    // A tag with no "_" and no "." derives a code that looks like a tag again: the scan still ends.
    const QString odd = QStringLiteral("<img src=x>");
    EXPECT_EQ(EmotionImgToCode(odd), QString());
    EXPECT_EQ(EmotionImgToCode(QStringLiteral("<img src=Emotion/expx> t")),
              QStringLiteral("[<img src=Emotion/expx>] t"));

    QString html = QStringLiteral("a%1b%1").arg(emotion);
    EmotionImgToCodeOne(html, emotion);
    EXPECT_EQ(html, QStringLiteral("a[smile]b[smile]"));
    html = unknown;
    EmotionImgToCodeOne(html, unknown);
    EXPECT_EQ(html, unknown);

    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(QStringLiteral("x%1y%2z%3w").arg(photo, emotion, unknown), cleaned, pictures);
    EXPECT_EQ(cleaned, QStringLiteral("xy[smile]z%1w").arg(unknown));
    EXPECT_EQ(pictures, QStringList{QStringLiteral("/home/u/a&b.jpg")});
    ExtractInsertedImages(QStringLiteral("plain"), cleaned, pictures);
    EXPECT_EQ(cleaned, QStringLiteral("plain"));
    EXPECT_EQ(pictures, QStringList{QString()});
}

TEST_F(MsgTextHelpersTest, WebAddressesBecomeLinks)
{
    const QString a = QStringLiteral(
        "<a onfocus=\"this.blur()\" target=\"_blank\" dir=\"ltr\" "
        "style=\"color:#508ecd;unicode-bidi:isolate;\" href=\"");
    EXPECT_EQ(LinkifyUrls(QStringLiteral("see www.example.com now")),
              QStringLiteral("see %1http://www.example.com\">www.example.com</a> now").arg(a));
    EXPECT_EQ(LinkifyUrls(QStringLiteral("http://a")), QStringLiteral("http://a"));
    EXPECT_EQ(LinkifyUrls(QStringLiteral("go https://h.cn/p?a=1&b=2 x")),
              QStringLiteral("go %1https://h.cn/p?a=1&b=2\">https://h.cn/p?a=1&b=2</a> x").arg(a));
    EXPECT_EQ(LinkifyUrls(QStringLiteral("javascript:alert(1)")), QStringLiteral("javascript:alert(1)"));
    // In escaped text the address ends where the escaped markup begins; an escaped ampersand of a
    // query stays in it.
    const struct
    {
        const char *text, *target, *after;
    } escaped[] = {
        {"http://h.cn/inline.png&quot;&gt;x", "http://h.cn/inline.png", "&quot;&gt;x"},
        {"http://h.cn/a&lt;b", "http://h.cn/a", "&lt;b"},
        {"https://h.cn/p?a=1&amp;b=2&#39;", "https://h.cn/p?a=1&amp;b=2", "&#39;"},
    };
    for (const auto& c : escaped)
        EXPECT_EQ(LinkifyUrls(QString::fromLatin1(c.text)),
                  QStringLiteral("%1%2\">%2</a>%3").arg(a, QLatin1String(c.target), QLatin1String(c.after)))
            << c.text;
    // A direction control ends an address: what follows it is not part of the link.
    const QString rlo(QChar(0x202E));
    EXPECT_EQ(
        LinkifyUrls(QStringLiteral("http://h.cn/a") + rlo + QStringLiteral("moc.knab")),
        QStringLiteral("%1http://h.cn/a\">http://h.cn/a</a>").arg(a) + rlo + QStringLiteral("moc.knab"));
}

TEST_F(MsgTextHelpersTest, AccountMentionsBecomeLinksAndThePlainCopyLosesTheAt)
{
    QString plain;
    const QString html = LinkifyAccountMentions(QStringLiteral("a<b @Ann%1<123> c<d"), plain);
    EXPECT_EQ(html, QStringLiteral("a&lt;b <a onfocus='this.blur()' href='mirel:123' target='_blank' "
                                   "style='text-decoration:none;color:#b39ab2;'>@Ann%1</a> c&lt;d"));
    EXPECT_EQ(plain, QStringLiteral("a<b Ann%1<123> c<d"));
    plain.clear();
    const QString longName = QStringLiteral("@") + QString(21, QLatin1Char('n')) + QStringLiteral("<1>");
    EXPECT_EQ(LinkifyAccountMentions(longName, plain), longName.toHtmlEscaped());
    EXPECT_EQ(plain, longName);
}

TEST_F(MsgTextHelpersTest, WrappingAndCuts)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    EXPECT_EQ(WrapTextByWidth(QStringLiteral("ab\n\ncd"), 1000, metrics), QStringLiteral("ab\n\ncd"));
    const QString wrapped = WrapTextByWidth(QStringLiteral("abcdefghij klmnop"), 40, metrics);
    for (const QString& line : wrapped.split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), 40) << line.toStdString();
    EXPECT_EQ(wrapped.split(QLatin1Char('\n')).join(QString()), QStringLiteral("abcdefghij klmnop"));
    // Narrower than one character: one character a line, and it ends.
    EXPECT_EQ(WrapTextByWidth(QStringLiteral("WWW"), 1, metrics), QStringLiteral("W\nW\nW"));

    const QString s32 = QString(32, QLatin1Char('x'));
    EXPECT_EQ(InsertLineBreaks(s32, 16),
              QString(16, QLatin1Char('x')) + QLatin1Char('\n') + QString(16, QLatin1Char('x')));
    EXPECT_EQ(InsertLineBreaks(QString(16, QLatin1Char('x')), 16), QString(16, QLatin1Char('x')));
    EXPECT_EQ(InsertLineBreaks(QStringLiteral("abc"), 0), QStringLiteral("abc"));

    QTextCodec* gbk = QTextCodec::codecForName("GB18030");
    QByteArray bytes = gbk->fromUnicode(QString(99, QLatin1Char('a')) + QStringLiteral("中文"));
    CutAtCharBoundary(bytes, 100);
    EXPECT_EQ(bytes.size(), 99);
    bytes = gbk->fromUnicode(QString(98, QLatin1Char('a')) + QStringLiteral("中文"));
    CutAtCharBoundary(bytes, 100);
    EXPECT_EQ(bytes.size(), 100);

    EXPECT_EQ(CountDoubleByteChars(QStringLiteral("ab中文c")), 2);
    EXPECT_EQ(TruncateToLocalBytes(QStringLiteral("ab中文"), 3), QStringLiteral("ab"));
    EXPECT_EQ(TruncateToLocalBytes(QStringLiteral("ab中文"), 4), QStringLiteral("ab中"));
    EXPECT_EQ(TruncateToLocalBytes(QStringLiteral("ab"), 4), QStringLiteral("ab"));
}

// Direction controls a text opens are closed at its end, innermost first; balanced texts and
// stray closers stay as they are.
TEST_F(MsgTextHelpersTest, DirectionControlsLeftOpenAreClosedAtTheEnd)
{
    const QString rlo(QChar(0x202E)), lre(QChar(0x202A)), pdf(QChar(0x202C)), rli(QChar(0x2067)),
        fsi(QChar(0x2068)), pdi(QChar(0x2069));
    const QString a = QStringLiteral("a");
    struct Case
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {a + rlo + a, a + rlo + a + pdf},
        {rlo + a + pdf + a, rlo + a + pdf + a},
        {lre + rlo + a, lre + rlo + a + pdf + pdf},
        {rli + a + rlo, rli + a + rlo + pdf + pdi},
        {rlo + fsi + a + pdi, rlo + fsi + a + pdi + pdf},
        // A PDI closes the overrides opened inside its isolate; a PDF inside an isolate does not
        // close an override from outside it.
        {rli + rlo + pdi, rli + rlo + pdi},
        {rlo + rli + pdf, rlo + rli + pdf + pdi + pdf},
        {pdf + pdi + a, pdf + pdi + a},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloseOpenDirections(c.in), c.out) << c.in.toStdString();
}

// A peer's text beside other text stands in an isolate of its own: what it leaves open is closed
// inside it, and a closer of an isolate it never opened cannot end the one around it.
TEST_F(MsgTextHelpersTest, APeersTextIsIsolatedFromWhatFollowsIt)
{
    const QString rlo(QChar(0x202E)), pdf(QChar(0x202C)), rli(QChar(0x2067)), fsi(QChar(0x2068)),
        pdi(QChar(0x2069)), lrm(QChar(0x200E));
    struct Case
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Bob"), fsi + QStringLiteral("Bob") + pdi + lrm},
        {QStringLiteral("Bob") + rlo, fsi + QStringLiteral("Bob") + rlo + pdf + pdi + lrm},
        {QStringLiteral("Bob") + pdi + rlo, fsi + QStringLiteral("Bob") + rlo + pdf + pdi + lrm},
        {rli + QStringLiteral("x") + pdi + pdi, fsi + rli + QStringLiteral("x") + pdi + pdi + lrm},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsolatePeerText(c.in), c.out) << c.in.toStdString();
}

// A peer's long run of letters gets a break point every 64 characters, which the view can lay out
// in bounded time; what already breaks, markup and characters made of two code units stay whole.
TEST_F(MsgTextHelpersTest, LongRunsGetBreakPoints)
{
    const QString a64(64, QLatin1Char('a'));
    const QString smiley = QString::fromUcs4(U"\U0001F600");
    const QString acute(QChar(0x0301));
    const struct
    {
        const char* name;
        QString html, expected;
    } cases[] = {
        {"short", "abc", "abc"},
        {"one run", QString(130, 'a'), a64 + "<wbr>" + a64 + "<wbr>aa"},
        {"blanks and nbsp end runs", a64 + " " + a64 + "&nbsp;" + a64, a64 + " " + a64 + "&nbsp;" + a64},
        {"a line break ends a run", a64 + "<br/>" + a64 + "b", a64 + "<br/>" + a64 + "<wbr>b"},
        {"an entity is one character", QString("&amp;").repeated(65),
         QString("&amp;").repeated(64) + "<wbr>&amp;"},
        {"a tag is not cut", "<a href=\"" + QString(100, 'x') + "\">b</a>",
         "<a href=\"" + QString(100, 'x') + "\">b</a>"},
        {"a pair stays whole", smiley.repeated(65), smiley.repeated(64) + "<wbr>" + smiley},
        {"no break before a mark", a64 + acute + "b", a64 + acute + "<wbr>b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BreakLongRuns(c.html), c.expected) << c.name;
    EXPECT_EQ(BreakLongRuns(QString(65, 'a'), QString(QChar(0x200B))), a64 + QChar(0x200B) + "a");

    int leftOut = -1;
    EXPECT_EQ(ShownTextPart("abc", &leftOut), "abc");
    EXPECT_EQ(leftOut, 0);
    const QString million(1000000, QLatin1Char('z'));
    EXPECT_EQ(ShownTextPart(million, &leftOut), million.left(kMaxShownTextChars));
    EXPECT_EQ(leftOut, 1000000 - kMaxShownTextChars);
    // A pair across the bound is left out whole.
    const QString across = QString(kMaxShownTextChars - 1, 'z') + smiley;
    EXPECT_EQ(ShownTextPart(across, &leftOut), QString(kMaxShownTextChars - 1, 'z'));
    EXPECT_EQ(leftOut, 2);
}

TEST_F(MsgTextHelpersTest, PickerTablesAreHeldAsSet)
{
    SetChartletTable({{QStringLiteral("k"), {QStringLiteral("p.png"), QStringLiteral("name")}}});
    EXPECT_EQ(GetChartletTable().value(QStringLiteral("k")).value(1), QStringLiteral("name"));
    SetTextSymbolTable({});
    EXPECT_TRUE(GetTextSymbolTable().isEmpty());
}

}  // namespace
