// Parameter parsers: typed field access, the answer document, the logged-in gate, the standard
// command path and the masking of secrets in logged documents.
#include "client/core/log/LogOne.h"
#include "components/CXMLObj.h"
#include "components/ZvsCommand.h"
#include "components/ZvsText.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <ctime>
#include <fstream>
#include <list>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ParserTest, ParseBool)
{
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"True", 1}, {"1", 1},  {"FALSE", 0}, {"false", 0},
                 {"yes", 7},  {"0", 7},    {"", 7},     {" 1", 7}, {"11", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ParseBool(c.text, 7)) << c.text;
}

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.SetDoc(
            "<voip><n>42</n><neg>-7</neg><empty></empty><b>true</b><s>text</s>"
            "<a v='5' e='' t='FALSE'/></voip>");
        ASSERT_TRUE(parser.SetInputXml(&document));
        document.ResetPos();
        ASSERT_TRUE(parser.FindField("voip", true));
        document.IntoElem();
    }
    CXML document;
    ZVS_XMPP::CXMLObj parser;
};

TEST_F(FieldTest, TypedFields)
{
    int number = 0;
    EXPECT_TRUE(parser.GetIntField(number, "n", true, true));
    EXPECT_EQ(42, number);
    EXPECT_TRUE(parser.GetIntField(number, "neg", true, true));
    EXPECT_EQ(-7, number);
    int flag = 0;
    EXPECT_TRUE(parser.GetBoolField(flag, "b", true, true));
    EXPECT_EQ(1, flag);
    std::string text;
    EXPECT_TRUE(parser.GetStringField(text, "s", true, true));
    EXPECT_EQ("text", text);

    // A required field that is empty fails like a missing one; an optional one keeps its default.
    number = 5;
    EXPECT_FALSE(parser.GetIntField(number, "empty", true, true));
    EXPECT_EQ(5, number);
    EXPECT_TRUE(parser.GetIntField(number, "empty", false, true));
    EXPECT_EQ(5, number);
    EXPECT_FALSE(parser.GetIntField(number, "missing", false, true));
    EXPECT_EQ(5, number);

    // Without reset the search goes on after the current element: "n" lies behind "s".
    EXPECT_TRUE(parser.FindField("s", true));
    EXPECT_FALSE(parser.GetIntField(number, "n", true, false));
    EXPECT_TRUE(parser.GetIntField(number, "n", true, true));
}

TEST_F(FieldTest, AttributesOfTheCurrentElement)
{
    ASSERT_TRUE(parser.FindField("a", true));
    int value = 0;
    EXPECT_TRUE(parser.GetIntAttrib(value, "v", true));
    EXPECT_EQ(5, value);
    int flag = 1;
    EXPECT_TRUE(parser.GetBoolAttrib(flag, "t", true));
    EXPECT_EQ(0, flag);
    std::string text = "default";
    EXPECT_FALSE(parser.GetStringAttrib(text, "e", true));
    EXPECT_TRUE(parser.GetStringAttrib(text, "e", false));
    EXPECT_EQ("default", text);
    EXPECT_FALSE(parser.GetStringAttrib(text, "nope", false));
}

TEST(ParserTest, NoInputMeansNoField)
{
    ZVS_XMPP::CXMLObj parser;
    int value = 3;
    EXPECT_FALSE(parser.SetInputXml(nullptr));
    EXPECT_FALSE(parser.FindField("x", true));
    EXPECT_FALSE(parser.GetIntField(value, "x", false, true));
    EXPECT_FALSE(parser.GetIntAttrib(value, "x", false));
    CXML* attached = nullptr;
    EXPECT_FALSE(parser.AttachInput(nullptr, &attached));
    CXML doc;
    EXPECT_TRUE(parser.AttachOutput(&doc, &attached));
    EXPECT_EQ(&doc, attached);
}

std::string RetOf(CXML& document, const char* path)
{
    std::string value;
    document.GetDataByPath(path, value);
    return value;
}

