#include "operator/sip/SipRegistrar.h"

#include "operator/sip/SipMessage.h"
#include "operator/sip/SipProxy.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <osipparser2/osip_parser.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mirelpeers {

namespace {

std::once_flag g_parserInit;

std::string Md5Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray(text.data(), static_cast<int>(text.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

std::string Unquote(const char* text)
{
    if (!text)
        return std::string();
    std::string value(text);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

SipRegistrar::SipRegistrar()
{
    std::call_once(g_parserInit, [] { parser_init(); });
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    m_key.assign(reinterpret_cast<const char*>(words), sizeof(words));
}

SipRegistrar::~SipRegistrar()
{
    Stop();
}

void SipRegistrar::Log(const std::string& line)
{
    if (m_log)
        m_log(line);
}

std::chrono::steady_clock::time_point SipRegistrar::Now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

namespace {

// The nonce's hash: the first 8 bytes of HMAC-SHA256 over its stamp and random part.
QByteArray NonceHash(const std::string& key, const QByteArray& stampAndRandom)
{
    return QMessageAuthenticationCode::hash(stampAndRandom, QByteArray::fromStdString(key),
                                            QCryptographicHash::Sha256)
        .left(8);
}

qint64 SecondsOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

std::string SipRegistrar::NewNonce()
{
    // 4 bytes of the issue second, 4 random bytes, 8 bytes of the hash: 32 hex digits.
    const quint32 stamp = static_cast<quint32>(SecondsOf(Now()));
    const quint32 random = QRandomGenerator::system()->generate();
    QByteArray bytes(8, '\0');
    qToBigEndian(stamp, bytes.data());
    qToBigEndian(random, bytes.data() + 4);
    return (bytes + NonceHash(m_key, bytes)).toHex().toStdString();
}

bool SipRegistrar::TakeNonce(const std::string& nonce)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(nonce));
    if (nonce.size() != 32 || bytes.size() != 16)
        return false;
    const QByteArray hash = NonceHash(m_key, bytes.left(8));
    unsigned char diff = 0;
    for (int i = 0; i < 8; ++i)
        diff |= static_cast<unsigned char>(hash[i] ^ bytes[8 + i]);
    if (diff != 0)
        return false;
    const auto now = Now();
    // Seconds since it was issued (one from the future wraps to a huge age).
    const quint32 age = static_cast<quint32>(SecondsOf(now)) - qFromBigEndian<quint32>(bytes.constData());
    if (age > kNonceLifetime.count())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    while (!m_answeredOrder.empty() &&
           (m_answeredOrder.front().first <= now || m_answeredOrder.size() >= kMaxAnswered)) {
        m_answered.erase(m_answeredOrder.front().second);
        m_answeredOrder.pop_front();
    }
    if (!m_answered.insert(nonce).second)
        return false;
    m_answeredOrder.emplace_back(now + kNonceLifetime - std::chrono::seconds(static_cast<qint64>(age)),
                                 nonce);
    return true;
}

bool SipRegistrar::Known(const std::string& user)
{
    std::string password;
    return !user.empty() && m_passwords && m_passwords(user, &password);
}

std::vector<std::string> SipRegistrar::Contacts(const std::string& user)
{
    std::vector<std::string> out;
    const auto now = Now();
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_bindings.find(user);
    if (it == m_bindings.end())
        return out;
    for (const Binding& binding : it->second)
        if (binding.expires > now)
            out.push_back(binding.contact);
    return out;
}

SipRegistrar::Verdict SipRegistrar::Check(osip_authorization_t* auth, const std::string& method,
                                          const std::string& user)
{
    if (!auth)
        return Verdict::None;
    const std::string nonce = Unquote(osip_authorization_get_nonce(auth));
    // A nonce is good for one answer, right or wrong.
    if (!TakeNonce(nonce))
        return Verdict::Stale;
    std::string password;
    const bool known = !user.empty() && m_passwords && m_passwords(user, &password);
    const std::string username = Unquote(osip_authorization_get_username(auth));
    const std::string realm = Unquote(osip_authorization_get_realm(auth));
    const std::string uri = Unquote(osip_authorization_get_uri(auth));
    const std::string answer = Unquote(osip_authorization_get_response(auth));
    const std::string qop = Unquote(osip_authorization_get_message_qop(auth));
    const std::string nc = Unquote(osip_authorization_get_nonce_count(auth));
    const std::string cnonce = Unquote(osip_authorization_get_cnonce(auth));
    const std::string ha1 = Md5Hex(username + ":" + m_realm + ":" + password);
    const std::string ha2 = Md5Hex(method + ":" + uri);
    const std::string expected =
        qop.empty() ? Md5Hex(ha1 + ":" + nonce + ":" + ha2)
                    : Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
    const bool userFits = username == user || username.compare(0, user.size() + 1, user + "@") == 0;
    return known && userFits && realm == m_realm && answer == expected ? Verdict::Good : Verdict::Wrong;
}

std::string SipRegistrar::Challenge(bool stale)
{
    std::string challenge = "Digest realm=\"" + m_realm + "\", nonce=\"" + NewNonce() + "\", algorithm=MD5";
    if (stale)
        challenge += ", stale=true";
    return challenge;
}

std::string SipRegistrar::Handle(const std::string& datagram)
{
    Message request;
    if (!request.msg || osip_message_parse(request.msg, datagram.data(), datagram.size()) != 0)
        return std::string();
    osip_message_t* msg = request.msg;
    if (!MSG_IS_REQUEST(msg) || !msg->sip_method)
        return std::string();
    Message response;
    if (std::strcmp(msg->sip_method, "REGISTER") != 0) {
        if (std::strcmp(msg->sip_method, "ACK") == 0 || !StartResponse(msg, 405, &response))
            return std::string();
        osip_message_set_allow(response.msg, "REGISTER");
        return ToText(response.msg);
    }
    if (!msg->to || !msg->to->url || !msg->to->url->username)
        return StartResponse(msg, 400, &response) ? ToText(response.msg) : std::string();
    const std::string user = msg->to->url->username;

    // Credentials: a known nonce, our realm, and the right digest.
    osip_authorization_t* auth = nullptr;
    osip_message_get_authorization(msg, 0, &auth);
    const Verdict verdict = Check(auth, "REGISTER", user);
    if (verdict == Verdict::Wrong) {
        Log("sip: REGISTER of " + user + " refused: wrong credentials");
        return StartResponse(msg, 403, &response) ? ToText(response.msg) : std::string();
    }
    if (verdict != Verdict::Good) {
        if (!StartResponse(msg, 401, &response))
            return std::string();
        osip_message_set_www_authenticate(response.msg, Challenge(verdict == Verdict::Stale).c_str());
        return ToText(response.msg);
    }

    // Accepted: bind or remove the contacts.
    int expires = 3600;
    osip_header_t* expiresHeader = nullptr;
    if (osip_message_get_expires(msg, 0, &expiresHeader) >= 0 && expiresHeader && expiresHeader->hvalue)
        expires = std::atoi(expiresHeader->hvalue);
    expires = std::max(0, std::min(expires, 86400));
    if (!StartResponse(msg, 200, &response))
        return std::string();
    std::lock_guard<std::mutex> guard(m_lock);
    auto& bindings = m_bindings[user];
    const auto now = Now();
    bindings.erase(
        std::remove_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.expires <= now; }),
        bindings.end());
    for (int i = 0; i < osip_list_size(&msg->contacts); ++i) {
        auto* contact = static_cast<osip_contact_t*>(osip_list_get(&msg->contacts, i));
        if (!contact)
            continue;
        if (contact->displayname && std::strcmp(contact->displayname, "*") == 0) {
            if (expires == 0)
                bindings.clear();
            continue;
        }
        if (!contact->url)
            continue;
        int contactExpires = expires;
        osip_generic_param_t* param = nullptr;
        if (osip_contact_param_get_byname(contact, const_cast<char*>("expires"), &param) == 0 && param &&
            param->gvalue)
            contactExpires = std::max(0, std::min(std::atoi(param->gvalue), 86400));
        char* urlText = nullptr;
        if (osip_uri_to_str(contact->url, &urlText) != 0 || !urlText)
            continue;
        const std::string address = urlText;
        osip_free(urlText);
        bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                      [&](const Binding& b) { return b.contact == address; }),
                       bindings.end());
        if (contactExpires > 0) {
            bindings.push_back({address, now + std::chrono::seconds(contactExpires)});
            Log("sip: " + user + " bound at " + address);
        } else {
            Log("sip: " + user + " removed " + address);
        }
    }
    for (const Binding& binding : bindings) {
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::seconds>(binding.expires - now).count());
        const std::string value = "<" + binding.contact + ">;expires=" + std::to_string(left);
        osip_message_set_contact(response.msg, value.c_str());
    }
    osip_message_set_expires(response.msg, std::to_string(expires).c_str());
    return ToText(response.msg);
}

bool SipRegistrar::Start(uint16_t port)
{
    Stop();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SipRegistrar::Stop()
{
    if (m_thread.joinable()) {
        const char c = 1;
        (void)!::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    for (int* fd : {&m_socket, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SipRegistrar::Run()
{
    std::vector<char> buffer(65536);
    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0)
            continue;
        const std::string datagram(buffer.data(), static_cast<size_t>(n));
        if (m_proxy && datagram.compare(0, 9, "REGISTER ") != 0) {
            char host[INET_ADDRSTRLEN] = {0};
            ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
            for (const SipProxy::Datagram& out : m_proxy->Route(datagram, host, ntohs(from.sin_port))) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(out.port);
                if (::inet_pton(AF_INET, out.host.c_str(), &to.sin_addr) == 1)
                    ::sendto(m_socket, out.text.data(), out.text.size(), 0, reinterpret_cast<sockaddr*>(&to),
                             sizeof to);
            }
            continue;
        }
        const std::string answer = Handle(datagram);
        if (!answer.empty())
            ::sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
}

}  // namespace mirelpeers
