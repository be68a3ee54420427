/*
 * Fills the two structures a service hands to its host, the information record and the entry
 * table. The texts of the record go through one bounded copy, which takes a text whole or leaves
 * an empty one.
 */
#include "components/ZvsContract.h"

#include <cstring>

const char* const kZvsVendor = "Mirel component framework";

void ZvsCopyText(char* target, size_t limit, const char* source)
{
    if (!target || limit == 0)
        return;
    const size_t length = source ? std::strlen(source) : 0;
    // The NUL counts towards the limit: a braced GUID of 38 characters needs exactly the default
    // 39 bytes, and one character more would give the empty text.
    if (!source || length + 1 > limit) {
        target[0] = '\0';
        return;
    }
    std::memcpy(target, source, length + 1);
}

int ZvsFillInformation(XSCInformationRecord* record, const ZvsServiceInfo& info)
{
    if (!record)
        return -1;
    ZvsCopyText(record->identifier, info.identifierLimit, info.identifier);
    record->kind = 1;
    record->version[0] = 0;
    record->version[1] = 1;
    record->version[2] = 0;
    record->version[3] = 0;
    record->year = info.year;
    record->month = info.month;
    record->day = info.day;
    ZvsCopyText(record->vendor, info.vendorLimit, kZvsVendor);
    ZvsCopyText(record->description, info.descriptionLimit, info.description);
    return 0;
}

int ZvsFillEntries(XSCEntryPoint* table, XSCInitializeProc initialize, XSCUninitializeProc uninitialize,
                   XSCInformationProc information, XSCCmdCallBackProc command, XSCNtfCallBackProc notify)
{
    if (!table)
        return -1;
    // The casts drop the signatures, so the slot number alone tells which function type an entry
    // has.
    table[1] = reinterpret_cast<XSCEntryPoint>(initialize);
    table[2] = reinterpret_cast<XSCEntryPoint>(uninitialize);
    table[3] = reinterpret_cast<XSCEntryPoint>(information);
    table[4] = reinterpret_cast<XSCEntryPoint>(command);
    table[5] = reinterpret_cast<XSCEntryPoint>(notify);
    return 0;
}
