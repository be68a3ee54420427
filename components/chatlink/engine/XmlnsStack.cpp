/*
 * Keeps all declarations in one flat list, with each frame remembering the list's size at its
 * start. Look-ups run from the end, so the innermost declaration wins, and the two built-in
 * prefixes are answered before the list is read.
 */
#include "components/chatlink/engine/XmlnsStack.h"

#include "components/chatlink/engine/Constants.h"

#include <cstring>

namespace buzz {

namespace {
const std::string kNoPrefix;
const std::string kXmlNs = NS_XML;
const std::string kXmlnsNs = NS_XMLNS;
}  // namespace

void XmlnsStack::PopFrame()
{
    // Without an open frame nothing is removed.
    if (m_frames.empty())
        return;
    m_pairs.resize(m_frames.back());
    m_frames.pop_back();
}

// The prefix need not be null-terminated. The result may point into the list, so it is valid only
// until the declarations next change.
const std::string* XmlnsStack::NsForPrefix(const char* prefix, size_t length) const
{
    if (length == 3 && std::memcmp(prefix, "xml", 3) == 0)
        return &kXmlNs;
    if (length == 5 && std::memcmp(prefix, "xmlns", 5) == 0)
        return &kXmlnsNs;
    for (size_t i = m_pairs.size(); i-- > 0;) {
        const std::string& declared = m_pairs[i].first;
        if (declared.size() == length && std::memcmp(declared.data(), prefix, length) == 0)
            return &m_pairs[i].second;
    }
    return nullptr;
}

const std::string& XmlnsStack::DefaultNs() const
{
    for (size_t i = m_pairs.size(); i-- > 0;) {
        // An inner xmlns="" ends the search too and gives the empty namespace.
        if (m_pairs[i].first.empty())
            return m_pairs[i].second;
    }
    return kNoPrefix;
}

std::pair<std::string, bool> XmlnsStack::PrefixForNs(const std::string& ns, bool isAttr) const
{
    if (ns == kXmlNs)
        return {"xml", true};
    if (ns == kXmlnsNs)
        return {"xmlns", true};
    // An empty prefix with true means that the bare name is right; with false, that no prefix was
    // found.
    if (isAttr ? ns.empty() : ns == DefaultNs())
        return {std::string(), true};
    for (size_t i = m_pairs.size(); i-- > 0;) {
        const auto& pair = m_pairs[i];
        if (pair.second != ns || (isAttr && pair.first.empty()))
            continue;
        // The prefix must not be redeclared further in.
        bool shadowed = false;
        for (size_t j = i + 1; j < m_pairs.size() && !shadowed; ++j)
            shadowed = m_pairs[j].first == pair.first;
        if (!shadowed)
            return {pair.first, true};
    }
    return {std::string(), false};
}

}  // namespace buzz
