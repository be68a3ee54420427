// Digest answers. State: the user's credentials and the last challenge of each server (realm,
// nonce, opaque, algorithm, qop, the nonce count so far, for AKA the RES), under their own mutex;
// the stack's lock is taken only by the resend.
#include "platform/sipwire/SipAuth.h"

#include "platform/sipwire/Milenage.h"
#include "platform/sipwire/SipStackInternal.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// What one server asked for, kept so that later requests to it can carry credentials at once. The
// pair of proxy and host identifies an entry: a 401 and a 407 for the same host are kept side by
// side.
struct Challenge
{
    bool proxy = false;
    std::string host;  // the request URI host of the challenged request
    // The quoted forms go back into the header as they came, while the plain forms below go into
    // the hash. Mixing them up would give a wrong response.
    std::string realmQuoted, nonceQuoted, opaqueQuoted;
    std::string realm, nonce, algorithm;
    bool qopAuth = false;
    bool aka = false;
    // The raw 8 bytes of RES, used in place of the password. They may contain null bytes, so the
    // length must come from the string's size.
    std::string akaRes;
    // How often the nonce has been used with qop. It is raised before use, so the first request
    // sends 1.
    unsigned nc = 0;
};

struct AuthState
{
    std::mutex mu;
    bool ready = false;
    int mode = 1;
    std::string userUri, impi, password, domain;
    unsigned char k[16] = {0};
    unsigned char opc[16] = {0};
    std::vector<Challenge> challenges;

    // Overwrites the secrets before clearing them, as clear alone may leave the bytes in memory.
    // The caller must hold mu; it is not recursive, so locking it again here would block.
    void Wipe()
    {
        OPENSSL_cleanse(&password[0], password.size());
        password.clear();
        OPENSSL_cleanse(k, sizeof(k));
        OPENSSL_cleanse(opc, sizeof(opc));
        for (Challenge& c : challenges)
            OPENSSL_cleanse(&c.akaRes[0], c.akaRes.size());
        challenges.clear();
    }
};

AuthState& State()
{
    static AuthState state;
    return state;
}

std::string Md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return sipwire_internal::Hex(digest, length);
}

