// The play engine's log: one printf-style function that every layer calls on its error paths. A
// line is "HH:MM:SS TAG     <level><message>\n" (at most 2047 characters before the line feed),
// where the eight-character tag names the engine folder of the calling source file, read from the
// path the caller passes (its __FILE__): the first folder below "media/vidora/" (or below a leading
// "../../.." in the engine's relative form). Lines go to standard error unless a sink is set.
//
// The log lives in Common, the lowest engine folder, because every folder (Common included) logs.
#pragma once

#include <cstdint>

// Writes one line. `path` is the caller's source path, `level` the level text (" Eror " on every
// error path of the engine).
void TmxLog(const char* path, const char* level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The component code of a source path: 0x100 Common ... 0x800 Interface, 0x900 any other folder,
// 0x800 for a path that ends after the folder name, 0xFFF without a path or root.
int TmxLogComponent(const char* path);
// The eight-character tag of a component code.
const char* TmxLogTag(int component);

// Where lines go: `sink(context, line)` for every line (null sink: standard error again). The
// line ends with its line feed and is valid only during the call.
using TmxLogSink = void (*)(void* context, const char* line);
void TmxSetLogSink(TmxLogSink sink, void* context);

// The engine's error line from the calling file.
#define TMX_LOG_ERROR(...) TmxLog(__FILE__, " Eror ", __VA_ARGS__)
