// The local operator's SIP proxy beside its registrar: it forwards INVITE, ACK, BYE, CANCEL and
// their answers between registered accounts, statelessly. A request for an account of the domain
// goes to the account's registered contact (404 for an unknown account, 480 for one without a
// binding); an in-dialog request goes where its request URI points. Each forwarded request gets
// our Via on top (its branch derived from the one below, so a CANCEL follows its INVITE) and an
// INVITE our Record-Route, so the requests of the dialog pass here too; an answer loses our Via
// and goes to the address of the next one. Other requests get 405, answers not carrying our Via
// are dropped.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mirelpeers {

class SipRegistrar;

class SipProxy
{
public:
    struct Datagram
    {
        std::string text;
        std::string host;
        uint16_t port = 0;
    };
    using LogSink = std::function<void(const std::string& line)>;

    // Uses `registrar`'s accounts and location table; our address is 127.0.0.1 at the registrar's
    // port unless SetAddress says otherwise.
    explicit SipProxy(SipRegistrar* registrar) : m_registrar(registrar) {}
    void SetAddress(const std::string& host, uint16_t port)
    {
        m_host = host;
        m_port = port;
    }
    void SetDomain(const std::string& domain) { m_domain = domain; }
    void SetLog(LogSink log) { m_log = std::move(log); }

    // What to send for one received datagram (from `fromHost`:`fromPort`): forwarded messages and
    // our own answers. Empty when nothing is due.
    std::vector<Datagram> Route(const std::string& datagram, const std::string& fromHost, uint16_t fromPort);

private:
    void Log(const std::string& line);

    SipRegistrar* m_registrar;
    std::string m_host = "127.0.0.1";
    uint16_t m_port = 0;
    std::string m_domain = "mirel.test";
    LogSink m_log;
};

}  // namespace mirelpeers
