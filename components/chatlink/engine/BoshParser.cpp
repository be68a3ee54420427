#include "components/chatlink/engine/BoshParser.h"

#include <algorithm>
#include <cstring>

namespace buzz {

namespace {

// Splits "name='value'" at its first "=" and stores the pair; the value loses a leading single
// quote and, then, a trailing one. Text without a name is ignored.
void StoreAttribute(const std::string& text, BoshData* data)
{
    const size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    if (name.empty())
        return;
    std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
    if (!value.empty() && value.front() == '\'') {
        value.erase(0, 1);
        if (!value.empty() && value.back() == '\'')
            value.pop_back();
    }
    data->set(name, value);
}

}  // namespace

std::string BoshData::get(const std::string& name) const
{
    const auto it = m_attrs.find(name);
    return it == m_attrs.end() ? std::string() : it->second;
}

BoshData BoshParser::Parse(const std::string& answer)
{
    BoshData data;
    // The answer is taken as text up to its first zero byte; blanks and line ends a server puts
    // after the closing tag are not part of the body.
    m_text.assign(answer.c_str(), std::strlen(answer.c_str()));
    const size_t last = m_text.find_last_not_of(" \t\r\n");
    m_text.resize(last == std::string::npos ? 0 : last + 1);
    if (m_text.compare(0, 6, "<body ") != 0)
        return data;

    // Drop "<body" and the end: six characters of a closing "</body>" (keeping its "<"), or the
    // ">" of a self-closing tag.
    const bool closed = m_text.find("</body>") != std::string::npos;
    const size_t tail = closed ? 6 : 1;
    if (m_text.size() < 5 + tail)
        return data;
    std::string work = m_text.substr(5, m_text.size() - 5 - tail);

    bool first = true;
    for (;;) {
        const size_t probe = first ? 0 : 1;
        if (work.size() <= probe || work[probe] == '<')
            break;
        first = false;
        const size_t blank = work.find(' ');
        if (blank == std::string::npos)
            break;
        const size_t nextBlank = work.find(' ', blank + 1);
        const size_t nextTag = work.find('>', blank + 1);
        const size_t end = std::min(nextBlank, nextTag);
        if (end == std::string::npos)
            break;
        StoreAttribute(work.substr(blank + 1, end - blank - 1), &data);
        work.erase(0, end);
    }

    if (!closed) {
        // What is left is " name='value'/": the last attribute of a self-closing tag.
        if (work.size() >= 2)
            StoreAttribute(work.substr(1, work.size() - 2), &data);
        return data;
    }
    // The loop ended at the start tag's ">": the payload runs up to the "<" of "</body>".
    if (work.size() >= 2 && work[0] == '>')
        data.payload = work.substr(1, work.size() - 2);
    return data;
}

}  // namespace buzz
