#include "operator/sip/SipProxy.h"

#include "operator/sip/SipMessage.h"
#include "operator/sip/SipRegistrar.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include <arpa/inet.h>

#include <algorithm>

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

std::string TagOf(osip_from_t* party)
{
    osip_generic_param_t* tag = nullptr;
    return party && osip_from_get_tag(party, &tag) == 0 && tag && tag->gvalue ? tag->gvalue : std::string();
}

std::string CallIdOf(osip_message_t* msg)
{
    if (!msg->call_id || !msg->call_id->number)
        return std::string();
    std::string id = msg->call_id->number;
    if (msg->call_id->host)
        id += std::string("@") + msg->call_id->host;
    return id;
}

// Drops every header `name` (compared without case) of those the parser keeps unnamed.
void DropHeaders(osip_message_t* msg, const char* name)
{
    for (int i = 0; i < osip_list_size(&msg->headers);) {
        auto* header = static_cast<osip_header_t*>(osip_list_get(&msg->headers, i));
        if (header && header->hname && osip_strcasecmp(header->hname, name) == 0) {
            osip_list_remove(&msg->headers, i);
            osip_header_free(header);
        } else {
            ++i;
        }
    }
}

}  // namespace

void SipProxy::Log(const std::string& line)
{
    if (m_log)
        m_log(line);
}

void SipProxy::Prune(const std::string& caller)
{
    const auto now = std::chrono::steady_clock::now();
    auto oldest = m_dialogs.end(), oldestOfCaller = m_dialogs.end();
    size_t ofCaller = 0;
    for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
        if (it->second.until <= now) {
            it = m_dialogs.erase(it);
            continue;
        }
        if (oldest == m_dialogs.end() || it->second.opened < oldest->second.opened)
            oldest = it;
        if (it->second.caller == caller) {
            ++ofCaller;
            if (oldestOfCaller == m_dialogs.end() || it->second.opened < oldestOfCaller->second.opened)
                oldestOfCaller = it;
        }
        ++it;
    }
    // Room for one more: the caller's oldest goes first, else the oldest of all.
    if (ofCaller >= kMaxDialogsPerAccount && oldestOfCaller != m_dialogs.end())
        m_dialogs.erase(oldestOfCaller);
    else if (m_dialogs.size() >= kMaxDialogs && oldest != m_dialogs.end())
        m_dialogs.erase(oldest);
}