// Removes the surrounding quotes and resolves backslash escapes, so "a\"b" in quotes becomes a"b.
// Null gives an empty string, which is how a missing algorithm comes to count as MD5.
std::string Unquote(const char* text)
{
    if (!text)
        return std::string();
    std::string s(text);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

// Text that already has its quotes is returned untouched, so escapes inside go back to the server
// exactly as received.
std::string Quoted(const char* text)
{
    if (!text)
        return std::string();
    std::string s(text);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s;
    return "\"" + s + "\"";
}

bool Base64Decode(const std::string& in, std::vector<unsigned char>& out)
{
    if (in.empty() || in.size() % 4 != 0)
        return false;
    out.assign(in.size() / 4 * 3, 0);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here. The 32 bytes
    // of RAND and AUTN are 44 characters ending in one '=': 33 bytes are decoded and 32 remain.
    size_t padding = in.size() >= 2 && in[in.size() - 2] == '=' ? 2 : (in.back() == '=' ? 1 : 0);
    out.resize(static_cast<size_t>(n) - padding);
    return true;
}

// RES of an AKA nonce (RAND || AUTN ...), or false when the network's MAC does not check.
bool AkaRes(const AuthState& st, const std::string& nonce, std::string& res)
{
    std::vector<unsigned char> raw;
    if (!Base64Decode(nonce, raw) || raw.size() < 32)
        return false;
    // RAND is bytes 0 to 15 and AUTN bytes 16 to 31. Within AUTN come 6 bytes of SQN masked with
    // AK, 2 of AMF and 8 of MAC.
    const unsigned char* rand = raw.data();
    const unsigned char* autn = raw.data() + 16;
    unsigned char r[8], ak[6], sqn[6], mac[8];
    // AK has to be known before the MAC can be checked, because it unmasks the SQN that F1 takes
    // as input. CK and IK are not needed for the digest.
    sipwire_aka::F2345(st.k, st.opc, rand, r, nullptr, nullptr, ak);
    for (int i = 0; i < 6; ++i)
        sqn[i] = autn[i] ^ ak[i];
    sipwire_aka::F1(st.k, st.opc, rand, sqn, autn + 6, mac, nullptr);
    // Compared in constant time. The RES is handed out only if the MAC matches, and res is left
    // unchanged otherwise.
    bool ok = CRYPTO_memcmp(mac, autn + 8, 8) == 0;
    if (ok)
        res.assign(reinterpret_cast<const char*>(r), 8);
    OPENSSL_cleanse(r, sizeof(r));
    return ok;
}

// The impi has priority; without it the user part of the user URI is used. If neither exists, the
// name is empty.
std::string UserName(const AuthState& st)
{
    if (!st.impi.empty())
        return st.impi;
    qsip_from* from = nullptr;
    std::string user;
    if (qsip_from_parse(st.userUri.c_str(), &from) == 0 && from->url && from->url->username)
        user = from->url->username;
    qsip_from_free(from);
    return user;
}

// The credentials header value for request under challenge c (the nonce count is advanced).
bool Credentials(const AuthState& st, Challenge& c, const qsip_message* request, std::string& value)
{
    char* uriText = nullptr;
    if (!request->req_uri || qsip_uri_to_str(request->req_uri, &uriText) != 0)
        return false;
    // The same URI text is hashed and sent in the header, since the server computes its response
    // from what the header says.
    std::string uri = uriText;
    qsip_free(uriText);
    std::string user = UserName(st);
    std::string secret = c.aka ? c.akaRes : st.password;
    std::string nc, cnonce;
    if (c.qopAuth) {
        char buf[16];
        // Eight hex digits, so the tenth use is 0000000a. Without qop neither the count nor the
        // cnonce takes part, and the counter stays as it is.
        std::snprintf(buf, sizeof(buf), "%08x", ++c.nc);
        nc = buf;
        cnonce = sipwire_internal::RandomHex(8);
    }
    std::string response = AuthDigestResponse(user, c.realm, secret, request->sip_method, uri, c.nonce, nc,
                                              cnonce, c.qopAuth ? "auth" : "");
    OPENSSL_cleanse(&secret[0], secret.size());
    value = "Digest username=\"" + user + "\", realm=" + c.realmQuoted + ", nonce=" + c.nonceQuoted +
            ", uri=\"" + uri + "\", response=\"" + response +
            "\", algorithm=" + (c.aka ? "AKAv1-MD5" : "MD5");
    if (!c.opaqueQuoted.empty())
        value += ", opaque=" + c.opaqueQuoted;
    if (c.qopAuth)
        value += ", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + "\"";
    return true;
}

// Empties the header list so that the new credentials do not follow old ones. The property marks
// the message as changed, so libosip2 builds its text again.
void RemoveCredentials(qsip_message* m, bool proxy)
{
    osip_list_t* list = proxy ? &m->proxy_authorizations : &m->authorizations;
    osip_list_special_free(list, reinterpret_cast<void (*)(void*)>(&osip_authorization_free));
    osip_list_init(list);
    m->message_property = 2;
}

}  // namespace