TEST(ParserTest, AnswerDocumentCarriesTheResultCode)
{
    ZVS_XMPP::CXMLObj parser;
    EXPECT_FALSE(parser.WriteCodeElement("voip", 0, "ret"));  // no output document
    CXML output;
    parser.SetOutputXml(&output);
    EXPECT_FALSE(parser.WriteCodeElement("", 0, "ret"));
    EXPECT_FALSE(parser.WriteCodeElement("voip", 0, ""));
    ASSERT_TRUE(parser.WriteCodeElement("voip", 1002, "ret"));
    EXPECT_EQ("1002", RetOf(output, "/voip/ret"));
}

class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("component.log").toStdString();
        log = CreateLog(path.c_str());
        ASSERT_NE(nullptr, log);
    }
    void TearDown() override { PauseLog(&log); }
    std::string Written() const { return ReadFile(path); }

    QTemporaryDir dir;
    std::string path;
    LogOne* log = nullptr;
};

TEST_F(LogFixture, GateAnswers1104BeforeLogin)
{
    CXML output;
    EXPECT_FALSE(ZvsLoggedInGate(5, "imcfriend", &output, &log));
    EXPECT_EQ("1104", RetOf(output, "/imcfriend/ret"));
    EXPECT_NE(std::string::npos, Written().find("[War]\r\nContent:\r\nNot Registered"));
    EXPECT_FALSE(ZvsLoggedInGate(0, "voip", nullptr, &log));  // no output: nothing written, no crash

    CXML open;
    EXPECT_TRUE(ZvsLoggedInGate(3, "voip", &open, &log));
    EXPECT_EQ("", open.GetDoc());
}

// A parser for the standard command path that counts its live instances.
struct CountingParser : ZVS_XMPP::CXMLObj
{
    static int live;
    std::string to;
    CountingParser() { ++live; }
    ~CountingParser() override { --live; }
    int Parse(CXML* input)
    {
        if (!input)
            return ZVS_RET_NO_INPUT;
        SetInputXml(input);
        input->ResetPos();
        if (!FindField("voip", true))
            return ZVS_RET_BAD_INPUT;
        input->IntoElem();
        return GetStringField(to, "to", true, true) ? ZVS_RET_OK : ZVS_RET_BAD_INPUT;
    }
    void Result(CXML* output, int code)
    {
        if (SetOutputXml(output))
            WriteCodeElement("voip", code, "ret");
    }
    int code = 0;
};
int CountingParser::live = 0;

struct RecordingParser : CountingParser
{
    int Parse(CXML* input) { return code = CountingParser::Parse(input); }
    void Result(CXML* output) { CountingParser::Result(output, code); }
};

RecordingParser* CreateRecordingParser()
{
    return new RecordingParser;
}

struct Sink : ZvsCommandSink
{
    int id = 0;
    ZVS_XMPP::CParserObj* posted = nullptr;
    void PostCommand(int messageId, ZVS_XMPP::CParserObj* parameters) override
    {
        id = messageId;
        posted = parameters;
    }
};

TEST_F(LogFixture, StandardCommandPath)
{
    CXML output;
    EXPECT_EQ(-1,
              ZvsRunCommand<RecordingParser>(nullptr, &log, 902, CreateRecordingParser, nullptr, &output));
    EXPECT_EQ("", output.GetDoc());
    EXPECT_NE(std::string::npos, Written().find("m_pXmppThread == NULL"));

    Sink sink;
    const struct
    {
        const char* input;
        int expected;
    } cases[] = {{nullptr, 1001},
                 {"<other/>", 1002},
                 {"<voip><to></to></voip>", 1002},
                 {"<voip><to>a@b</to></voip>", 0}};
    for (const auto& c : cases) {
        CXML in(c.input ? c.input : "");
        CXML out;
        EXPECT_EQ(c.expected, ZvsRunCommand<RecordingParser>(&sink, &log, 902, CreateRecordingParser,
                                                             c.input ? &in : nullptr, &out));
        EXPECT_EQ(std::to_string(c.expected), RetOf(out, "/voip/ret"));
    }
    // Only the accepted command reached the component thread; the refused parsers were released.
    ASSERT_NE(nullptr, sink.posted);
    EXPECT_EQ(902, sink.id);
    EXPECT_EQ("a@b", static_cast<RecordingParser*>(sink.posted)->to);
    EXPECT_EQ(1, CountingParser::live);
    delete sink.posted;
    EXPECT_EQ(0, CountingParser::live);
}

