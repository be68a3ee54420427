/* VelkRuntime extensions: the runtime's life cycle, thread helpers, heap helpers and further
 * strings, IPv6 and quality-of-service socket calls, lists and dynamic loading. */
#ifndef VELK_KD_KDEXT_H
#define VELK_KD_KDEXT_H

#include "runtime/VelkRuntime/KD/kd.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Life of the runtime (see kd.h for when it is initialised implicitly)
 */
/* Creates the process state and starts the core thread; 1 (also when already initialised), 0 when
 * the core thread cannot be started. */
KD_API KDint KD_APIENTRY velkRuntimeInitialize(void);
/* Asks the core thread's loop to end; the posting result, or 0 without a core thread. */
KD_API KDint KD_APIENTRY velkRuntimeQuit(void);
/* Joins the core thread (not from the core thread itself). */
KD_API void KD_APIENTRY velkRuntimeWait(void);
/* Quits and joins the core thread, waits for pending name lookups and frees every thread record
 * (closing their sockets, dropping timers, events and callbacks); 0. */
KD_API KDint KD_APIENTRY velkRuntimeRelease(void);

/* ---------------------------------------------------------------------------------------------
 * Threads
 */
/* The calling thread's id as an integer (the value of kdThreadSelf). */
KD_API KDint32 KD_APIENTRY kdThreadSelfID(void);
/* Names the calling thread for debuggers and process listings (15 characters kept); 0. */
KD_API KDint KD_APIENTRY kdThreadSetName(const KDchar* name);
/* As kdThreadCondWait for at most `milliseconds`: 0 when woken, 36 (KD_ETIMEDOUT, as a result)
 * on time-out, -1 on failure. The mutex is held again in every case. */
KD_API KDint KD_APIENTRY kdThreadCondTimedWait(KDThreadCond* cond, KDThreadMutex* mutex,
                                               KDuint32 milliseconds);
/* 0 when the count was taken, 36 on time-out, -1 on failure. */
KD_API KDint KD_APIENTRY kdThreadSemTimedWait(KDThreadSem* sem, KDuint32 milliseconds);
/* Sleeps `microseconds`; 0, or -1 when the wait fails. */
KD_API KDint KD_APIENTRY kdUSleep(KDuint32 microseconds);

/* ---------------------------------------------------------------------------------------------
 * Memory and strings
 */
KD_API void* KD_APIENTRY kdCalloc(KDsize count, KDsize size);
KD_API void* KD_APIENTRY kdMallocDebug(KDsize size, const KDchar* filename, KDint linenumber);
KD_API void* KD_APIENTRY kdCallocDebug(KDsize count, KDsize size, const KDchar* filename, KDint linenumber);
KD_API void* KD_APIENTRY kdReallocDebug(void* ptr, KDsize size, const KDchar* filename, KDint linenumber);
KD_API KDEvent* KD_APIENTRY kdCreateEventDebug(const KDchar* filename, KDint linenumber);
/* Heap copy, freed with kdFree; null with KD_ENOMEM. */
KD_API KDchar* KD_APIENTRY kdStrdup(const KDchar* str);
KD_API KDchar* KD_APIENTRY kdStrdupDebug(const KDchar* str, const KDchar* filename, KDint linenumber);
/* Heap copy of at most `maxlen` characters, terminated. */
KD_API KDchar* KD_APIENTRY kdStrndup(const KDchar* str, KDsize maxlen);
KD_API KDchar* KD_APIENTRY kdStrndupDebug(const KDchar* str, KDsize maxlen, const KDchar* filename,
                                          KDint linenumber);
KD_API KDint KD_APIENTRY kdStrcasecmp(const KDchar* str1, const KDchar* str2);
KD_API KDint KD_APIENTRY kdStrncasecmp(const KDchar* str1, const KDchar* str2, KDsize maxlen);
KD_API KDchar* KD_APIENTRY kdStrstr(const KDchar* haystack, const KDchar* needle);
KD_API KDchar* KD_APIENTRY kdStrcpy(KDchar* dst, const KDchar* src);
KD_API KDchar* KD_APIENTRY kdStrncpy(KDchar* dst, const KDchar* src, KDsize count);
KD_API KDchar* KD_APIENTRY kdStrcat(KDchar* dst, const KDchar* src);
KD_API KDchar* KD_APIENTRY kdStrncat(KDchar* dst, const KDchar* src, KDsize count);

