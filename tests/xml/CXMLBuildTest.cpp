// Documents built through the adders: exact text with the default line breaks, the flag forms,
// opening empty parents, attributes, numbers and in-place data. After each edit the records must
// describe the text exactly as a fresh parse of it would.
#include "xml/CXML.h"

#include "tests/xml/XmlTestUtil.h"

#include <gtest/gtest.h>

#include <climits>

using xmltest::Dump;
using xmltest::DumpOfText;

TEST(CXMLBuild, NewObjectAndFirstElement)
{
    CXML x;
    EXPECT_EQ(x.GetDoc(), "");
    EXPECT_EQ(x.GetError(), "Empty document");
    EXPECT_FALSE(x.FindElem("a"));
    EXPECT_TRUE(x.AddElem("a"));
    EXPECT_EQ(x.GetDoc(), "<a/>\r\n");
}

TEST(CXMLBuild, DefaultFlagsGiveOneElementPerLine)
{
    CXML x;
    ASSERT_TRUE(x.AddElem("root"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.AddElem("rule", "PC"));
    ASSERT_TRUE(x.AddElem("rule", "Windows"));
    EXPECT_EQ(x.GetDoc(), "<root>\r\n<rule>PC</rule>\r\n<rule>Windows</rule>\r\n</root>\r\n");
    EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));

    // After a declaration the root goes behind it.
    CXML d("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    EXPECT_FALSE(d.FindElem());
    ASSERT_TRUE(d.AddElem("im"));
    ASSERT_TRUE(d.AddChildElem("to", "a&b"));
    ASSERT_TRUE(d.AddChildAttrib("type", 3));
    EXPECT_EQ(
        d.GetDoc(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<im>\r\n<to type=\"3\">a&amp;b</to>\r\n</im>\r\n");
    EXPECT_EQ(Dump(d), DumpOfText(d.GetDoc()));
}

TEST(CXMLBuild, FlagForms)
{
    struct Case
    {
        const char* value;
        int flags;
        const char* doc;
    };
    const Case cases[] = {
        {"x<y&z>'\"", 0, "<a>x&lt;y&amp;z&gt;'\"</a>\r\n"},
        {"x<y&z>'\"", 0x100, "<a>x&lt;y&amp;z&gt;&apos;&quot;</a>\r\n"},
        {"<d>a]]>b</d>", 1, "<a><![CDATA[<d>a]]]]><![CDATA[>b</d>]]></a>\r\n"},
        {nullptr, 2, "<a/>"},
        {"", 4, "<a />\r\n"},
        {"v", 2, "<a>v</a>"},
        {"&amp; &#x4E2D; &#65; & x &y", 8, "<a>&amp; &#x4E2D; &#65; &amp; x &amp;y</a>\r\n"},
        {"&amp;", 0, "<a>&amp;amp;</a>\r\n"},
        {nullptr, 0x10, "<a>\r\n"},
        {nullptr, 0x12, "<a>"},
    };
    for (const Case& c : cases) {
        CXML x;
        ASSERT_TRUE(x.AddElem("a", c.value, c.flags)) << c.flags;
        EXPECT_EQ(x.GetDoc(), c.doc) << c.flags;
    }
    CXML x;
    EXPECT_FALSE(x.AddElem("a", "v", 0x10));
    EXPECT_EQ(x.GetDoc(), "");
    EXPECT_FALSE(x.AddElem(nullptr));
    EXPECT_FALSE(x.AddChildElem("c"));  // no main position

    CXML cdata;
    cdata.AddElem("a", "<d>a]]>b</d>", 1);
    EXPECT_EQ(cdata.GetData(), "<d>a]]>b</d>");
}

TEST(CXMLBuild, AddingAChildOpensAnEmptyParent)
{
    struct Case
    {
        const char* doc;
        int flags;
        const char* expected;
    };
    const Case cases[] = {
        {"<r/>", 0, "<r>\r\n<c/>\r\n</r>"},
        {"<r/>", 2, "<r><c/></r>"},
        {"<r />", 0, "<r >\r\n<c/>\r\n</r>"},
        {"<r a=\"1\"/>", 0, "<r a=\"1\">\r\n<c/>\r\n</r>"},
        {"<r></r>", 0, "<r>\r\n<c/>\r\n</r>"},
        {"<r></r>", 2, "<r><c/></r>"},
        {"<r>\r\n<b/>\r\n</r>", 0, "<r>\r\n<b/>\r\n<c/>\r\n</r>"},
        {"<r>text</r>", 0, "<r>text<c/>\r\n</r>"},
    };
    for (const Case& c : cases) {
        CXML x(c.doc);
        ASSERT_TRUE(x.FindElem("r"));
        ASSERT_TRUE(x.AddChildElem("c", nullptr, c.flags)) << c.doc;
        EXPECT_EQ(x.GetDoc(), c.expected) << c.doc;
        EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc())) << c.doc;
        // The new child is the child position, the parent stays main.
        EXPECT_EQ(x.GetChildSubDoc(), "<c/>");
        EXPECT_EQ(x.GetSubDoc(), x.GetDoc());
    }

    // A start-tag-only element gains its end tag when it gets a child.
    CXML s;
    ASSERT_TRUE(s.AddElem("r", nullptr, 0x10));
    ASSERT_TRUE(s.AddChildElem("c", "1"));
    EXPECT_EQ(s.GetDoc(), "<r>\r\n<c>1</c>\r\n</r>\r\n");
    EXPECT_EQ(Dump(s), DumpOfText(s.GetDoc()));
}

