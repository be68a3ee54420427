// The HTML of a feed item: the templates for text, mentions, pictures, voice and video clips and
// reposts, and that nothing a feed brings in can add markup or links of its own.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/core/KovPathFunctions.h"
#include "tests/client/UI/Feed/FeedUiFixture.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

namespace feedui {
namespace {

class FeedHtmlTest : public FeedUiFixture
{
protected:
    // Returns the feed's own part as `first` and the reposted origin as `second`, which is empty
    // for a feed that reposts nothing.
    static QPair<QString, QString> Html(const CFeed& feed)
    {
        QString content;
        QString origin;
        FeedHtml::BuildFeedHtml(feed, content, origin);
        return {content, origin};
    }
};

// The id in angle brackets moves into the link and disappears from the text, while the name keeps
// its blank: "@Bob Lee<1234>" shows as "@Bob Lee" and leads to mirel:1234.
TEST_F(FeedHtmlTest, MentionsBecomeAccountLinksAndLineBreaksSurvive)
{
    const auto html = Html(Feed("1", "amy", "Amy", "hi @Bob Lee<1234> there<br/>next"));
    EXPECT_EQ(html.first,
              "hi <a onfocus='this.blur()' href='mirel:1234' target='_blank' "
              "style='text-decoration:none;color:#b39ab2;'>@Bob Lee</a> there<br/>next");
    EXPECT_TRUE(html.second.isEmpty());
}

TEST_F(FeedHtmlTest, MediaTemplatesFollowTheFileOnDisk)
{
    CFeed picture = Feed("21", "amy", "Amy", "");
    // The last flag says whether the file is on disk. Without it the default picture stands in,
    // inside the same image:mirel link, so a click is handled alike in both states.
    AddMedia(picture.OwnPart(), MultiMedia_Image, "http://h/get?fileid=p21.png", false);
    EXPECT_EQ(Html(picture).first,
              "<br><a onfocus='this.blur()' href='image:mirel' target='_blank'>"
              "<img src='../Resources/Skins_1/Icon/btn_DefaultPic.png' /></a>");
    // Adding the same address again leaves a single picture in the HTML, now with the local file's
    // path.
    AddMedia(picture.OwnPart(), MultiMedia_Image, "http://h/get?fileid=p21.png", true);
    EXPECT_EQ(Html(picture).first,
              "<br><a onfocus='this.blur()' href='image:mirel' target='_blank'><img src='" +
                  picture.GetOwnPart().GetFeedMediaFilePath() + "'></a>");

    CFeed voice = Feed("22", "amy", "Amy", "listen");
    // The number after the flag is the clip's length in seconds, shown behind the play icon.
    AddMedia(voice.OwnPart(), MultiMedia_Audio, "http://h/get?fileid=v.amr", false, 12);
    EXPECT_EQ(Html(voice).first,
              "listen<br><a onfocus='this.blur()' href='audio:mirel' target='_blank'>"
              "<img src='../Resources/Template/images/play_01.png' /></a><span>  12秒</span>");

    // No frame picture yet: the camera background, 150 wide, stands in.
    QImage camera(300, 200, QImage::Format_RGB32);
    camera.fill(Qt::darkGray);
    // QImage::save() does not create directories, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(GetClientPath(kPathSkinBackground)));
    ASSERT_TRUE(camera.save(GetClientPath(kPathSkinBackground) + "Camera_Bg.png", "PNG"));
    CFeed video = Feed("23", "amy", "Amy", "");
    AddMedia(video.OwnPart(), MultiMedia_Video, "http://h/get?fileid=c.mp4", false);
    // The file address contains a path that differs between machines, so the start and the end of
    // the HTML are checked separately.
    const QString html = Html(video).first;
    EXPECT_TRUE(
        html.startsWith("<br><a onfocus='this.blur()' href='video:mirel' target='_blank'><img src=\"file://"))
        << html.toStdString();
    // Takes either a reduced copy with both sides given or the picture itself with its width of
    // 300. The height follows from the 300 by 200 source: 200 * 150 / 300 = 100.
    EXPECT_TRUE(html.contains(
        QRegularExpression("Camera_Bg.png(.150.png\" width=\"150\" height=\"100\"|\" width=\"300\")")))
        << html.toStdString();
}

// A feed of 100,000 letters without a blank: its start, with zero-width spaces where its lines may
// break and an ellipsis for the rest.
TEST_F(FeedHtmlTest, ALongTextIsCutWithBreakPoints)
{
    const QString html = Html(Feed("31", "amy", "Amy", QString(100000, 'x'))).first;
    EXPECT_EQ(html.count('x'), kMaxShownTextChars);
    // Break points stand between runs, so there may be one fewer than the quotient. As an example,
    // 100 letters in runs of 20 have a quotient of 5 but 4 breaks, and 4 > 5 - 2 holds.
    EXPECT_GT(html.count(QChar(0x200B)), kMaxShownTextChars / kMaxUnbrokenRun - 2);
    EXPECT_TRUE(html.endsWith(QStringLiteral("……")));
}

TEST_F(FeedHtmlTest, RepostShowsTheOriginPublisherAsMentionAndItsMedium)
{
    // The publisher's name holds markup characters and must come out escaped, while the mention in
    // the text still turns into a link of its own. The origin's clip goes at the end of the second
    // part, so the repost's own part stays "look".
    CFeed origin = Feed("30", "carl", "C<ar>l", "first @Dan<77>");
    AddMedia(origin.OwnPart(), MultiMedia_Audio, "http://h/get?fileid=a.amr", false, 5);
    const auto html = Html(Repost("31", "amy", "look", origin));
    EXPECT_EQ(html.first, "look");
    EXPECT_TRUE(html.second.startsWith(
        "<a onfocus='this.blur()' href='mirel:carl' target='_blank' "
        "style='text-decoration:none;color:#b39ab2;'>"
        "@C&lt;ar&gt;l</a><a style='color:#333;'>first <a onfocus='this.blur()' href='mirel:77'"))
        << html.second.toStdString();
    EXPECT_TRUE(html.second.endsWith("play_01.png' /></a><span>  5秒</span>")) << html.second.toStdString();
}

// Whatever a feed holds, the rendered HTML has only the templates' links, and no markup of its own.
TEST_F(FeedHtmlTest, HostileValuesStayText)
{
    // Holds something against each way of building HTML: both kinds of quote to end an attribute,
    // tags, a finished link, an entity, and %1 %2, which a later QString::arg() would fill in.
    const QString evil =
        QStringLiteral("x' href='ftp://evil/' onclick='y\" <b>%1 %2 <a href=\"image:mirel\">&amp;");
    CFeed origin = Feed("40", evil, evil, evil);
    CFeed feed = Repost("41", "amy", evil + "@n<5>", origin);
    const auto html = Html(feed);
    QStringList links;
    for (const QString& text : {html.first, html.second}) {
        // Judged by what Qt's own HTML parser makes of the text, as a string comparison could miss
        // markup that still takes effect.
        QTextDocument document;
        document.setHtml(text);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // Bold could only come from the feed's <b> being read as a tag.
                EXPECT_NE(format.fontWeight(), QFont::Bold) << it.fragment().text().toStdString();
                if (format.isAnchor() && !links.contains(format.anchorHref()))
                    links << format.anchorHref();
            }
        }
        // The parser undoes one level of escaping. Seeing "&amp;" in the plain text means the HTML
        // held "&amp;amp;", so the value was escaped exactly once.
        EXPECT_TRUE(document.toPlainText().contains("onclick='y\" <b>%1 %2 <a href=\"image:mirel\">&amp;"))
            << document.toPlainText().toStdString();
    }
    // The mention of the text, the origin publisher (the whole hostile id, still escaped), the web
    // address of the text, and the origin text's anchor without a link.
    EXPECT_EQ(links.size(), 4) << links.join(" | ").toStdString();
    // The real mention after the hostile text must still work, so escaping can't simply drop all
    // links.
    EXPECT_TRUE(links.contains("mirel:5"));
    EXPECT_TRUE(links.contains(""));
    for (const QString& link : links)
        EXPECT_TRUE(link.isEmpty() || FeedHtml::IsDispatchedScheme(FeedHtml::LinkScheme(link)))
            << link.toStdString();
}

