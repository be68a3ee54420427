// The message service without a server: the command documents of 312 and 313 (codes, the answer,
// refused receipt words) and the rules by which command 321 splits the type list.
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/message/Message.h"
#include "components/chatlink/message/MessageNotify.h"
#include "components/chatlink/message/MessageParams.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Line breaks go wherever they stand, also inside element text, so expected documents can be
// written as one line. A test that uses this can't notice a line break within a value.
std::string Flat(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

// Result gets nothing but the output document, so the code it writes comes from what Parse left in
// the parser. The two calls must therefore stay in this order and on the same object. A null
// document reaches the parser as a null pointer, which is not the same as an empty CXML.
template <typename Parser>
int Parse(const char* document, std::string* answer, Parser* parser)
{
    CXML input(document ? document : "");
    CXML output;
    const int rc = parser->Parse(document ? &input : nullptr);
    parser->Result(&output);
    *answer = Flat(output.GetDoc());
    return rc;
}

TEST(MessageCommandDocuments, SendMessageCodes)
{
    // A missing document gives 1001; a wrong root, an empty or absent receiver, or an absent
    // message element gives 1002. The accepted row puts the message before the receiver, so the
    // order of the children must not matter.
    const struct
    {
        const char* document;
        int code;
    } cases[] = {
        {nullptr, 1001},
        {"<x><to>b@x</to></x>", 1002},
        {"<im><to></to><message/></im>", 1002},
        {"<im><message type=\"chat\"/></im>", 1002},
        {"<im><to>b@x</to></im>", 1002},
        {"<im><message type=\"chat\"><body>b</body></message><to>b@x</to><report>delivery</report></im>", 0},
    };
    for (const auto& c : cases) {
        MESSAGE::CXMLCMessageSendMessageParam parser;
        std::string answer;
        EXPECT_EQ(Parse(c.document, &answer, &parser), c.code) << (c.document ? c.document : "(none)");
        if (c.code == 0) {
            // Without a session the id is empty, but the answer still carries it.
            EXPECT_EQ(answer, "<im><ret>0</ret><id/></im>");
            EXPECT_EQ(parser.m_to, "b@x");
            EXPECT_EQ(parser.m_report, "delivery");
            // An assertion that ends the test, because the next line dereferences the element.
            ASSERT_TRUE(parser.m_messageElement);
            EXPECT_EQ(parser.m_messageElement->Name().LocalPart(), "message");
        } else {
            EXPECT_EQ(answer, "<im><ret>" + std::to_string(c.code) + "</ret></im>");
        }
    }
}

// A message sent again names the id it went under first: a usable one is taken as it is; any
// other gets a fresh id (empty here, without a session).
TEST(MessageCommandDocuments, AnEarlierIdIsKeptWhenItIsAStanzaId)
{
    // 64 characters is the longest id that is kept; the row with one more gets a fresh id.
    const std::string longest(64, 'a');
    const struct
    {
        std::string earlier;
        std::string id;
    } cases[] = {
        {"OSI+KN/7_-.9", "OSI+KN/7_-.9"},
        {longest, longest},
        {longest + "a", ""},
        {"a b", ""},
        {"a&amp;b", ""},
        {"\xc3\xa9t\xc3\xa9", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The earlier id is pasted in unescaped, so the rows must hold valid XML text. The row
        // "a&amp;b" reaches the parser as a&b and is refused for its ampersand.
        const std::string document =
            "<im><to>b@x</to><id>" + c.earlier + "</id><message type=\"chat\"><body>b</body></message></im>";
        MESSAGE::CXMLCMessageSendMessageParam parser;
        std::string answer;
        // An unusable id is not an error: the code stays 0 in every row and just the id changes.
        ASSERT_EQ(Parse(document.c_str(), &answer, &parser), 0) << c.earlier;
        EXPECT_EQ(parser.m_messageId, c.id) << c.earlier;
        EXPECT_EQ(answer,
                  c.id.empty() ? "<im><ret>0</ret><id/></im>" : "<im><ret>0</ret><id>" + c.id + "</id></im>")
            << c.earlier;
    }
}

TEST(MessageCommandDocuments, SendReceiptCodes)
{
    // A wrong root counts as no document here (1001), while the send command above answers 1002
    // for it.
    const struct
    {
        const char* document;
        int code;
    } cases[] = {
        {nullptr, 1001},
        {"<x/>", 1001},
        {"<im><report>read</report><id>m1</id></im>", 1002},
        {"<im><to>a@x</to><id>m1</id></im>", 1002},
        {"<im><to>a@x</to><report>read</report></im>", 1002},
        {"<im><to>a@x</to><report>seen</report><id>m1</id></im>", 1002},
        {"<im><to>a@x</to><report>recvandread</report><id>m1</id></im>", 0},
    };
    for (const auto& c : cases) {
        MESSAGE::CXMLCMessageSendReportParam parser;
        std::string answer;
        EXPECT_EQ(Parse(c.document, &answer, &parser), c.code) << (c.document ? c.document : "(none)");
        EXPECT_EQ(answer, "<im><ret>" + std::to_string(c.code) + "</ret></im>");
        if (c.code == 0) {
            // The accepted document names no type, so "normal" is the default.
            EXPECT_EQ(parser.m_type, "normal");
        }
    }
}

TEST(MessageTypeList, DefaultAndSplitRules)
{
    MESSAGE::CMessage core;
    EXPECT_EQ(core.TypeList(),
              (std::vector<std::string>{"chat", "IM-SM", "im-locshare", "im-contact", "im-usage", "im-em",
                                        "im-sys", "im-fndbrdcst", "im-fndcmnt", "im-recommend", "im-mms"}));
    // A comma at the start of an item belongs to that item. "a,,b" is cut at its first comma, and
    // the rest, ",b", stays whole. A comma at the end adds no empty item, spaces around an item
    // are dropped, and letter case is kept.
    const struct
    {
        const char* text;
        std::vector<std::string> list;
    } cases[] = {
        {"chat , im-em", {"chat", "im-em"}},
        {"a,b", {"a", "b"}},
        {"a,", {"a"}},
        {",a", {",a"}},
        {"a,,b", {"a", ",b"}},
        {"   ", {}},
        {"", {}},
        {"Chat", {"Chat"}},
    };
    for (const auto& c : cases) {
        // One object runs through all rows, so each call must replace the list before it. Blank or
        // empty text leaves an empty list and does not bring the default back.
        core.MessageConfig(c.text);
        EXPECT_EQ(core.TypeList(), c.list) << c.text;
    }
}

TEST(MessageNotify, LeadingNumber)
{
    EXPECT_EQ(MESSAGE::LeadingNumber("503"), 503);
    EXPECT_EQ(MESSAGE::LeadingNumber("  -12abc"), -12);
    EXPECT_EQ(MESSAGE::LeadingNumber("+7"), 7);
    EXPECT_EQ(MESSAGE::LeadingNumber("x1"), 0);
    EXPECT_EQ(MESSAGE::LeadingNumber(""), 0);
    // A number too large for an int stops at the largest int instead of wrapping round.
    EXPECT_EQ(MESSAGE::LeadingNumber("99999999999"), 2147483647);
}

}  // namespace
