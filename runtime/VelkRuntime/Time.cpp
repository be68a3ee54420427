// Broken-down time: UTC by calendar arithmetic (proleptic Gregorian, no table), local time through
// the C library.
#include <time.h>

#include "runtime/VelkRuntime/KD/kd.h"

namespace {

bool IsLeap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

extern "C" {

KDTm* kdGmtime_r(const KDtime* timep, KDTm* result)
{
    if (!timep || !result || *timep < 0)
        return nullptr;
    const int64_t t = *timep;
    int64_t days = t / 86400;
    const int64_t secs = t % 86400;
    result->tm_sec = static_cast<KDint32>(secs % 60);
    result->tm_min = static_cast<KDint32>((secs / 60) % 60);
    result->tm_hour = static_cast<KDint32>(secs / 3600);
    result->tm_wday = static_cast<KDint32>((days + 4) % 7);  // 1970-01-01 was a Thursday
    // Whole 400-year cycles first (146,097 days each; 1970 + 400k keeps the leap pattern).
    int64_t year = 1970 + 400 * (days / 146097);
    days %= 146097;
    for (;;) {
        const int64_t length = IsLeap(year) ? 366 : 365;
        if (days < length)
            break;
        days -= length;
        ++year;
    }
    if (year - 1900 > INT32_MAX)
        return nullptr;
    result->tm_year = static_cast<KDint32>(year - 1900);
    result->tm_yday = static_cast<KDint32>(days);
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    for (; month < 12; ++month) {
        const int length = kMonthDays[month] + (month == 1 && IsLeap(year) ? 1 : 0);
        if (days < length)
            break;
        days -= length;
    }
    result->tm_mon = month;
    result->tm_mday = static_cast<KDint32>(days + 1);
    return result;
}

KDTm* kdLocaltime_r(const KDtime* timep, KDTm* result)
{
    if (!timep || !result)
        return nullptr;
    const time_t t = static_cast<time_t>(*timep);
    struct tm local
    {
    };
    if (!localtime_r(&t, &local))
        return nullptr;
    result->tm_sec = local.tm_sec;
    result->tm_min = local.tm_min;
    result->tm_hour = local.tm_hour;
    result->tm_mday = local.tm_mday;
    result->tm_mon = local.tm_mon;
    result->tm_year = local.tm_year;
    result->tm_wday = local.tm_wday;
    result->tm_yday = local.tm_yday;
    return result;
}

}  // extern "C"
