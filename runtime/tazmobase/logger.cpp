#include "runtime/tazmobase/logger.h"

#include <boost/filesystem.hpp>
#include <boost/iostreams/device/file.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace fs = boost::filesystem;
namespace io = boost::iostreams;

namespace {

void SplitExtension(const std::string& name, std::string& stem, std::string& ext)
{
    std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos) {
        stem = name;
        ext.clear();
    } else {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

bool AllDigits(const std::string& text, std::string::size_type from, std::string::size_type count)
{
    if (count == 0 || from + count > text.size())
        return false;
    for (std::string::size_type i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// "<stem>" or "<stem>_<digits>".
bool MatchesStem(const std::string& entry_stem, const std::string& stem)
{
    if (entry_stem == stem)
        return true;
    if (entry_stem.size() <= stem.size() + 1 || entry_stem.compare(0, stem.size(), stem) != 0 ||
        entry_stem[stem.size()] != '_')
        return false;
    return AllDigits(entry_stem, stem.size() + 1, entry_stem.size() - stem.size() - 1);
}

}  // namespace

struct logger::output_chain
{
    io::filtering_ostream out;
};

logger::logger(const char* file_name, int type) : m_type(type), m_path(file_name ? file_name : "")
{
    m_buffer = new char[m_buffer_len]();
}

logger::logger(const std::string& file_name, int type) : m_type(type), m_path(file_name)
{
    m_buffer = new char[m_buffer_len]();
}

logger::~logger()
{
    close_stream();
    delete[] m_buffer;
}

int logger::get_type() const
{
    return m_type;
}

int logger::set_type(int type)
{
    int old = m_type;
    if (type != old) {
        logger_guard hold(m_lock);
        m_type = type;
    }
    return old;
}

unsigned logger::get_buffer_len() const
{
    return m_buffer_len;
}

unsigned logger::set_buffer_len(unsigned len)
{
    unsigned old = m_buffer_len;
    if (len != old && len > 0) {
        logger_guard hold(m_lock);
        delete[] m_buffer;
        m_buffer = new char[len]();
        m_buffer_len = len;
    }
    return old;
}

unsigned logger::get_compress_limit() const
{
    return m_compress_limit;
}

unsigned logger::set_compress_limit(unsigned limit)
{
    unsigned old = m_compress_limit;
    if (limit != old) {
        logger_guard hold(m_lock);
        m_compress_limit = limit;
    }
    return old;
}

unsigned logger::get_file_limit() const
{
    return m_file_limit;
}

unsigned logger::set_file_limit(unsigned limit)
{
    unsigned old = m_file_limit;
    if (limit != old) {
        logger_guard hold(m_lock);
        m_file_limit = limit;
    }
    return old;
}

unsigned logger::get_time_limit() const
{
    return m_time_limit;
}

unsigned logger::set_time_limit(unsigned hours)
{
    unsigned old = m_time_limit;
    if (hours != old) {
        logger_guard hold(m_lock);
        m_time_limit = hours;
    }
    return old;
}

std::string logger::output_path() const
{
    return m_path;
}

bool logger::is_log_file(const std::string& entry, const std::string& log_name)
{
    std::string stem, ext, entry_stem, entry_ext;
    SplitExtension(log_name, stem, ext);
    SplitExtension(entry, entry_stem, entry_ext);
    if (stem.empty() || entry_ext != ext)
        return false;
    if (MatchesStem(entry_stem, stem))
        return true;
    // A file renamed at an earlier start: "YYYYMMDDhhmmss_" in front.
    return entry_stem.size() > 15 && AllDigits(entry_stem, 0, 14) && entry_stem[14] == '_' &&
           MatchesStem(entry_stem.substr(15), stem);
}

bool logger::files_limit()
{
    fs::path log(m_path);
    fs::path folder = log.parent_path();
    if (folder.empty())
        folder = ".";
    boost::system::error_code ec;
    if (!fs::is_directory(folder, ec) || ec) {
        fs::create_directories(folder);
        return false;
    }
    const std::time_t limit = std::time(nullptr) - std::time_t(m_time_limit) * 3600;
    const std::string log_name = log.filename().string();
    struct Kept
    {
        std::time_t time;
        size_t order;
        fs::path path;
    };
    std::vector<Kept> kept;
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
        const fs::path& p = it->path();
        if (fs::is_directory(it->status()))
            continue;
        if (!is_log_file(p.filename().string(), log_name))
            continue;
        std::time_t written = fs::last_write_time(p);
        if (written < limit)
            fs::remove(p);
        else
            kept.push_back({written, kept.size(), p});
    }
    if (kept.size() > m_file_limit) {
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Kept& a, const Kept& b) { return a.time < b.time; });
        for (size_t i = 0; i < kept.size() - m_file_limit; ++i)
            fs::remove(kept[i].path);
    }
    return true;
}

bool logger::exist_file_rename()
{
    std::vector<std::string> names{m_path};
    if (output_path() != m_path)
        names.push_back(output_path());
    for (const std::string& name : names) {
        fs::path p(name);
        boost::system::error_code ec;
        if (!fs::exists(p, ec) || ec)
            continue;
        std::time_t written = fs::last_write_time(p);
        struct tm t;
        if (!localtime_r(&written, &t))
            continue;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%04d%02d%02d%02d%02d%02d_", t.tm_year + 1900, t.tm_mon + 1,
                      t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        fs::rename(p, p.parent_path() / (std::string(prefix) + p.filename().string()));
    }
    return true;
}

void logger::open_stream(const std::string& path, bool compress)
{
    auto stream = std::make_unique<output_chain>();
    if (compress)
        stream->out.push(io::bzip2_compressor(io::bzip2_params(9, 30), 4096));
    io::file_sink file(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
    if (!file.is_open())
        throw std::runtime_error("cannot create log file " + path);
    stream->out.push(file);
    m_stream = std::move(stream);
}

void logger::write_text(const std::string& text)
{
    if (!m_stream)
        return;
    m_stream->out << text;
    m_stream->out.flush();
}

void logger::close_stream()
{
    try {
        m_stream.reset();
    } catch (const std::exception&) {
        m_stream.release();
    }
    m_opened = false;
}

const char* logger::format_message(const char* format, va_list args)
{
    m_buffer[0] = '\0';
    if (format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vsnprintf(m_buffer, m_buffer_len, format, args);
#pragma GCC diagnostic pop
    }
    return m_buffer;
}
