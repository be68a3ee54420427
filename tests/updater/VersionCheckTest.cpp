#include "updater/VersionCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Answer(const std::string& status, const std::string& component)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><status>" + status +
           "</status><components><component>" + component + "</component></components></root>";
}

}  // namespace

TEST(VersionCheck, ResultsOfAnswers)
{
    struct Case
    {
        std::string answer;
        int result;
        std::string setupUrl;
        bool forced;
    };
    const Case cases[] = {
        {Answer("1", "<url>http://h/</url>"), COUC::kLatest, "http://h/full/Setup.exe", false},
        {Answer("0", "<url>http://h/</url>"), COUC::kUpdate, "http://h/full/Setup.exe", false},
        {Answer("3", ""), COUC::kForcedUpdate, "", false},
        {Answer("1", "<forcedupdate>1</forcedupdate>"), COUC::kForcedUpdate, "", true},
        {Answer("0", "<forcedupdate> 1</forcedupdate>"), COUC::kUpdate, "", false},
        {Answer(" 1", ""), COUC::kNothing, "", false},
        {Answer("01", ""), COUC::kNothing, "", false},
        {Answer("", ""), COUC::kNothing, "", false},
        {"<other><status>1</status></other>", COUC::kNothing, "", false},
        {"<root><status>0</status><components><component><url>http://h/</url>", COUC::kNothing, "", false},
        {"", COUC::kNothing, "", false},
    };
    for (const Case& c : cases) {
        COUC check;
        EXPECT_EQ(check.ReadAnswer(c.answer), c.result) << c.answer;
        EXPECT_EQ(check.SetupUrl(), c.setupUrl) << c.answer;
        EXPECT_EQ(check.Forced(), c.forced) << c.answer;
    }
}

TEST(VersionCheck, FieldsAreDecodedUtf8)
{
    COUC check;
    check.ReadAnswer(Answer("0",
                            "<version>2.2</version><description>新版 &amp; 修正</description>"
                            "<url>http://h/d/</url><forcedupdate>0</forcedupdate>"));
    EXPECT_EQ(check.Version(), "2.2");
    EXPECT_EQ(check.Description(), "新版 & 修正");
    EXPECT_EQ(check.Url(), "http://h/d/");
    EXPECT_EQ(check.ForcedUpdate(), "0");
}

TEST(VersionCheck, RequestDocumentEscapesTheVersion)
{
    const std::string doc = COUC::BuildRequestXml("2.0<é>");
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
    EXPECT_NE(doc.find("<rule name=\"DeviceName\">PC</rule>"), std::string::npos);
    EXPECT_NE(doc.find("<rule name=\"OSVersion\">Windows</rule>"), std::string::npos);
    EXPECT_NE(doc.find("<rule name=\"Version\">2.0&lt;é&gt;</rule>"), std::string::npos);
}
