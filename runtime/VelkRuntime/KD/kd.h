/* VelkRuntime: the platform core of the SIP components (memory, strings, threads, events, timers,
 * sockets, name lookup, time, formatted output, lists, dynamic loading and TLS sockets).
 *
 * This header declares the core interface: types, constants and the standard functions. The
 * runtime's own extensions are in KD/kdext.h and the formatted output in KD/KHR_formatted.h; both
 * are included at the end, so one include gives the whole interface. The TLS sockets are in
 * KD/kdssl.h.
 *
 * Conventions: a call returns 0 (or a handle) on success and -1 (or null) on failure, with the
 * reason in the calling thread's error code (kdGetError). The error code is a per-thread value that
 * exists from the start of the process, so the string and number conversions may set it in a
 * program that never initialises the runtime; a successful call never clears it.
 *
 * Initialisation: threads, events, callbacks, timers, sockets and name lookups need the runtime's
 * process state and its core thread. A program may call velkRuntimeInitialize() itself; when it
 * has not, the first call that needs that state (kdThreadCreate, kdPostEvent, kdPostThreadEvent,
 * kdInstallCallback, kdPumpEvents, kdWaitEvent, kdSetTimer, kdSocketCreate, kdNameLookup and the
 * functions built on them) initialises the runtime once for the whole process. This is how the SIP
 * components, which never call velkRuntimeInitialize, get a working runtime through VelkKit. The
 * memory, string, conversion, time, formatting, list and loading functions never initialise it.
 * After velkRuntimeRelease() the next such call initialises it again.
 *
 * Threads: every thread made by kdThreadCreate has its own event queue, callback table, timers and
 * sockets, serviced by that thread inside kdWaitEvent. Any other thread (the program's main thread
 * included) shares the core thread's queue, callbacks, timers and sockets.
 *
 * Clocks: kdGetTimeUST and kdTime read the wall clock. Timers, the connect time-out and every other
 * elapsed-time measurement use the monotonic clock, so setting the system clock moves none of them.
 */
#ifndef VELK_KD_KD_H
#define VELK_KD_KD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KD_API __attribute__((visibility("default")))
#define KD_APIENTRY

/* ---------------------------------------------------------------------------------------------
 * Basic types
 */
typedef char KDchar;
typedef int8_t KDint8;
typedef uint8_t KDuint8;
typedef int16_t KDint16;
typedef uint16_t KDuint16;
typedef int32_t KDint32;
typedef uint32_t KDuint32;
typedef int64_t KDint64;
typedef uint64_t KDuint64;
typedef int KDint;
typedef unsigned int KDuint;
typedef uintptr_t KDuintptr;
typedef size_t KDsize;
typedef ptrdiff_t KDssize;
typedef float KDfloat32;
typedef KDint KDboolean;
typedef KDuint64 KDust; /* nanoseconds */
typedef KDint64 KDtime; /* seconds since 1970-01-01 00:00 UTC */
typedef KDint64 KDoff;
typedef KDuint32 KDmode;

#define KD_TRUE 1
#define KD_FALSE 0
#define KD_NULL 0

#define KD_INFINITY (__kdInfinity())
#define KD_NAN (__kdNaN())

/* ---------------------------------------------------------------------------------------------
 * Error codes
 */
#define KD_EACCES 1
#define KD_EADDRINUSE 2
#define KD_EADDRNOTAVAIL 3
#define KD_EAFNOSUPPORT 4
#define KD_EAGAIN 5
#define KD_EALREADY 6
#define KD_EBADF 7
#define KD_EBUSY 8
#define KD_ECONNREFUSED 9
#define KD_ECONNRESET 10
#define KD_EDEADLK 11
#define KD_EDESTADDRREQ 12
#define KD_EEXIST 13
#define KD_EFBIG 14
#define KD_EHOSTUNREACH 15
#define KD_EHOST_NOT_FOUND 16
#define KD_EINVAL 17
#define KD_EIO 18
#define KD_EILSEQ 19
#define KD_EISCONN 20
#define KD_EISDIR 21
#define KD_EMFILE 22
#define KD_ENAMETOOLONG 23
#define KD_ENOENT 24
#define KD_ENOMEM 25
#define KD_ENOSPC 26
#define KD_ENOSYS 27
#define KD_ENOTCONN 28
#define KD_ENO_DATA 29
#define KD_ENO_RECOVERY 30
#define KD_EOPNOTSUPP 31
#define KD_EOVERFLOW 32
#define KD_EPERM 33
#define KD_EPIPE 34
#define KD_ERANGE 35
#define KD_ETIMEDOUT 36
#define KD_ETRY_AGAIN 37