TEST(CXMLBuild, InsertAndChildPlacement)
{
    CXML x;
    ASSERT_TRUE(x.InsertElem("root"));  // a fresh document gets its root
    ASSERT_TRUE(x.AddChildElem("b"));
    ASSERT_TRUE(x.AddChildElem("d"));
    ASSERT_TRUE(x.InsertChildElem("c"));  // before the child position d
    x.ResetChildPos();
    ASSERT_TRUE(x.InsertChildElem("a"));  // first child
    ASSERT_TRUE(x.IntoElem());            // into a
    ASSERT_TRUE(x.FindElem("d"));
    ASSERT_TRUE(x.AddElem("e", 5));
    ASSERT_TRUE(x.InsertElem("d0", "-7"));
    EXPECT_EQ(x.GetDoc(), "<root>\r\n<a/>\r\n<b/>\r\n<c/>\r\n<d/>\r\n<d0>-7</d0>\r\n<e>5</e>\r\n</root>\r\n");
    EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));
    EXPECT_EQ(x.GetData(), "-7");

    CXML n;
    n.AddElem("r");
    n.AddChildElem("expires", 3600);
    n.AddChildElem("neg", INT_MIN);
    n.AddChildULElem("size", UINT_MAX);
    EXPECT_EQ(
        n.GetDoc(),
        "<r>\r\n<expires>3600</expires>\r\n<neg>-2147483648</neg>\r\n<size>4294967295</size>\r\n</r>\r\n");
}

TEST(CXMLBuild, Attributes)
{
    CXML x("<r>\r\n<a b='1' c=\"2\" d>t</a>\r\n<z/>\r\n</r>");
    ASSERT_TRUE(x.FindElem("r"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.FindElem("a"));
    ASSERT_TRUE(x.AddAttrib("b", "x<\"'"));
    EXPECT_EQ(x.GetDoc(), "<r>\r\n<a b=\"x&lt;&quot;&apos;\" c=\"2\" d>t</a>\r\n<z/>\r\n</r>");
    ASSERT_TRUE(x.SetAttrib("e", "new"));
    ASSERT_TRUE(x.AddAttrib("c", 42));
    // An attribute written without "=" gets its value written after its name.
    ASSERT_TRUE(x.AddAttrib("d", "on"));
    EXPECT_EQ(x.GetDoc(),
              "<r>\r\n<a b=\"x&lt;&quot;&apos;\" c=\"42\" d=\"on\" e=\"new\">t</a>\r\n<z/>\r\n</r>");
    EXPECT_EQ(x.GetAttrib("b"), "x<\"'");
    EXPECT_EQ(x.GetAttrib("d"), "on");
    EXPECT_EQ(x.GetData(), "t");
    EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));

    CXML e("<r><a/><b /><c ></c></r>");
    e.FindElem();
    e.IntoElem();
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(e.FindElem(name));
        ASSERT_TRUE(e.AddAttrib("n", name));
    }
    EXPECT_EQ(e.GetDoc(), "<r><a n=\"a\"/><b n=\"b\" /><c n=\"c\" ></c></r>");
    EXPECT_EQ(Dump(e), DumpOfText(e.GetDoc()));

    CXML none;
    EXPECT_FALSE(none.AddAttrib("a", "1"));
    none.AddElem("r");
    EXPECT_FALSE(none.AddChildAttrib("a", "1"));  // no child position
}

