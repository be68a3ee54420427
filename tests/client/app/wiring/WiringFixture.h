// The program's wiring over the friend fixture's session: the program's parts installed as the
// program installs them at its start, and taken down again with the stores the fixture opened.
#pragma once

#include "client/app/ProgramWiring.h"
#include "client/db/DBAccount.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Login/AccountManager.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <memory>

namespace wiringtest {

class WiringFixture : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        wiring = std::make_unique<ProgramWiring>();
    }
    void TearDown() override
    {
        wiring.reset();
        CContactSectionMgr::GetInstance()->Clear();
        CAccountManager::ReleaseInstance();
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        FriendFixture::TearDown();
    }

    std::unique_ptr<ProgramWiring> wiring;
};

}  // namespace wiringtest
