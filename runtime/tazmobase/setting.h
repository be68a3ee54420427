// setting: a key-value settings file. The file is one bzip2 stream (block size 9, work factor 30) of
// the masked text (see encrypt_filter: masking, not encryption), the text being one "key=value\n"
// line per key in ascending byte-wise key order. Reading keeps the first value of a repeated key.
#pragma once

#include "runtime/tazmobase/locker.h"

#include <map>
#include <string>

class setting
{
public:
    // Remembers `path` and reads the file; an absent file leaves the values empty. A file that is
    // not a bzip2 stream of this format raises the stream layer's I/O error.
    explicit setting(const char* path);
    explicit setting(const std::string& path);
    setting(const setting& other);
    setting& operator=(const setting& other);
    virtual ~setting();

    // The value of `key`, or an empty text when the key is absent (never null). The pointer stays
    // valid until that value is changed or the object destroyed.
    const char* get_string(const char* key);
    // Replaces or adds the value of `key`; false when the key or the value is null.
    bool set_string(const char* key, const char* value);
    // Writes all values to the file of the path; true. A file that cannot be created or written
    // raises the stream layer's I/O error, and the file that was there is kept.
    bool save();

private:
    bool read(const std::string& path);
    bool write(const std::string& path);
    bool insert_string(const std::string& line);
    static void trim(std::string& text);

    std::string m_path;
    std::map<std::string, std::string> m_values;
    locker m_lock;
};
