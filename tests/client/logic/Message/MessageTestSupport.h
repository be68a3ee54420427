// Shared pieces of the message logic suites: a fresh user database below a private user data root,
// the signed-in user and the group member names the records ask for, and small file helpers.
#pragma once

#include "client/core/KovPictureFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/MessageEnvironment.h"
#include "tests/client/db/DbTestSupport.h"
#include "tests/client/logic/fakes/FakeGroupMemberNames.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <ostream>
#include <string>

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace msgtest {

constexpr const char* kMe = "10001";

class Environment : public MessageEnvironment
{
public:
    QString CurrentUserId() const override { return QString::fromLatin1(kMe); }
    QString UserDataRoot() const override { return dbtest::Root(); }
};

inline QString CurrentUser()
{
    return QString::fromLatin1(kMe);
}

class MessageDb : public dbtest::DbFixture
{
protected:
    // A failed ASSERT here skips the test body, but gtest still runs TearDown, so the clearing
    // there also has to work after a partial setup. DBAPI::init must answer 1 before a test may
    // use dataDBCon.
    void SetUp() override
    {
        dbtest::DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init(kMe), 1);
        MessageEnvironment::Set(&environment);
        GroupMemberNames::Install(&memberNames);
        SetCurrentUserIdSource(&CurrentUser);
        CMessage::SetMyID(kMe);
        CMessage::SetUserDataRoot(dbtest::Root());
    }

    // The globals point at members of this fixture, which die with it after each test. Clearing
    // them first keeps a later test from reaching a destroyed environment.
    void TearDown() override
    {
        SetCurrentUserIdSource(nullptr);
        MessageEnvironment::Set(nullptr);
        GroupMemberNames::Install(nullptr);
        CMessage::SetMyID(QString());
        CMessage::SetUserDataRoot(QString());
        dbtest::DbFixture::TearDown();
    }

    // UserFolder("a") gives the root followed by "Users/10001/a/"; the root is joined without a
    // separator, so it must end in a slash.
    QString UserFolder(const QString& sub) const { return dbtest::Root() + "Users/" + kMe + "/" + sub + "/"; }

    static int Rows(const std::string& table)
    {
        return dataDBCon->execute_int("select count(*) from " + table);
    }

    static bool WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // WriteOnly truncates, so an existing file is replaced, and a short write answers false
        // like a failed open.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        // A file that can't be opened and an empty one both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Environment environment;
    FakeGroupMemberNames memberNames;
};

}  // namespace msgtest