/* The calling thread's error code (0 until a call sets one). */
KD_API KDint KD_APIENTRY kdGetError(void);
/* Sets the calling thread's error code. */
KD_API void KD_APIENTRY kdSetError(KDint error);

/* ---------------------------------------------------------------------------------------------
 * Assertions and process end
 */
/* Ends the process through kdExit(-1); the condition, file and line are written to standard error. */
KD_API void KD_APIENTRY kdHandleAssertion(const KDchar* condition, const KDchar* filename, KDint linenumber);
#ifdef NDEBUG
#define kdAssert(c) ((void)0)
#else
#define kdAssert(c) ((void)((c) ? 0 : (kdHandleAssertion(#c, __FILE__, __LINE__), 0)))
#endif

/* Releases the runtime (velkRuntimeRelease) and ends the process with `status`. */
KD_API void KD_APIENTRY kdExit(KDint status) __attribute__((noreturn));

/* ---------------------------------------------------------------------------------------------
 * Threads and synchronisation
 */
typedef struct KDThread KDThread; /* the value is the system thread id, pointer-sized */
typedef struct KDThreadAttr KDThreadAttr;
typedef struct KDThreadMutex KDThreadMutex;
typedef struct KDThreadCond KDThreadCond;
typedef struct KDThreadSem KDThreadSem;

#define KD_THREAD_CREATE_JOINABLE 0
#define KD_THREAD_CREATE_DETACHED 1

/* A new attribute (detach state joinable), or null with KD_ENOMEM. */
KD_API KDThreadAttr* KD_APIENTRY kdThreadAttrCreate(void);
/* Frees an attribute; 0. */
KD_API KDint KD_APIENTRY kdThreadAttrFree(KDThreadAttr* attr);
/* 0 for KD_THREAD_CREATE_JOINABLE or KD_THREAD_CREATE_DETACHED, else -1 with KD_EINVAL. */
KD_API KDint KD_APIENTRY kdThreadAttrSetDetachState(KDThreadAttr* attr, KDint detachstate);
/* Always -1 with KD_ENOSYS: threads get the default stack. */
KD_API KDint KD_APIENTRY kdThreadAttrSetStackSize(KDThreadAttr* attr, KDsize stacksize);

/* Starts a thread running start_routine(arg) with its own event queue, timers and sockets. A null
 * `attr` means joinable. Result: the thread id; null with KD_EINVAL for a null routine, null with
 * KD_EAGAIN when the system refuses a thread. */
KD_API KDThread* KD_APIENTRY kdThreadCreate(const KDThreadAttr* attr, void* (*start_routine)(void*),
                                            void* arg);
/* Ends the calling thread with `retval`; on a thread not made by kdThreadCreate, ends the process
 * through kdExit with the value as status. */
KD_API void KD_APIENTRY kdThreadExit(void* retval) __attribute__((noreturn));
/* Waits for a joinable thread to end and stores its result through `retval` (when not null); 0.
 * -1 with KD_EDEADLK for the calling thread, -1 with KD_EINVAL for an unknown (or already joined)
 * thread, -1 without error code for a detached thread. */
KD_API KDint KD_APIENTRY kdThreadJoin(KDThread* thread, void** retval);
/* Detaches a thread; 0. -1 with KD_EDEADLK for the calling thread, -1 with KD_EINVAL for an
 * unknown thread, -1 for a thread already detached. */
KD_API KDint KD_APIENTRY kdThreadDetach(KDThread* thread);
/* The calling thread's id. */
KD_API KDThread* KD_APIENTRY kdThreadSelf(void);

/* A new recursive mutex (the attribute is ignored); null with KD_EAGAIN. */
KD_API KDThreadMutex* KD_APIENTRY kdThreadMutexCreate(const void* mutexattr);
/* Frees a mutex; 0, or -1 when the system refuses (the holder is freed either way). */
KD_API KDint KD_APIENTRY kdThreadMutexFree(KDThreadMutex* mutex);
/* 0, or -1 (no error code) when the lock fails or the mutex was abandoned by a thread that ended
 * holding it (the mutex is then usable again). */
