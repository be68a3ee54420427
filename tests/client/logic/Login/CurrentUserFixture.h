// Fixture of the current-user suites: a user object of its own over a login manager with
// recording services and a scripted component host, in the settings fixture's private folders.
// SignIn opens the account database and initialises the user as alice; Deliver hands the user an
// event with a record in its byte form.
#pragma once

#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBAccount.h"
#include "client/logic/Login/CUser.h"
#include "tests/client/api/ApiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"

#include "LoginTestSupport.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace logintest {

class CurrentUserFixture : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        host.reset(new apitest::FakeHost);
        manager.reset(new LoginManager(&services));
        user.reset(new CUser(manager.get()));
    }
    void TearDown() override
    {
        user.reset();
        manager.reset();
        host.reset();
        delete accountDBCon;
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        SettingsFixture::TearDown();
    }
    void SignIn()
    {
        DBAccount::init();
        user->Init("800000001", "alice", "tok", 7);
    }
    template <typename T>
    void Deliver(int msgId, const T& record, bool result = true)
    {
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(record, &bytes, &length);
        KovBaseEvent event(msgId, 1, QByteArray(bytes, length), result);
        delete[] bytes;
        QCoreApplication::sendEvent(user.get(), &event);
    }

    RecordingServices services;
    std::unique_ptr<apitest::FakeHost> host;
    std::unique_ptr<LoginManager> manager;
    std::unique_ptr<CUser> user;
};

}  // namespace logintest
