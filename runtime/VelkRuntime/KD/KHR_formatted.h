/* VelkRuntime formatted output: printf-style formatting with C99 return lengths.
 *
 * Directives: "%" [flags "-+ #0"] [width | "*"] ["." precision | ".*"] ["h" | "l" | "ll"]
 * conversion. d i o u x X take an int ("h": printed as a 16-bit value, "ll": a 64-bit value, "l": a
 * long); c an int; p a pointer; s a string (null prints "<KD_NULL>"); n stores the count so far
 * through an int pointer; e E f F g G a double (NaN prints "nan", infinity "inf", "-" before it
 * when negative). "%%" prints "%". A directive with any other conversion character takes no
 * argument and prints nothing; that character is then printed as ordinary text.
 */
#ifndef VELK_KD_KHR_FORMATTED_H
#define VELK_KD_KHR_FORMATTED_H

#include <stdarg.h>

#include "runtime/VelkRuntime/KD/kd.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef va_list KDVaListKHR;
#define KD_VA_START_KHR(ap, parmN) va_start((ap), (parmN))
#define KD_VA_END_KHR(ap) va_end(ap)

/* Formats into `buf` (at most bufsize - 1 characters and a terminator; nothing for a null `buf`
 * or a size of 0). Result: the length of the complete output. */
KD_API KDint KD_APIENTRY kdSnprintfKHR(KDchar* buf, KDsize bufsize, const KDchar* format, ...)
    __attribute__((format(printf, 3, 4)));
KD_API KDint KD_APIENTRY kdVsnprintfKHR(KDchar* buf, KDsize bufsize, const KDchar* format, KDVaListKHR ap);
/* Formats without a size limit (the buffer must be large enough); the length. */
KD_API KDint KD_APIENTRY kdSprintfKHR(KDchar* buf, const KDchar* format, ...)
    __attribute__((format(printf, 2, 3)));
KD_API KDint KD_APIENTRY kdVsprintfKHR(KDchar* buf, const KDchar* format, KDVaListKHR ap);
/* Formats to standard output; the length (nothing is written for a length of 0 or less). */
KD_API KDint KD_APIENTRY kdPrintfKHR(const KDchar* format, ...) __attribute__((format(printf, 1, 2)));
KD_API KDint KD_APIENTRY kdVprintfKHR(const KDchar* format, KDVaListKHR ap);
/* As kdPrintfKHR; the two colours are ignored. */
KD_API KDint KD_APIENTRY kdColorPrintfKHR(KDint colour1, KDint colour2, const KDchar* format, ...)
    __attribute__((format(printf, 3, 4)));
/* Formats the message and returns its length; the text is written nowhere. */
KD_API KDint KD_APIENTRY kdLogMessagefKHR(const KDchar* format, ...) __attribute__((format(printf, 1, 2)));
/* Formatted input is not supported: always -1. */
KD_API KDint KD_APIENTRY kdSscanfKHR(const KDchar* str, const KDchar* format, ...);
KD_API KDint KD_APIENTRY kdVsscanfKHR(const KDchar* str, const KDchar* format, KDVaListKHR ap);

#ifdef __cplusplus
}
#endif

#endif /* VELK_KD_KHR_FORMATTED_H */
