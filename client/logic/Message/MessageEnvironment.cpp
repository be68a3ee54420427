/*
 * Keeps one process-wide environment pointer that starts at a built-in default and returns to it
 * on null.
 */
#include "client/logic/Message/MessageEnvironment.h"

#include "client/core/DirectoryLayout.h"

namespace {

const MessageEnvironment g_defaultEnvironment;
const MessageEnvironment* g_environment = &g_defaultEnvironment;

}  // namespace

MessageEnvironment::~MessageEnvironment() = default;

QString MessageEnvironment::CurrentUserId() const
{
    return QString();
}

QString MessageEnvironment::UserDataRoot() const
{
    return GetUserDataRoot();
}

const MessageEnvironment& MessageEnvironment::Get()
{
    return *g_environment;
}

void MessageEnvironment::Set(const MessageEnvironment* environment)
{
    // Only the pointer is kept, so an installed environment has to stay alive until another one
    // replaces it.
    g_environment = environment ? environment : &g_defaultEnvironment;
}
