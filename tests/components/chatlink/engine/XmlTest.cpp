// Element tree, printer and parser: the printer's namespace rules inside the stream, text
// children, attribute replacement, parse errors, and the refusals of outside input (document
// type and entity declarations, deep nesting).
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/XmlBuilder.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/engine/XmlParser.h"
#include "components/chatlink/engine/XmlPrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace buzz;

namespace {

// Compares trees with the exact text they print and parser input with the error code it yields.
// InStream prints an element as if it stood inside an open stream, while Str prints it with no
// bindings from outside, so the two show what the surrounding scope adds. ParseError runs a whole
// document through a fresh builder and parser. Child elements are created with new and handed to
// AddElement, and no test deletes them. The array holds prefix and namespace in turn: "stream" for
// NS_STREAM, the empty prefix for NS_CLIENT.
const std::string kStream[] = {"stream", NS_STREAM, "", NS_CLIENT};

std::string InStream(const XmlElement& e)
{
    std::string out;
    // The 2 counts prefix and namespace pairs, not strings, so it has to grow with kStream.
    XmlPrinter::PrintXml(&out, &e, kStream, 2);
    return out;
}

int ParseError(const std::string& text)
{
    // Declared before the parser, which is given its address, so that it is destroyed after it.
    XmlBuilder builder;
    XmlParser parser(&builder);
    parser.Parse(text.data(), text.size(), true);
    return parser.ErrorCode();
}

}  // namespace

TEST(XmlPrinter, NamespacesPrintOnlyWhereDeclared)
{
    XmlElement message(QN_MESSAGE);
    message.AddAttr(QN_TO, "b@mirel.test");
    // The flag makes the element declare its own namespace as the default one, which prints as the
    // xmlns attribute ahead of id.
    XmlElement* receipt = new XmlElement(QName("urn:xmpp:receipts", "request"), true);
    receipt->AddAttr(QN_ID, "r1");
    message.AddElement(receipt);
    // Without the flag and with no binding in scope the printer adds no declaration: the name
    // comes out bare and its namespace is lost in the text.
    message.AddElement(new XmlElement(QName("urn:never:declared", "x")));
    XmlElement* stream = new XmlElement(QN_STREAM_ERROR);
    message.AddElement(stream);

    EXPECT_EQ(
        InStream(message),
        "<message to=\"b@mirel.test\"><request xmlns=\"urn:xmpp:receipts\" id=\"r1\"/><x/><stream:error/>"
        "</message>");
    // Without the stream's bindings the default namespace is not in scope either: still bare.
    EXPECT_EQ(XmlElement(QN_PRESENCE).Str(), "<presence/>");
    // The empty namespace and the stream's default namespace print alike inside the stream.
    EXPECT_EQ(InStream(XmlElement(QName("", "presence"))), InStream(XmlElement(QN_PRESENCE)));
}

TEST(XmlPrinter, DeclarationsEndWithTheirElement)
{
    // A default namespace declared by one child is out of scope for its sibling, whose own
    // prefix declaration then names the grandchild's namespace.
    XmlElement root(QName("urn:r", "root"), true);
    XmlElement* first = new XmlElement(QName("urn:x", "first"), true);
    first->AddElement(new XmlElement(QName("urn:x", "inner")));
    root.AddElement(first);
    XmlElement* second = new XmlElement(QName("urn:r", "second"));
    // An attribute in NS_XMLNS is a prefix declaration: it prints as xmlns:p and binds p for this
    // element and its children.
    second->AddAttr(QName(NS_XMLNS, "p"), "urn:y");
    second->AddElement(new XmlElement(QName("urn:y", "leaf")));
    // The binding of urn:x ended with the first child, so this name is treated like one never
    // declared and prints bare, although p is in scope for another namespace.
    second->AddElement(new XmlElement(QName("urn:x", "stray")));
    root.AddElement(second);
    root.AddElement(new XmlElement(QName("urn:r", "last")));
    EXPECT_EQ(InStream(root),
              "<root xmlns=\"urn:r\"><first xmlns=\"urn:x\"><inner/></first>"
              "<second xmlns:p=\"urn:y\"><p:leaf/><stray/></second><last/></root>");
}

