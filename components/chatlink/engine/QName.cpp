#include "components/chatlink/engine/QName.h"

#include "components/chatlink/engine/Constants.h"

#include <cstring>

namespace buzz {

namespace {

// The well-known namespaces, each held once for the whole process. Built on first use (names are
// made during static initialisation elsewhere) and never changed afterwards, so that every thread
// reads it without a lock.
struct SharedNamespaces
{
    std::string texts[10];
    size_t count = 0;
    SharedNamespaces()
    {
        for (const char* ns :
             {"", NS_CLIENT, NS_STREAM, NS_XML, NS_XMLNS, NS_TLS, NS_SASL, NS_STANZA, NS_SM, NS_PING})
            texts[count++] = ns;
    }
};

const SharedNamespaces& Shared()
{
    static const SharedNamespaces shared;
    return shared;
}

}  // namespace

const std::string* QName::SharedNamespace(const char* ns, size_t size)
{
    // Most names are attributes without a namespace; the others are told apart by their length
    // and first character before the whole text is compared.
    const SharedNamespaces& shared = Shared();
    if (size == 0)
        return &shared.texts[0];
    for (size_t i = 1; i < shared.count; ++i) {
        const std::string& text = shared.texts[i];
        if (text.size() == size && text[0] == ns[0] && std::memcmp(text.data(), ns, size) == 0)
            return &text;
    }
    return nullptr;
}

QName::QName(const std::string& merged)
{
    const size_t colon = merged.rfind(':');
    if (colon == std::string::npos) {
        m_local = merged;
        SetNamespace("", 0);
    } else {
        SetNamespace(merged.data(), colon);
        m_local = merged.substr(colon + 1);
    }
}

std::string QName::Merged() const
{
    if (m_namespace->empty())
        return m_local;
    return *m_namespace + ':' + m_local;
}

int QName::Compare(const QName& other) const
{
    const int local = m_local.compare(other.m_local);
    return local != 0 ? local : m_namespace->compare(*other.m_namespace);
}

int QName::Compare(const StaticQName& other) const
{
    const int local = m_local.compare(other.LocalPart);
    return local != 0 ? local : m_namespace->compare(other.Namespace);
}

}  // namespace buzz
