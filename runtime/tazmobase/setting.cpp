#include "runtime/tazmobase/setting.h"

#include "runtime/tazmobase/encrypt_filter.h"

#include <boost/iostreams/device/file.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <unistd.h>
#include <cstdio>
#include <ios>

namespace io = boost::iostreams;

namespace {

const std::streamsize kStreamBuffer = 4096;

// Holds a locker for a scope.
class scoped_lock
{
public:
    explicit scoped_lock(locker& l) : m_l(l) { m_l.lock(); }
    ~scoped_lock() { m_l.unlock(); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

private:
    locker& m_l;
};

}  // namespace

setting::setting(const char* path) : m_path(path ? path : "")
{
    read(m_path);
}

setting::setting(const std::string& path) : m_path(path)
{
    read(m_path);
}

setting::setting(const setting& other) : m_path(other.m_path)
{
    setting& src = const_cast<setting&>(other);
    scoped_lock hold(src.m_lock);
    m_values = other.m_values;
}

setting& setting::operator=(const setting& other)
{
    if (this != &other) {
        std::map<std::string, std::string> copy;
        {
            setting& src = const_cast<setting&>(other);
            scoped_lock hold(src.m_lock);
            copy = other.m_values;
        }
        scoped_lock hold(m_lock);
        m_path = other.m_path;
        m_values.swap(copy);
    }
    return *this;
}

setting::~setting() = default;

const char* setting::get_string(const char* key)
{
    static const char kEmpty[] = "";
    if (!key)
        return kEmpty;
    scoped_lock hold(m_lock);
    auto it = m_values.find(key);
    return it == m_values.end() ? kEmpty : it->second.c_str();
}

bool setting::set_string(const char* key, const char* value)
{
    if (!key || !value)
        return false;
    scoped_lock hold(m_lock);
    m_values[key] = value;
    return true;
}

bool setting::save()
{
    scoped_lock hold(m_lock);
    return write(m_path);
}

// A file that is not a bzip2 stream (or that cannot be read) raises the stream layer's I/O error
// out of the constructor; the file itself is left as it is.
bool setting::read(const std::string& path)
{
    if (path.empty() || access(path.c_str(), F_OK) != 0)
        return false;
    io::filtering_istream in;
    in.push(encrypt_filter());
    in.push(io::bzip2_decompressor(false, kStreamBuffer));
    in.push(io::file_source(path, std::ios_base::in | std::ios_base::binary));
    in.exceptions(std::ios_base::badbit);
    std::string line;
    while (std::getline(in, line, '\n'))
        insert_string(line);
    return true;
}

bool setting::insert_string(const std::string& line)
{
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    trim(key);
    trim(value);
    return m_values.emplace(key, value).second;
}

void setting::trim(std::string& text)
{
    static const char kBlanks[] = " \t\n\r";
    std::string::size_type first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    std::string::size_type last = text.find_last_not_of(kBlanks);
    text = text.substr(first, last - first + 1);
}

// The stream goes to a file beside the target that replaces it only once it is complete, so a
// failed write never leaves a truncated settings file behind. A file that cannot be created or
// written raises the stream layer's I/O error (the temporary file is removed first).
bool setting::write(const std::string& path)
{
    if (path.empty())
        throw std::ios_base::failure("no settings file path");
    const std::string temp = path + ".tmp";
    try {
        io::file_sink file(temp, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
        if (!file.is_open())
            throw std::ios_base::failure("cannot create the settings file " + path);
        io::filtering_ostream out;
        out.push(encrypt_filter());
        out.push(io::bzip2_compressor(io::bzip2_params(9, 30), kStreamBuffer));
        out.push(file);
        out.exceptions(std::ios_base::badbit | std::ios_base::failbit);
        for (const auto& kv : m_values)
            out << kv.first << '=' << kv.second << '\n';
        out.flush();
        out.reset();  // completes the bzip2 stream and closes the file
    } catch (...) {
        std::remove(temp.c_str());
        throw;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::ios_base::failure("cannot replace the settings file " + path);
    }
    return true;
}
