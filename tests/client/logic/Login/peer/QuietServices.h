// The services around the login for the end-to-end suites: the operator's servers are real, the
// subsystems beside the login are not part of these tests.
#pragma once

#include "client/logic/Login/LoginServices.h"

namespace logintest {

class QuietServices : public LoginServices
{
public:
    void InitClients(const QString&, const QString&) override {}
    int CurrentUserShow() override { return 7; }
    bool ShutDownHost() override { return true; }
};

}  // namespace logintest
