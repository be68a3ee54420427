// A small MIME multipart writer (RFC 2045/2046) for request bodies whose bytes are fixed:
// CMimeHeader is one header field, CMimeBody one part (its header block and its content, copied
// as raw bytes: 8bit transfer, no folding, no encoding) and CMimeMessage the multipart body that
// delimits its parts with a boundary. The multipart type and the boundary itself are declared by
// the caller (in the HTTP header), not inside the body.
//
// The body is, byte for byte:
//   for each part: "\r\n--" boundary "\r\n", the header lines, "\r\n", the content
//   then:          "\r\n--" boundary "--\r\n"
// and a header line is: name ": " value, then for each parameter "; " name "=\"" value "\"",
// then "\r\n". So there is no preamble and no epilogue.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CMimeHeader
{
public:
    CMimeHeader(std::string name, std::string value);

    // Appends a parameter; its value is written between double quotes as it stands.
    void SetParameter(const std::string& name, const std::string& value);
    // The header line with its closing "\r\n".
    std::string Store() const;

private:
    std::string m_name;
    std::string m_value;
    std::vector<std::pair<std::string, std::string>> m_parameters;
};

class CMimeBody
{
public:
    void AddHeader(const CMimeHeader& header);
    // The content bytes, copied unchanged (they may hold zero bytes and line breaks).
    void SetContent(std::string content);
    // The header lines, the empty line and the content.
    std::string Store() const;

private:
    std::vector<CMimeHeader> m_headers;
    std::string m_content;
};

class CMimeMessage
{
public:
    explicit CMimeMessage(std::string boundary);

    void AddPart(const CMimeBody& part);
    // The whole multipart body.
    std::string Store() const;

private:
    std::string m_boundary;
    std::vector<CMimeBody> m_parts;
};
