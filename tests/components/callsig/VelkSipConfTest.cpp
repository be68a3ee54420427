// SIP message templates: reading "sip_cfg.conf" (which service answers which method), the path of
// the file, placeholder expansion, and the copy of a template's parsed header fields.
#include "components/callsig/VelkSipConf.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using CALLSIG::CVelkSipConf;
using CALLSIG::CVelkSipConfMgr;

namespace {

using siptest::StackPeer;

// CDATA lets the template hold angle brackets and line breaks without escaping. An empty value
// gives an entry with no template text.
std::string Entry(const std::string& component, const std::string& service, const std::string& method,
                  const std::string& value)
{
    return "<SipCfg Component=\"" + component + "\" Service=\"" + service + "\"><Method>" + method +
           "</Method><Value><![CDATA[" + StackPeer::Crlf(value) + "]]></Value></SipCfg>\n";
}

// The caller frees the returned message. On a parse error it is freed here and null is returned,
// so callers must check before use.
qsip_message* Parse(const std::string& text)
{
    std::string t = StackPeer::Crlf(text);
    qsip_message* m = nullptr;
    qsip_message_init(&m);
    if (qsip_message_parse(m, t.data(), t.size()) != 0) {
        qsip_message_free(m);
        return nullptr;
    }
    return m;
}

// Gives the first header of that name. The marker for a missing one cannot be mistaken for an
// empty value.
std::string Header(qsip_message* m, const char* name)
{
    qsip_header* h = nullptr;
    return qsip_message_header_get_byname(m, name, 0, &h) >= 0 ? h->hvalue : "<none>";
}

}  // namespace

TEST(VelkSipConf, ServicesCollectTheMethodsReadSoFar)
{
    mireltest::TempFolder dir;
    // The order of the entries matters: A is read when only SUBSCRIBE is known, and B when PUBLISH
    // has been added.
    std::string file = "<VelkCfg>\n" + Entry("EVENTWATCH", "A", "SUBSCRIBE", "SUBSCRIBE sip:a SIP/2.0\n\n") +
                       Entry("EVENTWATCH", "EMPTY", "NOTIFY", "") +
                       Entry("OTHER", "A", "MESSAGE", "MESSAGE x\n\n") +
                       Entry("EVENTWATCH", "B", "PUBLISH", "PUBLISH sip:b SIP/2.0\n\n") + "</VelkCfg>\n";
    std::ofstream(dir.File("sip_cfg.conf")) << file;
    CVelkSipConf conf("EVENTWATCH");
    // The backslash at the end has to work as a separator here too, or the file would not be
    // found.
    conf.SetCfgPath(dir.PathString() + "\\");
    ASSERT_EQ(conf.ReadConfFromFile(), 0);
    EXPECT_NE(conf.GetMethod("A", "SUBSCRIBE"), "");
    // PUBLISH came after A, so A does not get it, while B below also has the earlier SUBSCRIBE.
    EXPECT_EQ(conf.GetMethod("A", "PUBLISH"), "");
    EXPECT_NE(conf.GetMethod("B", "SUBSCRIBE"), "");
    EXPECT_NE(conf.GetMethod("B", "PUBLISH"), "");
    // The entry is for service A but belongs to component OTHER, so it is passed over.
    EXPECT_EQ(conf.GetMethod("A", "MESSAGE"), "");
    EXPECT_EQ(conf.GetMethod("EMPTY", "NOTIFY"), "");

    // Without a component name reading fails, and so it does below when the folder does not exist.
    CVelkSipConf none;
    EXPECT_EQ(none.ReadConfFromFile(), -1);
    CVelkSipConf missing("EVENTWATCH");
    missing.SetCfgPath(dir.PathString() + "/nothing");
    EXPECT_EQ(missing.ReadConfFromFile(), -1);
}

TEST(VelkSipConf, DirectoryEndsInEitherSlash)
{
    for (const char* directory : {"conf\\", "conf", "conf/"}) {
        CVelkSipConfMgr store("X");
        store.SetDirectory(directory);
        EXPECT_EQ(store.FilePath(), "conf/sip_cfg.conf") << directory;
    }
    CVelkSipConfMgr store("X");
    // With no directory set the file is looked for in the current one.
    EXPECT_EQ(store.FilePath(), "./sip_cfg.conf");
}

