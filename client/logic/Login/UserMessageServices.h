// The message manager's questions about the signed-in user, answered from CUser: the own presence
// (offline, invisible), the home location and the real-name-section flag. Installed once the
// current user exists (DefaultLoginServices::InitCurrentUser); the rest stays with the defaults of
// MessageManagerServices until the friend and group logic answer it. GUI thread only.
#pragma once

#include "client/logic/Message/MessageManagerServices.h"

class UserMessageServices : public MessageManagerServices
{
public:
    int MyStatus() const override;
    QString MyHomeLocation() const override;
    bool IsMyNumRNSection() const override;

    // The one instance, installed into MessageManagerServices by the first call.
    static void Install();
};