KD_API KDint KD_APIENTRY kdThreadMutexLock(KDThreadMutex* mutex);
/* 0, or -1 (no error code) when the caller does not hold the mutex. */
KD_API KDint KD_APIENTRY kdThreadMutexUnlock(KDThreadMutex* mutex);

/* A new condition variable (the attribute is ignored); null with KD_EAGAIN. */
KD_API KDThreadCond* KD_APIENTRY kdThreadCondCreate(const void* attr);
KD_API KDint KD_APIENTRY kdThreadCondFree(KDThreadCond* cond);
/* Wakes one waiter; 0 or -1. */
KD_API KDint KD_APIENTRY kdThreadCondSignal(KDThreadCond* cond);
/* Wakes every waiter; 0 or -1. */
KD_API KDint KD_APIENTRY kdThreadCondBroadcast(KDThreadCond* cond);
/* Releases `mutex` (once), waits for a signal and takes `mutex` again; 0 or -1. */
KD_API KDint KD_APIENTRY kdThreadCondWait(KDThreadCond* cond, KDThreadMutex* mutex);

/* A new semaphore with count `value`; null with KD_EINVAL when the value is above 0x7FFFFFFF (a
 * negative int passed in), null with KD_ENOSPC when the system refuses one. */
KD_API KDThreadSem* KD_APIENTRY kdThreadSemCreate(KDuint value);
KD_API KDint KD_APIENTRY kdThreadSemFree(KDThreadSem* sem);
KD_API KDint KD_APIENTRY kdThreadSemWait(KDThreadSem* sem);
KD_API KDint KD_APIENTRY kdThreadSemPost(KDThreadSem* sem);

/* ---------------------------------------------------------------------------------------------
 * Events
 */
typedef struct KDSocket KDSocket;
typedef struct KDTimer KDTimer;

/* Socket address: 20 bytes. family 70 (KD_AF_INET) or 72 (KD_AF_INET6), port and address in
 * network byte order; the address starts at offset 4. */
typedef struct __attribute__((aligned(4))) KDSockaddr
{
    KDuint16 family;
    union {
        struct __attribute__((packed))
        {
            KDuint16 port;
            KDuint32 address;
        } sin;
        struct __attribute__((packed))
        {
            KDuint16 port;
            KDuint8 address[16];
        } sin6;
    } data;
} KDSockaddr;

typedef struct KDEventSocketReadable
{
    KDSocket* socket;
} KDEventSocketReadable;
typedef struct KDEventSocketWritable
{
    KDSocket* socket;
} KDEventSocketWritable;
typedef struct KDEventSocketConnect
{
    KDSocket* socket;
    KDint32 error; /* 0 or the error code of the failed connect */
} KDEventSocketConnect;
typedef struct KDEventSocketIncoming
{
    KDSocket* socket;
} KDEventSocketIncoming;
typedef struct KDEventNameLookup
{
    KDint32 error;            /* 0 or the lookup's error code */
    KDint32 resultlen;        /* 20, or 0 on error */
    const KDSockaddr* result; /* one address owned by the event (freed by kdDefaultEvent) */
    KDboolean more;           /* 1 when another event with a further address follows */
} KDEventNameLookup;
typedef struct KDEventUser
{
    union {
        KDint64 i64;
        void* p;
        struct
        {
            KDint32 a;
            KDint32 b;
        } i32pair;
    } value1;
    union {
        KDint64 i64;
        struct
        {
            union {
                KDint32 i32;
                void* p;
            } value2;
            union {
                KDint32 i32;
                void* p;
            } value3;
        } i32orp;
    } value23;
} KDEventUser;

typedef union KDEventData {
    KDEventSocketReadable socketreadable;
    KDEventSocketWritable socketwritable;
    KDEventSocketConnect socketconnect;
    KDEventSocketIncoming socketincoming;
    KDEventNameLookup namelookup;
    KDEventUser user;
    KDuint8 bytes[24];
} KDEventData;

typedef struct KDEvent
{
    KDust timestamp; /* kdGetTimeUST at posting when 0 */
    KDint32 type;
    void* userptr;
    KDEventData data;
} KDEvent;

#define KD_EVENT_TIMER 42
#define KD_EVENT_QUIT 43
#define KD_EVENT_SOCKET_READABLE 49
#define KD_EVENT_SOCKET_WRITABLE 50
#define KD_EVENT_SOCKET_CONNECT_COMPLETE 51
#define KD_EVENT_SOCKET_INCOMING 52
#define KD_EVENT_NAME_LOOKUP_COMPLETE 53
#define KD_EVENT_USER 0x40000000

