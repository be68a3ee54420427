// The message model: real messages parse and print back to a message with the same fields, bad
// texts are refused, and the shim types the headers libosip2 leaves unparsed.
#include "platform/sipwire/qsip.h"
#include "platform/sipwire/sdp.h"
#include "tests/platform/sipwire/SipTestPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using siptest::StackPeer;

// The texts below end their lines with a bare LF, while SIP requires CRLF, so they go through here
// before they are parsed.
std::string Crlf(const std::string& text)
{
    return StackPeer::Crlf(text);
}

// Owns one message for the length of a test. A text that the parser refuses leaves `m` null, so a
// test checks `m` before using its fields.
struct Parsed
{
    qsip_message* m = nullptr;
    explicit Parsed(const std::string& text)
    {
        qsip_message_init(&m);
        if (qsip_message_parse(m, text.data(), text.size()) != 0) {
            qsip_message_free(m);
            m = nullptr;
        }
    }
    ~Parsed() { qsip_message_free(m); }
};

std::string Print(qsip_message* m)
{
    return qsip_message_to_text(m);
}

std::string Param(const qsip_list* params, const char* name)
{
    qsip_generic_param* p = nullptr;
    if (qsip_generic_param_get_byname(params, name, &p) != 0)
        return "<none>";
    return p->gvalue ? p->gvalue : "";
}

// The display name is quoted and the Authorization value is full of commas and quotes, which must
// come through parsing and printing unchanged.
const char* const kRegister =
    "REGISTER sip:mirel.test SIP/2.0\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5070;rport;branch=z9hG4bK1\n"
    "From: \"Alice\" <sip:alice@mirel.test>;tag=a1\n"
    "To: <sip:alice@mirel.test>\n"
    "Call-ID: c1@127.0.0.1\n"
    "CSeq: 2 REGISTER\n"
    "Contact: <sip:alice@127.0.0.1:5070>\n"
    "Authorization: Digest username=\"alice\", realm=\"mirel.test\", nonce=\"n1\", uri=\"sip:mirel.test\", "
    "response=\"0123456789abcdef0123456789abcdef\", algorithm=MD5, qop=auth, nc=00000001, cnonce=\"c\"\n"
    "Expires: 3600\n"
    "User-Agent: test agent\n"
    "Content-Length: 0\n\n";

// The Content-Length of 132 counts the body after Crlf() has made each of its eight line ends two
// bytes long; with bare LF it would be 124. Whoever edits the SDP must adapt it. Supported stands
// on two lines, and Accept-Contact has one comma between entries and another inside quotes, which
// the tests of the typed getters rely on.
const char* const kInvite =
    "INVITE sip:bob@mirel.test SIP/2.0\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5070;branch=z9hG4bK2\n"
    "From: <sip:alice@mirel.test>;tag=a2\n"
    "To: \"Bob\" <sip:bob@mirel.test>\n"
    "Call-ID: c2\n"
    "CSeq: 1 INVITE\n"
    "Contact: <sip:alice@127.0.0.1:5070>\n"
    "Supported: timer, 100rel\n"
    "Supported: replaces\n"
    "Require: precondition\n"
    "Accept-Contact: *;+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.mmtel\";explicit, "
    "*;audio;+sip.instance=\"<urn:a,b>\"\n"
    "P-Asserted-Identity: \"Alice A\" <sip:alice@mirel.test>, <tel:+15551234>\n"
    "Replaces: 98732@host;to-tag=r33th4x0r;from-tag=ff87ff\n"
    "Content-Type: application/sdp\n"
    "Content-Length: 132\n\n"
    "v=0\n"
    "o=alice 1 1 IN IP4 127.0.0.1\n"
    "s=-\n"
    "c=IN IP4 127.0.0.1\n"
    "t=0 0\n"
    "m=audio 10500 RTP/AVP 0 8 101\n"
    "a=rtpmap:0 PCMU/8000\n"
    "a=sendrecv\n";

// The body has no line end, so its 57 bytes are the same before and after Crlf(). Event appears
// only in its compact form "o".
const char* const kNotify =
    "NOTIFY sip:alice@127.0.0.1:5070 SIP/2.0\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bK3\n"
    "From: <sip:bob@mirel.test>;tag=b3\n"
    "To: <sip:alice@mirel.test>;tag=a3\n"
    "Call-ID: c3\n"
    "CSeq: 7 NOTIFY\n"
    "o: presence;id=42\n"
    "Subscription-State: terminated;reason=timeout;retry-after=30\n"
    "Content-Type: application/pidf+xml\n"
    "Content-Length: 57\n\n"
    "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\"></presence>";

