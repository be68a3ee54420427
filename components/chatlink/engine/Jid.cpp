#include "components/chatlink/engine/Jid.h"

namespace buzz {

const Jid JID_EMPTY;

namespace {
const std::string kEmpty;
}

Jid::Jid(const std::string& text)
{
    if (text.empty())
        return;
    const size_t slash = text.find('/');
    const size_t at = text.find('@');
    std::string resource;
    if (slash != std::string::npos)
        resource = text.substr(slash + 1);
    size_t domainStart = 0;
    std::string node;
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        node = text.substr(0, at);
        domainStart = at + 1;
    }
    const size_t domainEnd = slash == std::string::npos ? text.size() : slash;
    if (domainEnd <= domainStart)
        return;
    Make(node, text.substr(domainStart, domainEnd - domainStart), resource);
}

Jid::Jid(const std::string& node, const std::string& domain, const std::string& resource)
{
    if (domain.empty())
        return;
    Make(node, domain, resource);
}

void Jid::Make(const std::string& node, const std::string& domain, const std::string& resource)
{
    auto data = std::make_shared<Data>();
    if (!PrepNode(node, &data->node) || !PrepDomain(domain, &data->domain) ||
        !PrepResource(resource, &data->resource))
        return;
    m_data = std::move(data);
}

bool Jid::PrepNode(const std::string& in, std::string* out)
{
    out->clear();
    out->reserve(in.size());
    for (unsigned char c : in) {
        if (c >= 'A' && c <= 'Z') {
            out->push_back(static_cast<char>(c + ('a' - 'A')));
            continue;
        }
        if (c <= 0x17 || c == 0x7F || c == ' ' || c == '"' || c == '&' || c == '\'' || c == '/' || c == ':' ||
            c == '<' || c == '>' || c == '@')
            return false;
        out->push_back(static_cast<char>(c));
    }
    return out->size() <= kMaxPartBytes;
}

bool Jid::PrepDomain(const std::string& in, std::string* out)
{
    out->clear();
    out->reserve(in.size());
    size_t labelStart = 0;
    for (size_t i = 0; i <= in.size(); ++i) {
        if (i < in.size() && in[i] != '.')
            continue;
        const size_t len = i - labelStart;
        if (len == 0 || len > kMaxLabelBytes || in[labelStart] == '-' || in[i - 1] == '-')
            return false;
        if (labelStart > 0)
            out->push_back('.');
        for (size_t j = labelStart; j < i; ++j) {
            const unsigned char c = static_cast<unsigned char>(in[j]);
            if (c >= 'A' && c <= 'Z')
                out->push_back(static_cast<char>(c + ('a' - 'A')));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c >= 0x80)
                out->push_back(static_cast<char>(c));
            else
                return false;
        }
        labelStart = i + 1;
    }
    return !out->empty() && out->size() <= kMaxPartBytes;
}

bool Jid::PrepResource(const std::string& in, std::string* out)
{
    for (unsigned char c : in) {
        if (c <= 0x17 || c == 0x7F)
            return false;
    }
    if (in.size() > kMaxPartBytes)
        return false;
    *out = in;
    return true;
}

const std::string& Jid::node() const
{
    return m_data ? m_data->node : kEmpty;
}

const std::string& Jid::domain() const
{
    return m_data ? m_data->domain : kEmpty;
}

const std::string& Jid::resource() const
{
    return m_data ? m_data->resource : kEmpty;
}

std::string Jid::Str() const
{
    if (!m_data)
        return std::string();
    std::string text;
    if (!m_data->node.empty()) {
        text += m_data->node;
        text += '@';
    }
    text += m_data->domain;
    if (!m_data->resource.empty()) {
        text += '/';
        text += m_data->resource;
    }
    return text;
}

Jid Jid::BareJid() const
{
    if (!m_data || m_data->resource.empty())
        return *this;
    return Jid(m_data->node, m_data->domain, std::string());
}

bool Jid::operator==(const Jid& other) const
{
    if (!m_data || !other.m_data)
        return !m_data && !other.m_data;
    if (m_data == other.m_data)
        return true;
    return m_data->node == other.m_data->node && m_data->domain == other.m_data->domain &&
           m_data->resource == other.m_data->resource;
}

}  // namespace buzz
