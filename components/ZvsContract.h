// The component contract every service builds on: result codes, the information record and the
// entry table, and the two small operations that every service's entry points share.
//
// A service exports five C entry points named after it (PREFIX_XSCInformation, PREFIX_XSCInitialize,
// PREFIX_XSCUninitialize, PREFIX_XSCCmdCallBack, PREFIX_XSCNtfCallBack); a service loaded in-process
// by another one also has a PREFIX_XSCFillEntries filler that hands the five to the host.
#pragma once

#include "platform/compframe/XSFrame.h"

#include <cstddef>
#include <cstdint>

// Result codes written into "ret" of an answer document, returned by the handlers and carried by
// outcome notifications.
enum ZvsResultCode {
    ZVS_RET_UNHANDLED = -1,        // no command entry for the id, or no component thread bound
    ZVS_RET_OK = 0,                // success; in an outcome notification: the result stanza arrived
    ZVS_RET_NO_ERROR_CODE = 100,   // error stanza without a usable error code
    ZVS_RET_NO_INPUT = 1001,       // the input document was missing
    ZVS_RET_BAD_INPUT = 1002,      // a required element is missing or holds a wrong value
    ZVS_RET_TIMEOUT = 1003,        // the request timed out
    ZVS_RET_SEND_FAILED = 1004,    // sending the request failed
    ZVS_RET_NOT_LOGGED_IN = 1104,  // the logged-in gate refused the command
};

// Engine state in which the logged-in gate lets commands through (stream open).
enum { ZVS_ENGINE_STATE_OPEN = 3 };

// What a service writes into its information record.
struct ZvsServiceInfo
{
    const char* identifier;  // GUID text in braces
    int16_t year;
    int16_t month;
    int16_t day;
    const char* description;
    // Copy limits of the three texts: chatlink's services use 39, 63 and 255, the SIP components the
    // full field sizes 40, 64 and 256.
    size_t identifierLimit = 39;
    size_t vendorLimit = 63;
    size_t descriptionLimit = 255;
};

// The one vendor text of every service.
extern const char* const kZvsVendor;

// Copies `source` with its NUL into `target` when both fit into `limit` bytes; otherwise `target`
// becomes the empty text (never a cut text). A null source gives the empty text.
void ZvsCopyText(char* target, size_t limit, const char* source);

// Fills `record` for `info`: identifier, 1, version 0.1.0.0, the date, the vendor text and the
// description; the four bytes at offset 0 stay the host's. A null record gives -1, otherwise 0.
int ZvsFillInformation(XSCInformationRecord* record, const ZvsServiceInfo& info);

// Writes the five entry points into slots 1 to 5 of the host's table (slot 0 is left alone);
// returns 0, or -1 for a null table.
int ZvsFillEntries(XSCEntryPoint* table, XSCInitializeProc initialize, XSCUninitializeProc uninitialize,
                   XSCInformationProc information, XSCCmdCallBackProc command, XSCNtfCallBackProc notify);
