#include "components/chatlink/engine/QName.h"

#include <cstring>

namespace buzz {

QName::QName(const std::string& merged)
{
    const size_t colon = merged.rfind(':');
    if (colon == std::string::npos) {
        m_local = merged;
    } else {
        m_namespace = merged.substr(0, colon);
        m_local = merged.substr(colon + 1);
    }
}

std::string QName::Merged() const
{
    if (m_namespace.empty())
        return m_local;
    return m_namespace + ':' + m_local;
}

int QName::Compare(const QName& other) const
{
    const int local = m_local.compare(other.m_local);
    return local != 0 ? local : m_namespace.compare(other.m_namespace);
}

int QName::Compare(const StaticQName& other) const
{
    const int local = m_local.compare(other.LocalPart);
    return local != 0 ? local : m_namespace.compare(other.Namespace);
}

}  // namespace buzz
