// The component-framework host: loads service components (shared libraries with five entry points
// each), runs their numbered commands synchronously on the caller's thread and routes their
// notifications to the callbacks subscribed per component identifier and notification id.
//
// Texts are 8-bit; a component identifier is a GUID text in braces. Documents are CXML objects owned
// by the caller; the host never keeps one past the call. Every operation returns 0 for success; the
// host's own failures are the negative XS_E_* codes below, distinct from the -1 that a component
// returns for a command it does not handle.
//
// Library search: a component file name given as "chatlink.dll" is loaded as "libchatlink.so" from
// the program folder (the folder of the running executable); a name ending in ".so" is taken as it
// stands from the same folder. Names holding a path separator are refused. The entry points of a
// library are looked up under the library's upper-case stem as prefix ("CHATLINK_XSCInformation"),
// and without prefix when those are missing.
#pragma once

#include <cstddef>
#include <cstdint>

class CXML;

extern "C" {

// Host failures (component results pass through unchanged).
enum {
    XS_OK = 0,
    XS_E_NOT_INITIALIZED = -100,  // XSInitializeFrame has not run (or XSUninitializeFrame has)
    XS_E_ALREADY = -101,          // the frame is initialised already
    XS_E_ARGUMENT = -102,         // null or malformed argument (file name with a path, null buffer)
    XS_E_LOAD = -103,             // the library could not be loaded
    XS_E_ENTRY = -104,            // an entry point is missing
    XS_E_INFORMATION = -105,      // the information record was refused or holds no identifier
    XS_E_DUPLICATE = -106,        // a component of that identifier is loaded already
    XS_E_INITIALIZE = -107,       // the component's initialise entry failed
    XS_E_NOT_FOUND = -108,        // no component of that identifier
};

// Identifier of the host's own system component (log switch 65540, system settings 65536).
#define XS_SYSTEM_COMPONENT_ID "{9902AFEB-6BF1-7BE6-6261-A1A5A50ACED3}"
enum { XS_SYSTEM_CMD_INIT = 65536, XS_SYSTEM_CMD_LOG_SWITCH = 65540 };

// Size of the identifier buffer that XSCMLoad fills (text and NUL).
enum { XS_IDENTIFIER_SIZE = 40 };

// The information record a component fills for the host; little-endian, texts NUL-terminated.
struct XSCInformationRecord
{
    uint32_t hostReserved;  // offset 0: the host's (the host writes the record size here)
    char identifier[40];    // offset 4
    int32_t kind;           // offset 44: 1
    int16_t version[4];     // offset 48
    int16_t year;           // offset 56
    int16_t month;          // offset 58
    int16_t day;            // offset 60
    char vendor[64];        // offset 62
    char description[256];  // offset 126
};

// Notification callback: (sender identifier, notification id, document) -> int. It may run on any
// thread of the host or of the sender and must not keep the document.
typedef int (*XSNotifyCallBack)(const char* identifier, int notifyId, CXML* document);

// Entry points of a service.
typedef int (*XSCInformationProc)(XSCInformationRecord* record);
typedef int (*XSCInitializeProc)(void* reserved);
typedef int (*XSCUninitializeProc)(void* reserved);
typedef int (*XSCCmdCallBackProc)(int commandId, CXML* input, CXML* output);
typedef int (*XSCNtfCallBackProc)(const char* sender, int notifyId, CXML* document, void* extra);

// Entry table handed to a service's filler: slot 0 is the host's, slots 1 to 5 receive the
// service's initialise, uninitialise, information, command and notification entries.
typedef void (*XSCEntryPoint)(void);
enum { XS_ENTRY_TABLE_SIZE = 8 };
typedef int (*XSCFillEntriesProc)(XSCEntryPoint* table);

// Starts the host; called once before any load.
int XSInitializeFrame(void);
// Stops the host; components still loaded are unloaded first, last loaded first.
int XSUninitializeFrame(void);
// Loads and initialises the component library `fileName`; fills `identifierBuffer` (40 bytes,
// zero-filled by the caller) with the component's identifier. `reserved` is 0.
int XSCMLoad(const char* fileName, int reserved, char* identifierBuffer);
// Registers a service of an already loaded library through its entry filler and initialises it.
int XSCMLoadStatic(XSCFillEntriesProc filler, int reserved1, int reserved2);
// Uninitialises and unloads the component or static service of that identifier.
int XSCMUnload(const char* identifier, int reserved);
// Runs a command of a component synchronously and returns the component's result.
int XSExecuteCommand(const char* identifier, int commandId, CXML* input, CXML* output);
// Calls every callback subscribed for (identifier, notifyId), on the calling thread; 0 once the
// frame runs (senders ignore the result). `reserved` is 0.
int XSExpressNotify(const char* identifier, int notifyId, CXML* document, int reserved);
// Subscribes (and unsubscribes) a callback for one notification of one component. A callback is
// held once per (identifier, id).
int XSSubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback);
int XSUnsubNotify(const char* identifier, int notifyId, XSNotifyCallBack callback);

// The system settings that command 65536 of the system component took: "local-ip", "uri" or
// "user-num". Copies the value (NUL-terminated, cut to size - 1 bytes) into buffer and returns its
// full length; -1 for another name or a null buffer. The value is "" until a command 65536 named it.
int XSGetSystemSetting(const char* name, char* buffer, int size);

// Seam for test doubles: a table of the nine operations that replaces the host while installed.
struct XSHostOps
{
    int (*initializeFrame)(void);
    int (*uninitializeFrame)(void);
    int (*load)(const char* fileName, int reserved, char* identifierBuffer);
    int (*loadStatic)(XSCFillEntriesProc filler, int reserved1, int reserved2);
    int (*unload)(const char* identifier, int reserved);
    int (*executeCommand)(const char* identifier, int commandId, CXML* input, CXML* output);
    int (*expressNotify)(const char* identifier, int notifyId, CXML* document, int reserved);
    int (*subNotify)(const char* identifier, int notifyId, XSNotifyCallBack callback);
    int (*unsubNotify)(const char* identifier, int notifyId, XSNotifyCallBack callback);
};
// Installs `ops` (null restores the real host); returns the table installed before.
const XSHostOps* XSSetHostOps(const XSHostOps* ops);
// The real host's table, for doubles that forward some operations.
const XSHostOps* XSRealHostOps(void);

}  // extern "C"

static_assert(offsetof(XSCInformationRecord, identifier) == 4, "record layout");
static_assert(offsetof(XSCInformationRecord, kind) == 44, "record layout");
static_assert(offsetof(XSCInformationRecord, version) == 48, "record layout");
static_assert(offsetof(XSCInformationRecord, year) == 56, "record layout");
static_assert(offsetof(XSCInformationRecord, month) == 58, "record layout");
static_assert(offsetof(XSCInformationRecord, day) == 60, "record layout");
static_assert(offsetof(XSCInformationRecord, vendor) == 62, "record layout");
static_assert(offsetof(XSCInformationRecord, description) == 126, "record layout");