TEST(CXMLBuild, SetDataReplacesContent)
{
    struct Case
    {
        const char* doc;
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {"<r><e/><f/></r>", 5, "<r><e>5</e><f/></r>"},
        {"<r><e /><f/></r>", -12, "<r><e >-12</e><f/></r>"},
        {"<r><e>old &amp; text</e><f/></r>", 0, "<r><e>0</e><f/></r>"},
        {"<r><e></e><f/></r>", 77, "<r><e>77</e><f/></r>"},
        // Child elements are replaced with the text; their records go with them.
        {"<r><e><x/><y>1</y></e><f/></r>", 9, "<r><e>9</e><f/></r>"},
    };
    for (const Case& c : cases) {
        CXML x(c.doc);
        x.FindElem();
        x.IntoElem();
        ASSERT_TRUE(x.FindElem("e"));
        ASSERT_TRUE(x.SetData(c.value));
        EXPECT_EQ(x.GetDoc(), c.expected);
        EXPECT_EQ(x.GetData(), std::to_string(c.value));
        EXPECT_FALSE(x.FindChildElem());
        EXPECT_TRUE(x.FindElem("f"));
        EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));
    }
    CXML s;
    s.AddElem("a", nullptr, 0x10);
    ASSERT_TRUE(s.SetData(1));
    EXPECT_EQ(s.GetDoc(), "<a>1</a>\r\n");
    CXML none;
    EXPECT_FALSE(none.SetData(1));
}

TEST(CXMLBuild, SubDocuments)
{
    CXML inner;
    inner.SetDoc("<?xml version=\"1.0\"?>\r\n<s a=\"1\"><t>x</t><u/></s>\r\n");
    CXML x;
    x.AddElem("r");
    x.IntoElem();
    x.AddElem("first");
    ASSERT_TRUE(x.AddSubDoc(inner.GetDoc().c_str()));
    EXPECT_EQ(x.GetDoc(), "<r>\r\n<first/>\r\n<s a=\"1\"><t>x</t><u/></s>\r\n</r>\r\n");
    EXPECT_EQ(x.GetAttrib("a"), "1");  // the sub-document is the main position
    ASSERT_TRUE(x.AddElem("last"));
    EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));

    x.ResetPos();
    ASSERT_TRUE(x.FindByPath("/r/s/t"));
    EXPECT_EQ(x.GetData(), "x");

    x.ResetPos();
    x.FindElem("r");
    x.IntoElem();
    x.FindElem("first");
    ASSERT_TRUE(x.AddChildSubDoc("<k>1</k>"));
    EXPECT_EQ(x.GetChildData(), "1");
    EXPECT_EQ(Dump(x), DumpOfText(x.GetDoc()));

    EXPECT_FALSE(x.AddSubDoc("no markup"));
    EXPECT_FALSE(x.AddSubDoc(nullptr));

    // GetSubDoc of an element is a document of its own.
    x.ResetPos();
    x.FindByPath("/r/s");
    CXML copy(x.GetSubDoc().c_str());
    EXPECT_EQ(copy.GetError(), "");
    EXPECT_TRUE(copy.FindElem("s"));
    EXPECT_EQ(copy.GetElemContent(), "<t>x</t><u/>");
}
