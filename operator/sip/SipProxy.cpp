#include "operator/sip/SipProxy.h"

#include "operator/sip/SipMessage.h"
#include "operator/sip/SipRegistrar.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

namespace mirelpeers {

namespace {

bool IsMethod(const osip_message_t* msg, const char* method)
{
    return msg->sip_method && std::strcmp(msg->sip_method, method) == 0;
}

uint16_t PortOf(const char* text, uint16_t fallback)
{
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 && value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

// Where an answer goes for a Via: its received and rport parameters when set, else its sent-by.
bool ViaAddress(osip_via_t* via, std::string* host, uint16_t* port)
{
    if (!via || !via->host)
        return false;
    *host = via->host;
    *port = PortOf(via->port, 5060);
    osip_generic_param_t* param = nullptr;
    if (osip_via_param_get_byname(via, const_cast<char*>("received"), &param) == 0 && param && param->gvalue)
        *host = param->gvalue;
    param = nullptr;
    if (osip_via_param_get_byname(via, const_cast<char*>("rport"), &param) == 0 && param && param->gvalue)
        *port = PortOf(param->gvalue, *port);
    return *port != 0;
}

std::string Answer(osip_message_t* request, int code)
{
    Message response;
    if (!StartResponse(request, code, &response))
        return std::string();
    return ToText(response.msg);
}

}  // namespace

void SipProxy::Log(const std::string& line)
{
    if (m_log)
        m_log(line);
}

std::vector<SipProxy::Datagram> SipProxy::Route(const std::string& datagram, const std::string& fromHost,
                                                uint16_t fromPort)
{
    std::vector<Datagram> out;
    Message parsed;
    if (!parsed.msg || osip_message_parse(parsed.msg, datagram.data(), datagram.size()) != 0)
        return out;
    osip_message_t* msg = parsed.msg;
    const std::string ourPort = std::to_string(m_port ? m_port : (m_registrar ? m_registrar->Port() : 0));

    if (MSG_IS_RESPONSE(msg)) {
        // Ours on top: taken off, the answer goes to the Via below.
        auto* top = static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0));
        if (!top || !top->host || m_host != top->host || !top->port || ourPort != top->port)
            return out;
        osip_list_remove(&msg->vias, 0);
        osip_via_free(top);
        Datagram next;
        if (!ViaAddress(static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0)), &next.host, &next.port))
            return out;
        next.text = ToText(msg);
        if (!next.text.empty())
            out.push_back(next);
        return out;
    }

    const bool forwarded =
        IsMethod(msg, "INVITE") || IsMethod(msg, "ACK") || IsMethod(msg, "BYE") || IsMethod(msg, "CANCEL");
    auto reply = [&](int code) {
        if (IsMethod(msg, "ACK"))
            return;
        Datagram answer;
        answer.text = Answer(msg, code);
        answer.host = fromHost;
        answer.port = fromPort;
        if (!answer.text.empty())
            out.push_back(answer);
    };
    if (!forwarded) {
        reply(405);
        return out;
    }
    osip_header_t* maxForwards = nullptr;
    if (osip_message_get_max_forwards(msg, 0, &maxForwards) >= 0 && maxForwards && maxForwards->hvalue) {
        const int left = std::atoi(maxForwards->hvalue);
        if (left <= 0) {
            reply(483);
            return out;
        }
        osip_free(maxForwards->hvalue);
        maxForwards->hvalue = osip_strdup(std::to_string(left - 1).c_str());
    }

    // A top Route that names us is ours to take off (loose routing).
    auto* route = static_cast<osip_route_t*>(osip_list_get(&msg->routes, 0));
    if (route && route->url && route->url->host && m_host == route->url->host &&
        ourPort == (route->url->port ? route->url->port : "5060")) {
        osip_list_remove(&msg->routes, 0);
        osip_route_free(route);
    }

    Datagram next;
    osip_uri_t* target = msg->req_uri;
    if (!target || !target->host)
        return out;
    auto* nextRoute = static_cast<osip_route_t*>(osip_list_get(&msg->routes, 0));
    if (nextRoute && nextRoute->url && nextRoute->url->host) {
        next.host = nextRoute->url->host;
        next.port = PortOf(nextRoute->url->port, 5060);
    } else if (m_domain == target->host) {
        // A request for an account of ours: to its registered contact.
        const std::string user = target->username ? target->username : "";
        if (!m_registrar || !m_registrar->Known(user)) {
            Log("sip: " + std::string(msg->sip_method) + " for unknown account " + user);
            reply(404);
            return out;
        }
        const std::vector<std::string> contacts = m_registrar->Contacts(user);
        osip_uri_t* contact = nullptr;
        if (contacts.empty() || osip_uri_init(&contact) != 0 ||
            osip_uri_parse(contact, contacts.front().c_str()) != 0 || !contact->host) {
            osip_uri_free(contact);
            Log("sip: " + std::string(msg->sip_method) + " for " + user + ", who is not registered");
            reply(480);
            return out;
        }
        next.host = contact->host;
        next.port = PortOf(contact->port, 5060);
        osip_uri_free(msg->req_uri);
        msg->req_uri = contact;
    } else {
        next.host = target->host;
        next.port = PortOf(target->port, 5060);
    }
    in_addr address{};
    if (next.port == 0 || ::inet_pton(AF_INET, next.host.c_str(), &address) != 1) {
        // Nowhere to send it: only addresses on this machine are reached, no names looked up.
        reply(404);
        return out;
    }

    // Our Via on top; its branch follows from the one below, so a CANCEL and the ACK of a refused
    // INVITE take the branch of their INVITE.
    std::string below;
    auto* previous = static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0));
    osip_generic_param_t* branch = nullptr;
    if (previous && osip_via_param_get_byname(previous, const_cast<char*>("branch"), &branch) == 0 &&
        branch && branch->gvalue)
        below = branch->gvalue;
    if (previous) {
        // The sender's real address, for the answers on their way back.
        osip_generic_param_t* received = nullptr;
        if (osip_via_param_get_byname(previous, const_cast<char*>("received"), &received) != 0 &&
            previous->host && fromHost != previous->host)
            osip_via_set_received(previous, osip_strdup(fromHost.c_str()));
    }
    const std::string hash =
        QCryptographicHash::hash(QByteArray::fromStdString(below + ourPort), QCryptographicHash::Md5)
            .toHex()
            .left(16)
            .toStdString();
    osip_via_t* ours = nullptr;
    const std::string viaText = "SIP/2.0/UDP " + m_host + ":" + ourPort + ";branch=z9hG4bKmp" + hash;
    if (osip_via_init(&ours) != 0 || osip_via_parse(ours, viaText.c_str()) != 0) {
        osip_via_free(ours);
        return out;
    }
    osip_list_add(&msg->vias, ours, 0);
    osip_generic_param_t* toTag = nullptr;
    if (IsMethod(msg, "INVITE") && msg->to && osip_to_get_tag(msg->to, &toTag) != 0)
        osip_message_set_record_route(msg, ("<sip:" + m_host + ":" + ourPort + ";lr>").c_str());
    next.text = ToText(msg);
    if (!next.text.empty())
        out.push_back(next);
    return out;
}

}  // namespace mirelpeers
