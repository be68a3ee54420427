/*
 * Builds a multipart body by nested concatenation: the message stores its parts, and each part
 * stores its headers. Headers and parts are copied when added, so changing the caller's object
 * afterwards has no effect on the output. Store changes nothing and can be called again after more
 * is added.
 */
#include "platform/mime/CMimeMessage.h"

CMimeHeader::CMimeHeader(std::string name, std::string value)
    : m_name(std::move(name)), m_value(std::move(value))
{
}

void CMimeHeader::SetParameter(const std::string& name, const std::string& value)
{
    m_parameters.emplace_back(name, value);
}

std::string CMimeHeader::Store() const
{
    std::string line = m_name + ": " + m_value;
    for (const auto& parameter : m_parameters)
        line += "; " + parameter.first + "=\"" + parameter.second + "\"";
    line += "\r\n";
    return line;
}

void CMimeBody::AddHeader(const CMimeHeader& header)
{
    m_headers.push_back(header);
}

void CMimeBody::SetContent(std::string content)
{
    m_content = std::move(content);
}

std::string CMimeBody::Store() const
{
    std::string bytes;
    for (const CMimeHeader& header : m_headers)
        bytes += header.Store();
    // Written even when there are no headers, since this empty line is what separates them from
    // the content.
    bytes += "\r\n";
    bytes += m_content;
    return bytes;
}

CMimeMessage::CMimeMessage(std::string boundary) : m_boundary(std::move(boundary)) {}

void CMimeMessage::AddPart(const CMimeBody& part)
{
    m_parts.push_back(part);
}

std::string CMimeMessage::Store() const
{
    std::string bytes;
    for (const CMimeBody& part : m_parts) {
        bytes += "\r\n--" + m_boundary + "\r\n";
        bytes += part.Store();
    }
    // With boundary "B" and one part without headers holding "hi", the result is
    // "\r\n--B\r\n\r\nhi\r\n--B--\r\n".
    bytes += "\r\n--" + m_boundary + "--\r\n";
    return bytes;
}