// A clip is recognised by its icon's file name. Switching to the stop icon and back must restore
// the HTML exactly, since the same text is switched again and again.
TEST_F(FeedHtmlTest, ClipIconsAndTheSpanFix)
{
    const QString html = "<span style=\" color:#b39ab2;\">@a</span><img src='play_01.png'>";
    EXPECT_TRUE(FeedHtml::HoldsClip(html));
    EXPECT_FALSE(FeedHtml::HoldsClip("<img src='x.png'>"));
    EXPECT_EQ(FeedHtml::SetClipIcon(html, true),
              "<span style=\" color:#b39ab2;\">@a</span><img src='stop_01.png'>");
    EXPECT_EQ(FeedHtml::SetClipIcon(FeedHtml::SetClipIcon(html, true), false), html);
    EXPECT_EQ(FeedHtml::SpanFix(html),
              "<span style=\"text-decoration:none; color:#b39ab2;\">@a</span><img src='play_01.png'>");
    EXPECT_EQ(FeedHtml::LinkScheme("mirel:12"), "mirel");
    // Without a colon the whole string counts as the scheme.
    EXPECT_EQ(FeedHtml::LinkScheme("nocolon"), "nocolon");
    EXPECT_FALSE(FeedHtml::IsDispatchedScheme("file"));
}

TEST_F(FeedHtmlTest, HeadPictureFollowsAReplacedFile)
{
    const QString path = QDir(QDir::tempPath()).filePath("feedhtml-face-test.png");
    // An ASSERT inside the lambda leaves just the lambda, and it needs a void return type to
    // compile.
    const auto write = [&](const QColor& colour, int side) {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path, "PNG"));
    };
    write(Qt::red, 8);
    const QImage first = FeedHtml::HeadPicture(path, 40, Qt::IgnoreAspectRatio).toImage();
    ASSERT_EQ(first.size(), QSize(40, 40));
    // The source is one flat colour, so scaling from 8 to 40 can't change the middle pixel.
    EXPECT_EQ(first.pixelColor(20, 20), QColor(Qt::red));
    // Read again at another size, and after the file is replaced by another picture.
    EXPECT_EQ(FeedHtml::HeadPicture(path, 37, Qt::IgnoreAspectRatio).size(), QSize(37, 37));
    // Same path and same target size as the first call: a picture kept from then would still be
    // red. The side changes too, so the files differ in more than colour.
    write(Qt::blue, 9);
    EXPECT_EQ(FeedHtml::HeadPicture(path, 40, Qt::IgnoreAspectRatio).toImage().pixelColor(20, 20),
              QColor(Qt::blue));
    // The file lies in the system's temporary directory, which nothing clears after the test.
    QFile::remove(path);
}

}  // namespace
}  // namespace feedui