// Compact names, two Vias on one line, an escaped user part, a quoted display name with an escaped
// quote, a folded header and odd spacing.
const char* const kTorture =
    "OPTIONS sip:user;par=u%40example.net@example.com SIP/2.0\n"
    "v:  SIP/2.0/UDP 192.0.2.1:5060;branch=z9hG4bKkdjuw, SIP/2.0/TCP 192.0.2.2;branch=z9hG4bK2\n"
    "Max-Forwards: 70\n"
    "f: \"J Rosenberg \\\"\" <sip:jdrosen@example.com>\n"
    " ;tag=98asjd8\n"
    "t: sip:user@example.com\n"
    "i: wsinv.ndaksdj@192.0.2.1\n"
    "CSeq:   8   OPTIONS\n"
    "l: 0\n\n";

// The one response among the texts: it has a status code and no method.
const char* const kAnswer =
    "SIP/2.0 401 Unauthorized\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5070;rport=5070;received=127.0.0.1;branch=z9hG4bK1\n"
    "From: <sip:alice@mirel.test>;tag=a1\n"
    "To: <sip:alice@mirel.test>;tag=r1\n"
    "Call-ID: c1@127.0.0.1\n"
    "CSeq: 1 REGISTER\n"
    "WWW-Authenticate: Digest realm=\"mirel.test\", nonce=\"abc\", qop=\"auth\", algorithm=MD5\n"
    "Content-Length: 0\n\n";

}  // namespace

TEST(QsipMessage, RealMessagesPrintBackToTheSameFields)
{
    for (const char* text : {kRegister, kInvite, kNotify, kAnswer, kTorture}) {
        SCOPED_TRACE(text);
        Parsed first(Crlf(text));
        ASSERT_NE(first.m, nullptr);
        // The printed text is not compared with the source, since compact names, folding and
        // spacing may come out differently. Printing the reparsed message must give the same text
        // again, which shows that nothing was lost or changed on the way.
        std::string printed = Print(first.m);
        Parsed second(printed);
        ASSERT_NE(second.m, nullptr);
        EXPECT_EQ(Print(second.m), printed);
        EXPECT_EQ(qsip_message_get_status_code(first.m), qsip_message_get_status_code(second.m));
        // For kAnswer both methods are null, so this also requires that the comparison treats two
        // nulls as equal.
        EXPECT_EQ(qsip_strcasecmp(qsip_message_get_method(first.m), qsip_message_get_method(second.m)), 0);
        EXPECT_EQ(qsip_list_size(&first.m->bodies), qsip_list_size(&second.m->bodies));
    }
    Parsed torture(Crlf(kTorture));
    // Both Vias stand on one line in the source, separated by a comma, and must count as two.
    EXPECT_EQ(qsip_list_size(&torture.m->vias), 2);
    // The tag stands on the folded continuation line, so it is found only if the fold is joined to
    // the From header.
    EXPECT_STREQ(qsip_from_get_tag(qsip_message_get_from(torture.m)), "98asjd8");
    EXPECT_STREQ(torture.m->cseq->number, "8");
    Parsed answer(Crlf(kAnswer));
    EXPECT_EQ(qsip_message_get_method(answer.m), nullptr);
    EXPECT_EQ(qsip_message_get_status_code(answer.m), 401);
    Parsed request(Crlf(kRegister));
    // A request reports status 0 and a response a null method, so either value tells the two kinds
    // apart.
    EXPECT_EQ(qsip_message_get_status_code(request.m), 0);
    // The quotes stay part of the display name.
    EXPECT_STREQ(qsip_from_get_displayname(qsip_message_get_from(request.m)), "\"Alice\"");
    EXPECT_STREQ(qsip_from_get_tag(qsip_message_get_from(request.m)), "a1");
    qsip_header* h = nullptr;
    // The name is matched without regard to case. Any result from 0 up means found, and -1 means
    // that there is no such header.
    ASSERT_GE(qsip_message_header_get_byname(request.m, "user-agent", 0, &h), 0);
    EXPECT_STREQ(h->hvalue, "test agent");
    EXPECT_EQ(qsip_message_header_get_byname(request.m, "subject", 0, &h), -1);
}

TEST(QsipMessage, RefusesTextsThatAreNotSipMessages)
{
    // Nothing at all, a line that is no start line, a request line without URI and version, and a
    // status that is not a number. The line ends are already CRLF, so Crlf() is not used.
    const char* const bad[] = {
        "",
        "hello",
        "INVITE\r\n\r\n",
        "SIP/2.0 abc Nope\r\n\r\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        qsip_message* m = nullptr;
        ASSERT_EQ(qsip_message_init(&m), 0);
        EXPECT_EQ(qsip_message_parse(m, text, std::strlen(text)), -1);
        // A refused parse leaves the message with the caller, who still has to free it.
        qsip_message_free(m);
    }
}

