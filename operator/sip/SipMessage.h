// The message helpers that the operator's registrar and proxy share, over libosip2's parser: an
// owned message, its text, and the start of an answer to a request.
#pragma once

#include <osipparser2/osip_parser.h>

#include <string>

namespace mirelpeers {

// Owns one parsed message.
struct Message
{
    osip_message_t* msg = nullptr;
    Message() { osip_message_init(&msg); }
    ~Message() { osip_message_free(msg); }
};

inline std::string ToText(osip_message_t* msg)
{
    char* text = nullptr;
    size_t length = 0;
    if (osip_message_to_str(msg, &text, &length) != 0 || !text)
        return std::string();
    std::string out(text, length);
    osip_free(text);
    return out;
}

// A response to `request` with its Via, From, To (tagged), Call-ID and CSeq.
inline bool StartResponse(osip_message_t* request, int code, Message* response)
{
    osip_message_t* r = response->msg;
    osip_message_set_version(r, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(r, code);
    osip_message_set_reason_phrase(r, osip_strdup(osip_message_get_reason(code)));
    for (int i = 0; i < osip_list_size(&request->vias); ++i) {
        osip_via_t* via = nullptr;
        if (osip_via_clone(static_cast<osip_via_t*>(osip_list_get(&request->vias, i)), &via) != 0)
            return false;
        osip_list_add(&r->vias, via, -1);
    }
    if (!request->from || !request->to || !request->call_id || !request->cseq)
        return false;
    if (osip_from_clone(request->from, &r->from) != 0 || osip_to_clone(request->to, &r->to) != 0 ||
        osip_call_id_clone(request->call_id, &r->call_id) != 0 ||
        osip_cseq_clone(request->cseq, &r->cseq) != 0)
        return false;
    osip_generic_param_t* tag = nullptr;
    if (osip_to_get_tag(r->to, &tag) != 0)
        osip_to_set_tag(r->to, osip_strdup("reg1"));
    osip_message_set_content_length(r, "0");
    return true;
}

}  // namespace mirelpeers
