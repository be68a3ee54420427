// The answers of the HTTP-bound transport: one `body` element whose start-tag attributes and
// payload (the stream text inside) are read by a small hand-written scanner, not an XML parser,
// because the payload is a slice of the stream that only the stream engine can parse.
//
// The dialect: attributes are single-quoted and separated by one blank, values contain no blank
// and no ">". A value in single quotes loses them; double quotes are kept as part of the value.
// Text that does not start with "<body " gives an empty answer.
#pragma once

#include <map>
#include <string>

namespace buzz {

class BoshData
{
public:
    virtual ~BoshData() = default;

    // A later value for the same name replaces the earlier one.
    void set(const std::string& name, const std::string& value) { m_attrs[name] = value; }
    // The value, or the empty text when absent.
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const { return m_attrs.count(name) != 0; }
    const std::map<std::string, std::string>& attributes() const { return m_attrs; }

    std::string payload;

private:
    std::map<std::string, std::string> m_attrs;
};

class BoshParser
{
public:
    virtual ~BoshParser() = default;

    // Parses one answer body; any input gives a result (empty for text that is no body).
    BoshData Parse(const std::string& answer);

private:
    std::string m_text;  // the answer text being parsed
};

}  // namespace buzz
