// The SIP message model of sipwire (qsip_*): a SIP request or answer as libosip2's osip_message_t,
// with thin calls over its parser and printer and a small shim that types the headers libosip2
// keeps as plain text.
//
// Parsed and unparsed headers. A parsed message keeps each header in one of two places, and callers
// that copy headers between messages must know which:
//   - typed fields of the message: the request URI, From, To, Call-ID, CSeq, Via, Contact, Route,
//     Record-Route, Content-Type, Content-Length, Mime-Version, Accept, Accept-Encoding,
//     Accept-Language, Alert-Info, Call-Info, Error-Info, Allow, Content-Encoding, Authorization,
//     Proxy-Authorization, WWW-Authenticate, Proxy-Authenticate, Authentication-Info and
//     Proxy-Authentication-Info, and the bodies;
//   - the unparsed name-value list (`headers`, read with qsip_message_header_get_byname): every other
//     header, among them Expires, Min-Expires, User-Agent, Event, Subscription-State, Accept-Contact,
//     Supported, Require, P-Asserted-Identity and Replaces.
// The shim below reads the last six from the unparsed list into typed values on request
// (qsip_message_get_event ... qsip_message_get_replaces); it never moves them out of the list, so a
// printed message carries them as they were received.
//
// Results: 0 (or a position >= 0) is success, -1 a failure; nothing is thrown. Text handed out is
// allocated with the library's allocator and freed with qsip_free.
#pragma once

#include <osipparser2/osip_message.h>
#include <osipparser2/osip_parser.h>
#include <osipparser2/osip_port.h>

#include <cstddef>
#include <string>

typedef osip_message_t qsip_message;
typedef osip_header_t qsip_header;
typedef osip_generic_param_t qsip_generic_param;
typedef osip_list_t qsip_list;
typedef osip_uri_t qsip_uri;
typedef osip_from_t qsip_from;
typedef osip_to_t qsip_to;
typedef osip_contact_t qsip_contact;
typedef osip_body_t qsip_body;
typedef osip_content_type_t qsip_content_type;

// A header value followed by ";name=value" parameters: Event, Subscription-State, Accept-Contact
// entries and Replaces (whose value is the Call-ID, with to-tag and from-tag as parameters).
struct qsip_param_header
{
    char* value;
    osip_list_t gen_params;
};

// Sets up the parser once (every other call does it itself when needed).
void qsip_library_init();

// Whole messages.
int qsip_message_init(qsip_message** message);
// Parses length bytes of text (no terminator needed) into a message made by qsip_message_init.
int qsip_message_parse(qsip_message* message, const char* text, size_t length);
// Prints the message; *text is freed with qsip_free.
int qsip_message_to_str(qsip_message* message, char** text, size_t* length);
void qsip_message_free(qsip_message* message);
// The printed message as a string (empty when it does not print).
std::string qsip_message_to_text(qsip_message* message);
int qsip_message_clone(const qsip_message* message, qsip_message** copy);
void qsip_free(void* text);

// Method of a request (null in an answer), status code of an answer (0 in a request).
const char* qsip_message_get_method(const qsip_message* message);
int qsip_message_get_status_code(const qsip_message* message);
qsip_uri* qsip_message_get_uri(const qsip_message* message);
qsip_from* qsip_message_get_from(const qsip_message* message);
qsip_to* qsip_message_get_to(const qsip_message* message);

// Unparsed headers: the first header named name (any case) at or after position pos; its position,
// or -1 when there is none.
int qsip_message_header_get_byname(const qsip_message* message, const char* name, int pos,
                                   qsip_header** header);
// Adds a header. Names that libosip2 types are parsed into their field; -1 when the value does not
// parse or holds CR, LF or NUL.
int qsip_message_set_header(qsip_message* message, const char* name, const char* value);
// Removes every unparsed header of that name, then adds the new one.
int qsip_message_replace_header(qsip_message* message, const char* name, const char* value);
// Replaces the value of one unparsed header (0; -1 for CR, LF or NUL in the value).
int qsip_header_set_value(qsip_message* message, qsip_header* header, const char* value);
int qsip_message_set_accept(qsip_message* message, const char* value);
int qsip_message_set_supported(qsip_message* message, const char* value);
// The Content-Type field, or null.
qsip_content_type* qsip_message_get_content_type(const qsip_message* message);
int qsip_message_set_content_type(qsip_message* message, const char* value);
// Sets the only body (replacing any) and the Content-Length.
int qsip_message_set_body(qsip_message* message, const char* body, size_t length);
// The body at pos, or -1.
int qsip_message_get_body(const qsip_message* message, int pos, qsip_body** body);

