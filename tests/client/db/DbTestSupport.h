// Shared pieces of the database suites: a private user data root per test (so connections opened by
// user id land in a temporary folder), and small helpers to make tables and read raw values.
#pragma once

#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <string>

namespace dbtest {

inline QString& Root()
{
    static QString root;
    return root;
}

inline QString RootSource()
{
    return Root();
}

// A temporary user data root; the process-wide user connections are closed and cleared around each
// test.
class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Root() = tmp.path() + "/data/";
        ASSERT_TRUE(QDir().mkpath(Root()));
        SetUserDataRootSource(&RootSource);
        ResetConnections();
    }

    void TearDown() override
    {
        ResetConnections();
        SetUserDataRootSource(nullptr);
    }

    static void ResetConnections() { DBAPI::closeUserDatabase(); }

    // A connection on a file below the temporary folder.
    std::unique_ptr<sqlite3x::db_connection> OpenFile(const QString& name)
    {
        auto connection = std::make_unique<sqlite3x::db_connection>();
        connection->open((tmp.path() + "/" + name).toStdString());
        return connection;
    }

    QString FilePath(const QString& name) const { return tmp.path() + "/" + name; }

    QTemporaryDir tmp;
};

inline int Count(sqlite3x::db_connection& connection, const std::string& table)
{
    return connection.execute_int("select count(*) from " + table);
}

}  // namespace dbtest
