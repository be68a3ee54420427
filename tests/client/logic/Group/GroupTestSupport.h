// Fixture of the group suites: a private program folder whose conf/config.ini holds the [Domain]
// addresses, a private user data root, and the current user "me" logged in. Documents are compared
// as their text without the line breaks the writer puts between elements. The manager fixture adds
// the user's database and an empty group manager.
#pragma once

#include "client/core/KovAuthMgr.h"
#include "client/db/DBAPI.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "xml/CXML.h"

#include <string>

namespace grouptest {

inline std::string Flat(const CXML& document)
{
    std::string text = document.GetDoc();
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

inline CXML Doc(const std::string& text)
{
    CXML document;
    document.SetDoc(text.c_str());
    return document;
}

class GroupFixture : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        WriteConfig(
            "[Domain]\nXmppDomain=mirel.test\nZorvclientXmppDomain=@mirel.test/pc\n"
            "GroupXmppDomain=@group.mirel.test\n");
        KovAuthMgr::GetInstance().SetAuthInfo(QStringLiteral("sys-me"), QStringLiteral("me"),
                                              QStringLiteral("tok"), 30);
        CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("tok"), 7);
    }
};

// The group fixture with the user's database open and the group manager emptied before and after.
class ManagerFixture : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        ASSERT_EQ(DBAPI::init("sys-me"), 1);
        mgr = CGroupMgr::GetInstance();
        mgr->Reset();
    }
    void TearDown() override
    {
        QObject::disconnect(mgr, nullptr, nullptr, nullptr);
        mgr->Reset();
        GroupFixture::TearDown();
    }
    CGroupMgr* mgr = nullptr;
};

}  // namespace grouptest