typedef void(KD_APIENTRY KDCallbackFunc)(const KDEvent* event);

/* Waits for an event of the calling thread's queue that has no callback, delivering every event
 * that has one on the way, and services the thread's timers and sockets (at least every 5 ms).
 * `timeout` in nanoseconds, -1 without limit. Result: the event (the caller passes it to
 * kdDefaultEvent or kdFreeEvent), or null with KD_EAGAIN when the time-out passed. */
KD_API const KDEvent* KD_APIENTRY kdWaitEvent(KDust timeout);
/* Has no effect. */
KD_API void KD_APIENTRY kdSetEventUserptr(void* userptr);
/* Default handling: frees the event (a name-lookup event with its address); leaves a timer's event
 * alone; KD_EVENT_QUIT releases the runtime and ends the process with 0. */
KD_API void KD_APIENTRY kdDefaultEvent(const KDEvent* event);
/* Delivers every queued event of the calling thread that has a callback; 0. */
KD_API KDint KD_APIENTRY kdPumpEvents(void);
/* Adds a callback for (eventtype, eventuserptr) to the calling thread's table (0 means "any"),
 * or with a null `func` removes the first matching entry (-1 when there is none). Ranking: a
 * catch-all (0, null) takes every event; then type 0 with the event's pointer; then the event's
 * type with pointer null (earliest wins); then type and pointer (latest wins). */
KD_API KDint KD_APIENTRY kdInstallCallback(KDCallbackFunc* func, KDint eventtype, void* eventuserptr);
/* A zero-filled event from the heap, or null with KD_ENOMEM. */
KD_API KDEvent* KD_APIENTRY kdCreateEvent(void);
/* Queues the event to the calling thread (the queue takes ownership); 0. */
KD_API KDint KD_APIENTRY kdPostEvent(KDEvent* event);
/* Queues the event to `thread` (to the core thread when `thread` has no queue of its own); 0, or
 * -1 when the runtime has no core thread. */
KD_API KDint KD_APIENTRY kdPostThreadEvent(KDEvent* event, KDThread* thread);
/* Frees an event that was not posted. */
KD_API void KD_APIENTRY kdFreeEvent(KDEvent* event);

/* ---------------------------------------------------------------------------------------------
 * Memory
 */
KD_API void* KD_APIENTRY kdMalloc(KDsize size);
KD_API void KD_APIENTRY kdFree(void* ptr);
KD_API void* KD_APIENTRY kdRealloc(void* ptr, KDsize size);

/* ---------------------------------------------------------------------------------------------
 * Strings and memory blocks
 */
KD_API void* KD_APIENTRY kdMemchr(const void* src, KDint byte, KDsize len);
KD_API KDint KD_APIENTRY kdMemcmp(const void* src1, const void* src2, KDsize len);
KD_API void* KD_APIENTRY kdMemcpy(void* buf, const void* src, KDsize len);
KD_API void* KD_APIENTRY kdMemmove(void* buf, const void* src, KDsize len);
KD_API void* KD_APIENTRY kdMemset(void* buf, KDint byte, KDsize len);
KD_API KDchar* KD_APIENTRY kdStrchr(const KDchar* str, KDint ch);
KD_API KDint KD_APIENTRY kdStrcmp(const KDchar* str1, const KDchar* str2);
KD_API KDsize KD_APIENTRY kdStrlen(const KDchar* str);
KD_API KDsize KD_APIENTRY kdStrnlen(const KDchar* str, KDsize maxlen);
/* Appends at most `srcmaxlen` characters when the result fits in `buflen`; 0. Otherwise empties
 * `buf` and returns -1 (-1 untouched for a size of 0). */
KD_API KDint KD_APIENTRY kdStrncat_s(KDchar* buf, KDsize buflen, const KDchar* src, KDsize srcmaxlen);
KD_API KDint KD_APIENTRY kdStrncmp(const KDchar* str1, const KDchar* str2, KDsize maxlen);
/* Copies `src` with its terminator when it fits in `buflen`: 0. -1 untouched for a null pointer or
 * a size of 0; otherwise `buf` becomes the empty text and the result is -1. */
