#include "runtime/tazmobase/datetime.h"

#include <sys/time.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

void FillFromTm(const struct tm& t, uint16_t& year, uint16_t& month, uint16_t& week, uint16_t& day,
                uint16_t& hour, uint16_t& minute, uint16_t& second)
{
    year = static_cast<uint16_t>(t.tm_year + 1900);
    month = static_cast<uint16_t>(t.tm_mon + 1);
    week = static_cast<uint16_t>(t.tm_wday);
    day = static_cast<uint16_t>(t.tm_mday);
    hour = static_cast<uint16_t>(t.tm_hour);
    minute = static_cast<uint16_t>(t.tm_min);
    second = static_cast<uint16_t>(t.tm_sec);
}

}  // namespace

datetime::datetime() : m_buffer(new char[kBufferSize]())
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t now = tv.tv_sec;
    struct tm t;
    if (localtime_r(&now, &t)) {
        FillFromTm(t, m_year, m_month, m_week, m_day, m_hour, m_minute, m_second);
        m_millisecond = static_cast<uint16_t>(tv.tv_usec / 1000);
    }
}

datetime::datetime(int64_t seconds) : m_buffer(new char[kBufferSize]())
{
    time_t value = static_cast<time_t>(seconds);
    struct tm t;
    if (static_cast<int64_t>(value) == seconds && localtime_r(&value, &t))
        FillFromTm(t, m_year, m_month, m_week, m_day, m_hour, m_minute, m_second);
}

datetime::datetime(const datetime& other)
    : m_buffer(new char[kBufferSize]()),
      m_year(other.m_year),
      m_month(other.m_month),
      m_week(other.m_week),
      m_day(other.m_day),
      m_hour(other.m_hour),
      m_minute(other.m_minute),
      m_second(other.m_second),
      m_millisecond(other.m_millisecond)
{
}

datetime& datetime::operator=(const datetime& other)
{
    if (this != &other) {
        m_year = other.m_year;
        m_month = other.m_month;
        m_week = other.m_week;
        m_day = other.m_day;
        m_hour = other.m_hour;
        m_minute = other.m_minute;
        m_second = other.m_second;
        m_millisecond = other.m_millisecond;
    }
    return *this;
}

datetime::~datetime()
{
    delete[] m_buffer;
}

const char* datetime::get_time_string(const char* format)
{
    const char* pattern = format ? format : "%04d/%02d/%02d %02d:%02d:%02d.%03d";
    std::memset(m_buffer, 0, kBufferSize);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(m_buffer, kBufferSize, pattern, int(m_year), int(m_month), int(m_day), int(m_hour),
                  int(m_minute), int(m_second), int(m_millisecond));
#pragma GCC diagnostic pop
    return m_buffer;
}
