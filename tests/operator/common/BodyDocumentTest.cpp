// The bounded reader of the operator's request documents: a document reads into its flat tree
// (texts, with and without the descendants', attributes, the order of children), and what is not
// well-formed, nested past the depth bound or past the size and item bounds is refused with its
// fault and keeps nothing, whatever the nesting (the reader has no recursion that a deep document
// could exhaust the stack with).
#include "operator/common/BodyDocument.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using mirelpeers::BodyBounds;
using mirelpeers::BodyFault;
using mirelpeers::XmlBody;

namespace {

// Bounds small enough to reach in a few bytes.
BodyBounds Small(int depth)
{
    BodyBounds bounds;
    bounds.bytes = 1000;
    bounds.depth = depth;
    bounds.items = 10;
    return bounds;
}

struct Case
{
    const char* what;
    QByteArray body;
    BodyFault fault;
};

}  // namespace

TEST(BodyDocument, AnXmlDocumentReadsIntoItsTree)
{
    const XmlBody xml(
        "<?xml version='1.0'?><s:root xmlns:s='urn:x'><user id='7'> alice </user><desc>a<b>bold</b>c</desc>"
        "<user>bob</user><empty/></s:root>");
    ASSERT_TRUE(xml.Ok()) << xml.Error().toStdString();
    EXPECT_EQ(xml.At(0).name, "s:root");
    EXPECT_EQ(xml.At(0).localName, "root");
    QStringList children;
    for (int c = xml.At(0).firstChild; c >= 0; c = xml.At(c).nextSibling)
        children << xml.At(c).localName;
    EXPECT_EQ(children, QStringList({"user", "desc", "user", "empty"}));
    const int user = xml.Child(0, "user");
    EXPECT_EQ(xml.At(user).attributes.value("id"), QLatin1String("7"));
    EXPECT_EQ(xml.ChildText(0, "user"), "alice");
    const int desc = xml.Child(0, "desc");
    EXPECT_EQ(xml.At(desc).text, "ac");
    EXPECT_EQ(xml.AllText(desc), "aboldc");
    EXPECT_EQ(xml.At(xml.Child(desc, "b")).depth, 3);
    EXPECT_EQ(xml.Child(0, "none"), -1);
    EXPECT_EQ(xml.ChildText(0, "empty"), "");
}

TEST(BodyDocument, WhatIsPastItsBoundsOrMalformedIsRefusedAndKeepsNothing)
{
    const BodyBounds small = Small(4);
    const Case cases[] = {
        {"within the bounds", "<a><b><c><d/></c></b></a>", BodyFault::None},
        {"one level deeper", "<a><b><c><d><e/></d></c></b></a>", BodyFault::TooDeep},
        {"too many elements", "<a>" + QByteArray("<b/>").repeated(10) + "</a>", BodyFault::TooLarge},
        {"too many attributes", "<a x1='' x2='' x3='' x4='' x5='' x6='' x7='' x8='' x9='' x10=''/>",
         BodyFault::TooLarge},
        {"too long", "<a>" + QByteArray(1000, 't') + "</a>", BodyFault::TooLarge},
        {"entities past the text bound",
         "<!DOCTYPE a [<!ENTITY t '" + QByteArray(300, 't') + "'>]><a>&t;&t;&t;&t;</a>", BodyFault::TooLarge},
        {"empty", "", BodyFault::Malformed},
        {"unclosed", "<a><b></a>", BodyFault::Malformed},
        {"two roots", "<a/><b/>", BodyFault::Malformed},
        {"text only", "just text", BodyFault::Malformed},
    };
    for (const Case& c : cases) {
        XmlBody xml;
        EXPECT_EQ(xml.Read(c.body, small), c.fault == BodyFault::None) << c.what;
        EXPECT_EQ(xml.Fault(), c.fault) << c.what;
        if (c.fault != BodyFault::None) {
            EXPECT_EQ(xml.Count(), 0) << c.what;
            EXPECT_EQ(xml.AllText(0), QString()) << c.what;
        }
    }
    // The default bounds take what the servers' clients send and refuse the rest the same way.
    EXPECT_EQ(XmlBody(QByteArray("<a>").repeated(64) + QByteArray("</a>").repeated(64)).Fault(),
              BodyFault::None);
    EXPECT_EQ(XmlBody(QByteArray("<a>").repeated(65) + QByteArray("</a>").repeated(65)).Fault(),
              BodyFault::TooDeep);
    EXPECT_EQ(XmlBody("<a>" + QByteArray("<b/>").repeated(60000) + "</a>").Fault(), BodyFault::TooLarge);
    EXPECT_EQ(XmlBody(QByteArray("<a>").repeated(300000) + QByteArray("</a>").repeated(300000)).Fault(),
              BodyFault::TooDeep);
    EXPECT_EQ(XmlBody(QByteArray("<a>").repeated(300000)).Fault(), BodyFault::TooDeep);
}

TEST(BodyDocument, AJsonBodyIsBoundedInDepthCountAndSizeBeforeItIsParsed)
{
    const BodyBounds small = Small(3);
    const Case cases[] = {
        {"an object", R"({"a":[1,2,{"b":"]]]]{{{{"}]})", BodyFault::None},
        {"brackets in strings do not count", R"({"a":"[[[[[[\"[[[["})", BodyFault::None},
        {"one level deeper", R"({"a":[[{}]]})", BodyFault::TooDeep},
        {"too many values", "[" + QByteArray("0,").repeated(10) + "0]", BodyFault::TooLarge},
        {"malformed", R"({"a":)", BodyFault::Malformed},
        {"empty", "", BodyFault::Malformed},
    };
    for (const Case& c : cases) {
        QJsonDocument doc(QJsonArray{1});
        EXPECT_EQ(mirelpeers::ReadJsonBody(c.body, &doc, small), c.fault) << c.what;
        EXPECT_EQ(doc.isNull(), c.fault != BodyFault::None) << c.what;
    }
    QJsonDocument doc;
    ASSERT_EQ(mirelpeers::ReadJsonBody(R"({"a":[1,2]})", &doc), BodyFault::None);
    EXPECT_EQ(doc.object().value("a").toArray().size(), 2);
    EXPECT_EQ(
        mirelpeers::ReadJsonBody(QByteArray("[").repeated(300000) + QByteArray("]").repeated(300000), &doc),
        BodyFault::TooDeep);
}