TEST(XmlPrinter, PrefixDeclaredOnTheElementAndEscaping)
{
    // No flag here: the element's own name takes the prefix that its attribute declares, so
    // declarations have to be read before the start tag is written.
    XmlElement e(QName("urn:a", "item"));
    e.AddAttr(QName(NS_XMLNS, "p"), "urn:a");
    e.AddAttr(QName("urn:a", "kind"), "x\"<&>");
    // Quotes are escaped in attribute values only; in text they stay as they are, while the other
    // three characters are escaped in both places.
    e.AddText("1 < 2 & \"3\" > 0");
    EXPECT_EQ(
        e.Str(),
        "<p:item xmlns:p=\"urn:a\" p:kind=\"x&quot;&lt;&amp;&gt;\">1 &lt; 2 &amp; \"3\" &gt; 0</p:item>");
}

TEST(XmlElement, TextChildrenBodyTextAndAttributes)
{
    XmlElement e(QN_BODY);
    e.AddText("a");
    e.AddText("b");
    // Neighbouring texts merge into one child and an empty text adds none, hence the null
    // NextChild below.
    e.AddText("");
    ASSERT_NE(e.FirstChild(), nullptr);
    EXPECT_EQ(e.FirstChild()->NextChild(), nullptr);
    EXPECT_EQ(e.BodyText(), "ab");
    // BodyText gives the text only while it is the sole child; with an element beside it the
    // result is empty, not "ab".
    e.AddElement(new XmlElement(QN_ERROR));
    EXPECT_EQ(e.BodyText(), "");
    // Replaces all children, so the error element is gone from the print as well.
    e.SetBodyText("only");
    EXPECT_EQ(e.Str(), "<body>only</body>");

    XmlElement a(QN_IQ);
    a.AddAttr(QN_ID, "1");
    // AddAttr appends without looking for the same name; SetAttr then changes the first match, and
    // Attr reads the first match too.
    a.AddAttr(QN_ID, "2");
    a.SetAttr(QN_ID, "3");
    EXPECT_EQ(a.Str(), "<iq id=\"3\" id=\"2\"/>");
    EXPECT_EQ(a.Attr(QN_ID), "3");

    XmlElement copy(e);
    EXPECT_EQ(copy.Str(), e.Str());
}

// Well-known namespaces are shared, others held by the name: copies, moves and assignments
// between the two kinds keep each name's own namespace after the source is gone.
TEST(QName, CopiesMovesAndAssignmentsKeepTheirNamespace)
{
    const std::string longNs = "urn:example:a-namespace-longer-than-a-short-string";
    std::unique_ptr<QName> own(new QName(longNs, "x"));
    std::unique_ptr<QName> shared(new QName(QN_MESSAGE));
    QName ownCopy(*own);
    QName sharedCopy(*shared);
    QName assigned(QN_BODY);
    assigned = *own;
    QName reassigned(*own);
    reassigned = *shared;
    QName moved(std::move(*own));
    QName moveAssigned(QN_IQ);
    moveAssigned = QName(longNs, "y");
    // The sources go before the comparisons, so a name that still leaned on its source's namespace
    // would be caught here.
    own.reset();
    shared.reset();
    EXPECT_EQ(ownCopy, QName(longNs, "x"));
    EXPECT_EQ(assigned, QName(longNs, "x"));
    EXPECT_EQ(moved, QName(longNs, "x"));
    EXPECT_EQ(moveAssigned.Namespace(), longNs);
    EXPECT_EQ(sharedCopy, QN_MESSAGE);
    EXPECT_EQ(reassigned.Namespace(), NS_CLIENT);
    EXPECT_EQ(QName(std::string(NS_CLIENT) + ":body"), QN_BODY);
    // A single string is split at its last colon, since the namespace holds colons itself.
    EXPECT_EQ(QName(longNs + ":z").Namespace(), longNs);
    // The local names decide first: "a" sorts before "b" even though the first namespace sorts
    // after the empty one.
    EXPECT_LT(QName(longNs, "a").Compare(QName("", "b")), 0);
    EXPECT_TRUE(QName().IsEmpty());
}

