// A log that writes nothing: the base of the tests' logs that count what they are asked for.
#pragma once

#include "client/core/log/LogOne.h"

#include <cstdarg>
#include <cstdint>

// Each override has an empty body, so arguments are ignored, format strings are never expanded and
// no state is kept between calls. A derived class such as the registry test's CountedLog can be
// created while adding just what it observes.
class SilentLog : public LogOne
{
public:
    // Wide and narrow overloads are overridden together, because overriding one alone would hide
    // the other.
    void LogWithLocationV(int, const char*, const char*, int, const wchar_t*, va_list) override {}
    void LogWithLocationV(int, const char*, const char*, int, const char*, va_list) override {}
    void LogWithLocation(int, const char*, const char*, int, const wchar_t*, ...) override {}
    void LogWithLocation(int, const char*, const char*, int, const char*, ...) override {}
    void Log(const wchar_t*, ...) override {}
    void Log(const char*, ...) override {}
    void TraceFunction(bool) override {}
    void TraceFunctionAt(const char*, const char*, int, bool) override {}
    void Pause() override {}
    void Resume() override {}
    void SetMaxSizeKB(int32_t) override {}
    void SetFileCount(int32_t) override {}
    void SetLevel(int32_t) override {}
    void SetModuleName(const char*) override {}
    void SetOutputFlags(int32_t) override {}
    void SetLocation(const char*, const char*, int, int) override {}
};
