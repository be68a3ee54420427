// Loading the rule table and matching patterns: method, Accept-Contact, Contact, Content-Type,
// User-Agent and the SDP media of the body, each compared as a case-insensitive prefix.
#include "components/callsig/CIFC.h"

#include "platform/sipwire/sdp.h"
#include "xml/CXML.h"

#include <cstdio>
#include <cstring>

namespace CALLSIG {

namespace {

// text starts with prefix, without regard to letter case (a null prefix always passes).
bool StartsWith(const char* text, const char* prefix)
{
    if (!prefix)
        return true;
    if (!text)
        return false;
    size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && qsip_strncasecmp(text, prefix, n) == 0;
}

bool ParamsMatch(const qsip_list* pattern, const qsip_list* incoming)
{
    if (!pattern || qsip_list_size(pattern) <= 0)
        return true;
    if (!incoming || qsip_list_size(incoming) <= 0)
        return false;
    for (int i = 0; !qsip_list_eol(pattern, i); ++i) {
        auto* p = static_cast<qsip_generic_param*>(qsip_list_get(pattern, i));
        qsip_generic_param* found = nullptr;
        if (!p || !p->gname || qsip_generic_param_get_byname(incoming, p->gname, &found) != 0)
            return false;
        if (p->gvalue && (!found->gvalue || !StartsWith(found->gvalue, p->gvalue)))
            return false;
    }
    return true;
}

bool AcceptContactMatches(const qsip_message* pattern, const qsip_message* message)
{
    qsip_param_header* want = nullptr;
    for (int i = 0; qsip_message_get_accept_contact(pattern, i, &want) == 0; ++i) {
        bool ok = false;
        qsip_param_header* have = nullptr;
        for (int j = 0; qsip_message_get_accept_contact(message, j, &have) == 0; ++j) {
            bool taken = StartsWith(have->value, want->value);
            if (taken)
                ok = ParamsMatch(&want->gen_params, &have->gen_params);
            qsip_param_header_free(have);
            if (taken)
                break;
        }
        qsip_param_header_free(want);
        if (!ok)
            return false;
    }
    return true;
}

bool ContactsMatch(const qsip_message* pattern, const qsip_message* message)
{
    for (int i = 0; !qsip_list_eol(&pattern->contacts, i); ++i) {
        auto* want = static_cast<qsip_contact*>(qsip_list_get(&pattern->contacts, i));
        bool found = false;
        for (int j = 0; !found && !qsip_list_eol(&message->contacts, j); ++j) {
            auto* have = static_cast<qsip_contact*>(qsip_list_get(&message->contacts, j));
            found = ParamsMatch(&want->gen_params, &have->gen_params);
        }
        if (!found)
            return false;
    }
    return true;
}

bool ContentTypeMatches(const qsip_content_type* want, const qsip_content_type* have)
{
    if (!want)
        return true;
    return have && StartsWith(have->type, want->type) && StartsWith(have->subtype, want->subtype) &&
           ParamsMatch(&want->gen_params, &have->gen_params);
}

bool UserAgentMatches(const qsip_message* pattern, const qsip_message* message)
{
    qsip_header* want = nullptr;
    if (qsip_message_header_get_byname(pattern, "user-agent", 0, &want) < 0)
        return true;
    qsip_header* have = nullptr;
    return qsip_message_header_get_byname(message, "user-agent", 0, &have) >= 0 &&
           StartsWith(have->hvalue, want->hvalue);
}

struct Sdp
{
    sdp_message_t* sdp = nullptr;
    explicit Sdp(const qsip_body* body)
    {
        if (!body || !body->body || sdp_message_init(&sdp) != 0)
            return;
        if (sdp_message_parse(sdp, body->body) != 0) {
            sdp_message_free(sdp);
            sdp = nullptr;
        }
    }
    ~Sdp()
    {
        if (sdp)
            sdp_message_free(sdp);
    }
};

// Every media of the pattern has a media in the message with its type and all its attributes.
bool MediaMatch(const sdp_message_t* want, const sdp_message_t* have)
{
    for (int i = 0; auto* wm = static_cast<sdp_media_t*>(sdp_list_get(&want->m_medias, i)); ++i) {
        bool found = false;
        for (int j = 0; !found && sdp_list_get(&have->m_medias, j); ++j) {
            auto* hm = static_cast<sdp_media_t*>(sdp_list_get(&have->m_medias, j));
            if (!StartsWith(hm->m_media, wm->m_media))
                continue;
            bool all = true;
            for (int a = 0; all && sdp_list_get(&wm->a_attributes, a); ++a) {
                auto* wa = static_cast<sdp_attribute_t*>(sdp_list_get(&wm->a_attributes, a));
                bool has = false;
                for (int b = 0; !has && sdp_list_get(&hm->a_attributes, b); ++b) {
                    auto* ha = static_cast<sdp_attribute_t*>(sdp_list_get(&hm->a_attributes, b));
                    has = StartsWith(ha->a_att_field, wa->a_att_field) &&
                          StartsWith(ha->a_att_value, wa->a_att_value);
                }
                all = has;
            }
            found = all;
        }
        if (!found)
            return false;
    }
    return true;
}

// The body test. With a single (not multipart) pattern Content-Type: the first bodies as SDP, a
// body that does not read as SDP passing. Otherwise (multipart, or no Content-Type) each pattern
// part that reads as SDP and has its own Content-Type must be matched by some incoming part of a
// matching content type whose SDP has the pattern part's media.
bool BodyMatches(const qsip_message* pattern, const qsip_message* message)
{
    qsip_body* want = nullptr;
    if (qsip_message_get_body(pattern, 0, &want) < 0)
        return true;
    qsip_body* have = nullptr;
    if (qsip_message_get_body(message, 0, &have) < 0)
        return false;
    const qsip_content_type* type = qsip_message_get_content_type(pattern);
    if (type && !StartsWith(type->type, "multipart")) {
        Sdp w(want), h(have);
        return !w.sdp || !h.sdp || MediaMatch(w.sdp, h.sdp);
    }
    for (int i = 0; qsip_message_get_body(pattern, i, &want) >= 0; ++i) {
        Sdp w(want);
        if (!w.sdp || !want->content_type)
            continue;
        bool matched = false;
        for (int j = 0; !matched && qsip_message_get_body(message, j, &have) >= 0; ++j) {
            if (!ContentTypeMatches(want->content_type, have->content_type))
                continue;
            Sdp h(have);
            matched = h.sdp && MediaMatch(w.sdp, h.sdp);
        }
        if (!matched)
            return false;
    }
    return true;
}

}  // namespace

CIFC::CIFC(std::string service, std::string component, qsip_message* pattern, size_t length)
    : m_service(std::move(service)), m_component(std::move(component)), m_pattern(pattern), m_length(length)
{
}

CIFC::~CIFC()
{
    qsip_message_free(m_pattern);
}

bool CIFC::Matches(const qsip_message* message) const
{
    if (!message || !m_pattern)
        return false;
    const char* method = qsip_message_get_method(m_pattern);
    if (method && !StartsWith(qsip_message_get_method(message), method))
        return false;
    if (!AcceptContactMatches(m_pattern, message))
        return false;
    if (!ContactsMatch(m_pattern, message))
        return false;
    if (!ContentTypeMatches(qsip_message_get_content_type(m_pattern), qsip_message_get_content_type(message)))
        return false;
    if (!UserAgentMatches(m_pattern, message))
        return false;
    return BodyMatches(m_pattern, message);
}

int CIFCTable::OpenIFCConfig(const char* path, const Logger& log)
{
    if (!path)
        return -1;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        if (log)
            log("Can not open ifc config file!");
        return -1;
    }
    std::string text(kMaxFileBytes, '\0');
    size_t n = std::fread(&text[0], 1, kMaxFileBytes, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        if (log)
            log("ifc config read failed!");
        return 0;
    }
    text.resize(n);
    return LoadText(text, log);
}

