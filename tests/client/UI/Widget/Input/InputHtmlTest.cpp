// The widget-free text work of the input editor: the character filter, the pasted-HTML
// conversion, and the tag scanner that finds and rewrites image elements.
#include "client/UI/Widget/Input/InputHtml.h"
#include "tests/client/UI/Widget/Input/InputTestSupport.h"
#include "tests/client/UI/common/EmotionFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

namespace {

TEST(InputHtml, FilterKeepsTheXmlCharacterSet)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // Below the space, tab, line feed and carriage return survive. Of the codes from 0x7f to 0x9f
    // tried here, 0x85 alone stays. U+FFFE and U+FFFF go, but U+FFFD stays. A proper surrogate
    // pair is kept whole, while the two halves parted by "z" are dropped.
    const Case cases[] = {
        {QStringLiteral("a\x01\x08\x0b\x0c\x1f b"), QStringLiteral("a b")},
        {QStringLiteral("\t\n\r~\x7f\x84\x85\x9f\xa0"), QStringLiteral("\t\n\r~\x85\xa0")},
        {QStringLiteral("中文\xfffd\xfffe\xffff"), QStringLiteral("中文\xfffd")},
        {QString::fromUcs4(U"x\U0001F600y"), QString::fromUcs4(U"x\U0001F600y")},
        {QString(QChar(0xD800)) + QStringLiteral("z") + QChar(0xDC00), QStringLiteral("z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputHtml::FilterXmlChars(c.in), c.out) << c.in.toStdString();
}

TEST(InputHtml, PastedHtmlGetsCodesAndTheLastPictureEverywhere)
{
    uitest::UseEmotionFixture();
    const QString smile = uitest::EmotionPicture(QStringLiteral("smile"));
    bool emotions = false;
    // The last ordinary picture, /b.png, also takes the place of /a.png. The known emotion becomes
    // its code, and the unknown one under Emotion keeps its path and does not count as the last
    // picture.
    const QString out = InputHtml::ConvertPastedHtml(
        QStringLiteral("<img src=\"/a.png\" />1<img src=\"%1\" />2<img src=\"/b.png\" />"
                       "<img src=\"/x/Emotion/exp_unknown.png\" />")
            .arg(smile),
        &emotions);
    EXPECT_TRUE(emotions);
    EXPECT_EQ(out, QStringLiteral("<img src=\"/b.png\" />1[smile]2<img src=\"/b.png\" />"
                                  "<img src=\"/x/Emotion/exp_unknown.png\" />"));
    // The flag is still true from the first call, so this shows that the conversion also resets
    // it.
    InputHtml::ConvertPastedHtml(QStringLiteral("<b>no pictures</b>"), &emotions);
    EXPECT_FALSE(emotions);
}

TEST(InputHtml, FirstUsablePictureSkipsTemplatesAndFilesThatAreNoPicture)
{
    QTemporaryDir dir;
    const QString png = inputtest::Picture(dir.path(), {8, 8}, "PNG");
    // Its name ends in ".png" but its bytes start like a GIF, so a check of the name alone would
    // wrongly choose it.
    const QString gif = inputtest::GifNamedPng(dir.path());
    const QString pngUrl = QUrl::fromLocalFile(png).toString();
    const QString gifUrl = QUrl::fromLocalFile(gif).toString();
    struct Case
    {
        QString html;
        QString chosen;
    };
    // In order: a missing, an empty and a template source are passed over; the disguised GIF gives
    // way to the real picture; a commented-out element is ignored and an unquoted value has its
    // entity decoded; style content is not scanned; a value without a closing quote runs to the
    // end.
    const Case cases[] = {
        {QStringLiteral(
             "<img><IMG src=''><img src=\"images/btn_ChatsDelete.png\"><img alt=x src=\"http://h/p.jpg\">"),
         QStringLiteral("http://h/p.jpg")},
        {QStringLiteral("<img src=\"%1\"><img src='%2'>").arg(gifUrl, pngUrl), pngUrl},
        {QStringLiteral("<!-- <img src=\"http://h/c.png\"> --><img src=a&amp;b.png>"),
         QStringLiteral("a&b.png")},
        {QStringLiteral("<style>img{} <img src=\"http://s.png\"></style><p>none</p>"), QString()},
        {QStringLiteral("<img src=\"unterminated"), QStringLiteral("unterminated")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputHtml::FirstUsablePictureSrc(c.html), c.chosen) << c.html.toStdString();
    EXPECT_EQ(InputHtml::LocalPathOfFileSrc(pngUrl), png);
}

TEST(InputHtml, FirstImageElementGetsItsNewAttributes)
{
    const QString html =
        QStringLiteral("<p>a<IMG alt=\"x\" SRC=\"/old.png\" height=5 />b<img src=\"/second.png\" /></p>");
    // The source and height are replaced where they stand and the missing width is appended, while
    // the alt text and the tag's capitals stay. The path is escaped, so its quotes cannot end the
    // attribute early.
    EXPECT_EQ(InputHtml::SetFirstImgAttributes(html, QStringLiteral("/new & \"q\".jpg"), 150, 90),
              QStringLiteral(
                  "<p>a<IMG alt=\"x\" src=\"/new &amp; &quot;q&quot;.jpg\" height=\"90\" width=\"150\" />"
                  "b<img src=\"/second.png\" /></p>"));
    EXPECT_EQ(InputHtml::SetFirstImgAttributes(QStringLiteral("<p>no</p>"), QStringLiteral("/x"), 1, 1),
              QStringLiteral("<p>no</p>"));
}

}  // namespace