TEST(XmlParser, ResolvesNamespacesAndRoundTrips)
{
    std::unique_ptr<XmlElement> e(
        XmlElement::ForStr("<a xmlns='urn:d' xmlns:p='urn:p'><p:b p:c='1' d='2'>t&amp;u</p:b><e/></a>"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Name(), QName("urn:d", "a"));
    const XmlElement* b = e->FirstElement();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name(), QName("urn:p", "b"));
    EXPECT_EQ(b->Attr(QName("urn:p", "c")), "1");
    // An attribute without a prefix has no namespace; the default urn:d applies to element names
    // only.
    EXPECT_EQ(b->Attr(QName("", "d")), "2");
    EXPECT_EQ(b->BodyText(), "t&u");
    EXPECT_EQ(b->NextElement()->Name(), QName("urn:d", "e"));
    EXPECT_EQ(e->Str(), "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:b p:c=\"1\" d=\"2\">t&amp;u</p:b><e/></a>");

    std::unique_ptr<XmlElement> plain(XmlElement::ForStr("<x/>"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Name().Namespace(), "");
}

TEST(XmlParser, Errors)
{
    // In the fifth case a:k and b:k differ as written but both resolve to k in urn:n, which makes
    // them duplicates. The mismatched tag keeps expat's own number, while the other failures have
    // codes of the parser.
    struct Case
    {
        const char* text;
        int error;
    } cases[] = {
        {"<p:x/>", XML_PARSE_ERROR_SYNTAX},                     // undeclared prefix
        {"<x xmlns='urn:d' :k='1'/>", XML_PARSE_ERROR_SYNTAX},  // no prefix before the colon
        {"<x xmlns:p='urn:p' p:k:l='1'/>", XML_PARSE_ERROR_SYNTAX},
        {"<x xmlns:p=''/>", XML_PARSE_ERROR_SYNTAX},
        {"<x xmlns:a='urn:n' xmlns:b='urn:n' a:k='1' b:k='2'/>", XML_PARSE_ERROR_SYNTAX},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><x/>", XML_PARSE_ERROR_INCORRECT_ENCODING},
        {"<?xml version='1.0' standalone='no'?><x/>", XML_PARSE_ERROR_SYNTAX},
        {"<!DOCTYPE x><x/>", XML_PARSE_ERROR_FORBIDDEN},
        {"<!DOCTYPE x [<!ENTITY a 'aaaa'>]><x>&a;</x>", XML_PARSE_ERROR_FORBIDDEN},
        {"<x><y></x>", 7 /* expat: mismatched tag */},
        {"<?xml version='1.0' encoding='utf-8'?><x/>", XML_PARSE_ERROR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.error) << c.text;
    // A refused document gives a null pointer, not a partial tree.
    EXPECT_EQ(XmlElement::ForStr("<!DOCTYPE x><x/>"), nullptr);
}

TEST(XmlParser, AttributesOfAnElementAndDeclarationsInScopeAreLimited)
{
    // `count` attributes named prefix + number, half on the outer element, half on the inner one.
    auto attributed = [](int count, const std::string& prefix) {
        std::string outer, inner;
        // Even numbers go to the outer element and odd ones to the inner: a count of 3 puts p0 and
        // p2 outside and p1 inside.
        for (int i = 0; i < count; ++i)
            (i % 2 ? inner : outer) +=
                " " + prefix + "p" + std::to_string(i) + "='urn:p" + std::to_string(i) + "'";
        return "<a" + outer + "><b" + inner + "/></a>";
    };
    // Declarations add up over open elements, so both halves count against one limit. Attributes
    // are limited per element, so twice the limit fits exactly, and one more lands on the outer
    // element.
    const int declarations = XmlParser::kMaxNamespaceDeclarations;
    const int attributes = 2 * XmlParser::kMaxAttributes;
    EXPECT_EQ(ParseError(attributed(declarations, "xmlns:")), XML_PARSE_ERROR_NONE);
    EXPECT_EQ(ParseError(attributed(declarations + 1, "xmlns:")), XML_PARSE_ERROR_LIMIT);
    EXPECT_EQ(ParseError(attributed(100000, "xmlns:")), XML_PARSE_ERROR_LIMIT);
    EXPECT_EQ(ParseError(attributed(attributes, "k")), XML_PARSE_ERROR_NONE);
    EXPECT_EQ(ParseError(attributed(attributes + 1, "k")), XML_PARSE_ERROR_LIMIT);
    // Declarations of siblings are out of scope of each other.
    std::string siblings = "<a>";
    // If siblings added up, four groups of the limit less 2 would pass any limit of 3 or more.
    for (int i = 0; i < 4; ++i)
        siblings += attributed(declarations - 2, "xmlns:");
    EXPECT_EQ(ParseError(siblings + "</a>"), XML_PARSE_ERROR_NONE);
}

TEST(XmlParser, NestingDepthIsLimited)
{
    std::string deep;
    for (int i = 0; i < XmlParser::kDefaultMaxDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < XmlParser::kDefaultMaxDepth + 1; ++i)
        deep += "</a>";
    EXPECT_EQ(ParseError(deep), XML_PARSE_ERROR_LIMIT);
    // Dropping the first 3 characters and the last 4 removes one opening and one closing tag, 7 in
    // all, which leaves exactly the permitted depth.
    EXPECT_EQ(ParseError(deep.substr(3, deep.size() - 7)), XML_PARSE_ERROR_NONE);
}
