// Qualified names of the element tree: a namespace and a local name. StaticQName is the constant
// form used for every well-known name; QName is the value the tree stores.
#pragma once

#include <string>

namespace buzz {

struct StaticQName
{
    const char* const Namespace;
    const char* const LocalPart;
};

class QName
{
public:
    QName() = default;
    QName(const StaticQName& name) : m_namespace(name.Namespace), m_local(name.LocalPart) {}
    QName(const std::string& ns, const std::string& local) : m_namespace(ns), m_local(local) {}
    QName(const std::string& ns, const char* local) : m_namespace(ns), m_local(local) {}
    // Merged form: namespace, colon, local name, split at the last colon (no colon: no namespace).
    explicit QName(const std::string& merged);

    const std::string& Namespace() const { return m_namespace; }
    const std::string& LocalPart() const { return m_local; }
    // The merged form (the local name alone without namespace).
    std::string Merged() const;
    // Both parts empty: a name that failed to resolve.
    bool IsEmpty() const { return m_namespace.empty() && m_local.empty(); }

    // Local names compare first, then namespaces.
    int Compare(const QName& other) const;
    int Compare(const StaticQName& other) const;
    bool operator==(const QName& other) const
    {
        return m_local == other.m_local && m_namespace == other.m_namespace;
    }
    bool operator==(const StaticQName& other) const
    {
        return EqualsText(m_local, other.LocalPart) && EqualsText(m_namespace, other.Namespace);
    }
    bool operator!=(const QName& other) const { return !(*this == other); }
    bool operator!=(const StaticQName& other) const { return !(*this == other); }
    bool operator<(const QName& other) const { return Compare(other) < 0; }

private:
    // Equal to a zero-terminated text; stops at the first difference (names are compared with
    // the well-known ones on every stanza, and most differ in their first characters).
    static bool EqualsText(const std::string& text, const char* other)
    {
        const char* data = text.data();
        const size_t size = text.size();
        for (size_t i = 0; i < size; ++i) {
            if (other[i] != data[i] || other[i] == '\0')
                return false;
        }
        return other[size] == '\0';
    }

    std::string m_namespace;
    std::string m_local;
};

inline bool operator==(const StaticQName& a, const QName& b)
{
    return b == a;
}
inline bool operator!=(const StaticQName& a, const QName& b)
{
    return b != a;
}

}  // namespace buzz
