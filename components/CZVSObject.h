// Base of every service object: a chain of constant message maps (command entries and notify
// entries, each class's map pointing at its base class's), dispatch of commands and notifications
// through that chain, and subscription of the notify entries at the host.
//
//     class CVoIPProcess : public CZVSObject {
//         ZVS_DECLARE_MESSAGE_MAP()
//         int OnNegotiate(CXML* in, CXML* out);
//     };
//     const ZVSCommandEntry CVoIPProcess::s_commands[] = {
//         ZVS_COMMAND(902, CVoIPProcess::OnNegotiate), ZVS_END_COMMANDS};
//     const ZVSNotifyEntry CVoIPProcess::s_notifies[] = {ZVS_END_NOTIFIES};
//     ZVS_IMPLEMENT_MESSAGE_MAP(CVoIPProcess, CZVSObject)
#pragma once

#include "platform/compframe/XSFrame.h"

#include <cstdint>

class CXML;
class CZVSObject;

typedef int (CZVSObject::*ZVSCommandHandler)(CXML* input, CXML* output);
typedef int (CZVSObject::*ZVSNotifyHandler)(const char* sender, CXML* document, void* extra);

// A command entry; an array of them ends at the first entry without handler.
struct ZVSCommandEntry
{
    int32_t id;
    ZVSCommandHandler handler;
};

// A notify entry: sending service, notification id, handler; an array ends at the first entry
// without handler.
struct ZVSNotifyEntry
{
    char sender[40];
    int32_t id;
    ZVSNotifyHandler handler;
};

struct ZVSMessageMap
{
    const ZVSMessageMap* base;  // null for CZVSObject itself
    const ZVSCommandEntry* commands;
    const ZVSNotifyEntry* notifies;
};

#define ZVS_COMMAND(id, memberFunction)                       \
    {                                                         \
        (id), static_cast<ZVSCommandHandler>(&memberFunction) \
    }
#define ZVS_NOTIFY(sender, id, memberFunction)                       \
    {                                                                \
        sender, (id), static_cast<ZVSNotifyHandler>(&memberFunction) \
    }
#define ZVS_END_COMMANDS \
    {                    \
        0, nullptr       \
    }
#define ZVS_END_NOTIFIES \
    {                    \
        "", 0, nullptr   \
    }

#define ZVS_DECLARE_MESSAGE_MAP()                        \
public:                                                  \
    const ZVSMessageMap* GetMessageMap() const override; \
    static const ZVSMessageMap s_messageMap;             \
                                                         \
private:                                                 \
    static const ZVSCommandEntry s_commands[];           \
    static const ZVSNotifyEntry s_notifies[];

#define ZVS_IMPLEMENT_MESSAGE_MAP(Class, Base)                                                             \
    const ZVSMessageMap Class::s_messageMap = {&Base::s_messageMap, Class::s_commands, Class::s_notifies}; \
    const ZVSMessageMap* Class::GetMessageMap() const                                                      \
    {                                                                                                      \
        return &Class::s_messageMap;                                                                       \
    }

class CZVSObject
{
public:
    virtual ~CZVSObject() = default;

    // XSSubNotify (or XSUnsubNotify) with (sender, id, callback) for every notify entry of every map
    // in the chain. Both return 0.
    virtual int SubscribeNotifies(XSNotifyCallBack callback);
    virtual int UnsubscribeNotifies(XSNotifyCallBack callback);

    // Runs the first command entry of the chain (own class first) whose id equals `commandId` and
    // returns its result; -1 when no entry matches (the output document is then untouched).
    virtual int DispatchCommand(int commandId, CXML* input, CXML* output);

    // Runs the first notify entry whose id equals `notifyId` and whose sender equals `sender`
    // (exact, case-sensitive); -1 when none matches.
    virtual int DispatchNotify(const char* sender, int notifyId, CXML* document, void* extra);

    virtual const ZVSMessageMap* GetMessageMap() const;

    // The map of CZVSObject: both arrays empty.
    static const ZVSMessageMap s_messageMap;
};