TEST(QsipMessage, ShimTypesTheUnparsedHeaders)
{
    Parsed invite(Crlf(kInvite));
    ASSERT_NE(invite.m, nullptr);

    char* tag = nullptr;
    std::string tags;
    // The index counts values and not header lines: "timer, 100rel" holds 0 and 1, and "replaces"
    // on the second line is 2. Index 3 returns non-zero and ends the loop.
    for (int i = 0; qsip_message_get_supported(invite.m, i, &tag) == 0; ++i) {
        tags += std::string(tag) + "|";
        // Each getter of this kind hands out an object that the caller frees: strings with
        // qsip_free, parameter headers and addresses with their own functions.
        qsip_free(tag);
    }
    EXPECT_EQ(tags, "timer|100rel|replaces|");
    ASSERT_EQ(qsip_message_get_require(invite.m, 0, &tag), 0);
    EXPECT_STREQ(tag, "precondition");
    qsip_free(tag);

    qsip_param_header* entry = nullptr;
    ASSERT_EQ(qsip_message_get_accept_contact(invite.m, 0, &entry), 0);
    EXPECT_STREQ(entry->value, "*");
    // The value is given as it was sent, with its quotes and with %3A not decoded.
    EXPECT_EQ(Param(&entry->gen_params, "+g.3gpp.icsi-ref"), "\"urn%3Aurn-7%3A3gpp-service.ims.icsi.mmtel\"");
    EXPECT_EQ(Param(&entry->gen_params, "explicit"), "");
    qsip_param_header_free(entry);
    // A comma inside a quoted parameter does not split the entry.
    ASSERT_EQ(qsip_message_get_accept_contact(invite.m, 1, &entry), 0);
    EXPECT_EQ(Param(&entry->gen_params, "+sip.instance"), "\"<urn:a,b>\"");
    qsip_param_header_free(entry);
    // There are two entries. Had the quoted comma split the second one, index 2 would exist.
    EXPECT_EQ(qsip_message_get_accept_contact(invite.m, 2, &entry), -1);

    qsip_from* id = nullptr;
    // The second identity is a tel URI, which has a number and no user part, so the scheme is what
    // identifies it.
    ASSERT_EQ(qsip_message_get_p_asserted_identity(invite.m, 1, &id), 0);
    EXPECT_STREQ(id->url->scheme, "tel");
    qsip_from_free(id);
    ASSERT_EQ(qsip_message_get_p_asserted_identity(invite.m, 0, &id), 0);
    EXPECT_STREQ(id->url->username, "alice");
    qsip_from_free(id);

    qsip_param_header* replaces = nullptr;
    ASSERT_EQ(qsip_message_get_replaces(invite.m, &replaces), 0);
    // The value ends at the first semicolon, and the two tags that complete the dialog's identity
    // are found as parameters.
    EXPECT_STREQ(replaces->value, "98732@host");
    EXPECT_EQ(Param(&replaces->gen_params, "to-tag"), "r33th4x0r");
    EXPECT_EQ(Param(&replaces->gen_params, "from-tag"), "ff87ff");
    qsip_param_header_free(replaces);

    // The compact form "o" of Event, and Subscription-State with its parameters.
    Parsed notify(Crlf(kNotify));
    qsip_param_header* event = nullptr;
    ASSERT_EQ(qsip_message_get_event(notify.m, &event), 0);
    EXPECT_STREQ(event->value, "presence");
    EXPECT_EQ(Param(&event->gen_params, "id"), "42");
    qsip_param_header_free(event);
    qsip_param_header* state = nullptr;
    ASSERT_EQ(qsip_message_get_subscription_state(notify.m, &state), 0);
    EXPECT_STREQ(state->value, "terminated");
    EXPECT_EQ(Param(&state->gen_params, "reason"), "timeout");
    EXPECT_EQ(Param(&state->gen_params, "retry-after"), "30");
    char* text = nullptr;
    // The typed header prints back to the very text it was read from, with its parameters in the
    // same order.
    ASSERT_EQ(qsip_param_header_to_str(state, &text), 0);
    EXPECT_STREQ(text, "terminated;reason=timeout;retry-after=30");
    qsip_free(text);
    qsip_param_header_free(state);
    // An absent header gives -1, the same result as an index past the last value.
    EXPECT_EQ(qsip_message_get_event(invite.m, &event), -1);
    EXPECT_EQ(qsip_message_get_subscription_state(invite.m, &state), -1);
}

