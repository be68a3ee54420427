// Helpers shared by the two loggers: the record's time text, thread and process ids, level names
// and HTML escaping.
#pragma once

#include <string>

namespace tazmo_detail {

// Current local time as "%04d/%02d/%02d %02d:%02d:%02d.%03d".
std::string now_text();
int thread_id();
int process_id();
// The level name of a single level bit, or an empty text.
const char* level_name(int level);
// `text` with &, <, > and " replaced by entities; null gives an empty text.
std::string html_escape(const char* text);
inline const char* or_empty(const char* text)
{
    return text ? text : "";
}

}  // namespace tazmo_detail
