// XMPP addresses: node@domain/resource, normalised when made (ASCII letters of node and domain
// lower-cased, forbidden characters refused, lengths limited). An input that fails gives the
// empty JID, so a JID is either empty or valid. The empty JID also stands for "the server".
#pragma once

#include <memory>
#include <string>

namespace buzz {

class Jid
{
public:
    Jid() = default;
    explicit Jid(const std::string& text);
    Jid(const std::string& node, const std::string& domain, const std::string& resource);

    const std::string& node() const;
    const std::string& domain() const;
    const std::string& resource() const;
    std::string Str() const;
    Jid BareJid() const;
    bool IsEmpty() const { return !m_data; }
    bool IsBare() const { return m_data && m_data->resource.empty(); }

    bool operator==(const Jid& other) const;
    bool operator!=(const Jid& other) const { return !(*this == other); }

    static constexpr size_t kMaxPartBytes = 1023;
    static constexpr size_t kMaxLabelBytes = 63;

    // The normalised part, or false when it fails.
    static bool PrepNode(const std::string& in, std::string* out);
    static bool PrepDomain(const std::string& in, std::string* out);
    static bool PrepResource(const std::string& in, std::string* out);

private:
    struct Data
    {
        std::string node;
        std::string domain;
        std::string resource;
    };
    void Make(const std::string& node, const std::string& domain, const std::string& resource);

    // Shared and immutable; copies share it.
    std::shared_ptr<const Data> m_data;
};

// The empty JID, for "no JID" and "the server".
extern const Jid JID_EMPTY;

}  // namespace buzz