TEST(VelkSipConf, PlaceholdersAreExpandedOnceAndNeverWithLineBreaks)
{
    CVelkSipConf conf;
    // The values cover the awkward cases: percent signs that must survive, a line break that would
    // start a header of its own, and an empty value.
    conf.SetTransferCell(
        {{"to", "sip:bob@mirel.test"}, {"ua", "50%%"}, {"bad", "x\r\nX-Injected: 1"}, {"empty", ""}});
    struct Case
    {
        std::string text;
        int result;
        std::string subject;  // the Subject header when it parses
    };
    // A doubled percent sign in the template becomes one, and a lone one as in "5% off" stays. An
    // unknown name, an empty value, a value with a line break or an empty template refuses the
    // whole text instead of leaving a gap.
    const Case cases[] = {
        {"SUBSCRIBE %to% SIP/2.0\r\nSubject: %ua%\r\n\r\n", 0, "50%%"},
        {"SUBSCRIBE sip:x@h SIP/2.0\r\nSubject: a%%b\r\n\r\n", 0, "a%b"},
        {"SUBSCRIBE %to% SIP/2.0\r\nSubject: 5% off\r\n\r\n", 0, "5% off"},
        {"SUBSCRIBE %nobody% SIP/2.0\r\n\r\n", -1, ""},
        {"SUBSCRIBE %empty% SIP/2.0\r\n\r\n", -1, ""},
        {"SUBSCRIBE sip:a SIP/2.0\r\nSubject: %bad%\r\n\r\n", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // TransferToSip takes a modifiable string, so each constant case is copied first.
        std::string text = c.text;
        ASSERT_EQ(conf.TransferToSip(text), c.result);
        // The current template is looked at only after a success, since a refused text gives no
        // new one to check.
        if (c.result == 0) {
            EXPECT_EQ(Header(conf.CurrentTemplate(), "subject"), c.subject);
        }
    }
    std::string named = "SUBSCRIBE %to% SIP/2.0\r\n\r\n";
    ASSERT_EQ(conf.TransferToSip(named), 0);
    // The value of "to" was parsed as a real address, since the user part can be read from it.
    EXPECT_STREQ(qsip_message_get_uri(conf.CurrentTemplate())->username, "bob");
    // Values are not expanded again.
    std::string text = "SUBSCRIBE sip:a SIP/2.0\r\nUser-Agent: %ua%\r\n\r\n";
    ASSERT_EQ(conf.TransferToSip(text), 0);
    EXPECT_EQ(Header(conf.CurrentTemplate(), "user-agent"), "50%%");
}

TEST(VelkSipConf, TemplateFieldsReplaceTheRequestsButKeepItsIdentity)
{
    CVelkSipConf conf;
    std::string templ =
        "SUBSCRIBE sip:presence@mirel.test SIP/2.0\n"
        "From: \"Template\" <sip:t@mirel.test>\n"
        "To: <sip:bob@mirel.test>;x=1\n"
        "Contact: <sip:a@10.0.0.1>\n"
        "Contact: <sip:a@10.0.0.2>\n"
        "Accept: application/pidf+xml\n"
        "Event: presence;id=7\n"
        "Expires: 99\n"
        "\n";
    // The assignment inside the call converts the line ends and still hands over a modifiable
    // string, which a temporary would not be.
    ASSERT_EQ(conf.TransferToSip(templ = StackPeer::Crlf(templ)), 0);
    // The request differs from the template in nearly every field, so each check below shows which
    // side won.
    qsip_message* out = Parse(
        "SUBSCRIBE sip:bob@mirel.test SIP/2.0\n"
        "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK1\n"
        "From: \"Alice\" <sip:alice@mirel.test>;tag=own\n"
        "To: <sip:bob@mirel.test>;tag=peer\n"
        "Call-ID: keep\n"
        "CSeq: 4 SUBSCRIBE\n"
        "Contact: <sip:alice@127.0.0.1:5070>\n"
        "Event: presence\n"
        "Expires: 600\n"
        "Content-Length: 0\n\n");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(conf.SipMessageConfig(out), 0);
    // The result is written out and parsed again, so the checks see what would be sent and not
    // just the fields in memory.
    std::string text = qsip_message_to_text(out);
    qsip_message* back = Parse(text);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->req_uri->username, "presence");
    EXPECT_STREQ(qsip_from_get_tag(back->from), "own");
    // From is a mixture: tag and display name stay the request's own, while the address is the
    // template's. The tags must survive because they identify the dialog.
    EXPECT_STREQ(qsip_from_get_displayname(back->from), "\"Alice\"");
    EXPECT_STREQ(back->from->url->username, "t");
    EXPECT_STREQ(qsip_from_get_tag(back->to), "peer");
    // Two and not three: the template's Contacts replace the request's one and are not added to
    // it.
    ASSERT_EQ(qsip_list_size(&back->contacts), 2);
    EXPECT_STREQ(static_cast<qsip_contact*>(qsip_list_get(&back->contacts, 1))->url->host, "10.0.0.2");
    EXPECT_EQ(Header(back, "event"), "presence;id=7");
    EXPECT_EQ(Header(back, "expires"), "600");  // unparsed: left to SpecialSipConfig
    EXPECT_STREQ(back->call_id->number, "keep");
    EXPECT_STREQ(back->cseq->number, "4");
    qsip_message_free(back);

    // A template without Contact leaves the request's Contacts.
    std::string bare = StackPeer::Crlf("SUBSCRIBE sip:x@h SIP/2.0\n\n");
    ASSERT_EQ(conf.TransferToSip(bare), 0);
    ASSERT_EQ(conf.SipMessageConfig(out), 0);
    // These are the two Contacts that the first template put in; out is reused here on purpose, so
    // a wrongly cleared list would show as 0.
    EXPECT_EQ(qsip_list_size(&out->contacts), 2);
    EXPECT_EQ(conf.SipMessageConfig(nullptr), -1);
    qsip_message_free(out);
}
