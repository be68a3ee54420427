// OtherContactInfo (friend requests, recommendations, other non-friends) and UnAuthorizedContactInfo.
#include "client/db/DBContactInfo.h"

#include "client/db/DbStoreSupport.h"

namespace dbother {

using DbStore::IntField;
using DbStore::TextField;

const DbStore::Field<OtherContactInfoRow> kOtherFields[] = {
    TextField("friendSysID", &OtherContactInfoRow::friendSysID),
    TextField("friendUserID", &OtherContactInfoRow::friendUserID),
    TextField("userName", &OtherContactInfoRow::userName),
    TextField("middleName", &OtherContactInfoRow::middleName),
    TextField("lastName", &OtherContactInfoRow::lastName),
    TextField("face", &OtherContactInfoRow::face),
    TextField("faceURL", &OtherContactInfoRow::faceURL),
    TextField("nickName", &OtherContactInfoRow::nickName),
    TextField("signature", &OtherContactInfoRow::signature),
    IntField("onlineFlag", &OtherContactInfoRow::onlineFlag),
    IntField("homeLocation", &OtherContactInfoRow::homeLocation),
    IntField("addfriendPrivacy", &OtherContactInfoRow::addfriendPrivacy),
    IntField("friendShip", &OtherContactInfoRow::friendShip),
    IntField("type", &OtherContactInfoRow::type),
    TextField("value", &OtherContactInfoRow::value),
    TextField("UserIDs", &OtherContactInfoRow::UserIDs),
    TextField("addFriendTime", &OtherContactInfoRow::addFriendTime),
    TextField("mobile", &OtherContactInfoRow::mobile),
    TextField("email", &OtherContactInfoRow::email),
    IntField("reasoncode", &OtherContactInfoRow::reasoncode),
    TextField("status", &OtherContactInfoRow::status),
};

const DbStore::Field<UnAuthContactInfoRow> kUnAuthFields[] = {
    TextField("friendSysID", &UnAuthContactInfoRow::friendSysID),
    TextField("friendUserID", &UnAuthContactInfoRow::friendUserID),
    TextField("userName", &UnAuthContactInfoRow::userName),
    TextField("middleName", &UnAuthContactInfoRow::middleName),
    TextField("lastName", &UnAuthContactInfoRow::lastName),
    TextField("face", &UnAuthContactInfoRow::face),
    TextField("faceURL", &UnAuthContactInfoRow::faceURL),
    TextField("nickName", &UnAuthContactInfoRow::nickName),
    TextField("signature", &UnAuthContactInfoRow::signature),
};

const char kOtherTable[] = "OtherContactInfo";
const char kUnAuthTable[] = "unauthorizedcontactinfo";

const char kUpdateOther[] =
    "update OtherContactInfo set userName = ? , middleName = ? , lastName = ? , face = ? , faceURL = ? , "
    "nickName = ? , signature = ? , onlineFlag = ? , homeLocation = ? , addfriendPrivacy = ? , friendShip = "
    "? "
    ", Type = ? ,value = ? , UserIDs = ? , addFriendTime = ? , mobile = ? , email = ? , reasoncode = ? , "
    "status = ? where friendUserID = ? ";

QStringList OtherColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableOtherContactInfo, columns);
    return columns;
}

QStringList UnAuthColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableUnAuthorizedContactInfo, columns);
    return columns;
}

void BindOtherUpdate(sqlite3x::db_command& c, const OtherContactInfoRow& r)
{
    static const DbStore::BindPlan<OtherContactInfoRow> plan(kUpdateOther, kOtherFields);
    plan.Bind(c, r);
}

// One transaction on the user connection around the single saves of a list.
template <typename Record, typename Save>
int SaveList(const char* function, const QString& account, const QList<Record>& rows, Save save)
{
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        for (const Record& row : rows)
            result = save(account, row);
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Updates on updateFaceDBCon in one transaction; `columns` picks what a row sets.
template <typename Columns>
int UpdateList(const char* function, const QList<OtherContactInfoRow>& rows, Columns columns)
{
    if (!updateFaceDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*updateFaceDBCon, true);
        int result = 0;
        for (const OtherContactInfoRow& row : rows) {
            if (row.friendUserID.isEmpty())
                continue;
            QStringList names;
            QStringList values;
            columns(row, names, values);
            result = names.isEmpty() ? 0
                                     : DBAPI::updateRecord(
                                           updateFaceDBCon, QLatin1String(kOtherTable), names, values,
                                           {DbStore::Key(QStringLiteral("friendUserID"), row.friendUserID)});
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

}  // namespace dbother

int DBContactInfo::DB_SNS_SaveSingleOtherContactInfo(const QString& account, const OtherContactInfoRow& row)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_SaveSingleOtherContactInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        if (DBAPI::verifyRecord(QLatin1String(dbother::kOtherTable), QStringLiteral("friendUserID"),
                                row.friendUserID) != 0) {
            DbStore::LogSql(function, dbother::kUpdateOther);
            sqlite3x::db_command command(*dataDBCon, dbother::kUpdateOther);
            dbother::BindOtherUpdate(command, row);
            command.execute_nonquery();
            return 1;
        }
        const QStringList columns = dbother::OtherColumns();
        // The insert's own answer: callers treat 0 as "not saved".
        return DBAPI::insertRecord(QLatin1String(dbother::kOtherTable), columns,
                                   DbStore::ValuesOf(dbother::kOtherFields, row, columns));
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBContactInfo::DB_SNS_SaveOtherContactInfo(const QString& account, const QList<OtherContactInfoRow>& rows)
{
    const char* function = "DBContactInfo::DB_SNS_SaveOtherContactInfo";
    DB_TRACE(function);
    return dbother::SaveList(function, account, rows, &DBContactInfo::DB_SNS_SaveSingleOtherContactInfo);
}

int DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo(const QString& account, const QString& friendUserID)
{
    Q_UNUSED(account);
    DB_TRACE("DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo");
    return DBAPI::deleteRecord(
        QLatin1String(dbother::kOtherTable),
        QVector<DBKeyField>{DbStore::Key(QStringLiteral("friendUserID"), friendUserID)});
}

int DBContactInfo::DB_SNS_GetSingleOtherContactInfo(const QString& account, OtherContactInfoRow& out,
                                                    const QString& friendUserID)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetSingleOtherContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<OtherContactInfoRow>(
        function, dbother::kOtherTable, dbother::OtherColumns(), dbother::kOtherFields,
        {DbStore::Key(QStringLiteral("friendUserID"), friendUserID)}, nullptr, &out);
}

int DBContactInfo::DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetOtherContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<OtherContactInfoRow>(function, dbother::kOtherTable, dbother::OtherColumns(),
                                                    dbother::kOtherFields, {}, &out, nullptr);
}

