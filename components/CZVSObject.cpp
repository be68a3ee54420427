/*
 * Routes a command or notification to a member function by walking a linked chain of constant
 * tables, and walks the same chain to add or remove the notify entries at the host. Each walk
 * starts at the map that the virtual GetMessageMap returns, so the most derived class comes first,
 * and follows base until it is null.
 */
#include "components/CZVSObject.h"

#include <cstring>

namespace {
const ZVSCommandEntry kNoCommands[] = {ZVS_END_COMMANDS};
const ZVSNotifyEntry kNoNotifies[] = {ZVS_END_NOTIFIES};
}  // namespace

const ZVSMessageMap CZVSObject::s_messageMap = {nullptr, kNoCommands, kNoNotifies};

const ZVSMessageMap* CZVSObject::GetMessageMap() const
{
    return &s_messageMap;
}

int CZVSObject::DispatchCommand(int commandId, CXML* input, CXML* output)
{
    for (const ZVSMessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const ZVSCommandEntry* entry = map->commands; entry && entry->handler; ++entry) {
            if (entry->id == commandId)
                return (this->*(entry->handler))(input, output);
        }
    }
    return -1;
}

int CZVSObject::DispatchNotify(const char* sender, int notifyId, CXML* document, void* extra)
{
    if (!sender)
        return -1;
    for (const ZVSMessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const ZVSNotifyEntry* entry = map->notifies; entry && entry->handler; ++entry) {
            // The compare stays inside the 40-byte field, and the length test rules out a sender
            // of 40 or more characters.
            if (entry->id == notifyId && std::strncmp(entry->sender, sender, sizeof(entry->sender)) == 0 &&
                std::strlen(sender) < sizeof(entry->sender))
                return (this->*(entry->handler))(sender, document, extra);
        }
    }
    return -1;
}

int CZVSObject::SubscribeNotifies(XSNotifyCallBack callback)
{
    // Repeated entries are not filtered: one that a derived class shares with its base goes to the
    // host twice, while dispatch runs just the first match.
    for (const ZVSMessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const ZVSNotifyEntry* entry = map->notifies; entry && entry->handler; ++entry)
            XSSubNotify(entry->sender, entry->id, callback);
    }
    return 0;
}

int CZVSObject::UnsubscribeNotifies(XSNotifyCallBack callback)
{
    for (const ZVSMessageMap* map = GetMessageMap(); map; map = map->base) {
        for (const ZVSNotifyEntry* entry = map->notifies; entry && entry->handler; ++entry)
            XSUnsubNotify(entry->sender, entry->id, callback);
    }
    return 0;
}
