#include "runtime/tazmobase/log_record.h"

#include "runtime/tazmobase/datetime.h"
#include "runtime/tazmobase/logger.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace tazmo_detail {

std::string now_text()
{
    datetime now;
    return now.get_time_string(nullptr);
}

int thread_id()
{
    return static_cast<int>(syscall(SYS_gettid));
}

int process_id()
{
    return static_cast<int>(getpid());
}

const char* level_name(int level)
{
    switch (level) {
        case logger::TYPE_FATAL:
            return "FATAL";
        case logger::TYPE_ERROR:
            return "ERROR";
        case logger::TYPE_WARNING:
            return "WARNING";
        case logger::TYPE_INFO:
            return "INFO";
        case logger::TYPE_SPECIAL:
            return "SPECIAL";
        default:
            return "";
    }
}

std::string html_escape(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

}  // namespace tazmo_detail
