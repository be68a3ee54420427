#include "platform/win/PrivateProfile.h"

#include "platform/win/CodePage.h"
#include "platform/win/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace win {

namespace {

std::mutex& WriteLock()
{
    static std::mutex lock;
    return lock;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& s, size_t begin = 0, size_t end = std::string::npos)
{
    if (end == std::string::npos || end > s.size())
        end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

struct Lines
{
    std::vector<std::string> lines;  // without their line ends
    std::string eol = "\n";
    bool exists = false;
};

Lines ReadLines(const std::string& file)
{
    Lines out;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return out;
    out.exists = true;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        size_t lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == '\r') {
            --lineEnd;
            if (first)
                out.eol = "\r\n";
        }
        first = false;
        out.lines.push_back(text.substr(pos, lineEnd - pos));
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
}

// The parsed files the readers looked at, each with the stamp of the file it was read from.
// Readers of a configuration ask for the same few files thousands of times (a friend list asks for
// a setting per friend), so a file is parsed again only when its stamp changed: a new inode (the
// writer below replaces files by renaming), another size or other times.
struct CachedLines
{
    FileStamp stamp;
    std::shared_ptr<const Lines> lines;
};

std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, CachedLines>& Cache()
{
    static std::map<std::string, CachedLines> cache;
    return cache;
}

std::shared_ptr<const Lines> ReadLinesCached(const std::string& file)
{
    FileStamp before;
    const bool stamped = FileStamp::Of(file, &before);
    if (!stamped || !before.IsFile()) {
        // A file that does not exist has no lines: readers of a missing configuration (its
        // defaults apply) do not try to open it every time.
        const bool missing = !stamped && errno == ENOENT;
        {
            std::lock_guard<std::mutex> guard(CacheLock());
            Cache().erase(file);
        }
        if (missing) {
            static const std::shared_ptr<const Lines> none = std::make_shared<const Lines>();
            return none;
        }
        return std::make_shared<const Lines>(ReadLines(file));
    }
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        auto it = Cache().find(file);
        if (it != Cache().end() && it->second.stamp == before)
            return it->second.lines;
    }
    auto lines = std::make_shared<const Lines>(ReadLines(file));
    // Kept only when the file had settled and did not change while it was read.
    FileStamp after;
    if (before.Settled() && FileStamp::Of(file, &after) && after == before) {
        std::lock_guard<std::mutex> guard(CacheLock());
        if (Cache().size() >= 64)
            Cache().clear();
        Cache()[file] = CachedLines{before, lines};
    }
    return lines;
}

// Section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string* name)
{
    const std::string t = Trimmed(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    const size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    *name = Trimmed(t, 1, close);
    return true;
}

// Key and value of a "key=value" line, or false.
bool EntryOf(const std::string& line, std::string* key, std::string* value)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    *key = Trimmed(line, 0, eq);
    if (key->empty())
        return false;
    std::string v = Trimmed(line, eq + 1);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    *value = v;
    return true;
}

// Index of the first line of `section`'s header, or -1.
long FindSection(const Lines& l, const std::string& section)
{
    std::string name;
    for (size_t i = 0; i < l.lines.size(); ++i)
        if (SectionOf(l.lines[i], &name) && SameName(name, section))
            return static_cast<long>(i);
    return -1;
}

bool WriteLines(const std::string& file, const Lines& l)
{
    std::string text;
    for (const std::string& line : l.lines)
        text += line + l.eol;
    mode_t mode = 0666;
    struct stat st;
    const bool existed = ::stat(file.c_str(), &st) == 0;
    if (existed)
        mode = st.st_mode & 07777;
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return false;
    if (existed)
        ::fchmod(fd, mode);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool HasLineBreak(const std::string& s)
{
    return s.find('\n') != std::string::npos || s.find('\r') != std::string::npos;
}

}  // namespace

bool ProfileLookup(const std::string& file, const std::string& section, const std::string& key,
                   std::string* value)
{
    const std::shared_ptr<const Lines> cached = ReadLinesCached(file);
    const Lines& l = *cached;
    const long start = FindSection(l, section);
    if (start < 0)
        return false;
    std::string name, k, v;
    for (size_t i = static_cast<size_t>(start) + 1; i < l.lines.size(); ++i) {
        if (SectionOf(l.lines[i], &name))
            break;
        if (EntryOf(l.lines[i], &k, &v) && SameName(k, key)) {
            if (value)
                *value = v;
            return true;
        }
    }
    return false;
}

std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue, size_t maxBytes)
{
    std::string value;
    if (!ProfileLookup(file, section, key, &value))
        value = defaultValue;
    CutUtf8(value, maxBytes);
    return value;
}

int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key,
                  int defaultValue)
{
    std::string value;
    if (!ProfileLookup(file, section, key, &value) || value.empty())
        return defaultValue;
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    uint32_t n = 0;  // wraps like the system's 32-bit reader
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(value[i] - '0');
    if (negative)
        n = 0u - n;
    return static_cast<int>(n);
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value)
{
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        key.find('=') != std::string::npos || section.find(']') != std::string::npos)
        return false;
    std::lock_guard<std::mutex> guard(WriteLock());
    Lines l = ReadLines(file);
    const std::string entry = Trimmed(key) + "=" + value;
    const long start = FindSection(l, section);
    if (start < 0) {
        l.lines.push_back("[" + section + "]");
        l.lines.push_back(entry);
        return WriteLines(file, l);
    }
    std::string name, k, v;
    size_t insertAt = static_cast<size_t>(start) + 1;
    for (size_t i = static_cast<size_t>(start) + 1; i < l.lines.size(); ++i) {
        if (SectionOf(l.lines[i], &name))
            break;
        if (EntryOf(l.lines[i], &k, &v) && SameName(k, key)) {
            l.lines[i] = k + "=" + value;
            return WriteLines(file, l);
        }
        if (!Trimmed(l.lines[i]).empty())
            insertAt = i + 1;
    }
    l.lines.insert(l.lines.begin() + static_cast<long>(insertAt), entry);
    return WriteLines(file, l);
}

bool ProfileHasSection(const std::string& file, const std::string& section)
{
    return FindSection(*ReadLinesCached(file), section) >= 0;
}

bool ProfileAddSection(const std::string& file, const std::string& section)
{
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos)
        return false;
    std::lock_guard<std::mutex> guard(WriteLock());
    Lines l = ReadLines(file);
    if (FindSection(l, section) >= 0)
        return true;
    l.lines.push_back("[" + section + "]");
    return WriteLines(file, l);
}

}  // namespace win
