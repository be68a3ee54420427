// tazmo_string: a byte string holder exported by the library; it only keeps and copies its text.
#pragma once

#include <string>

class tazmo_string
{
public:
    tazmo_string();
    // A null pointer gives an empty text.
    tazmo_string(const char* text);
    tazmo_string(const tazmo_string& other);
    tazmo_string& operator=(const tazmo_string& other);
    virtual ~tazmo_string();

private:
    std::string m_text;
};
