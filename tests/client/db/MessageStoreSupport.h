// Shared pieces of the message store suites: a fresh user database per test, a counter of the
// statements SQLite runs, a trigger that makes chosen inserts fail, and small record builders.
#pragma once

#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"

#include "DbTestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace dbtest {

class MessageStore : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_EQ(DBAPI::init(kAccount), 1);
    }

    // Counts every statement SQLite starts on the user connection from now on.
    void CountStatements()
    {
        statements = 0;
        sqlite3_trace_v2(
            dataDBCon->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<int*>(counter);
                return 0;
            },
            &statements);
    }

    // Inserts into `table` fail while the new row's `column` is "boom".
    void FailInsertsOf(const std::string& table, const std::string& column = "msgContent")
    {
        dataDBCon->execute_nonquery("create trigger fail_" + table + " before insert on " + table +
                                    " when new." + column +
                                    " = 'boom' begin select raise(abort, 'refused'); end");
    }

    int Rows(const std::string& table, const std::string& where = "1")
    {
        return dataDBCon->execute_int("select count(*) from " + table + " where " + where);
    }

    static MediaIndexRow Media(const QString& content, int type = 1)
    {
        MediaIndexRow media;
        media.mediaType = type;
        media.mediacontent = content;
        media.mediaremark = "remark " + content;
        media.mediaSize = "1024";
        media.mediatmpsize = 512;
        media.mediaFilepath = "/tmp/" + content;
        media.mediaURL = "http://files.example/" + content;
        media.playTime = 7;
        return media;
    }

    static constexpr const char* kAccount = "u1";
    int statements = 0;
};

}  // namespace dbtest
