// Parsing, diagnostics, navigation and reading of documents handed to SetDoc.
#include "xml/CXML.h"

#include "tests/xml/XmlTestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

TEST(CXMLParse, Diagnostics)
{
    struct Case
    {
        const char* doc;
        int result;
        const char* error;
    };
    const Case cases[] = {
        {"", 0, "Empty document"},
        {"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<!DOCTYPE r [\r\n<!ELEMENT r ANY>\r\n"
         "<!ATTLIST r a CDATA #IMPLIED>\r\n<!ENTITY e \"v\">\r\n]>\r\n<r a=\"1\"><x/></r>\r\n",
         1, ""},
        {"text before<r/>text after", 1, ""},
        {"hello", 0, "No root element"},
        {"<?xml version=\"1.0\"?>", 0, "No root element"},
        {"<a/><b/>", 0, "Root element has sibling"},
        {"<r><a>1</a></b><c/></r>", 0, "No start tag for end tag 'b' at offset 11"},
        {"<r></></r>", 0, "No start tag for end tag '' at offset 3"},
        {"<r><a><b/></r>", 0, "End tag 'r' at offset 11 does not match start tag 'a' at offset 3"},
        {"<r>", 0, "Element 'r' at offset 0 not ended"},
        {"<r><a/>", 0, "Root element has sibling"},
        {"<r><!-x></r>", 0, "Incorrect comment tag at offset 3"},
        {"<r><![x]></r>", 0, "Incorrect tag at offset 3"},
        {"<r><!Zx></r>", 0, "Incorrect ! tag at offset 3"},
        {"<r><!ENTITY x></r>", 0, ""},
        {"<r><1></r>", 0, "Incorrect tag name character at offset 3"},
        {"<r>< a></r>", 0, "Incorrect tag name character at offset 3"},
        {"<r><a b='></r>", 0, "Element tag at offset 3 unterminated"},
        // A '/' outside a value only as the "/>" of an empty element.
        {"<r><ac//></r>", 0, "Incorrect element tag at offset 3"},
        {"<r><a/ b='1'></a></r>", 0, "Incorrect element tag at offset 3"},
        {"<r><a b='1'/c></a></r>", 0, "Incorrect element tag at offset 3"},
        {"<r><a b='x/y' c=\"/\"/><b />\r\n</r>", 1, ""},
        {"<r></r", 0, "Element end tag at offset 3 unterminated"},
        {"<r><![CDATA[x", 0, "CDATA Section at offset 3 unterminated"},
        {"<r><?pi x", 0, "Processing instruction at offset 3 unterminated"},
        {"<r><!-- x", 0, "Comment at offset 3 unterminated"},
        {"<r/><!DOCTYPE x [<!ELEMENT", 0, "Doctype at offset 4 unterminated"},
        {"<r><", 0, "tag at offset 3 unterminated"},
        // Only the first message of a parse is kept.
        {"<r><1></x></r>", 0, "Incorrect tag name character at offset 3"},
    };
    for (const Case& c : cases) {
        CXML x;
        EXPECT_EQ(x.SetDoc(c.doc), c.result) << c.doc;
        EXPECT_EQ(x.GetError(), c.error) << c.doc;
    }
    CXML x;
    EXPECT_FALSE(x.SetDoc(nullptr));
    EXPECT_EQ(x.GetError(), "Empty document");
    EXPECT_TRUE(x.SetDoc("<r/>"));
    EXPECT_EQ(x.GetError(), "");
}