// The shim over the unparsed list. Each fills a new value (freed with qsip_param_header_free or
// qsip_from_free) and returns 0, or -1 when the header is missing or does not parse.
int qsip_message_get_event(const qsip_message* message, qsip_param_header** event);
int qsip_message_get_subscription_state(const qsip_message* message, qsip_param_header** state);
int qsip_message_get_replaces(const qsip_message* message, qsip_param_header** replaces);
// Entry pos of all Accept-Contact headers together (a header may hold a comma list).
int qsip_message_get_accept_contact(const qsip_message* message, int pos, qsip_param_header** entry);
// Entry pos of all P-Asserted-Identity headers together.
int qsip_message_get_p_asserted_identity(const qsip_message* message, int pos, qsip_from** identity);
// Option tag pos of all Supported (or Require) headers together; *tag is freed with qsip_free.
int qsip_message_get_supported(const qsip_message* message, int pos, char** tag);
int qsip_message_get_require(const qsip_message* message, int pos, char** tag);

int qsip_param_header_parse(const char* text, qsip_param_header** header);
int qsip_param_header_to_str(const qsip_param_header* header, char** text);
int qsip_param_header_clone(const qsip_param_header* header, qsip_param_header** copy);
void qsip_param_header_free(qsip_param_header* header);

// Parameters by name (any case) in a parameter list; 0 and *param, or -1.
int qsip_generic_param_get_byname(const qsip_list* params, const char* name, qsip_generic_param** param);
// Adds a parameter (the texts are copied; value may be null).
int qsip_generic_param_add(qsip_list* params, const char* name, const char* value);

// Display names of From, To, Contact and P-Asserted-Identity values (null when none).
const char* qsip_from_get_displayname(const qsip_from* from);
int qsip_from_set_displayname(qsip_from* from, const char* name);
// A tag parameter of From or To, or null.
const char* qsip_from_get_tag(const qsip_from* from);

// Lists.
int qsip_list_size(const qsip_list* list);
void* qsip_list_get(const qsip_list* list, int pos);
int qsip_list_add(qsip_list* list, void* element, int pos);
int qsip_list_remove(qsip_list* list, int pos);
int qsip_list_eol(const qsip_list* list, int pos);

// Clone, free and text form of each header kind, URIs and bodies.
int qsip_from_parse(const char* text, qsip_from** from);
int qsip_from_clone(const qsip_from* from, qsip_from** copy);
void qsip_from_free(qsip_from* from);
int qsip_from_to_str(const qsip_from* from, char** text);
int qsip_contact_clone(const qsip_contact* contact, qsip_contact** copy);
void qsip_contact_free(qsip_contact* contact);
int qsip_contact_to_str(const qsip_contact* contact, char** text);
int qsip_uri_parse(const char* text, qsip_uri** uri);
int qsip_uri_clone(const qsip_uri* uri, qsip_uri** copy);
void qsip_uri_free(qsip_uri* uri);
int qsip_uri_to_str(const qsip_uri* uri, char** text);
int qsip_header_clone(const qsip_header* header, qsip_header** copy);
void qsip_header_free(qsip_header* header);
int qsip_header_to_str(const qsip_header* header, char** text);
int qsip_content_type_to_str(const qsip_content_type* type, char** text);
int qsip_body_clone(const qsip_body* body, qsip_body** copy);
void qsip_body_free(qsip_body* body);
int qsip_body_to_str(const qsip_body* body, char** text, size_t* length);

// Text helpers that accept null (a null text has length 0 and sorts first).
size_t qsip_strlen(const char* text);
int qsip_strcasecmp(const char* a, const char* b);
int qsip_strncasecmp(const char* a, const char* b, size_t n);

// True when value holds CR, LF or NUL within its first length bytes (a header value must not).
bool qsip_text_breaks_header(const char* value, size_t length);
