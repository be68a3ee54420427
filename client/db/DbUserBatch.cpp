#include "client/db/DbUserBatch.h"

#include "client/db/DbStoreSupport.h"

#include <sqlite3.h>

#include <exception>

DbUserBatch::DbUserBatch()
{
    const char* function = "DbUserBatch";
    if (!DbStore::EnsureUserConnection(function) || !dataDBCon->handle() ||
        sqlite3_get_autocommit(dataDBCon->handle()) == 0)
        return;
    try {
        dataDBCon->execute_nonquery("begin;");
        m_connection = dataDBCon;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
}

DbUserBatch::~DbUserBatch()
{
    // The connection may have been closed or replaced meanwhile; its transaction ended with it.
    if (!m_connection || m_connection != dataDBCon || !dataDBCon->handle() ||
        sqlite3_get_autocommit(dataDBCon->handle()) != 0)
        return;
    try {
        dataDBCon->execute_nonquery("commit;");
    } catch (const std::exception& e) {
        DbStore::LogError("DbUserBatch", e);
        try {
            dataDBCon->execute_nonquery("rollback;");
        } catch (...) {
        }
    }
}
