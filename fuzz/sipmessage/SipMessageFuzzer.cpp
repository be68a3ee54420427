// Fuzz target of the SIP message model and the stack's way in: outside bytes are parsed, every
// reader runs over the result (typed fields, the shim over the unparsed headers, bodies), the
// message is printed, parsed again and printed again; then the same
// bytes enter a running stack as a datagram, whose answers go nowhere.
#include "platform/sipwire/sdp.h"
#include "platform/sipwire/sipwire.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Stands in for the network: the message is printed as a real sender would have to do, then
// discarded. An empty print returns -1, which reports a failed send to the stack.
int Drop(qsip_message* message, const char*, int)
{
    return qsip_message_to_text(message).empty() ? -1 : 0;
}

// The stack's time, moved by hand once per input, so timers never depend on how fast the fuzzer
// runs.
uint64_t g_now = 1000000;
uint64_t Now()
{
    return g_now;
}

// Values read are thrown away; the calls matter for what the sanitizers see. One text pointer
// serves all the printing calls and is freed only after a call that returned 0.
void ReadEverything(const qsip_message* m)
{
    qsip_message_get_method(m);
    qsip_message_get_status_code(m);
    char* text = nullptr;
    if (qsip_uri_to_str(qsip_message_get_uri(m), &text) == 0)
        qsip_free(text);
    for (qsip_from* f : {qsip_message_get_from(m), qsip_message_get_to(m)}) {
        qsip_from_get_displayname(f);
        qsip_from_get_tag(f);
        if (qsip_from_to_str(f, &text) == 0)
            qsip_free(text);
    }
    qsip_header* h = nullptr;
    // The lookup returns the position of the match, so the loop's ++pos resumes behind it; a match
    // at 2 continues from 3. Without that step the same header would be found forever.
    for (int pos = 0; (pos = qsip_message_header_get_byname(m, "expires", pos, &h)) >= 0; ++pos) {
    }
    qsip_param_header* p = nullptr;
    // These three getters share a signature and hand out a header that is freed here, whereas g
    // points into its parameter list and is not freed separately.
    for (auto get : {qsip_message_get_event, qsip_message_get_subscription_state, qsip_message_get_replaces})
        if (get(m, &p) == 0) {
            qsip_generic_param* g = nullptr;
            qsip_generic_param_get_byname(&p->gen_params, "expires", &g);
            if (qsip_param_header_to_str(p, &text) == 0)
                qsip_free(text);
            qsip_param_header_free(p);
        }
    // The cap of 64 bounds the work on a message that repeats the header many times.
    for (int i = 0; i < 64 && qsip_message_get_accept_contact(m, i, &p) == 0; ++i)
        qsip_param_header_free(p);
    qsip_from* id = nullptr;
    for (int i = 0; i < 64 && qsip_message_get_p_asserted_identity(m, i, &id) == 0; ++i)
        qsip_from_free(id);
    for (int i = 0; i < 64 && qsip_message_get_supported(m, i, &text) == 0; ++i)
        qsip_free(text);
    for (int i = 0; i < 64 && qsip_message_get_require(m, i, &text) == 0; ++i)
        qsip_free(text);
    if (qsip_content_type_to_str(qsip_message_get_content_type(m), &text) == 0)
        qsip_free(text);
    qsip_body* body = nullptr;
    for (int i = 0; i < 16 && qsip_message_get_body(m, i, &body) >= 0; ++i) {
        size_t length = 0;
        if (qsip_body_to_str(body, &text, &length) == 0)
            qsip_free(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs on the first input only; the stack then lives on, so its state carries over between
    // inputs.
    static bool started = [] {
        sipwire_set_clock(&Now);
        sipwire_init();
        sipwire_set_callback_send_sip_msg(&Drop);
        return true;
    }();
    (void)started;
    const char* text = reinterpret_cast<const char*>(data);

    qsip_message* m = nullptr;
    if (qsip_message_init(&m) == 0 && qsip_message_parse(m, text, size) == 0) {
        ReadEverything(m);
        std::string printed = qsip_message_to_text(m);
        qsip_message* again = nullptr;
        if (!printed.empty() && qsip_message_init(&again) == 0 &&
            qsip_message_parse(again, printed.data(), printed.size()) == 0) {
            ReadEverything(again);
            qsip_message_to_text(again);
        }
        qsip_message_free(again);
    }
    qsip_message_free(m);

    // The raw bytes go in even when the parse above failed, so the stack's own rejection path runs
    // too.
    sipwire_handle_incoming_message(text, size, 0, "127.0.0.1", 5080);
    g_now += 40000;  // every transaction of this input ends before the next one
    // Time has already moved, for the first input from 1000000 to 1040000, so timers due by then
    // can fire in this turn.
    sipwire_execute();
    while (sipwire_event* e = sipwire_event_get()) {
        // New requests get a final 486, so their transactions are not left waiting for an answer
        // from the application.
        if (e->type == SIPWIRE_MESSAGE_NEW || e->type == SIPWIRE_CALL_INVITE) {
            qsip_message* answer = nullptr;
            if (sipwire_message_build_response(&answer, 486, e->tid) == 0)
                sipwire_message_send_response(e->tid, answer);
        }
        sipwire_event_free(e);
    }
    return 0;
}
