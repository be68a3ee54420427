// The message model: thin calls over libosip2's parser and printer, and the shim that reads the
// headers libosip2 leaves unparsed (Event, Subscription-State, Accept-Contact, Supported, Require,
// P-Asserted-Identity, Replaces) into typed values.
#include "platform/sipwire/qsip.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// libosip2's own trace would go to standard error; it is switched off (the stack logs what it
// drops and why).
void NoTrace(const char*, int, osip_trace_level_t, const char*, va_list) {}

// Concurrent first callers are held by call_once until the lambda has finished, so a caller of
// this function goes on only with a ready parser. Later calls cost little, which is why entry
// points such as qsip_message_init and qsip_message_parse can call it each time.
void EnsureParser()
{
    static std::once_flag once;
    std::call_once(once, [] {
        osip_trace_initialize_func(END_TRACE_LEVEL, &NoTrace);
        // Tracing is turned off level by level before parser_init runs, so that parser set-up is
        // already silent.
        for (int level = 0; level < END_TRACE_LEVEL; ++level)
            osip_trace_disable_level(static_cast<osip_trace_level_t>(level));
        parser_init();
    });
}

// Gives libosip2 a copy from its own allocator, which it can later release with osip_free. Null
// stays null, which keeps a missing value distinct from an empty one.
char* Dup(const char* text)
{
    return text ? osip_strdup(text) : nullptr;
}

