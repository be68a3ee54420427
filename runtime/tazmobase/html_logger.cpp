#include "runtime/tazmobase/html_logger.h"

#include "runtime/tazmobase/log_record.h"

#include <cstdio>

using namespace tazmo_detail;

namespace {

const char kPageHead[] =
    "<html><head><title>Log</title><style type=\"text/css\"><!--table{font-weight:bold}"
    ".time{color:gray;font-size:15px}.file{color:purple;font-size:15px}.line{color:teal;font-size:15px}"
    ".threadid{color:purple;font-size:15px}.type{color:blue;font-size:15px}"
    ".content{color:black;font-size:15px}.func{color:black;font-size:15px}.warn{color:orange;}"
    ".error{color:red;}.fatal{color:red;}--></style></head><body><table border=\"0\" cellpadding=\"0\" "
    "cellspacing=\"5\" class=\"dashed_tbl\"><th>DateTime</th><th>FilePath</th><th>Line</th>"
    "<th>ThreadId</th><th>Level</th><th>Content</th>";

// The cell class of a level row; null selects the plain (INFO) row layout.
const char* RowClass(int level)
{
    switch (level) {
        case logger::TYPE_FATAL:
            return "fatal";
        case logger::TYPE_ERROR:
            return "error";
        case logger::TYPE_WARNING:
            return "warn";
        case logger::TYPE_SPECIAL:
            return "special";
        default:
            return nullptr;
    }
}

}  // namespace

html_logger::html_logger(const char* file_name, int type) : logger(file_name, type) {}

html_logger::html_logger(const std::string& file_name, int type) : logger(file_name, type) {}

html_logger::~html_logger() = default;

bool html_logger::write_new_file_begin()
{
    files_limit();
    exist_file_rename();
    open_stream(log_path(), true);
    write_text(kPageHead);
    m_opened = true;
    return true;
}

// Defined for completeness; files end after their last record.
void html_logger::write_new_file_end()
{
    write_text("</table></body></html>");
}

void html_logger::log(int level, const char* file, int line, const char* func, const char* format, ...)
{
    (void)func;  // the function name is not part of an HTML row
    logger_guard hold(m_lock);
    if (level == 0 || !(m_type & TYPE_ON) || !(m_type & level))
        return;
    if (!m_opened)
        write_new_file_begin();
    const std::string time = now_text();
    va_list args;
    va_start(args, format);
    const std::string message = html_escape(format_message(format, args));
    va_end(args);
    const std::string source = html_escape(file);
    const char* name = level_name(level);
    const char* cls = RowClass(level);
    const std::string ln = std::to_string(line), tid = std::to_string(thread_id());
    std::string row;
    if (cls) {
        const std::string td = std::string("<td class=\"") + cls + "\">";
        row = "<tr>" + td + time + "</td>" + td + source + "</td>" + td + ln +
              "</td><td class=\"threadid\">" + tid + "</td>" + td + name + "</td>" + td;
    } else {
        row = "<tr><td class=\"time\">" + time + "</td><td class=\"file\">" + source +
              "</td><td class=\"line\">" + ln + "</td><td class=\"threadid\">" + tid +
              "</td><td class=\"type\">" + name + "</td><td class=\"content\">";
    }
    row += message;
    row += "</td></tr>\n";
    write_text(row);
}

void html_logger::write_func(int flag, const char* file, int line, const char* func, const char* what)
{
    logger_guard hold(m_lock);
    if (flag == 0 || !(m_type & TYPE_ON))
        return;
    if (!m_opened)
        write_new_file_begin();
    std::string row = "<tr><td class=\"time\">" + now_text() + "</td><td class=\"file\">" +
                      html_escape(file) + "</td><td class=\"line\">" + std::to_string(line) +
                      "</td><td class=\"func\">" + html_escape(func) + " " + what +
                      "</td><td class=\"threadid\">" + std::to_string(thread_id()) + "</td></td></tr>\n";
    write_text(row);
}

void html_logger::func_in(int flag, const char* file, int line, const char* func)
{
    write_func(flag, file, line, func, "In");
}

void html_logger::func_out(int flag, const char* file, int line, const char* func)
{
    write_func(flag, file, line, func, "Out");
}