TEST(CXMLParse, IllFormedDocumentsStayNavigable)
{
    // Two roots: both can be found.
    CXML two("<a>1</a>\r\n<b>2</b>");
    EXPECT_TRUE(two.FindElem("a"));
    EXPECT_TRUE(two.FindElem("b"));
    EXPECT_EQ(two.GetData(), "2");

    // A stray end tag is skipped; what follows is read under the same parent.
    CXML stray("<r><a>1</a></b><c>2</c></r>");
    ASSERT_TRUE(stray.FindByPath("/r/c"));
    EXPECT_EQ(stray.GetData(), "2");

    // An inner element closed only by the outer end tag: its children become its siblings.
    CXML inner("<r><a><b/><c>3</c></r>");
    EXPECT_EQ(inner.GetError(), "End tag 'r' at offset 19 does not match start tag 'a' at offset 3");
    ASSERT_TRUE(inner.FindElem("r"));
    ASSERT_TRUE(inner.IntoElem());
    ASSERT_TRUE(inner.FindElem("a"));
    EXPECT_EQ(inner.GetSubDoc(), "<a>");
    EXPECT_FALSE(inner.FindChildElem());
    EXPECT_TRUE(inner.FindElem("b"));
    EXPECT_TRUE(inner.FindElem("c"));
    EXPECT_EQ(inner.GetData(), "3");
    EXPECT_FALSE(inner.FindElem());

    // Deeply unclosed elements flatten in document order.
    CXML open("<r><a><b><c/>");
    open.ResetPos();
    std::string order;
    while (open.FindElem()) {
        order += open.GetSubDoc();
    }
    EXPECT_EQ(order, "<r><a><b><c/>");
}

TEST(CXMLParse, Navigation)
{
    CXML x("<r><a id=\"1\"><c/></a><ab/><a id=\"2\"/><b/></r>");
    // Child search with no main position selects the first element first.
    ASSERT_TRUE(x.FindChildElem("a"));
    EXPECT_EQ(x.GetChildAttrib("id"), "1");
    ASSERT_TRUE(x.FindChildElem("a"));
    EXPECT_EQ(x.GetChildAttrib("id"), "2");
    EXPECT_FALSE(x.FindChildElem("a"));
    EXPECT_EQ(x.GetChildAttrib("id"), "2");  // unchanged on failure
    x.ResetChildPos();
    EXPECT_TRUE(x.FindChildElem("a b"));  // a blank ends the given name
    EXPECT_TRUE(x.FindChildElem("ab"));
    EXPECT_FALSE(x.FindChildElem("b=") && x.FindChildElem("b"));

    // IntoElem takes the child position; OutOfElem comes back to it.
    x.ResetChildPos();
    ASSERT_TRUE(x.FindChildElem("a"));
    ASSERT_TRUE(x.IntoElem());
    EXPECT_EQ(x.GetAttrib("id"), "1");
    ASSERT_TRUE(x.IntoElem());  // into the first "a": no main position yet
    EXPECT_TRUE(x.FindElem("c"));
    EXPECT_TRUE(x.OutOfElem());
    EXPECT_EQ(x.GetAttrib("id"), "1");
    EXPECT_TRUE(x.FindElem());  // the next sibling of the element left
    EXPECT_EQ(x.GetSubDoc(), "<ab/>");
    x.ResetMainPos();
    EXPECT_TRUE(x.FindElem("a"));
    EXPECT_EQ(x.GetAttrib("id"), "1");
    EXPECT_TRUE(x.OutOfElem());
    EXPECT_FALSE(x.OutOfElem());  // at the document level
    x.ResetPos();
    EXPECT_FALSE(x.IntoElem());
    EXPECT_TRUE(x.FindElem("r"));
    EXPECT_FALSE(x.FindElem("r"));
    EXPECT_EQ(x.GetSubDoc(), x.GetDoc());  // a failed search moves nothing
}

