// Temporary folders and bzip2 helpers for the tazmobase suites.
#pragma once

#include <boost/filesystem.hpp>
#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace tazmotest {

// A fresh folder below the system temporary folder, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        m_path =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("tazmo-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const boost::filesystem::path& path() const { return m_path; }

private:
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
