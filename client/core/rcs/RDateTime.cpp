/*
 * Fills a date record from the system clock in local time and expands date patterns by repeated
 * text replacement. Format renders the fields first, then lets each token pass over the result of
 * the previous one, so the order of the table decides the outcome.
 */
#include "client/core/rcs/RDateTime.h"

#include "client/core/rcs/RcsString.h"

#include <cstdio>
#include <ctime>

namespace Rcs {

namespace {

std::string Number(int value, bool twoDigits)
{
    char text[16];
    std::snprintf(text, sizeof text, twoDigits ? "%02d" : "%d", value);
    return text;
}

}  // namespace

void RDateTime::Now()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    ::localtime_r(&now.tv_sec, &local);
    year = static_cast<int16_t>(local.tm_year + 1900);
    month = static_cast<int16_t>(local.tm_mon + 1);
    dayOfWeek = static_cast<int16_t>(local.tm_wday);
    day = static_cast<int16_t>(local.tm_mday);
    hour = static_cast<int16_t>(local.tm_hour);
    minute = static_cast<int16_t>(local.tm_min);
    second = static_cast<int16_t>(local.tm_sec);
    // Whole milliseconds, cut and not rounded: 987654321 ns gives 987.
    millisecond = static_cast<int16_t>(now.tv_nsec / 1000000);
}

std::string RDateTime::Format(const std::string& pattern) const
{
    char ms[16];
    std::snprintf(ms, sizeof ms, "%03d", millisecond);
    // Longer tokens stand before their shorter forms: with M ahead of MM, March would give 33
    // instead of 03. AP and ap come last because their values contain letters that are tokens
    // themselves; the M of PM would otherwise be replaced by the month.
    const std::pair<const char*, std::string> steps[] = {
        {"yyyy", Number(year, false)},     {"YY", Number(year % 100, false)}, {"MM", Number(month, true)},
        {"M", Number(month, false)},       {"dd", Number(day, true)},         {"d", Number(day, false)},
        {"hh", Number(hour, true)},        {"h", Number(hour, false)},        {"HH", Number(hour, true)},
        {"H", Number(hour, false)},        {"mm", Number(minute, true)},      {"m", Number(minute, false)},
        {"ss", Number(second, true)},      {"s", Number(second, false)},      {"ZZ", ms},
        {"Z", Number(millisecond, false)}, {"AP", hour > 11 ? "PM" : "AM"},   {"ap", hour > 11 ? "pm" : "am"},
    };
    std::string text = pattern;
    for (const auto& step : steps)
        text = ReplaceAll(text, step.first, step.second);
    return text;
}

std::wstring RDateTime::Format(const std::wstring& pattern) const
{
    // Tokens and values are ASCII, so the wide text goes through the narrow formatter unchanged.
    return StrToWStr(Format(WStrToStr(pattern)));
}

}  // namespace Rcs
