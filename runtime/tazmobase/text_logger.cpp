#include "runtime/tazmobase/text_logger.h"

#include "runtime/tazmobase/log_record.h"

using namespace tazmo_detail;

text_logger::text_logger(const char* file_name, int type) : logger(file_name, type) {}

text_logger::text_logger(const std::string& file_name, int type) : logger(file_name, type) {}

text_logger::~text_logger() = default;

// "_<pid>" goes before the extension of the file name; folder names are left alone, so a dotted
// folder never receives the suffix. A file name without "." gets it appended.
std::string text_logger::output_path() const
{
    const std::string& path = log_path();
    const std::string suffix = "_" + std::to_string(process_id());
    std::string::size_type slash = path.rfind('/');
    std::string::size_type name_start = slash == std::string::npos ? 0 : slash + 1;
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || dot < name_start)
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool text_logger::write_new_file_begin()
{
    files_limit();
    exist_file_rename();
    open_stream(output_path(), (m_type & TYPE_COMPRESS) != 0);
    write_text(">>> " + now_text() + "\n\n");
    m_opened = true;
    return true;
}

// Defined for completeness; files end after their last record.
void text_logger::write_new_file_end()
{
    write_text("<<< " + now_text() + "\n\n");
}

void text_logger::log(int level, const char* file, int line, const char* func, const char* format, ...)
{
    logger_guard hold(m_lock);
    if (level == 0 || !(m_type & TYPE_ON) || !(m_type & level))
        return;
    if (!m_opened)
        write_new_file_begin();
    const std::string time = now_text();
    va_list args;
    va_start(args, format);
    const std::string message = format_message(format, args);
    va_end(args);
    write_text("[" + time + "]\n" + or_empty(file) + ",l=" + std::to_string(line) +
               ",p=" + std::to_string(process_id()) + ",t=" + std::to_string(thread_id()) +
               ",f=" + or_empty(func) + "\n[" + level_name(level) + "] " + message + "\n\n");
}

void text_logger::write_func(int flag, const char* file, int line, const char* func, const char* what)
{
    logger_guard hold(m_lock);
    if (flag == 0 || !(m_type & TYPE_ON) || !(m_type & TYPE_FUNCTION))
        return;
    if (!m_opened)
        write_new_file_begin();
    write_text("[" + now_text() + "]\n" + or_empty(file) + ",l=" + std::to_string(line) +
               ",p=" + std::to_string(process_id()) + ",t=" + std::to_string(thread_id()) + "\n[" + what +
               "] " + or_empty(func) + "\n\n");
}

void text_logger::func_in(int flag, const char* file, int line, const char* func)
{
    write_func(flag, file, line, func, "FUNCTION_IN");
}

void text_logger::func_out(int flag, const char* file, int line, const char* func)
{
    write_func(flag, file, line, func, "FUNCTION_OUT");
}
