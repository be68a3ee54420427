// The installer download: HEAD for the announced length, then GET into a file of the updater's
// private folder, one progress report per block. Both requests are sent up to `tries` times until
// one answers 200. The size limit holds for the announced length and for the bytes received.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct DownloadOptions
{
    int tries = 10;
    int64_t maxBytes = 1048576000;
    std::string caFile;
    // A transfer that makes no progress for this long fails.
    int stallSeconds = 60;
};

// Progress values: 0 to 100 while the body arrives (0 throughout when the server announced no
// length), kDownloadDone once the whole resource is in the file.
constexpr int kDownloadDone = 20000;

// The updater's own folder in the user's cache ($XDG_CACHE_HOME or ~/.cache, then
// "mirel-upgrade"), created 0700 when missing. Empty (and *reason set) when it cannot be made, is
// a link, belongs to someone else or cannot be made private.
std::string PrivateDownloadFolder(std::string* reason);

// Downloads url into file (created anew, 0600, never through a link). 1 when the whole resource
// was written, 0 otherwise; what was written so far stays in the file.
int DownloadUrl(const std::string& url, const std::string& file, const std::function<void(int)>& progress,
                const DownloadOptions& options = DownloadOptions());

// Reads a small resource (a signature) into *body, at most maxBytes; true for a complete 200.
bool DownloadSmall(const std::string& url, size_t maxBytes, std::string* body,
                   const DownloadOptions& options = DownloadOptions());