TEST(QsipMessage, HeadersAreSetAndReplacedButNeverWithLineBreaks)
{
    Parsed m(Crlf(kRegister));
    ASSERT_NE(m.m, nullptr);
    // If this were accepted, the text after the CRLF would be printed as a header line of its own.
    // Names are held to the same rule as values.
    EXPECT_EQ(qsip_message_set_header(m.m, "Subject", "a\r\nX-Injected: 1"), -1);
    EXPECT_EQ(qsip_message_set_header(m.m, "X-Ok\r\nX-Bad", "1"), -1);
    // Replacing must leave a single Expires: the checks below want the new value in the printed
    // text and 3600 gone from it.
    EXPECT_EQ(qsip_message_replace_header(m.m, "Expires", "0"), 0);
    ASSERT_EQ(qsip_message_set_supported(m.m, "path"), 0);
    ASSERT_EQ(qsip_message_set_accept(m.m, "application/pidf+xml"), 0);
    std::string printed = Print(m.m);
    EXPECT_EQ(printed.find("X-Injected"), std::string::npos);
    EXPECT_NE(printed.find("Expires: 0\r\n"), std::string::npos);
    EXPECT_EQ(printed.find("Expires: 3600"), std::string::npos);
    EXPECT_NE(printed.find("Supported: path\r\n"), std::string::npos);
    qsip_header* h = nullptr;
    ASSERT_GE(qsip_message_header_get_byname(m.m, "expires", 0, &h), 0);
    // A bare LF is refused like a CRLF. `h` refers to the header inside the message, so the
    // accepted change on the next line shows up in Print without another call.
    EXPECT_EQ(qsip_header_set_value(m.m, h, "60\nX: y"), -1);
    EXPECT_EQ(qsip_header_set_value(m.m, h, "60"), 0);
    EXPECT_NE(Print(m.m).find("Expires: 60\r\n"), std::string::npos);

    ASSERT_EQ(qsip_message_set_content_type(m.m, "text/plain"), 0);
    ASSERT_EQ(qsip_message_set_body(m.m, "hi", 2), 0);
    printed = Print(m.m);
    EXPECT_NE(printed.find("Content-Type: text/plain\r\n"), std::string::npos);
    Parsed back(printed);
    ASSERT_NE(back.m, nullptr);
    ASSERT_NE(back.m->content_length, nullptr);
    // The source said "Content-Length: 0" and nobody set it since, so the 2 comes from the body
    // that was attached.
    EXPECT_STREQ(back.m->content_length->value, "2");
    EXPECT_EQ(printed.substr(printed.size() - 2), "hi");
}

TEST(QsipSdp, MediaAndAttributesOfAnOffer)
{
    Parsed invite(Crlf(kInvite));
    // The body stays part of the message and is not freed here.
    qsip_body* body = nullptr;
    ASSERT_EQ(qsip_message_get_body(invite.m, 0, &body), 0);
    sdp_message_t* sdp = nullptr;
    ASSERT_EQ(sdp_message_init(&sdp), 0);
    ASSERT_EQ(sdp_message_parse(sdp, body->body), 0);
    auto* media = static_cast<sdp_media_t*>(sdp_list_get(&sdp->m_medias, 0));
    ASSERT_NE(media, nullptr);
    EXPECT_STREQ(media->m_media, "audio");
    EXPECT_STREQ(media->m_port, "10500");
    std::string attributes;
    // sdp_list_get returns null past the last element, which ends the loop. An attribute without a
    // value has a null a_att_value, so "a=sendrecv" is recorded as "sendrecv=".
    for (int i = 0; auto* a = static_cast<sdp_attribute_t*>(sdp_list_get(&media->a_attributes, i)); ++i)
        attributes += std::string(a->a_att_field) + "=" + (a->a_att_value ? a->a_att_value : "") + "|";
    EXPECT_EQ(attributes, "rtpmap=0 PCMU/8000|sendrecv=|");
    // The offer has a single media line, so the second position is empty.
    EXPECT_EQ(sdp_list_get(&sdp->m_medias, 1), nullptr);
    sdp_message_free(sdp);

    // Refused or not, no text makes the parser read past its end (the last one, a media line ending
    // in a bare LF, did; the sanitizer build shows it).
    for (const char* text : {"not sdp",
                             "v=0\x0d\x0ao=a 1 1 INu R1 1 IN I.P4 71\x0d\x0at=0 0\x0d\x0am=cudio "
                             "1\xcb\xca\xcf\xcf\xdf\xad\xbb\xaf/AVP !!!TP/:VP\x0a"}) {
        // The result of the parse is not looked at, since this loop is about reading within
        // bounds. The object is freed either way, as parsing does not take it over.
        sdp_message_t* bad = nullptr;
        sdp_message_init(&bad);
        sdp_message_parse(bad, text);
        sdp_message_free(bad);
    }
    // Here the result counts: a text without any SDP line must be reported as an error.
    sdp_message_t* bad = nullptr;
    sdp_message_init(&bad);
    EXPECT_NE(sdp_message_parse(bad, "not sdp"), 0);
    sdp_message_free(bad);
}
