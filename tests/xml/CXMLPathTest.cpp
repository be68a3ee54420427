// The path search: plain steps, the backtracking rules, conditions, continuing after the last
// match, and what positions a failed search leaves.
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <string>

TEST(CXMLPath, FindsByAbsolutePath)
{
    CXML x(
        "<?xml version=\"1.0\"?>\r\n<root><ver>2</ver><components><component><name>a</name>"
        "<url>http://h/a</url></component></components></root>");
    ASSERT_TRUE(x.FindByPath("/root/components/component/url", 0));
    EXPECT_EQ(x.GetData(), "http://h/a");
    EXPECT_TRUE(x.FindByPath("root//ver"));  // leading and doubled slashes change nothing
    EXPECT_EQ(x.GetData(), "2");
    std::string out;
    EXPECT_TRUE(x.GetDataByPath("/root/components/component/name", out));
    EXPECT_EQ(out, "a");
    out = "kept";
    EXPECT_FALSE(x.GetDataByPath("/root/none", out));
    EXPECT_EQ(out, "kept");

    ASSERT_TRUE(x.FindByPath("/root/ver"));
    // Refused paths: none, empty, more than 10 steps, more than 254 characters, a condition
    // without a value.
    EXPECT_FALSE(x.FindByPath(nullptr));
    EXPECT_FALSE(x.FindByPath("/"));
    EXPECT_FALSE(x.FindByPath("/a/b/c/d/e/f/g/h/i/j/k"));
    EXPECT_FALSE(x.FindByPath(("/root/" + std::string(260, 'v')).c_str()));
    EXPECT_FALSE(x.FindByPath("/root/ver[@id]"));
    EXPECT_EQ(x.GetData(), "2");  // a refused path moves nothing
}

TEST(CXMLPath, BacktrackingRules)
{
    // Step 1 is not retried: the first "a" leads nowhere, so the search fails.
    CXML shallow("<r><a/><a><b/></a></r>");
    EXPECT_FALSE(shallow.FindByPath("/r/a/b"));

    // One level deeper the later siblings of step 2 are tried.
    CXML deep("<x><r><a/><a><b>hit</b></a></r></x>");
    ASSERT_TRUE(deep.FindByPath("/x/r/a/b"));
    EXPECT_EQ(deep.GetData(), "hit");

    // Descendants in document order: the first complete match wins.
    CXML order("<r><g><h><i>1</i></h><h><i>2</i></h></g></r>");
    ASSERT_TRUE(order.FindByPath("/r/g/h/i"));
    EXPECT_EQ(order.GetData(), "1");
}

TEST(CXMLPath, FailedSearchPositions)
{
    CXML x("<r><a><b>1</b></a><c>2</c></r>");
    ASSERT_TRUE(x.FindByPath("/r/c"));
    // Unknown root: the positions stay at the document level.
    EXPECT_FALSE(x.FindByPath("/zz/a"));
    EXPECT_EQ(x.GetData(), "");
    EXPECT_TRUE(x.FindElem("r"));
    // The root leads nowhere: it stays the main position.
    EXPECT_FALSE(x.FindByPath("/r/missing"));
    EXPECT_EQ(x.GetSubDoc(), x.GetDoc());
    // A deeper failure gives back the positions from before the call.
    ASSERT_TRUE(x.FindByPath("/r/c"));
    EXPECT_FALSE(x.FindByPath("/r/a/missing"));
    EXPECT_EQ(x.GetData(), "2");
}

TEST(CXMLPath, Continue)
{
    CXML x("<r><g><i>1</i><j/><i>2</i></g><g><i>3</i></g><h><i>no</i></h></r>");
    std::string seen;
    ASSERT_TRUE(x.FindByPath("/r/g/i", 0));
    seen += x.GetData();
    while (x.FindByPath("/r/g/i", 1)) {
        seen += x.GetData();
    }
    EXPECT_EQ(seen, "123");
    EXPECT_EQ(x.GetData(), "3");  // the failed continuation kept the positions

    // Continuing with another path of the same parent: the next sibling of that name.
    CXML reg("<reg><result>0</result><errorcode>7</errorcode></reg>");
    ASSERT_TRUE(reg.FindByPath("/reg/result"));
    ASSERT_TRUE(reg.FindByPath("/reg/errorcode", 1));
    EXPECT_EQ(reg.GetData(), "7");
}

TEST(CXMLPath, Conditions)
{
    CXML x("<r><i id='1'>a</i><i id=\"2\">b</i><k id=\"2\"><v>c</v></k><k id=\"3\"><v>d</v></k></r>");
    ASSERT_TRUE(x.FindByPath("/r/i[@id=\"2\"]"));
    EXPECT_EQ(x.GetData(), "b");
    ASSERT_TRUE(x.FindByPath("/r/k[@id=\"3\"]/v"));
    EXPECT_EQ(x.GetData(), "d");
    EXPECT_FALSE(x.FindByPath("/r/i[@id=\"9\"]"));
    EXPECT_EQ(x.GetData(), "d");
}

TEST(CXMLPath, SavedPositionsSurviveEdits)
{
    CXML x("<r>\r\n<g>\r\n<i>1</i>\r\n<i>2</i>\r\n</g>\r\n</r>");
    ASSERT_TRUE(x.FindByPath("/r/g/i"));
    // Edits before and inside the matched region move the text under the saved position.
    ASSERT_TRUE(x.AddAttrib("seen", "yes"));
    x.ResetPos();
    ASSERT_TRUE(x.FindElem("r"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.InsertElem("head", "long text to move the offsets"));
    ASSERT_TRUE(x.AddAttrib("n", 1));
    ASSERT_TRUE(x.FindByPath("/r/g/i", 1));
    EXPECT_EQ(x.GetData(), "2");
    ASSERT_TRUE(x.FindByPath("/r/g/i"));
    EXPECT_EQ(x.GetAttrib("seen"), "yes");

    // A parse drops the saved positions: continuing starts from the positions as they are.
    x.SetDoc("<r><i>9</i></r>");
    x.ResetPos();
    ASSERT_TRUE(x.FindByPath("/r", 1));
    EXPECT_FALSE(x.FindByPath("/r", 1));
}