/* Fills `buf` from the system's cryptographic random source; 0. */
KD_API KDint KD_APIENTRY kdCryptoRandom(KDuint8* buf, KDsize buflen);

/* ---------------------------------------------------------------------------------------------
 * Sockets: IPv6 kinds, address texts and type of service
 */
#define KD_SOCK_TCP6 73
#define KD_SOCK_UDP6 74

/* Text to address for 70 (4 bytes) or 72 (16 bytes): 1, 0 when not an address, -1 for another
 * family or a null destination. */
KD_API KDint KD_APIENTRY kdInetPton(KDuint af, const KDchar* src, void* dst);
/* Dotted text of an IPv4 address in a per-thread buffer that the next call overwrites. */
KD_API const KDchar* KD_APIENTRY kdInetNtoa(KDInAddr address);
/* Sets the type-of-service byte to qos << 2; 0 or -1. */
KD_API KDint KD_APIENTRY kdSocketSetQOS(KDSocket* socket, KDint qos);
/* Reads the type-of-service byte >> 2 into `qos`; 0 or -1. */
KD_API KDint KD_APIENTRY kdSocketGetQOS(KDSocket* socket, KDint* qos);

/* ---------------------------------------------------------------------------------------------
 * Lists: doubly linked ring with one iteration at a time and an optional mutex
 */
typedef struct KDList KDList;
typedef struct KDListNode KDListNode;

KD_API KDList* KD_APIENTRY kdListCreate(KDint withmutex);
/* Removes every value from the front (calling fn(value) when fn is not null) and frees the list. */
KD_API void KD_APIENTRY kdListFree(KDList* list, void (*fn)(void*));
/* 1, or 0 when no node can be allocated. */
KD_API KDint KD_APIENTRY kdListPushBack(KDList* list, void* value);
KD_API KDint KD_APIENTRY kdListPushFront(KDList* list, void* value);
/* The removed value, or null for an empty list. */
KD_API void* KD_APIENTRY kdListPopFront(KDList* list);
KD_API void* KD_APIENTRY kdListPopBack(KDList* list);
KD_API KDint KD_APIENTRY kdListSize(KDList* list);
/* Starts the list's iteration from the front (forward != 0) or the back; null for an empty list. */
KD_API KDListNode* KD_APIENTRY kdListNodeFirst(KDList* list, KDint forward);
/* The next node of the iteration, null after the last. */
KD_API KDListNode* KD_APIENTRY kdListNodeNext(KDListNode* node);
KD_API void* KD_APIENTRY kdListNodeValue(KDListNode* node);
/* Removes the node last returned by the iteration and returns the node that follows it, or null. */
KD_API KDListNode* KD_APIENTRY kdListNodeRemove(KDListNode* node);
/* Take or release the list's mutex; 0 (also for a list without one). */
KD_API KDint KD_APIENTRY kdListLock(KDList* list);
KD_API KDint KD_APIENTRY kdListUnlock(KDList* list);
KD_API KDThreadMutex* KD_APIENTRY kdListMutex(KDList* list);
KD_API KDint KD_APIENTRY kdListMutexSize(KDList* list);
KD_API KDint KD_APIENTRY kdListMutexPushFront(KDList* list, void* value);
KD_API KDint KD_APIENTRY kdListMutexPushBack(KDList* list, void* value);
KD_API void* KD_APIENTRY kdListMutexPopFront(KDList* list);
KD_API void* KD_APIENTRY kdListMutexPopBack(KDList* list);

/* ---------------------------------------------------------------------------------------------
 * Dynamic loading
 */
KD_API void* KD_APIENTRY kdDlopen(const KDchar* filename);
KD_API void* KD_APIENTRY kdDlsym(void* handle, const KDchar* symbol);
/* 0, or -1 when the system refuses. */
KD_API KDint KD_APIENTRY kdDlclose(void* handle);
/* The last loader error text of the calling thread in a process-wide 1,024-byte buffer (empty
 * when there is none). */
KD_API const KDchar* KD_APIENTRY kdDlerror(void);

#ifdef __cplusplus
}
#endif

#endif /* VELK_KD_KDEXT_H */
