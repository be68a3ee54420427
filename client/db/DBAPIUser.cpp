// The logged-in account's user database: opening it at login, and the friend relation checks on its
// ContactInfo table.
#include "client/db/DBAPI.h"

#include "client/core/GbkText.h"
#include "client/db/DBCompatibility.h"
#include "client/db/DBSchemas.h"
#include "client/db/DBStatement.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"

#include <QtCore/QFile>

namespace {

QString g_initError;

void CloseConnection(sqlite3x::db_connection*& connection)
{
    DbPaths::CloseDatabase(connection, "DBAPI::init");
}

}  // namespace

// The user id of the account whose database DBAPI::init opened (DBAPI.cpp reads it for reopens).
QString g_dbInitUserId;

QString DBAPI::initErrorText()
{
    return g_initError;
}

void DBAPI::closeUserDatabase()
{
    CloseConnection(dataDBCon);
    CloseConnection(updateFaceDBCon);
    dbAccount.clear();
    g_dbInitUserId.clear();
    g_initError.clear();
}

int DBAPI::init(const QString& userId)
{
    DB_TRACE("DBAPI::init");
    const char* function = "DBAPI::init";
    dbAccount = userId;
    const QString root = DbPaths::UserDataRoot();
    DB_LOG(2, function, "USER_DATAPATH=%s", root.toUtf8().constData());
    CloseConnection(dataDBCon);
    CloseConnection(updateFaceDBCon);
    g_initError.clear();
    const QString folder = userDBFolder(userId);
    if (folder.isEmpty()) {
        g_initError = QStringLiteral("the user id cannot name a database folder");
        DB_LOG(0, function, "refused user id \"%s\"", userId.toUtf8().constData());
        return 0;
    }
    g_dbInitUserId = userId;
    const QString path = folder + QLatin1String("/user.db");
    DB_LOG(2, function, "dbPath=%s", path.toUtf8().constData());
    DB_LOG(2, function, "miscDBPath=%s", (folder + QLatin1String("/misc.db")).toUtf8().constData());
    if (!QFile::exists(path))
        DbPaths::MakeFolder(folder, function);

    QString error;
    DB_LOG(2, function, "%s", "db connection is null, now create!");
    dataDBCon = DbPaths::OpenDatabase(path, true, function, &error);
    if (dataDBCon) {
        DB_LOG(2, function, "updateFaceDBCon=%s", path.toUtf8().constData());
        updateFaceDBCon = DbPaths::OpenDatabase(path, true, function, &error);
    }
    if (!dataDBCon || !updateFaceDBCon) {
        CloseConnection(dataDBCon);
        CloseConnection(updateFaceDBCon);
        g_initError = QStringLiteral("unable to open the user database %1: %2").arg(path, error);
        return 0;
    }
    DBVerRecord record;
    record.dBVer = userDBVersion;
    record.desc = userDBSchema();
    const int code = DBCompatibility::DB_Init(record, userId);
    DB_LOG(2, function, "DB_Init return code=%d", code);
    return code;
}

bool DBAPI::isMyFriend(const QString& userId)
{
    DB_TRACE("DBAPI::isMyFriend");
    if (!dataDBCon)
        return true;
    try {
        return DBStatement(*dataDBCon, "select count(*) from ContactInfo where userID = ? and friendtype = 0")
                   .text(userId)
                   .count() != 0;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBAPI::isMyFriend", "%s", e.what());
    }
    return false;
}

bool DBAPI::isMyStrangerDel(const QString& userId)
{
    DB_TRACE("DBAPI::isMyStrangerDel");
    if (!dataDBCon)
        return true;
    try {
        const qint64 count =
            DBStatement(*dataDBCon, "select count(*) from ContactInfo where userID = ? and friendtype = 2")
                .text(userId)
                .count();
        if (count == 0)
            return false;
        DBStatement(*dataDBCon, "delete from ContactInfo where userID = ? and friendtype = 2")
            .text(userId)
            .run();
        return true;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBAPI::isMyStrangerDel", "%s", e.what());
    }
    return false;
}

bool DBAPI::isMyFriendBindNumber(const QString& number, QString& userId)
{
    DB_TRACE("DBAPI::isMyFriendBindNumber");
    if (!dataDBCon)
        return true;
    try {
        sqlite3x::db_command command(
            *dataDBCon, "select userID from ContactInfo where primaryMobile = ? or primaryMobile = ?");
        command.bind_text(1, GbkText::ToBytes(number));
        command.bind_text(2, GbkText::ToBytes(QLatin1String("+86") + number));
        sqlite3x::db_reader reader = command.execute_reader();
        bool found = false;
        bool answer = true;
        while (reader.read()) {
            found = true;
            userId = GbkText::FromBytes(reader.get_string(0));
            if (userId.isEmpty())
                answer = false;
        }
        return found && answer;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBAPI::isMyFriendBindNumber", "%s", e.what());
    }
    return false;
}
