// The SDP parser of the stack: libosip2's sdp_message_t (sdp_message_init, sdp_message_parse,
// sdp_message_free, and its readers of media, attributes and connections), plus the list reader the
// callers walk media and attributes with. sdp_message_parse (text, 0 when it parses) goes through
// this library first, which keeps libosip2's parser from reading past the end of the text.
#pragma once

#include <osipparser2/sdp_message.h>

// Element pos of an SDP list (media of a session, attributes of a media), or null.
void* sdp_list_get(const osip_list_t* list, int pos);