int CIFCTable::LoadText(const std::string& input, const Logger& log)
{
    std::string text = input.substr(0, kMaxFileBytes);
    text.resize(std::strlen(text.c_str()));
    CXML xml;
    xml.SetDoc(text.c_str());
    xml.ResetPos();
    size_t added = 0;
    while (xml.FindElem("IFC")) {
        std::string service = xml.GetAttrib("service");
        std::string component = xml.GetAttrib("component");
        std::string pattern = xml.GetData();
        if (service.empty() || component.empty() || pattern.empty())
            continue;
        qsip_message* m = nullptr;
        if (qsip_message_init(&m) != 0 || qsip_message_parse(m, pattern.data(), pattern.size()) != 0) {
            // A half-read pattern would let its missing parts pass and catch every INVITE.
            qsip_message_free(m);
            if (log)
                log(("ifc rule of component " + component + " dropped: its pattern is not a SIP message")
                        .c_str());
            continue;
        }
        auto rule = std::make_unique<CIFC>(service, component, m, pattern.size());
        auto at = m_rules.begin();
        while (at != m_rules.end() && (*at)->PatternLength() >= rule->PatternLength())
            ++at;
        m_rules.insert(at, std::move(rule));
        ++added;
    }
    if (added == 0) {
        if (log)
            log("ifc config set failed!");
        return -1;
    }
    return 0;
}

std::optional<std::string> CIFCTable::Route(const qsip_message* message) const
{
    if (!message)
        return std::string();
    for (const auto& rule : m_rules)
        if (rule->Matches(message))
            return rule->Component();
    return std::nullopt;
}

}  // namespace CALLSIG