TEST(CXMLParse, ReadingDataAndAttributes)
{
    CXML x(
        "<r><d>x &amp; <![CDATA[<y>&amp;]]> z<!--c--><?p?></d><e>a&lt;b</e><p><q/></p>"
        "<t b c=\"1\" d='&lt;&#65;' e=\"\" f=g /></r>");
    ASSERT_TRUE(x.FindByPath("/r/d"));
    EXPECT_EQ(x.GetData(), "x & <y>&amp; z");
    EXPECT_EQ(x.GetElemContent(), "x &amp; <![CDATA[<y>&amp;]]> z<!--c--><?p?>");
    ASSERT_TRUE(x.FindElem("e"));
    EXPECT_EQ(x.GetData(), "a<b");
    ASSERT_TRUE(x.FindElem("p"));
    EXPECT_EQ(x.GetData(), "");  // it has a child element
    ASSERT_TRUE(x.FindElem("t"));
    EXPECT_EQ(x.GetElemContent(), "");
    EXPECT_EQ(x.GetAttrib("b"), "b");  // without "=" the name is its value
    EXPECT_EQ(x.GetAttrib("c"), "1");
    EXPECT_EQ(x.GetAttrib("d"), "<A");
    EXPECT_EQ(x.GetAttrib("f"), "g");
    EXPECT_EQ(x.GetAttrib("zz"), "");
    EXPECT_TRUE(x.FindAttrib("e"));
    EXPECT_TRUE(x.FindAttrib("b"));
    EXPECT_FALSE(x.FindAttrib("zz"));
    EXPECT_FALSE(x.FindAttrib("t"));  // the tag name is no attribute

    CXML none;
    EXPECT_EQ(none.GetData(), "");
    EXPECT_EQ(none.GetAttrib("a"), "");
    EXPECT_EQ(none.GetSubDoc(), "");
    EXPECT_FALSE(none.FindAttrib("a"));
}

TEST(CXMLParse, CharacterReferences)
{
    struct Case
    {
        const char* text;
        const char* data;
    };
    const Case cases[] = {
        {"&#65;", "A"},
        {"&#x4E2D;", "\xE4\xB8\xAD"},
        {"&#233;", "\xC3\xA9"},
        // Above U+FFFF: four UTF-8 bytes.
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#xD7FF;", "\xED\x9F\xBF"},
        {"&#xE000;", "\xEE\x80\x80"},
        // Not decoded: value 0, no digits, no ';' within 7 characters, beyond U+10FFFF, and the
        // surrogates, which have no UTF-8 form.
        {"&#0;", "&#0;"},
        {"&#xD800;", "&#xD800;"},
        {"&#57343;", "&#57343;"},
        {"&#xDBFF;&#xDC00;", "&#xDBFF;&#xDC00;"},
        {"&#;", "&#;"},
        {"&#12345678;", "&#12345678;"},
        {"&#x110000;", "&#x110000;"},
        {"&#-65;", "&#-65;"},
        {"&nbsp;&lt", "&nbsp;&lt"},
        {"&quot;&apos;&gt;&amp;amp;", "\"'>&amp;"},
    };
    for (const Case& c : cases) {
        CXML x(("<r>" + std::string(c.text) + "</r>").c_str());
        x.FindElem();
        EXPECT_EQ(x.GetData(), c.data) << c.text;
    }
}

TEST(CXMLParse, CopiesAreIndependent)
{
    CXML a("<r><i>1</i><i>2</i><i>3</i></r>");
    ASSERT_TRUE(a.FindByPath("/r/i"));
    CXML b(a);
    EXPECT_EQ(b.GetData(), "1");
    ASSERT_TRUE(b.FindByPath("/r/i", 1));  // the saved last match came along
    EXPECT_EQ(b.GetData(), "2");
    ASSERT_TRUE(b.AddElem("n", "x"));
    EXPECT_EQ(a.GetDoc(), "<r><i>1</i><i>2</i><i>3</i></r>");
    EXPECT_EQ(a.GetData(), "1");
    ASSERT_TRUE(a.FindByPath("/r/i", 1));
    EXPECT_EQ(a.GetData(), "2");

    CXML c;
    c = b;
    b.SetDoc("<other/>");
    EXPECT_TRUE(c.FindElem("i"));
    EXPECT_EQ(c.GetData(), "3");
    EXPECT_EQ(xmltest::Dump(c), xmltest::DumpOfText(c.GetDoc()));

    CXML moved(std::move(c));
    EXPECT_EQ(moved.GetData(), "3");
    EXPECT_EQ(c.GetDoc(), "");
    EXPECT_TRUE(c.AddElem("fresh"));
}

