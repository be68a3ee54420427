/*
 * Builds each log line in a stack buffer and hands it to one process-wide sink, or to standard
 * error when none is set. The path of the caller is turned into a component code and that into a
 * fixed-width tag, which follows the time. Formatting runs without the lock; only reading and
 * calling the sink, or replacing it, is serialised.
 */
#include "media/vidora/Common/TmxLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>

namespace {

struct SinkSlot
{
    std::mutex lock;
    TmxLogSink sink = nullptr;
    void* context = nullptr;
};

// The slot is created on first use, so logging also works while static objects of other source
// files are still being constructed.
SinkSlot& Slot()
{
    static SinkSlot slot;
    return slot;
}

constexpr size_t kLineSize = 2048;

}  // namespace

int TmxLogComponent(const char* path)
{
    if (!path)
        return 0xFFF;
    const char* name = nullptr;
    for (const char* prefix : {"..\\..\\..", "../../.."}) {
        const char* hit = std::strstr(path, prefix);
        if (hit) {
            // For "../../../Common/a.cpp" the match ends before "/Common", the separator is
            // skipped, and the folder length comes out as 6.
            name = hit + std::strlen(prefix);
            if (*name == '\\' || *name == '/')
                ++name;
            break;
        }
    }
    if (!name) {
        const char* hit = std::strstr(path, "media/vidora/");
        if (!hit)
            return 0xFFF;
        name = hit + std::strlen("media/vidora/");
    }
    const char* end = std::strchr(name, '\\');
    if (!end)
        end = std::strchr(name, '/');
    if (!end)
        return 0x800;
    const size_t length = static_cast<size_t>(end - name);
    if (length >= 20)
        return 0x900;
    static const struct
    {
        const char* folder;
        int code;
    } kFolders[] = {{"Common", 0x100},   {"Context", 0x200},  {"Decoder", 0x300}, {"Demuxer", 0x400},
                    {"Playback", 0x500}, {"Protocol", 0x600}, {"System", 0x700},  {"Interface", 0x800}};
    for (const auto& entry : kFolders) {
        // Both tests are needed: name is not terminated after the folder, and the length check
        // keeps a mere prefix such as "Com" from matching.
        if (std::strlen(entry.folder) == length && std::strncmp(entry.folder, name, length) == 0)
            return entry.code;
    }
    return 0x900;
}

// Tags are padded to eight characters so that the text after them lines up. 0xFFF, the code for an
// unrecognised path, ends in the default case.
const char* TmxLogTag(int component)
{
    switch (component) {
        case 0x100:
            return "COMMON  ";
        case 0x200:
            return "CONTEXT ";
        case 0x300:
            return "DECODER ";
        case 0x400:
            return "DEMUXER ";
        case 0x500:
            return "PLAYBACK";
        case 0x600:
            return "PROTOCOL";
        case 0x700:
            return "SYSTEM  ";
        case 0x800:
            return "PROCESS ";
        case 0x900:
            return "OTHERS  ";
        default:
            return "UNKNOWN ";
    }
}

void TmxLog(const char* path, const char* level, const char* format, ...)
{
    char line[kLineSize];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int used = std::snprintf(line, kLineSize, "%02d:%02d:%02d %s%s", local.tm_hour % 100, local.tm_min % 100,
                             local.tm_sec % 100, TmxLogTag(TmxLogComponent(path)), level ? level : "");
    if (used < 0)
        return;
    if (used < static_cast<int>(kLineSize) - 1 && format) {
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(line + used, kLineSize - 1 - used, format, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, so used can pass the end of
        // the buffer. With 23 characters in front and a 3000-character message it becomes 3023 and
        // is cut to 2046 below, leaving indexes 2046 and 2047 for the line feed and the
        // terminator.
        if (written > 0)
            used += written;
    }
    // The message is cut so that the line feed still fits in the 2048 bytes.
    if (used > static_cast<int>(kLineSize) - 2)
        used = static_cast<int>(kLineSize) - 2;
    line[used] = '\n';
    line[used + 1] = 0;

    SinkSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.sink)
        slot.sink(slot.context, line);
    else
        std::fputs(line, stderr);
}

// Waits for a running sink call to end, so the previous context is no longer used once this
// returns.
void TmxSetLogSink(TmxLogSink sink, void* context)
{
    SinkSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.sink = sink;
    slot.context = context;
}