KD_API KDint KD_APIENTRY kdStrcpy_s(KDchar* buf, KDsize buflen, const KDchar* src);
/* As kdStrcpy_s for at most `srclen` characters (-1 untouched when `srclen` is 0). */
KD_API KDint KD_APIENTRY kdStrncpy_s(KDchar* buf, KDsize buflen, const KDchar* src, KDsize srclen);

/* ---------------------------------------------------------------------------------------------
 * Number and text conversions
 */
/* strtol for 32-bit values; sets KD_ERANGE whenever the result is the largest or smallest int32. */
KD_API KDint KD_APIENTRY kdStrtol(const KDchar* s, KDchar** endptr, KDint base);
/* strtoul for 32-bit values; sets KD_ERANGE whenever the result is 0xFFFFFFFF. */
KD_API KDuint KD_APIENTRY kdStrtoul(const KDchar* s, KDchar** endptr, KDint base);
/* strtod narrowed to float, with "inf", "infinity" and "nan" in any case; KD_ERANGE for every
 * infinite, NaN or denormal result. */
KD_API KDfloat32 KD_APIENTRY kdStrtof(const KDchar* s, KDchar** endptr);
/* Decimal text of `number`: the number of characters, or -1 when it does not fit in `buflen`. */
KD_API KDssize KD_APIENTRY kdLtostr(KDchar* buffer, KDsize buflen, KDint number);
/* Text of `number` in base 8, 16 (lower case) or else 10; as kdLtostr. */
KD_API KDssize KD_APIENTRY kdUltostr(KDchar* buffer, KDsize buflen, KDuint number, KDint base);
/* "%.9g" text of `number` ("nan", "inf", "-inf"); as kdLtostr. */
KD_API KDssize KD_APIENTRY kdFtostr(KDchar* buffer, KDsize buflen, KDfloat32 number);
KD_API KDint KD_APIENTRY kdAbs(KDint i);
KD_API KDfloat32 KD_APIENTRY __kdNaN(void);
KD_API KDfloat32 KD_APIENTRY __kdInfinity(void);
/* null: no locale is reported. */
KD_API const KDchar* KD_APIENTRY kdGetLocale(void);

/* ---------------------------------------------------------------------------------------------
 * Time
 */
typedef struct KDTm
{
    KDint32 tm_sec;
    KDint32 tm_min;
    KDint32 tm_hour;
    KDint32 tm_mday; /* 1-31 */
    KDint32 tm_mon;  /* 0-11 */
    KDint32 tm_year; /* years since 1900 */
    KDint32 tm_wday; /* 0 = Sunday */
    KDint32 tm_yday; /* 0-365 */
} KDTm;

/* Nanoseconds since 1970-01-01 00:00 UTC (wall clock). */
KD_API KDust KD_APIENTRY kdGetTimeUST(void);
/* Seconds since 1970-01-01 00:00 UTC (wall clock), also stored through `timep` when not null. */
KD_API KDtime KD_APIENTRY kdTime(KDtime* timep);
/* UTC broken-down time; null for a null pointer or a negative time. */
KD_API KDTm* KD_APIENTRY kdGmtime_r(const KDtime* timep, KDTm* result);
/* Local broken-down time; null for a null pointer or when the conversion fails. */
KD_API KDTm* KD_APIENTRY kdLocaltime_r(const KDtime* timep, KDTm* result);
/* 0: the UST of 1970-01-01 00:00 UTC. */
KD_API KDust KD_APIENTRY kdUSTAtEpoch(void);

/* ---------------------------------------------------------------------------------------------
 * Timers
 */
#define KD_TIMER_ONESHOT 61
#define KD_TIMER_PERIODIC_AVERAGE 62
#define KD_TIMER_PERIODIC_MINIMUM 63

/* A timer of the calling thread posting KD_EVENT_TIMER (user pointer `eventuserptr`) to it while
 * it waits in kdWaitEvent; `interval` in nanoseconds. The periodic-average kind shortens the next
 * period by the lateness of an expiry. null with KD_EINVAL for another kind. */
KD_API KDTimer* KD_APIENTRY kdSetTimer(KDint64 interval, KDint periodic, void* eventuserptr);
/* Cancels a timer of the calling thread and drops its pending event; 0. -1 with KD_EINVAL from
 * another thread (the timer keeps running). */
KD_API KDint KD_APIENTRY kdCancelTimer(KDTimer* timer);

/* ---------------------------------------------------------------------------------------------
 * Sockets
 */
