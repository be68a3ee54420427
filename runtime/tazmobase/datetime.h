// datetime: a broken-down local time with a formatting buffer of its own. Not shared between
// threads: every get_time_string call reuses the buffer.
#pragma once

#include <cstdint>

class datetime
{
public:
    // The current local time, milliseconds included.
    datetime();
    // The local time of `seconds` since 1970-01-01 00:00 UTC, milliseconds 0. A value the local-time
    // conversion rejects gives all fields 0.
    explicit datetime(int64_t seconds);
    datetime(const datetime& other);
    datetime& operator=(const datetime& other);
    virtual ~datetime();

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    int millisecond() const { return m_millisecond; }
    // Day of the week, 0 = Sunday.
    int week() const { return m_week; }

    // Formats year, month, day, hour, minute, second and millisecond (in this order) with `format`,
    // or with "%04d/%02d/%02d %02d:%02d:%02d.%03d" when it is null. The result lives in the object's
    // buffer (cut to 99 characters) until the next call or the object's destruction.
    const char* get_time_string(const char* format = nullptr);

private:
    enum { kBufferSize = 100 };
    char* m_buffer;
    uint16_t m_year = 0;
    uint16_t m_month = 0;
    uint16_t m_week = 0;
    uint16_t m_day = 0;
    uint16_t m_hour = 0;
    uint16_t m_minute = 0;
    uint16_t m_second = 0;
    uint16_t m_millisecond = 0;
};