TEST(CXMLParse, LoadReadsAFile)
{
    std::string name = (std::filesystem::temp_directory_path() / "mirelxml-load-XXXXXX").string();
    const int fd = mkstemp(name.data());
    const char* path = name.c_str();
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    std::fputs("<cfg><Method>INVITE</Method></cfg>\r\n", f);
    std::fclose(f);
    CXML x;
    EXPECT_TRUE(x.Load(path));
    EXPECT_TRUE(x.FindByPath("/cfg/Method"));
    EXPECT_EQ(x.GetElemContent(), "INVITE");
    std::remove(path);
    EXPECT_FALSE(x.Load(path));
    EXPECT_FALSE(x.Load(nullptr));
}

TEST(CXMLParse, LoadOfAFileAboveTheSizeLimitIsRefused)
{
    // A sparse file one byte above the limit of 2^30 - 1 bytes: nothing of it is read.
    std::string name = (std::filesystem::temp_directory_path() / "mirelxml-huge-XXXXXX").string();
    const int fd = mkstemp(name.data());
    const char* path = name.c_str();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t{1} << 30)), 0);
    close(fd);
    CXML x("<a/>");
    EXPECT_FALSE(x.Load(path));
    std::remove(path);
    EXPECT_EQ(x.GetError(), "Document too large");
    EXPECT_EQ(x.GetDoc(), "");
    EXPECT_FALSE(x.FindElem());
    // The object stays usable.
    EXPECT_TRUE(x.SetDoc("<b>1</b>"));
    EXPECT_TRUE(x.FindElem("b"));
}

TEST(CXMLParse, TagsOfAnyLength)
{
    const std::string name(5000, 'n');
    const std::string text = "<r><" + name + " a=\"1\">x</" + name + "><z/></r>";
    CXML x(text.c_str());
    EXPECT_EQ(x.GetError(), "");
    EXPECT_FALSE(x.FindByPath(("/r/" + name).c_str()));  // longer than a path may be
    x.ResetPos();
    ASSERT_TRUE(x.FindElem("r"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.FindElem(name.c_str()));
    EXPECT_EQ(x.GetData(), "x");
    ASSERT_TRUE(x.AddChildElem("c", "y"));
    EXPECT_TRUE(x.FindElem("z"));
    EXPECT_EQ(xmltest::Dump(x), xmltest::DumpOfText(x.GetDoc()));
}

TEST(CXMLParse, DeepAndHostileNesting)
{
    // Many end tags that close nothing under a deep stack, then a proper close of everything.
    const int n = 40000;
    std::string text = "<r><c[1]>";
    for (int i = 0; i < n; ++i) {
        text += "<a>";
    }
    const size_t firstStray = text.size();
    for (int i = 0; i < n; ++i) {
        text += "</b>";
    }
    for (int i = 0; i < n; ++i) {
        text += "</a>";
    }
    text += "</c></r>";
    CXML x(text.c_str());
    EXPECT_EQ(x.GetError(), "No start tag for end tag 'b' at offset " + std::to_string(firstStray));
    ASSERT_TRUE(x.FindElem("r"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.FindElem("c[1]"));
    EXPECT_EQ(x.GetSubDoc().size(), text.size() - 7);  // closed by "</c>"
    int depth = 0;
    while (x.FindChildElem("a")) {
        x.IntoElem();
        ++depth;
    }
    EXPECT_EQ(depth, n);

    // Unclosed elements of any depth flatten without recursion.
    std::string open;
    for (int i = 0; i < 200000; ++i) {
        open += "<a>";
    }
    CXML y(open.c_str());
    EXPECT_EQ(y.GetError(), "Root element has sibling");
    int count = 0;
    while (y.FindElem("a")) {
        ++count;
    }
    EXPECT_EQ(count, 200000);
}
