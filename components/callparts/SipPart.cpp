#include "components/callparts/SipPart.h"

#include "components/callparts/CallPartBase.h"

namespace callparts {

void ApplySystemContact(qsip_message* message)
{
    const std::string user = SystemSetting("user-num"), host = SystemSetting("local-ip");
    osip_contact_t* contact = nullptr;
    if (!message || osip_message_get_contact(message, 0, &contact) < 0 || !contact || !contact->url)
        return;
    if (!user.empty()) {
        osip_free(contact->url->username);
        contact->url->username = osip_strdup(user.c_str());
    }
    if (!host.empty()) {
        osip_free(contact->url->host);
        contact->url->host = osip_strdup(host.c_str());
    }
}

int StatusOf(const sipwire_event* event)
{
    return event && event->message ? qsip_message_get_status_code(event->message) : 0;
}

std::string UriOf(const qsip_from* from)
{
    char* text = nullptr;
    if (!from || !from->url || qsip_uri_to_str(from->url, &text) != 0 || !text)
        return std::string();
    std::string uri(text);
    qsip_free(text);
    return uri;
}

std::string SourceHost(const qsip_message* request)
{
    osip_via_t* via = nullptr;
    if (!request || osip_message_get_via(const_cast<qsip_message*>(request), 0, &via) < 0 || !via)
        return std::string();
    osip_generic_param_t* received = nullptr;
    osip_via_param_get_byname(via, const_cast<char*>("received"), &received);
    if (received && received->gvalue && *received->gvalue)
        return received->gvalue;
    return via->host ? via->host : "";
}

}  // namespace callparts
