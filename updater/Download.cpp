#include "updater/Download.h"

#include "updater/HttpTransfer.h"
#include "updater/UpgradeLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool MakePrivateFolder(const std::string& path, std::string* reason)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        *reason = path + " is not a folder of this user";
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
        *reason = path + " cannot be made private";
        return false;
    }
    return true;
}

int SendWithRetry(int tries, const std::function<int()>& send)
{
    int status = 0;
    for (int i = 0; i < tries; ++i) {
        status = send();
        if (status == 200)
            return status;
    }
    return status;
}

}  // namespace

std::string PrivateDownloadFolder(std::string* reason)
{
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            *reason = "no home folder";
            return std::string();
        }
        base = std::string(home) + "/.cache";
    }
    // The cache folder with every parent it lacks: a new user may have none yet, also where
    // XDG_CACHE_HOME names it.
    for (size_t at = base.find('/', 1); at != std::string::npos; at = base.find('/', at + 1))
        mkdir(base.substr(0, at).c_str(), 0700);
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = base + ": " + std::strerror(errno);
        return std::string();
    }
    const std::string folder = base + "/mirel-upgrade";
    return MakePrivateFolder(folder, reason) ? folder + "/" : std::string();
}

int DownloadUrl(const std::string& url, const std::string& file, const std::function<void(int)>& progress,
                const DownloadOptions& options)
{
    UPGRADE_TRACE("DownloadUrl");
    UPGRADE_LOG(2, "安装程序 Url 为：%s", url.c_str());
    if (url.empty() || file.empty())
        return 0;
    HttpTransfer transfer(options.caFile);
    transfer.SetStallSeconds(options.stallSeconds);
    int64_t length = -1;
    if (SendWithRetry(options.tries, [&] { return transfer.Head(url, &length); }) != 200) {
        UPGRADE_LOG(0, "HEAD %s failed: %s", url.c_str(), transfer.Error().c_str());
        return 0;
    }
    if (length > options.maxBytes) {
        UPGRADE_LOG(0, "the installer is too large: %lld bytes", static_cast<long long>(length));
        return 0;
    }
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        UPGRADE_LOG(0, "cannot create %s: %s", file.c_str(), std::strerror(errno));
        return 0;
    }
    int64_t received = 0;
    bool written = true;
    const auto sink = [&](const char* data, size_t n) {
        received += static_cast<int64_t>(n);
        if (received > options.maxBytes) {
            UPGRADE_LOG(0, "%s", "the installer grows beyond the size limit");
            written = false;
            return false;
        }
        // Without an announced length no percentage can be told; 0 until the end.
        progress(length > 0 ? static_cast<int>(std::min<int64_t>(received * 100 / length, 100)) : 0);
        for (size_t done = 0; done < n;) {
            const ssize_t w = write(fd, data + done, n - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                written = false;
                return false;
            }
            done += static_cast<size_t>(w);
        }
        return true;
    };
    // A GET that fails before its first byte is sent again; one that breaks off later fails the
    // download (the file would otherwise mix two answers).
    int status = 0;
    for (int i = 0; i < options.tries && received == 0 && written; ++i) {
        status = transfer.Get(url, sink);
        if (status == 200)
            break;
    }
    const bool complete = status == 200 && written && (length < 0 || received == length);
    if (close(fd) != 0 || !complete) {
        UPGRADE_LOG(0, "GET %s failed after %lld bytes: %s", url.c_str(), static_cast<long long>(received),
                    transfer.Error().c_str());
        return 0;
    }
    progress(kDownloadDone);
    return 1;
}

bool DownloadSmall(const std::string& url, size_t maxBytes, std::string* body, const DownloadOptions& options)
{
    HttpTransfer transfer(options.caFile);
    transfer.SetStallSeconds(options.stallSeconds);
    body->clear();
    const auto sink = [&](const char* data, size_t n) {
        if (body->size() + n > maxBytes)
            return false;
        body->append(data, n);
        return true;
    };
    for (int i = 0; i < options.tries; ++i) {
        body->clear();
        if (transfer.Get(url, sink) == 200)
            return true;
    }
    UPGRADE_LOG(0, "GET %s failed: %s", url.c_str(), transfer.Error().c_str());
    return false;
}
