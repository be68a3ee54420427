// The emotion table and the conversions between emotion codes and pictures, on the fixture table
// (smile and cry; an entry without its code is skipped).
#include "client/UI/Widget/MsgTextHelpers.h"
#include "tests/client/UI/common/EmotionFixture.h"

#include <gtest/gtest.h>

namespace {

class MsgTextHelpers : public ::testing::Test
{
protected:
    void SetUp() override { uitest::UseEmotionFixture(); }
};

QString SmileTag()
{
    return EmotionImgTag(QStringLiteral("../Resources/Emotion/exp_smile.png"));
}

TEST_F(MsgTextHelpers, TableKeepsThreeChildTagsInIdOrder)
{
    const EmotionTable& table = GetEmotionTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table.firstKey(), 0);
    EXPECT_EQ(table.value(0).second, QStringLiteral("[smile]"));
    EXPECT_EQ(table.value(1).first, QStringLiteral("../Resources/Emotion/exp_cry.png"));
    EXPECT_TRUE(IsEmotionCode(QStringLiteral("[cry]")));
    EXPECT_FALSE(IsEmotionCode(QStringLiteral("[gone]")));
}

TEST_F(MsgTextHelpers, CodesBecomePicturesAndBackAgain)
{
    EXPECT_EQ(SmileTag(),
              QStringLiteral("<img src = \"%1\">").arg(uitest::EmotionPicture(QStringLiteral("smile"))));
    EXPECT_TRUE(EmotionImgTag(QStringLiteral("../Resources/Emotion/exp_gone.png")).isEmpty());

    const QString html = ReplaceEmotionCodes(QStringLiteral("a[smile]b[nope][smile][cry"), false);
    EXPECT_EQ(html, QStringLiteral("a%1b[nope]%1[cry").arg(SmileTag()));

    // The editor writes tags as <img src="..." />; every picture that is no emotion goes.
    const QString editor = QStringLiteral("x<img src=\"%1\" />y<img src=\"/p/photo.png\" />z")
                               .arg(uitest::EmotionPicture(QStringLiteral("cry")));
    EXPECT_EQ(EmotionImgToCode(editor), QStringLiteral("x[cry]yz"));
}

TEST_F(MsgTextHelpers, ExtractSplitsPicturesAndKeepsUnknownEmotions)
{
    const QString html = QStringLiteral(
                             "<img src=\"/r/Emotion/exp_what.png\" />a<img src=\"%1\" />"
                             "<img src=\"/p/a&amp;b.png\" />c<img src=\"/p/two.jpg\" />")
                             .arg(uitest::EmotionPicture(QStringLiteral("smile")));
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(html, cleaned, pictures);
    EXPECT_EQ(cleaned, QStringLiteral("<img src=\"/r/Emotion/exp_what.png\" />a[smile]c"));
    EXPECT_EQ(pictures, (QStringList{QStringLiteral("/p/a&b.png"), QStringLiteral("/p/two.jpg")}));

    ExtractInsertedImages(QStringLiteral("plain"), cleaned, pictures);
    EXPECT_EQ(pictures, QStringList{QString()});
}

TEST_F(MsgTextHelpers, LinksForWebAddresses)
{
    EXPECT_EQ(LinkifyUrls(QStringLiteral("see www.example.org now")),
              QStringLiteral("see <a onfocus=\"this.blur()\" target=\"_blank\" style=\"color:#508ecd;\" "
                             "href=\"http://www.example.org\">www.example.org</a> now"));
    EXPECT_EQ(LinkifyUrls(QStringLiteral("no link here")), QStringLiteral("no link here"));
}

}  // namespace
