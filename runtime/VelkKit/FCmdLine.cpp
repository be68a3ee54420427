#include "runtime/VelkKit/FCmdLine.h"

#include "runtime/VelkKit/FSystem.h"

namespace VelkKit {

bool FCmdLine::ParseCmdLine(const std::string& line)
{
    if (line.empty())
        return false;
    const std::string rest = StripAppName(line, FPath::GetAppFileName());
    return SplitArgs(rest) > 0;
}

std::string FCmdLine::StripAppName(const std::string& line, const std::string& name)
{
    if (name.empty())
        return line;
    const size_t at = line.find(name);
    if (at == 0)
        return line.substr(name.size());
    if (at == 1 && line[0] == '"' && line.size() > name.size() + 1 && line[name.size() + 1] == '"')
        return line.substr(name.size() + 2);
    return line;
}

int FCmdLine::SplitArgs(const std::string& text)
{
    m_args.clear();
    size_t p = 0;
    while (p < text.size()) {
        const size_t b = text.find(' ', p);
        if (b == std::string::npos) {
            m_args.push_back(text.substr(p));
            break;
        }
        if (b == p) {
            ++p;
            continue;
        }
        const size_t q = text.find('"', p);
        if (q == std::string::npos || b < q) {
            m_args.push_back(text.substr(p, b - p));
            p = b + 1;
            continue;
        }
        const size_t q2 = text.find('"', q + 1);
        const size_t b2 = q2 == std::string::npos ? std::string::npos : text.find(' ', q2 + 1);
        if (b2 == std::string::npos) {
            m_args.push_back(text.substr(p));
            break;
        }
        m_args.push_back(text.substr(p, b2 - p));
        p = b2 + 1;
    }
    return static_cast<int>(m_args.size());
}

}  // namespace VelkKit