TEST(ParserTest, SecretsAreMasked)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"<r><token>abc</token><user>u1</user></r>", "<r><token>***</token><user>u1</user></r>"},
        {"<r><ims-pwd>p</ims-pwd><Password><![CDATA[s]]></Password></r>",
         "<r><ims-pwd>***</ims-pwd><Password>***</Password></r>"},
        {"<auth pwd=\"p1\" user='u' x:secret='k'/>", "<auth pwd=\"***\" user='u' x:secret='***'/>"},
        {"<r><token/><token></token></r>", "<r><token/><token></token></r>"},
        {"<r><a>token</a></r>", "<r><a>token</a></r>"},
        // Spaces around '=', letter case, a value that never closes, a prefixed element name.
        {"<a Token = 'v' b=\"1\">t</a>", "<a Token = '***' b=\"1\">t</a>"},
        {"<a pwd=\"x", "<a pwd=\"***"},
        {"<ns:SecretKey>k<b/></ns:SecretKey><c>d</c>", "<ns:SecretKey>***</ns:SecretKey><c>d</c>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, ZvsMaskSecrets(c.in)) << c.in;
}

TEST_F(LogFixture, RejectedInputIsLoggedWithoutItsSecrets)
{
    CXML input(
        "<register><account>13800000000</account><token>T0pS3cret</token>"
        "<login password='hunter2'/></register>");
    ZvsLogRejectedInput(&log, "REGISTER::Parse", __FILE__, __LINE__, "timeout is wrong", &input);
    const std::string written = Written();
    EXPECT_NE(std::string::npos,
              written.find("timeout is wrong[InValue = <register><account>13800000000</account>"));
    EXPECT_EQ(std::string::npos, written.find("T0pS3cret"));
    EXPECT_EQ(std::string::npos, written.find("hunter2"));
    LogOne* none = nullptr;
    ZvsLogRejectedInput(&none, "f", __FILE__, __LINE__, "m", &input);  // no log: nothing, no crash
}

TEST(ParserTest, TextHelpers)
{
    const struct
    {
        const char* text;
        std::list<std::string> items;
        bool result;
    } splits[] = {{"a,b,,c", {"a", "b", ",c"}, true},
                  {",a", {",a"}, true},
                  {"a,b,", {"a", "b"}, true},
                  {"abc", {"abc"}, true},
                  {"", {}, false}};
    for (const auto& c : splits) {
        std::list<std::string> items{"stale"};
        EXPECT_EQ(c.result, SplitByAny(c.text, ",", items)) << c.text;
        EXPECT_EQ(c.items, items) << c.text;
    }

    struct tm local = {};
    local.tm_year = 2012 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 8;
    local.tm_min = 3;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    EXPECT_EQ("2012-1-5T8:3:7Z", FormatLocalTimeStamp(static_cast<int64_t>(mktime(&local))));

    std::string name = "a/b\\c:d*e\"f?g<h>i|j";
    ToSafeFileName(name);
    EXPECT_EQ("a_b_c_d_e_f_g_h_i_j", name);
    EXPECT_EQ("abc", RemoveSpaces(" a b  c "));
    EXPECT_EQ("-5", IntToString(-5));
    EXPECT_EQ("4294967295", UIntToString(4294967295u));
    EXPECT_EQ(255, StringToInt("ff", 16));
}

}  // namespace
