// text_logger: writes plain-text records into "<path stem>_<pid>.<ext>", compressed with bzip2 when
// the type has TYPE_COMPRESS; function records need TYPE_FUNCTION.
#pragma once

#include "runtime/tazmobase/logger.h"

class text_logger : public logger
{
public:
    text_logger(const char* file_name, int type);
    text_logger(const std::string& file_name, int type);
    ~text_logger() override;

    void log(int level, const char* file, int line, const char* func, const char* format, ...) override;
    void func_in(int flag, const char* file, int line, const char* func) override;
    void func_out(int flag, const char* file, int line, const char* func) override;

protected:
    std::string output_path() const override;

private:
    bool write_new_file_begin();
    void write_new_file_end();
    void write_func(int flag, const char* file, int line, const char* func, const char* what);
};