std::string AuthDigestResponse(const std::string& user, const std::string& realm, const std::string& password,
                               const std::string& method, const std::string& uri, const std::string& nonce,
                               const std::string& nc, const std::string& cnonce, const std::string& qop)
{
    std::string a1 = user + ":" + realm + ":" + password;
    std::string ha1 = Md5Hex(a1);
    OPENSSL_cleanse(&a1[0], a1.size());
    std::string ha2 = Md5Hex(method + ":" + uri);
    // Without qop the older form applies, which hashes just the nonce between the two inner
    // digests. Otherwise nc, cnonce and qop are included, and must be the same text as in the
    // header.
    if (qop.empty())
        return Md5Hex(ha1 + ":" + nonce + ":" + ha2);
    return Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

int AuthInit()
{
    AuthState& st = State();
    std::lock_guard<std::mutex> guard(st.mu);
    st.ready = true;
    return 0;
}

// Returns to the state before AuthInit. With ready false, no request gets credentials and no
// challenge is answered until AuthInit is called again.
void AuthRelease()
{
    AuthState& st = State();
    std::lock_guard<std::mutex> guard(st.mu);
    st.Wipe();
    st.mode = 1;
    st.userUri.clear();
    st.impi.clear();
    st.domain.clear();
    st.ready = false;
}

int AuthSetUser(const user_info* user)
{
    if (!user)
        return -1;
    AuthState& st = State();
    std::lock_guard<std::mutex> guard(st.mu);
    // This also drops the stored challenges, because their RES values were computed with the
    // previous user's keys.
    st.Wipe();
    st.mode = user->mode;
    st.userUri = user->user_uri ? user->user_uri : "";
    st.impi = user->impi ? user->impi : "";
    st.password = user->password ? user->password : "";
    st.domain = user->domain ? user->domain : "";
    std::memcpy(st.k, user->k, sizeof(st.k));
    std::memcpy(st.opc, user->opc, sizeof(st.opc));
    sipwire_internal::Log("digest: user set, mode %d", st.mode);
    return 0;
}

// Adds credentials for challenges already known, which saves the round trip of another 401 or 407.
// Having nothing to add is no error and returns 0. ACK and CANCEL are left alone because a server
// cannot challenge them.
int AuthProcessOutgoingMsg(qsip_message* message)
{
    if (!message)
        return -1;
    if (!MSG_IS_REQUEST(message) || MSG_IS_ACK(message) || MSG_IS_CANCEL(message) || !message->req_uri)
        return 0;
    AuthState& st = State();
    std::lock_guard<std::mutex> guard(st.mu);
    if (!st.ready || st.mode == 1)
        return 0;
    std::string host = message->req_uri->host ? message->req_uri->host : "";
    for (Challenge& c : st.challenges) {
        osip_list_t* present = c.proxy ? &message->proxy_authorizations : &message->authorizations;
        // A list that already has an entry is not touched, so a request prepared by
        // AuthProcessIncomingMsg keeps its credentials and does not use up another nonce count.
        if (c.host != host || !osip_list_eol(present, 0))
            continue;
        std::string value;
        if (Credentials(st, c, message, value))
            qsip_message_set_header(message, c.proxy ? "Proxy-Authorization" : "Authorization",
                                    value.c_str());
    }
    return 0;
}

// Returns 0 if the request was sent again with credentials, and -1 if the caller has to deal with
// the 401 or 407 itself. The event still belongs to the caller.
int AuthProcessIncomingMsg(sipwire_event* event)
{
    if (!event || !event->message || event->tid <= 0)
        return -1;
    int status = event->message->status_code;
    if (status != 401 && status != 407)
        return -1;
    bool proxy = status == 407;
    // One resend per request: a second challenge usually means the credentials were refused, and
    // answering it again could loop without end.
    if (sipwire_internal::IsResent(event->tid)) {
        sipwire_internal::Log(
            "digest: a second %d to a request already sent with credentials is not answered", status);
        return -1;
    }
    // Fetched before mu is taken, because this call needs the stack's lock. Waiting for that lock
    // while holding mu could deadlock with a thread that holds the stack and waits for mu.
    qsip_message* request = sipwire_transaction_get_request(event->tid);
    if (!request)
        return -1;
    AuthState& st = State();
    std::unique_lock<std::mutex> guard(st.mu);
    if (!st.ready || st.mode == 1) {
        qsip_message_free(request);
        return -1;
    }
    osip_list_t* list = proxy ? &event->message->proxy_authenticates : &event->message->www_authenticates;
    Challenge chosen;
    bool found = false;
    // The first challenge that can be answered wins, in header order. Other schemes, and entries
    // without a realm or nonce, are passed over.
    for (int i = 0; !found && !osip_list_eol(list, i); ++i) {
        auto* a = static_cast<osip_www_authenticate_t*>(osip_list_get(list, i));
        if (!a || !a->auth_type || osip_strcasecmp(a->auth_type, "Digest") != 0 || !a->realm || !a->nonce)
            continue;
        std::string algorithm = Unquote(a->algorithm);
        Challenge c;
        c.proxy = proxy;
        c.host = request->req_uri && request->req_uri->host ? request->req_uri->host : "";
        c.realmQuoted = Quoted(a->realm);
        c.nonceQuoted = Quoted(a->nonce);
        c.opaqueQuoted = a->opaque ? Quoted(a->opaque) : std::string();
        c.realm = Unquote(a->realm);
        c.nonce = Unquote(a->nonce);
        if (a->qop_options) {
            // The commas around the list make the search match whole items: "auth-int, auth"
            // becomes ",auth-int,auth," and matches, while "auth-int" alone does not. Without a
            // qop option the older response form is used.
            std::string qop = "," + Unquote(a->qop_options) + ",";
            std::string compact;
            for (char ch : qop)
                if (ch != ' ' && ch != '\t')
                    compact += ch;
            if (compact.find(",auth,") == std::string::npos)
                continue;  // only auth-int offered: its body hash is not supported
            c.qopAuth = true;
        }
        // A missing algorithm means MD5. AKAv1-MD5 needs mode 3, and any other algorithm leaves
        // found false, so the loop goes on to the next challenge.
        if (algorithm.empty() || osip_strcasecmp(algorithm.c_str(), "MD5") == 0) {
            found = true;
        } else if (osip_strcasecmp(algorithm.c_str(), "AKAv1-MD5") == 0 && st.mode == 3) {
            c.aka = true;
            if (!AkaRes(st, c.nonce, c.akaRes)) {
                sipwire_internal::Log(
                    "digest: the AKA challenge of realm %s does not authenticate the network",
                    c.realm.c_str());
                continue;
            }
            found = true;
        }
        if (found)
            chosen = c;
    }
    if (!found) {
        guard.unlock();
        qsip_message_free(request);
        sipwire_internal::Log("digest: no challenge of the %d answer can be answered", status);
        return -1;
    }
    std::string value;
    // Computed before the challenge is stored, so the copy kept in the list has nc at 1 and the
    // next request from AuthProcessOutgoingMsg sends 00000002.
    bool ok = Credentials(st, chosen, request, value);
    bool replaced = false;
    // A new challenge replaces the earlier one for the same host and kind, including its nonce
    // count, so the list holds one entry for each pair.
    for (Challenge& c : st.challenges)
        if (c.proxy == chosen.proxy && c.host == chosen.host) {
            c = chosen;
            replaced = true;
        }
    if (!replaced)
        st.challenges.push_back(chosen);
    // Released before ResendRequest, which takes the stack's lock, for the same lock order as
    // above.
    guard.unlock();
    if (!ok) {
        qsip_message_free(request);
        return -1;
    }
    // The copied request may carry credentials for an outdated nonce. Only the list of the kind
    // being answered is cleared, so those for the other kind stay.
    RemoveCredentials(request, proxy);
    qsip_message_set_header(request, proxy ? "Proxy-Authorization" : "Authorization", value.c_str());
    OPENSSL_cleanse(&value[0], value.size());
    // ResendRequest takes over request, so it is not freed here, whatever the result.
    int tid = sipwire_internal::ResendRequest(event->tid, request);
    sipwire_internal::Log("digest: %d of realm %s answered, request sent again (transaction %d)", status,
                          chosen.realm.c_str(), tid);
    return tid > 0 ? 0 : -1;
}
