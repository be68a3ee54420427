// The parsers of callsig's commands: system-settings with its numeric rules (missing numbers are 0,
// qos above 63 is 46, the defaults survive only without system-settings) and the log switch.
#include "components/callsig/ParserImpl.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using CALLSIG::CSipStackParserFactoryObj;
using CALLSIG::CXMLCSipStackConfig;
using CALLSIG::CXMLCSipStackLogSwitch;

namespace {

// Each call makes a new parser, so no value carries over from an earlier document. A failed parse
// is only reported, because ASSERT_TRUE cannot be used in a function that returns a value; the
// parser is returned either way.
std::unique_ptr<CXMLCSipStackConfig> Config(const std::string& document)
{
    std::unique_ptr<CXMLCSipStackConfig> parser(
        CSipStackParserFactoryObj::GetParserFactory(0)->CreateCSipStackConfig());
    // The document is destroyed on return while the caller goes on reading the parser's fields, so
    // these must not point into it.
    CXML input(document.c_str());
    EXPECT_TRUE(parser->Parse(&input)) << document;
    return parser;
}

}  // namespace

TEST(CallsigCommandParser, SystemSettingsNumbersAndDefaults)
{
    struct Case
    {
        const char* children;  // inside <system-settings>; null: no system-settings at all
        uint16_t port;
        uint16_t proxyPort;
        int localType;
        uint16_t qos;
    };
    // The first two rows differ only in an empty system-settings element, which is enough to turn
    // the port defaults of 5060 into 0. An absent or empty qos gives 46, but a written 0 stays 0.
    // Text such as "five" reads as 0, and 70000 is cut to 16 bits: 70000 - 65536 = 4464.
    const Case cases[] = {
        {nullptr, 5060, 5060, 2, 46},
        {"", 0, 0, 0, 46},
        {"<qos>64</qos><local-sip-port>5070</local-sip-port>", 5070, 0, 0, 46},
        {"<qos>63</qos><local-type>23</local-type>", 0, 0, 23, 63},
        {"<qos>0</qos><proxy-port>5080</proxy-port>", 0, 5080, 0, 0},
        {"<qos></qos><local-sip-port>five</local-sip-port>", 0, 0, 0, 46},
        {"<local-sip-port>70000</local-sip-port>", static_cast<uint16_t>(70000), 0, 0, 46},
    };
    for (const Case& c : cases) {
        // Null children select a document without system-settings, which Parse still accepts.
        const std::string document =
            c.children ? std::string("<system-settings>") + c.children + "</system-settings>" : "<other/>";
        SCOPED_TRACE(document);
        auto parsed = Config(document);
        EXPECT_EQ(parsed->m_localSipPort, c.port);
        EXPECT_EQ(parsed->m_proxyPort, c.proxyPort);
        EXPECT_EQ(parsed->m_localType, c.localType);
        EXPECT_EQ(parsed->m_qos, c.qos);
    }

    auto texts = Config(
        "<system-settings><auth-mode>MD5</auth-mode><local-ip>10.0.0.2</local-ip><log-on>TRUE</log-on>"
        "<protocol>UDP</protocol><password>pw</password><aka-k>00ff</aka-k><impi/></system-settings>");
    EXPECT_EQ(texts->m_localIp, "10.0.0.2");
    // The flag was written as "TRUE", so its case does not matter.
    EXPECT_TRUE(texts->m_logOn);
    EXPECT_EQ(texts->m_protocol, "UDP");
    EXPECT_EQ(texts->m_authMode, "MD5");
    EXPECT_EQ(texts->m_password, "pw");
    // The key stays hex text here; the parser does not turn it into bytes.
    EXPECT_EQ(texts->m_akaK, "00ff");
    EXPECT_EQ(texts->m_impi, "");

    std::unique_ptr<CXMLCSipStackConfig> none(
        CSipStackParserFactoryObj::GetParserFactory(0)->CreateCSipStackConfig());
    EXPECT_FALSE(none->Parse(nullptr));
    // Only index 0 is used to get a factory in these tests; index 1 yields null, so its result
    // must not be dereferenced.
    EXPECT_EQ(CSipStackParserFactoryObj::GetParserFactory(1), nullptr);
}

TEST(CallsigCommandParser, LogSwitchAttributes)
{
    // The verdict goes out through a pointer because the parser itself is the return value. That
    // lets a test look at the fields after a refused document too.
    auto parse = [](const char* document, bool* accepted) {
        std::unique_ptr<CXMLCSipStackLogSwitch> parser(
            CSipStackParserFactoryObj::GetParserFactory(0)->CreateCSipStackLogSwitch());
        CXML input(document);
        *accepted = parser->Parse(&input);
        return parser;
    };
    bool accepted = false;
    auto on = parse(
        "<log><log-switch path=\"/var/tmp/x\" max-size=\"0\" file-count=\"3\" level=\"1\" "
        "pause=\"2\">True</log-switch></log>",
        &accepted);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(on->m_switch);
    // The path was given without a closing slash: one is added, and the file name is then appended
    // to form m_path.
    EXPECT_EQ(on->m_directory, "/var/tmp/x/");
    EXPECT_EQ(on->m_path, "/var/tmp/x/callsig.log");
    // The document says max-size 0, which is replaced by 5, whereas file-count 3 and level 1 are
    // taken as written.
    EXPECT_EQ(on->m_maxSizeMiB, 5);
    EXPECT_EQ(on->m_fileCount, 3);
    EXPECT_EQ(on->m_level, 1);
    // A pause of 2 is not accepted and leaves -1.
    EXPECT_EQ(on->m_pause, -1);

    // Children instead of attributes are not read; the log goes below the program's log folder.
    auto children =
        parse("<log><log-switch>1</log-switch><file-count>9</file-count><level>0</level></log>", &accepted);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(children->m_switch);
    // The 9 and the 0 in the child elements have no effect: the count is 2 and the level -1, as
    // without attributes.
    EXPECT_EQ(children->m_fileCount, 2);
    EXPECT_EQ(children->m_level, -1);
    EXPECT_EQ(children->m_path, "Log/callsig.log");

    // The flag still holds true from the parse above, so the check after this one also proves that
    // the refusal overwrote it.
    EXPECT_FALSE(parse("<logs/>", &accepted)->m_switch);
    EXPECT_FALSE(accepted);
}
