#include "runtime/tazmobase/tazmo_string.h"

tazmo_string::tazmo_string() = default;

tazmo_string::tazmo_string(const char* text) : m_text(text ? text : "") {}

tazmo_string::tazmo_string(const tazmo_string& other) : m_text(other.m_text) {}

tazmo_string& tazmo_string::operator=(const tazmo_string& other)
{
    if (this != &other)
        m_text = other.m_text;
    return *this;
}

tazmo_string::~tazmo_string() = default;