SipProxy::Dialog* SipProxy::DialogBetween(const std::string& callId, const std::string& tag1,
                                          const std::string& tag2, const Address& from, const Address& to)
{
    auto it = m_dialogs.find(callId);
    if (it == m_dialogs.end() || it->second.until <= std::chrono::steady_clock::now())
        return nullptr;
    Dialog& d = it->second;
    if (d.fromTag != tag1 && d.fromTag != tag2)
        return nullptr;
    const bool fromCaller = from == d.callerSource || from == d.callerContact;
    const bool toCaller = to == d.callerSource || to == d.callerContact;
    if ((fromCaller && to == d.callee) || (from == d.callee && toCaller))
        return &d;
    return nullptr;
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
    const Address sender{fromHost, fromPort};
    const std::string callId = CallIdOf(msg);
    const std::string fromTag = TagOf(msg->from);
    const std::string toTag = TagOf(msg->to);
    const auto now = std::chrono::steady_clock::now();

    if (MSG_IS_RESPONSE(msg)) {
        // Ours on top: taken off, the answer goes to the Via below, from one side of a dialog of
        // ours to the other.
        auto* top = static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0));
        if (!top || !top->host || m_host != top->host || !top->port || ourPort != top->port)
            return out;
        osip_list_remove(&msg->vias, 0);
        osip_via_free(top);
        Datagram next;
        if (!ViaAddress(static_cast<osip_via_t*>(osip_list_get(&msg->vias, 0)), &next.host, &next.port))
            return out;
        Dialog* dialog = DialogBetween(callId, fromTag, toTag, sender, {next.host, next.port});
        if (!dialog) {
            Log("sip: an answer from " + fromHost + ":" + std::to_string(fromPort) +
                " outside our dialogs dropped");
            return out;
        }
        // A refused INVITE ends its dialog once the refusal's ACK had time to pass.
        if (msg->cseq && msg->cseq->method && std::strcmp(msg->cseq->method, "INVITE") == 0 &&
            msg->status_code >= 300)
            dialog->until = std::min(dialog->until, now + kDialogLinger);
        next.text = ToText(msg);
        if (!next.text.empty())
            out.push_back(next);
        return out;
    }

    const bool forwarded =
        IsMethod(msg, "INVITE") || IsMethod(msg, "ACK") || IsMethod(msg, "BYE") || IsMethod(msg, "CANCEL");
    auto reply = [&](int code, const std::string& challenge = std::string()) {
        if (IsMethod(msg, "ACK"))
            return;
        Datagram answer;
        Message response;
        if (StartResponse(msg, code, &response)) {
            if (!challenge.empty())
                osip_message_set_proxy_authenticate(response.msg, challenge.c_str());
            answer.text = ToText(response.msg);
        }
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

    // A new call: only from an account that proves it is the caller its From names.
    const bool initial = IsMethod(msg, "INVITE") && toTag.empty();
    std::string caller;
    if (initial) {
        caller = msg->from && msg->from->url && msg->from->url->username ? msg->from->url->username : "";
        const bool ours =
            msg->from && msg->from->url && msg->from->url->host && m_domain == msg->from->url->host;
        osip_authorization_t* credentials = nullptr;
        osip_message_get_proxy_authorization(msg, 0, &credentials);
        const SipRegistrar::Verdict verdict = m_registrar && !caller.empty()
                                                  ? m_registrar->Check(credentials, "INVITE", caller)
                                                  : SipRegistrar::Verdict::Wrong;
        if (verdict == SipRegistrar::Verdict::None || verdict == SipRegistrar::Verdict::Stale) {
            reply(407, m_registrar->Challenge(verdict == SipRegistrar::Verdict::Stale));
            return out;
        }
        if (verdict != SipRegistrar::Verdict::Good || !ours || callId.empty() || fromTag.empty()) {
            Log("sip: INVITE from " + fromHost + ":" + std::to_string(fromPort) + " as " + caller +
                " refused: wrong credentials");
            reply(403);
            return out;
        }
        auto held = m_dialogs.find(callId);
        if (!osip_list_eol(&msg->routes, 0) ||
            (held != m_dialogs.end() && held->second.until > now && held->second.caller != caller)) {
            Log("sip: INVITE of " + caller + " refused: a route or call id not its own");
            reply(403);
            return out;
        }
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
    } else if (initial) {
        // A new call goes to a registered binding only, never to an address it names.
        reply(404);
        return out;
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

    if (initial) {
        Prune(caller);
        Dialog dialog;
        dialog.caller = caller;
        dialog.fromTag = fromTag;
        dialog.callerSource = sender;
        dialog.callerContact = sender;
        auto* contact = static_cast<osip_contact_t*>(osip_list_get(&msg->contacts, 0));
        in_addr contactAddress{};
        if (contact && contact->url && contact->url->host &&
            ::inet_pton(AF_INET, contact->url->host, &contactAddress) == 1 &&
            PortOf(contact->url->port, 5060) != 0)
            dialog.callerContact = {contact->url->host, PortOf(contact->url->port, 5060)};
        dialog.callee = {next.host, next.port};
        dialog.opened = now;
        dialog.until = now + kDialogIdle;
        m_dialogs[callId] = dialog;
        // The called side learns the caller from us; the credentials stay here.
        osip_list_special_free(&msg->proxy_authorizations,
                               reinterpret_cast<void (*)(void*)>(&osip_authorization_free));
        DropHeaders(msg, "P-Asserted-Identity");
        DropHeaders(msg, "P-Preferred-Identity");
        osip_message_set_header(msg, "P-Asserted-Identity",
                                ("<sip:" + caller + "@" + m_domain + ">").c_str());
    } else {
        // ACK, CANCEL, BYE and requests within a dialog: between the two sides of a call let through.
        Dialog* dialog = DialogBetween(callId, fromTag, toTag, sender, {next.host, next.port});
        if (!dialog) {
            Log("sip: " + std::string(msg->sip_method) + " from " + fromHost + ":" +
                std::to_string(fromPort) + " outside our dialogs refused");
            reply(481);
            return out;
        }
        if (IsMethod(msg, "BYE"))
            dialog->until = std::min(dialog->until, now + kDialogLinger);
        else if (dialog->until > now + kDialogLinger)
            dialog->until = now + kDialogIdle;
        DropHeaders(msg, "P-Asserted-Identity");
        DropHeaders(msg, "P-Preferred-Identity");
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
    if (initial)
        osip_message_set_record_route(msg, ("<sip:" + m_host + ":" + ourPort + ";lr>").c_str());
    next.text = ToText(msg);
    if (!next.text.empty())
        out.push_back(next);
    return out;
}

}  // namespace mirelpeers
