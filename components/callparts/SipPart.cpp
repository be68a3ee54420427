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

}  // namespace callparts