int DBContactInfo::DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out,
                                              int friendShip)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetOtherContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<OtherContactInfoRow>(
        function, dbother::kOtherTable, dbother::OtherColumns(), dbother::kOtherFields,
        {DbStore::Key(QStringLiteral("friendShip"), QString::number(friendShip))}, &out, nullptr);
}

int DBContactInfo::DB_SNS_GetOtherContactInfo(const QString& account, QList<OtherContactInfoRow>& out,
                                              const QString& status)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetOtherContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<OtherContactInfoRow>(
        function, dbother::kOtherTable, dbother::OtherColumns(), dbother::kOtherFields,
        {DbStore::Key(QStringLiteral("status"), status)}, &out, nullptr);
}

int DBContactInfo::DB_SNS_UpdateReasonCode(const QString& account, const QList<OtherContactInfoRow>& rows)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_UpdateReasonCode";
    DB_TRACE(function);
    return dbother::UpdateList(function, rows,
                               [](const OtherContactInfoRow& row, QStringList& names, QStringList& values) {
                                   if (!row.status.isEmpty()) {
                                       names << QStringLiteral("status");
                                       values << row.status;
                                   }
                               });
}

int DBContactInfo::DB_SNS_UpdateOtherValue(const QString& account, const QList<OtherContactInfoRow>& rows)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_UpdateOtherValue";
    DB_TRACE(function);
    return dbother::UpdateList(function, rows,
                               [](const OtherContactInfoRow& row, QStringList& names, QStringList& values) {
                                   if (!row.face.isEmpty()) {
                                       names << QStringLiteral("face");
                                       values << row.face;
                                   }
                                   if (!row.nickName.isEmpty()) {
                                       names << QStringLiteral("nickName");
                                       values << row.nickName;
                                   }
                               });
}

int DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo(const QString& account, const UnAuthContactInfoRow& row)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    const QStringList columns = dbother::UnAuthColumns();
    const int code = DBAPI::insertRecord(QLatin1String(dbother::kUnAuthTable), columns,
                                         DbStore::ValuesOf(dbother::kUnAuthFields, row, columns));
    DbStore::LogResult(function, "insertRecord", code);
    return code;
}

int DBContactInfo::DB_SNS_SaveUnAuthContactInfo(const QString& account,
                                                const QList<UnAuthContactInfoRow>& rows)
{
    const char* function = "DBContactInfo::DB_SNS_SaveUnAuthContactInfo";
    DB_TRACE(function);
    return dbother::SaveList(function, account, rows, &DBContactInfo::DB_SNS_SaveSingleUnAuthContactInfo);
}

int DBContactInfo::DB_SNS_DeleteSingleUnAuthContactInfo(const QString& account, const QString& friendUserID)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_DeleteSingleUnAuthContactInfo";
    DB_TRACE(function);
    const int code =
        DBAPI::deleteRecord(QLatin1String(dbother::kUnAuthTable),
                            QVector<DBKeyField>{DbStore::Key(QStringLiteral("friendUserID"), friendUserID)});
    DbStore::LogResult(function, "deleteRecord", code);
    return code;
}

int DBContactInfo::DB_SNS_GetSingleUnAuthContactInfo(const QString& account, UnAuthContactInfoRow& out,
                                                     const QString& friendUserID)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetSingleUnAuthContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<UnAuthContactInfoRow>(
        function, dbother::kUnAuthTable, dbother::UnAuthColumns(), dbother::kUnAuthFields,
        {DbStore::Key(QStringLiteral("friendUserID"), friendUserID)}, nullptr, &out);
}

int DBContactInfo::DB_SNS_GetUnAuthContactInfo(const QString& account, QList<UnAuthContactInfoRow>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetUnAuthContactInfo";
    DB_TRACE(function);
    return DbStore::SelectRows<UnAuthContactInfoRow>(
        function, dbother::kUnAuthTable, dbother::UnAuthColumns(), dbother::kUnAuthFields, {}, &out, nullptr);
}