#define KD_SOCK_TCP 64
#define KD_SOCK_UDP 65
#define KD_AF_INET 70
#define KD_AF_INET6 72
#define KD_INADDR_ANY 0

typedef struct KDInAddr
{
    KDuint32 s_addr; /* network byte order */
} KDInAddr;

/* A non-blocking socket of the calling thread; readiness arrives as events carrying `eventuserptr`
 * (which must not be null: KD_EINVAL), reported while the owner waits in kdWaitEvent and for as
 * long as it lasts, with at most one readable, one writable and one incoming event pending per
 * socket. A thread may drive any number of sockets. TCP sockets close abortively. */
KD_API KDSocket* KD_APIENTRY kdSocketCreate(KDint type, void* eventuserptr);
/* Closes a socket of the calling thread and drops its pending events; -1 with KD_EINVAL from
 * another thread. */
KD_API KDint KD_APIENTRY kdSocketClose(KDSocket* socket);
KD_API KDint KD_APIENTRY kdSocketBind(KDSocket* socket, const KDSockaddr* addr, KDboolean reuse);
KD_API KDint KD_APIENTRY kdSocketGetName(KDSocket* socket, KDSockaddr* addr);
/* Starts a connect; 0 or -1 with KD_EAGAIN while in progress. The outcome arrives as
 * KD_EVENT_SOCKET_CONNECT_COMPLETE (error KD_ETIMEDOUT after 15 s without an answer). */
KD_API KDint KD_APIENTRY kdSocketConnect(KDSocket* socket, const KDSockaddr* addr);
KD_API KDint KD_APIENTRY kdSocketListen(KDSocket* socket, KDint backlog);
/* Takes a pending connection without blocking: the new socket (owned by the calling thread), or
 * null with KD_EAGAIN when none is pending. */
KD_API KDSocket* KD_APIENTRY kdSocketAccept(KDSocket* socket, KDSockaddr* addr, void* eventuserptr);
KD_API KDint KD_APIENTRY kdSocketSend(KDSocket* socket, const void* buf, KDint len);
KD_API KDint KD_APIENTRY kdSocketSendTo(KDSocket* socket, const void* buf, KDint len, const KDSockaddr* addr);
KD_API KDssize KD_APIENTRY kdSocketRecv(KDSocket* socket, void* buf, KDint len);
KD_API KDssize KD_APIENTRY kdSocketRecvFrom(KDSocket* socket, void* buf, KDint len, KDSockaddr* addr);
KD_API KDuint32 KD_APIENTRY kdHtonl(KDuint32 hostlong);
KD_API KDuint16 KD_APIENTRY kdHtons(KDuint16 hostshort);
KD_API KDuint32 KD_APIENTRY kdNtohl(KDuint32 netlong);
KD_API KDuint16 KD_APIENTRY kdNtohs(KDuint16 netshort);
/* 1 and the address for a dotted IPv4 text, 0 otherwise (255.255.255.255 included). */
KD_API KDint KD_APIENTRY kdInetAton(const KDchar* cp, KDInAddr* inp);
#define KD_INET_ADDRSTRLEN 16
#define KD_INET6_ADDRSTRLEN 40
/* Address text of `src` (KDInAddr for 70, 16 bytes for 72) into `dst`; null with KD_EAFNOSUPPORT
 * for another family, null with KD_ENOSPC when `cnt` is below 16 (70) or 40 (72). */
KD_API const KDchar* KD_APIENTRY kdInetNtop(KDuint af, const void* src, KDchar* dst, KDsize cnt);

/* Looks up the IPv4 addresses of `hostname` on a thread of its own; each address arrives as one
 * KD_EVENT_NAME_LOOKUP_COMPLETE event to the calling thread ("more" set on all but the last), a
 * failure as one event with the error. 0, or -1 with KD_EINVAL for another family than 70. */
KD_API KDint KD_APIENTRY kdNameLookup(KDint af, const KDchar* hostname, void* eventuserptr);
/* Cancels the calling thread's pending lookups with this user pointer (all of them for null); a
 * cancelled lookup posts nothing. */
KD_API void KD_APIENTRY kdNameLookupCancel(void* eventuserptr);

#ifdef __cplusplus
}
#endif

#include "runtime/VelkRuntime/KD/KHR_formatted.h"
#include "runtime/VelkRuntime/KD/kdext.h"

#endif /* VELK_KD_KD_H */
