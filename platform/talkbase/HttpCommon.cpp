/*
 * Keeps the headers of a request or response in one vector, in the order they were added. Lookup,
 * replacement and removal share one name comparison that ignores case, so a header stored as
 * "Host" is found as "host". The clear methods reset a record for reuse, but leave its version
 * alone.
 */
#include "platform/talkbase/HttpCommon.h"

#include <algorithm>
#include <cctype>

namespace talk_base {

const char* ToString(HttpVerb verb)
{
    switch (verb) {
        case HV_GET:
            return "GET";
        case HV_POST:
            return "POST";
        case HV_PUT:
            return "PUT";
        case HV_DELETE:
            return "DELETE";
        case HV_CONNECT:
            return "CONNECT";
        case HV_HEAD:
            return "HEAD";
    }
    // Reached only by a value outside the enumeration.
    return "GET";
}

bool HttpHeaderNameEquals(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter too: std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void HttpData::setHeader(const std::string& name, const std::string& value)
{
    // The new entry goes last: setting A in the list A, B gives B, A.
    clearHeader(name);
    m_headers.emplace_back(name, value);
}

void HttpData::addHeader(const std::string& name, const std::string& value)
{
    m_headers.emplace_back(name, value);
}

bool HttpData::hasHeader(const std::string& name, std::string* value) const
{
    for (const auto& header : m_headers) {
        if (HttpHeaderNameEquals(header.first, name)) {
            if (value)
                *value = header.second;
            return true;
        }
    }
    return false;
}

void HttpData::clearHeader(const std::string& name)
{
    m_headers.erase(
        std::remove_if(m_headers.begin(), m_headers.end(),
                       [&](const auto& header) { return HttpHeaderNameEquals(header.first, name); }),
        m_headers.end());
}

void HttpRequestData::clear(bool releaseDocument)
{
    verb = HV_GET;
    path.clear();
    clearHeaders();
    if (releaseDocument)
        document.clear();
}

void HttpResponseData::clear(bool releaseDocument)
{
    // Differs from the 0 of a newly built response.
    scode = 500;
    message.clear();
    clearHeaders();
    if (releaseDocument)
        document.clear();
}

}  // namespace talk_base