std::string Trim(const std::string& text)
{
    // CR and LF count as blanks here, so the line breaks of a folded header value disappear at
    // either end of an entry. Text made only of blanks comes back empty, which callers use as
    // their test for a missing entry.
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// Splits a header value at sep outside quotes and angle brackets.
std::vector<std::string> SplitOutside(const std::string& text, char sep)
{
    // With sep as a comma, the text a,"b,c",d gives three parts: a, then "b,c" with its quotes,
    // then d. Parts are neither trimmed nor filtered. At least one part comes back even for empty
    // text, so a caller may read element 0 without checking.
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    int angle = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            current += c;
            // A backslash inside quotes takes the next character with it, so an escaped quote does
            // not end the quoted text. A quote that is never closed leaves the rest of the text in
            // the last part.
            if (c == '\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '<')
            ++angle;
        else if (c == '>' && angle > 0)
            --angle;
        if (c == sep && angle == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.push_back(current);
    return parts;
}

// Every comma-separated entry of every unparsed header named name (or its compact form).
std::vector<std::string> ListEntries(const qsip_message* message, const char* name, const char* compact)
{
    // Entries are numbered across headers in message order. A Supported header with "100rel,
    // timer" followed by a k header with "path" gives 100rel at 0, timer at 1 and path at 2.
    // Callers use that index as their pos argument.
    std::vector<std::string> entries;
    if (!message)
        return entries;
    for (int i = 0; !osip_list_eol(&message->headers, i); ++i) {
        auto* h = static_cast<osip_header_t*>(osip_list_get(&message->headers, i));
        if (!h || !h->hname || !h->hvalue)
            continue;
        if (osip_strcasecmp(h->hname, name) != 0 && !(compact && osip_strcasecmp(h->hname, compact) == 0))
            continue;
        for (const std::string& part : SplitOutside(h->hvalue, ',')) {
            std::string t = Trim(part);
            // Empty entries take no position: "a,,b" yields a at 0 and b at 1.
            if (!t.empty())
                entries.push_back(t);
        }
    }
    return entries;
}

// Unlike ListEntries, this returns the raw value of the first match without splitting at commas.
// The pointer refers to text owned by the message, so it must not be freed and is valid only while
// that header stays unchanged.
const char* FirstValue(const qsip_message* message, const char* name, const char* compact)
{
    if (!message)
        return nullptr;
    for (int i = 0; !osip_list_eol(&message->headers, i); ++i) {
        auto* h = static_cast<osip_header_t*>(osip_list_get(&message->headers, i));
        if (h && h->hname && h->hvalue &&
            (osip_strcasecmp(h->hname, name) == 0 || (compact && osip_strcasecmp(h->hname, compact) == 0)))
            return h->hvalue;
    }
    return nullptr;
}

// Takes the result of FirstValue directly, so a null text means the header is absent. The output
// is cleared first, and the caller finds null rather than an old pointer after that failure.
int ParamHeaderFrom(const char* text, qsip_param_header** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    return text ? qsip_param_header_parse(text, out) : -1;
}

// Shared by the Supported and Require readers. Callers walk the tags by raising pos from 0 until
// -1 comes back. Each call collects the whole list again, and the tag handed out is a copy
// independent of the message.
int OptionTag(const qsip_message* message, const char* name, const char* compact, int pos, char** tag)
{
    if (!tag || pos < 0)
        return -1;
    *tag = nullptr;
    std::vector<std::string> entries = ListEntries(message, name, compact);
    // The cast to an unsigned type is sound because negative positions were rejected above.
    if (static_cast<size_t>(pos) >= entries.size())
        return -1;
    *tag = osip_strdup(entries[pos].c_str());
    return *tag ? 0 : -1;
}

}  // namespace

void qsip_library_init()
{
    EnsureParser();
}

int qsip_message_init(qsip_message** message)
{
    EnsureParser();
    if (!message)
        return -1;
    return osip_message_init(message) == OSIP_SUCCESS ? 0 : -1;
}

// On failure the message is not freed here; it still belongs to the caller, who releases it with
// qsip_message_free.
int qsip_message_parse(qsip_message* message, const char* text, size_t length)
{
    EnsureParser();
    if (!message || !text || length == 0)
        return -1;
    return osip_message_parse(message, text, length) == OSIP_SUCCESS ? 0 : -1;
}

int qsip_message_to_str(qsip_message* message, char** text, size_t* length)
{
    if (!message || !text)
        return -1;
    size_t len = 0;
    *text = nullptr;
    if (osip_message_to_str(message, text, &len) != OSIP_SUCCESS || !*text)
        return -1;
    // The length is optional for the caller, but a body may contain NUL bytes, so the text alone
    // does not always tell where the message ends.
    if (length)
        *length = len;
    return 0;
}

std::string qsip_message_to_text(qsip_message* message)
{
    char* text = nullptr;
    size_t length = 0;
    if (qsip_message_to_str(message, &text, &length) != 0)
        return std::string();
    // Built from pointer and length, so that a NUL byte in a body does not cut the string short.
    // The library's buffer is released once its bytes are copied.
    std::string out(text, length);
    osip_free(text);
    return out;
}

void qsip_message_free(qsip_message* message)
{
    if (message)
        osip_message_free(message);
}

int qsip_message_clone(const qsip_message* message, qsip_message** copy)
{
    if (!message || !copy)
        return -1;
    return osip_message_clone(message, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_free(void* text)
{
    if (text)
        osip_free(text);
}

const char* qsip_message_get_method(const qsip_message* message)
{
    return message ? message->sip_method : nullptr;
}

int qsip_message_get_status_code(const qsip_message* message)
{
    return message ? message->status_code : 0;
}

qsip_uri* qsip_message_get_uri(const qsip_message* message)
{
    return message ? message->req_uri : nullptr;
}

qsip_from* qsip_message_get_from(const qsip_message* message)
{
    return message ? message->from : nullptr;
}

qsip_to* qsip_message_get_to(const qsip_message* message)
{
    return message ? message->to : nullptr;
}

// To visit all headers of one name, pass the returned position plus one as the next pos. With
// matches at 1 and 4, pos 0 returns 1, pos 2 returns 4 and pos 5 returns -1. The header handed out
// still belongs to the message.
int qsip_message_header_get_byname(const qsip_message* message, const char* name, int pos,
                                   qsip_header** header)
{
    if (!message || !name || !header || pos < 0)
        return -1;
    *header = nullptr;
    int found = osip_message_header_get_byname(message, name, pos, header);
    return found >= 0 && *header ? found : -1;
}

// A CR or LF would end the header line early in the printed message and let the rest be read as
// another header; a NUL would end the C string. The explicit length lets callers check raw bytes:
// three bytes a, NUL, b are reported, whereas strlen would stop after the a.
bool qsip_text_breaks_header(const char* value, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (value[i] == '\r' || value[i] == '\n' || value[i] == '\0')
            return true;
    return false;
}

int qsip_message_set_header(qsip_message* message, const char* name, const char* value)
{
    EnsureParser();
    if (!message || !name || !value || !*name)
        return -1;
    if (qsip_text_breaks_header(value, std::strlen(value)) ||
        qsip_text_breaks_header(name, std::strlen(name)))
        return -1;
    // libosip2 takes the name and value as writable text, so it gets private copies and the
    // caller's constants stay untouched.
    std::string n(name), v(value);
    int rc = osip_message_set_multiple_header(message, &n[0], &v[0]);
    // In libosip2 the value 2 marks a message as modified, the same mark that
    // osip_message_force_update sets. The printer then builds the text anew instead of handing
    // back a cached copy.
    message->message_property = 2;
    return rc == OSIP_SUCCESS ? 0 : -1;
}

int qsip_message_replace_header(qsip_message* message, const char* name, const char* value)
{
    if (!message || !name)
        return -1;
    // The loop has no increment of its own, because removing entry i moves the next one into its
    // place. With matches at 0 and 1, both are removed while i stays 0. Only the unparsed list is
    // searched; typed fields of the message are not touched.
    for (int i = 0; !osip_list_eol(&message->headers, i);) {
        auto* h = static_cast<osip_header_t*>(osip_list_get(&message->headers, i));
        if (h && h->hname && osip_strcasecmp(h->hname, name) == 0) {
            // The list only unlinks the element, so the header has to be freed separately.
            osip_list_remove(&message->headers, i);
            osip_header_free(h);
        } else {
            ++i;
        }
    }
    // Marked here too, since the removals alone already change what must be printed.
    message->message_property = 2;
    return qsip_message_set_header(message, name, value);
}

// Changes the header in place, so its position in the list and other pointers to it stay valid,
// though pointers to its old value do not. The message is passed only to be marked as modified and
// may be null.
int qsip_header_set_value(qsip_message* message, qsip_header* header, const char* value)
{
    if (!header || !value || qsip_text_breaks_header(value, std::strlen(value)))
        return -1;
    osip_free(header->hvalue);
    header->hvalue = osip_strdup(value);
    if (message)
        message->message_property = 2;
    return 0;
}

int qsip_message_set_accept(qsip_message* message, const char* value)
{
    return qsip_message_set_header(message, "Accept", value);
}

int qsip_message_set_supported(qsip_message* message, const char* value)
{
    return qsip_message_set_header(message, "Supported", value);
}

qsip_content_type* qsip_message_get_content_type(const qsip_message* message)
{
    return message ? message->content_type : nullptr;
}

int qsip_message_set_content_type(qsip_message* message, const char* value)
{
    if (!message || !value)
        return -1;
    // libosip2 refuses a second Content-Type while the field is filled, so the old one is freed
    // and the field cleared before the new value is parsed.
    if (message->content_type) {
        osip_content_type_free(message->content_type);
        message->content_type = nullptr;
    }
    return qsip_message_set_header(message, "Content-Type", value);
}

int qsip_message_set_body(qsip_message* message, const char* body, size_t length)
{
    if (!message || (!body && length))
        return -1;
    // The old bodies are freed together with their list nodes, and the list is then initialised
    // again as an empty one for the new body.
    osip_list_special_free(&message->bodies, reinterpret_cast<void (*)(void*)>(&osip_body_free));
    osip_list_init(&message->bodies);
    // As with Content-Type, the field must be empty before libosip2 accepts a new Content-Length.
    if (message->content_length) {
        osip_content_length_free(message->content_length);
        message->content_length = nullptr;
    }
    message->message_property = 2;
    // A length of 0 adds no body but still writes a Content-Length of 0, which is how a caller
    // removes the body.
    if (length && osip_message_set_body(message, body, length) != OSIP_SUCCESS)
        return -1;
    std::string len = std::to_string(length);
    return osip_message_set_content_length(message, len.c_str()) == OSIP_SUCCESS ? 0 : -1;
}

// The body handed out belongs to the message; a caller that needs it for longer takes a copy with
// qsip_body_clone.
int qsip_message_get_body(const qsip_message* message, int pos, qsip_body** body)
{
    if (!message || !body || pos < 0)
        return -1;
    *body = static_cast<qsip_body*>(osip_list_get(&message->bodies, pos));
    return *body ? pos : -1;
}

int qsip_message_get_event(const qsip_message* message, qsip_param_header** event)
{
    // "o" is the compact form of Event, so either spelling is found, whichever comes first.
    return ParamHeaderFrom(FirstValue(message, "event", "o"), event);
}

int qsip_message_get_subscription_state(const qsip_message* message, qsip_param_header** state)
{
    return ParamHeaderFrom(FirstValue(message, "subscription-state", nullptr), state);
}

int qsip_message_get_replaces(const qsip_message* message, qsip_param_header** replaces)
{
    return ParamHeaderFrom(FirstValue(message, "replaces", nullptr), replaces);
}

int qsip_message_get_accept_contact(const qsip_message* message, int pos, qsip_param_header** entry)
{
    if (!entry || pos < 0)
        return -1;
    *entry = nullptr;
    std::vector<std::string> entries = ListEntries(message, "accept-contact", "a");
    if (static_cast<size_t>(pos) >= entries.size())
        return -1;
    return qsip_param_header_parse(entries[pos].c_str(), entry);
}

int qsip_message_get_p_asserted_identity(const qsip_message* message, int pos, qsip_from** identity)
{
    if (!identity || pos < 0)
        return -1;
    *identity = nullptr;
    // The split respects quotes, so a display name with a comma in it stays within one identity.
    std::vector<std::string> entries = ListEntries(message, "p-asserted-identity", nullptr);
    if (static_cast<size_t>(pos) >= entries.size())
        return -1;
    return qsip_from_parse(entries[pos].c_str(), identity);
}

int qsip_message_get_supported(const qsip_message* message, int pos, char** tag)
{
    return OptionTag(message, "supported", "k", pos, tag);
}

int qsip_message_get_require(const qsip_message* message, int pos, char** tag)
{
    return OptionTag(message, "require", nullptr, pos, tag);
}

// Traced with presence;id=7;early the value is presence, id gets the text 7, and early is stored
// with a null value. Semicolons inside quotes do not split, and the quotes stay part of the stored
// value. An empty value or an empty parameter, as in ";x", "a;;b" or "a;", fails the whole parse.
int qsip_param_header_parse(const char* text, qsip_param_header** header)
{
    if (!text || !header)
        return -1;
    *header = nullptr;
    std::vector<std::string> parts = SplitOutside(text, ';');
    std::string value = Trim(parts[0]);
    if (value.empty())
        return -1;
    auto* h = static_cast<qsip_param_header*>(osip_malloc(sizeof(qsip_param_header)));
    if (!h)
        return -1;
    h->value = osip_strdup(value.c_str());
    // The list is initialised before the first parameter is read, so that the early exits below
    // can release a half-built header with qsip_param_header_free.
    osip_list_init(&h->gen_params);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string p = Trim(parts[i]);
        if (p.empty()) {
            qsip_param_header_free(h);
            return -1;
        }
        size_t eq = p.find('=');
        // Without an equals sign eq is npos, and substr then takes the whole part as the name.
        // Only the first equals sign divides, so later ones remain in the value.
        std::string name = Trim(p.substr(0, eq));
        if (name.empty()) {
            qsip_param_header_free(h);
            return -1;
        }
        if (eq == std::string::npos) {
            qsip_generic_param_add(&h->gen_params, name.c_str(), nullptr);
        } else {
            // For "id=" this is an empty text, not null, so qsip_param_header_to_str prints the
            // equals sign again.
            std::string v = Trim(p.substr(eq + 1));
            qsip_generic_param_add(&h->gen_params, name.c_str(), v.c_str());
        }
    }
    *header = h;
    return 0;
}

// Writes the normal form without blanks around separators: "a ; b = 1" once parsed prints as
// a;b=1. A parameter with a null value is printed as its bare name.
int qsip_param_header_to_str(const qsip_param_header* header, char** text)
{
    if (!header || !text || !header->value)
        return -1;
    std::string out = header->value;
    for (int i = 0; !osip_list_eol(&header->gen_params, i); ++i) {
        auto* p = static_cast<qsip_generic_param*>(osip_list_get(&header->gen_params, i));
        out += ';';
        out += p->gname ? p->gname : "";
        if (p->gvalue) {
            out += '=';
            out += p->gvalue;
        }
    }
    *text = osip_strdup(out.c_str());
    return *text ? 0 : -1;
}

// Copies by printing and parsing again, so the copy shares no memory with the source. The copy
// pointer is tested before printing, because otherwise the printed text would be left without an
// owner.
int qsip_param_header_clone(const qsip_param_header* header, qsip_param_header** copy)
{
    char* text = nullptr;
    if (!copy || qsip_param_header_to_str(header, &text) != 0)
        return -1;
    int rc = qsip_param_header_parse(text, copy);
    osip_free(text);
    return rc;
}

void qsip_param_header_free(qsip_param_header* header)
{
    if (!header)
        return;
    osip_free(header->value);
    osip_generic_param_freelist(&header->gen_params);
    osip_free(header);
}

// The parameter found stays owned by the list and must not be freed by the caller. The name is
// copied because libosip2 asks for a writable one.
int qsip_generic_param_get_byname(const qsip_list* params, const char* name, qsip_generic_param** param)
{
    if (!params || !name || !param)
        return -1;
    *param = nullptr;
    std::string n(name);
    osip_generic_param_get_byname(const_cast<qsip_list*>(params), &n[0], param);
    return *param ? 0 : -1;
}

int qsip_generic_param_add(qsip_list* params, const char* name, const char* value)
{
    if (!params || !name)
        return -1;
    return osip_generic_param_add(params, Dup(name), Dup(value)) == OSIP_SUCCESS ? 0 : -1;
}

const char* qsip_from_get_displayname(const qsip_from* from)
{
    return from ? from->displayname : nullptr;
}

// A null name removes the display name. The text is stored as given, so any quotes it needs must
// already be in it.
int qsip_from_set_displayname(qsip_from* from, const char* name)
{
    if (!from)
        return -1;
    osip_free(from->displayname);
    from->displayname = Dup(name);
    return 0;
}

// The tag text belongs to the header. A tag parameter without a value gives null, just like a
// missing tag.
const char* qsip_from_get_tag(const qsip_from* from)
{
    qsip_generic_param* tag = nullptr;
    if (!from || qsip_generic_param_get_byname(&from->gen_params, "tag", &tag) != 0)
        return nullptr;
    return tag->gvalue;
}

// A null list gives -1, while an empty one gives 0.
int qsip_list_size(const qsip_list* list)
{
    return list ? osip_list_size(list) : -1;
}

void* qsip_list_get(const qsip_list* list, int pos)
{
    return list && pos >= 0 ? osip_list_get(list, pos) : nullptr;
}

int qsip_list_add(qsip_list* list, void* element, int pos)
{
    return list ? osip_list_add(list, element, pos) : -1;
}

// Only unlinks the element; freeing it is left to the caller, who should fetch the pointer with
// qsip_list_get first.
int qsip_list_remove(qsip_list* list, int pos)
{
    return list && pos >= 0 ? osip_list_remove(list, pos) : -1;
}

int qsip_list_eol(const qsip_list* list, int pos)
{
    // A null list counts as already at its end, so the usual loop over positions stops before its
    // first step.
    return list ? osip_list_eol(list, pos) : 1;
}

int qsip_from_parse(const char* text, qsip_from** from)
{
    if (!text || !from)
        return -1;
    *from = nullptr;
    if (osip_from_init(from) != OSIP_SUCCESS)
        return -1;
    if (osip_from_parse(*from, text) != OSIP_SUCCESS) {
        // The half-filled value is freed here and the pointer cleared, so after a failure the
        // caller has nothing to release.
        osip_from_free(*from);
        *from = nullptr;
        return -1;
    }
    return 0;
}

int qsip_from_clone(const qsip_from* from, qsip_from** copy)
{
    return from && copy && osip_from_clone(from, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_from_free(qsip_from* from)
{
    if (from)
        osip_from_free(from);
}

int qsip_from_to_str(const qsip_from* from, char** text)
{
    return from && text && osip_from_to_str(from, text) == OSIP_SUCCESS ? 0 : -1;
}

int qsip_contact_clone(const qsip_contact* contact, qsip_contact** copy)
{
    return contact && copy && osip_contact_clone(contact, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_contact_free(qsip_contact* contact)
{
    if (contact)
        osip_contact_free(contact);
}

int qsip_contact_to_str(const qsip_contact* contact, char** text)
{
    return contact && text && osip_contact_to_str(contact, text) == OSIP_SUCCESS ? 0 : -1;
}

// Follows the same ownership rule as qsip_from_parse: success hands over a new URI to free with
// qsip_uri_free, and a failed parse leaves null.
int qsip_uri_parse(const char* text, qsip_uri** uri)
{
    if (!text || !uri)
        return -1;
    *uri = nullptr;
    if (osip_uri_init(uri) != OSIP_SUCCESS)
        return -1;
    if (osip_uri_parse(*uri, text) != OSIP_SUCCESS) {
        osip_uri_free(*uri);
        *uri = nullptr;
        return -1;
    }
    return 0;
}

int qsip_uri_clone(const qsip_uri* uri, qsip_uri** copy)
{
    return uri && copy && osip_uri_clone(uri, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_uri_free(qsip_uri* uri)
{
    if (uri)
        osip_uri_free(uri);
}

int qsip_uri_to_str(const qsip_uri* uri, char** text)
{
    return uri && text && osip_uri_to_str(uri, text) == OSIP_SUCCESS ? 0 : -1;
}

int qsip_header_clone(const qsip_header* header, qsip_header** copy)
{
    return header && copy && osip_header_clone(header, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_header_free(qsip_header* header)
{
    if (header)
        osip_header_free(header);
}

int qsip_header_to_str(const qsip_header* header, char** text)
{
    return header && text && osip_header_to_str(header, text) == OSIP_SUCCESS ? 0 : -1;
}

int qsip_content_type_to_str(const qsip_content_type* type, char** text)
{
    return type && text && osip_content_type_to_str(type, text) == OSIP_SUCCESS ? 0 : -1;
}

int qsip_body_clone(const qsip_body* body, qsip_body** copy)
{
    return body && copy && osip_body_clone(body, copy) == OSIP_SUCCESS ? 0 : -1;
}

void qsip_body_free(qsip_body* body)
{
    if (body)
        osip_body_free(body);
}

// The length is reported separately because a body can hold NUL bytes; text and length are meant
// to be used together.
int qsip_body_to_str(const qsip_body* body, char** text, size_t* length)
{
    size_t len = 0;
    if (!body || !text || osip_body_to_str(body, text, &len) != OSIP_SUCCESS)
        return -1;
    if (length)
        *length = len;
    return 0;
}

size_t qsip_strlen(const char* text)
{
    return text ? std::strlen(text) : 0;
}

int qsip_strcasecmp(const char* a, const char* b)
{
    // Inside this branch a == b can hold only when both are null, which counts as equal. Otherwise
    // the null side sorts first, even against an empty text.
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return osip_strcasecmp(a, b);
}

int qsip_strncasecmp(const char* a, const char* b, size_t n)
{
    // The null rule comes before n is looked at, so a null and a non-null text differ even when n
    // is 0.
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return osip_strncasecmp(a, b, n);
}
