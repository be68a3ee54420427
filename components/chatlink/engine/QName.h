// Qualified names of the element tree: a namespace and a local name. StaticQName is the constant
// form used for every well-known name; QName is the value the tree stores.
#pragma once

#include <cstring>
#include <string>
#include <utility>

namespace buzz {

struct StaticQName
{
    const char* const Namespace;
    const char* const LocalPart;
};

// The namespace is shared, not copied, when it is one of the engine's well-known namespaces (every
// stanza's elements are in the stream's default namespace): such a name points at one constant
// text for the life of the process; any other namespace is held by the name itself.
class QName
{
public:
    QName() : m_namespace(SharedNamespace("", 0)) {}
    QName(const StaticQName& name) : m_local(name.LocalPart)
    {
        SetNamespace(name.Namespace, std::strlen(name.Namespace));
    }
    QName(const std::string& ns, const std::string& local) : m_local(local)
    {
        SetNamespace(ns.data(), ns.size());
    }
    QName(const std::string& ns, const char* local) : m_local(local) { SetNamespace(ns.data(), ns.size()); }
    QName(const std::string& ns, const char* local, size_t localSize) : m_local(local, localSize)
    {
        SetNamespace(ns.data(), ns.size());
    }
    // Merged form: namespace, colon, local name, split at the last colon (no colon: no namespace).
    explicit QName(const std::string& merged);

    QName(const QName& other) : m_local(other.m_local) { CopyNamespace(other); }
    QName(QName&& other) noexcept : m_local(std::move(other.m_local)) { MoveNamespace(std::move(other)); }
    QName& operator=(const QName& other)
    {
        if (this != &other) {
            m_local = other.m_local;
            CopyNamespace(other);
        }
        return *this;
    }
    QName& operator=(QName&& other) noexcept
    {
        if (this != &other) {
            m_local = std::move(other.m_local);
            MoveNamespace(std::move(other));
        }
        return *this;
    }

    const std::string& Namespace() const { return *m_namespace; }
    const std::string& LocalPart() const { return m_local; }
    // The merged form (the local name alone without namespace).
    std::string Merged() const;
    // Both parts empty: a name that failed to resolve.
    bool IsEmpty() const { return m_namespace->empty() && m_local.empty(); }

    // Local names compare first, then namespaces.
    int Compare(const QName& other) const;
    int Compare(const StaticQName& other) const;
    bool operator==(const QName& other) const
    {
        return m_local == other.m_local &&
               (m_namespace == other.m_namespace || *m_namespace == *other.m_namespace);
    }
    bool operator==(const StaticQName& other) const
    {
        return EqualsText(m_local, other.LocalPart) && EqualsText(*m_namespace, other.Namespace);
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

    // The process's constant text for a well-known namespace (the empty one included), else null.
    static const std::string* SharedNamespace(const char* ns, size_t size);
    void SetNamespace(const char* ns, size_t size)
    {
        m_namespace = SharedNamespace(ns, size);
        if (!m_namespace) {
            m_ownNamespace.assign(ns, size);
            m_namespace = &m_ownNamespace;
        }
    }
    void CopyNamespace(const QName& other)
    {
        if (other.m_namespace == &other.m_ownNamespace) {
            m_ownNamespace = other.m_ownNamespace;
            m_namespace = &m_ownNamespace;
        } else {
            m_ownNamespace.clear();
            m_namespace = other.m_namespace;
        }
    }
    void MoveNamespace(QName&& other)
    {
        if (other.m_namespace == &other.m_ownNamespace) {
            m_ownNamespace = std::move(other.m_ownNamespace);
            m_namespace = &m_ownNamespace;
            other.m_ownNamespace.clear();
        } else {
            m_ownNamespace.clear();
            m_namespace = other.m_namespace;
        }
    }

    const std::string* m_namespace;  // a shared constant text, or &m_ownNamespace
    std::string m_ownNamespace;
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
