// Helpers of the logging suites: a private folder per test, file reading and the line patterns.
#pragma once

#include "client/core/log/LogOneImpl.h"
#include "platform/win/CurrentProcess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace logtest {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

// Regex pieces of the line formats.
inline std::string Stamp()
{
    return R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";
}

inline std::string Header(const std::string& file, int line, const std::string& function)
{
    return "\\[" + Stamp() + "\\]\\[P:" + std::to_string(win::CurrentProcessId()) +
           "/T:" + std::to_string(win::CurrentThreadId()) + "\\]\\[" + file + ":" + std::to_string(line) +
           " " + function + "\\(\\)\\]";
}

inline std::string BeginLine()
{
    return "Begin Time:" + Stamp() + "\r\n";
}

class TempFolder : public ::testing::Test
{
protected:
    // A path in the test's folder, unique per test so that the registry holds a fresh log.
    std::string PathOf(const std::string& name) const { return m_folder.File(name); }

    mireltest::TempFolder m_folder;
    const std::string m_dir = m_folder.PathString();
};

}  // namespace logtest
