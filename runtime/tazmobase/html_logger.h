// html_logger: writes records as rows of an HTML table into a bzip2-compressed file. Message,
// source file and function texts are HTML-escaped.
#pragma once

#include "runtime/tazmobase/logger.h"

class html_logger : public logger
{
public:
    html_logger(const char* file_name, int type);
    html_logger(const std::string& file_name, int type);
    ~html_logger() override;

    void log(int level, const char* file, int line, const char* func, const char* format, ...) override;
    void func_in(int flag, const char* file, int line, const char* func) override;
    void func_out(int flag, const char* file, int line, const char* func) override;

private:
    bool write_new_file_begin();
    void write_new_file_end();
    void write_func(int flag, const char* file, int line, const char* func, const char* what);
};
