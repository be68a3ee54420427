// The namespace declarations in scope while printing or parsing: frames of (prefix, namespace)
// pairs, innermost last. The empty prefix is the default namespace.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace buzz {

class XmlnsStack
{
public:
    void PushFrame() { m_frames.push_back(m_pairs.size()); }
    void PopFrame();
    void AddXmlns(const std::string& prefix, const std::string& ns) { m_pairs.emplace_back(prefix, ns); }
    // The declarations in scope.
    size_t Size() const { return m_pairs.size(); }
    void Reset()
    {
        m_pairs.clear();
        m_frames.clear();
    }

    // The namespace declared for the prefix ("xml" and "xmlns" are built in); null when undeclared.
    const std::string* NsForPrefix(const std::string& prefix) const
    {
        return NsForPrefix(prefix.data(), prefix.size());
    }
    const std::string* NsForPrefix(const char* prefix, size_t length) const;
    // The prefix to print for the namespace: found is false when none is declared. For attributes
    // only non-empty prefixes count (an unprefixed attribute has no namespace).
    std::pair<std::string, bool> PrefixForNs(const std::string& ns, bool isAttr) const;
    // The default namespace in scope (empty when none is declared).
    const std::string& DefaultNs() const;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::vector<size_t> m_frames;
};

}  // namespace buzz
