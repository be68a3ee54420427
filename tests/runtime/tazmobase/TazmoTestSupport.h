// Temporary folders and bzip2 helpers for the tazmobase suites.
#pragma once

#include "tests/common/TestSupport.h"

#include <boost/filesystem.hpp>
#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace tazmotest {

// The shared temporary folder (tests/common/TestSupport.h) with this suite's boost paths.
class TempDir
{
public:
    TempDir() : m_path(m_folder.PathString()) {}
    std::string file(const std::string& name) const { return m_folder.File(name); }
    const boost::filesystem::path& path() const { return m_path; }

private:
    mireltest::TempFolder m_folder;
    boost::filesystem::path m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string Bunzip(const std::string& bytes)
{
    std::istringstream in(bytes);
    boost::iostreams::filtering_istream chain;
    chain.push(boost::iostreams::bzip2_decompressor());
    chain.push(in);
    std::ostringstream out;
    boost::iostreams::copy(chain, out);
    return out.str();
}

inline std::string Bzip(const std::string& bytes)
{
    std::istringstream in(bytes);
    boost::iostreams::filtering_istream chain;
    chain.push(boost::iostreams::bzip2_compressor());
    chain.push(in);
    std::ostringstream out;
    boost::iostreams::copy(chain, out);
    return out.str();
}

inline std::string Xor(std::string bytes, unsigned char mask)
{
    for (char& c : bytes)
        c = static_cast<char>(c ^ mask);
    return bytes;
}

}  // namespace tazmotest
