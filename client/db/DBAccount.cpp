#include "client/db/DBAccount.h"

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DBCompatibility.h"
#include "client/db/DBDataImport.h"
#include "client/db/DBSchemas.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"
#include "client/db/StoredPassword.h"

#include <QtCore/QFile>

sqlite3x::db_connection* accountDBCon = nullptr;
sqlite3x::db_connection* sysDBCon = nullptr;
sqlite3x::db_connection* oldAccountDBCon = nullptr;

namespace {

const QString kNewAccount = QStringLiteral("NewAccount");

DBKeyField Equals(const QString& name, const QString& value)
{
    DBKeyField key;
    key.fieldType = DBKeyField::kSingleValue;
    key.isText = 1;
    key.fieldName = name;
    key.fieldValue = value;
    return key;
}

void AddIfSet(QStringList& names, QStringList& values, const char* name, const QString& value)
{
    if (!value.isNull()) {
        names.append(QLatin1String(name));
        values.append(value);
    }
}

// Opens the global database on the account connection for a write operation that finds it closed.
void EnsureAccountConnection()
{
    if (accountDBCon)
        return;
    DB_LOG(2, "DBAccount", "%s", "accountDBCon is null");
    QString path;
    DBAccount::dbExists(QStringLiteral("globaldb"), path);
    accountDBCon = DbPaths::OpenDatabase(path, true, "DBAccount");
}

QStringList AccountColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableNewAccount, columns);
    return columns;
}

int Insert(const AccountSetting& record)
{
    DB_LOG(2, "DBAccount::DB_Account_SaveAccountSetting", "%s", "insert");
    EnsureAccountConnection();
    const QStringList values{DBAccount::EncodeLoginName(record.loginAccount),
                             record.timestamp,
                             record.password,
                             QString::number(record.autoLogin),
                             record.userSysID,
                             record.userID,
                             record.userStatus,
                             record.bindMobile,
                             record.bindEmail,
                             record.userFace};
    return DBAPI::insertRecord(accountDBCon, kNewAccount, AccountColumns(), values);
}

}  // namespace

QString DBAccount::EncodeLoginName(const QString& loginName)
{
    return QString::fromLatin1(GbkText::ToByteArray(loginName).toBase64());
}

QString DBAccount::DecodeLoginName(const QString& stored)
{
    return GbkText::FromBytes(QByteArray::fromBase64(stored.toLatin1()));
}

int DBAccount::dbExists(const QString& name, QString& path)
{
    DB_TRACE("DBAccount::dbExists");
    const char* function = "DBAccount::dbExists";
    const QString root = DbPaths::UserDataRoot();
    DB_LOG(2, function, "USER_DATAPATH=%s", root.toUtf8().constData());
    if (name == QLatin1String("public")) {
        DB_LOG(2, function, "%s", "db name is public");
        path = root + QLatin1String("Public/") + name + QLatin1String(".db");
        return QFile::exists(path) ? 1 : 0;
    }
    if (name == QLatin1String("globaldb")) {
        DB_LOG(2, function, "%s", "db name is global");
        const QString folder = root + QLatin1String("Public/DB/");
        path = folder + name + QLatin1String(".db");
        if (QFile::exists(path))
            return 1;
        DbPaths::MakeFolder(folder, function);
        return 0;
    }
    return 0;
}

int DBAccount::createConnection(const QString& path, int which)
{
    DB_TRACE("DBAccount::createConnection");
    const char* function = "DBAccount::createConnection";
    if (which == 0) {
        DB_LOG(2, function, "open oldAccountDBCon dbPath=%s", path.toUtf8().constData());
        delete oldAccountDBCon;
        oldAccountDBCon = DbPaths::OpenDatabase(path, true, function);
        return oldAccountDBCon ? 1 : 0;
    }
    DB_LOG(2, function, "open accountDBCon dbPath=%s", path.toUtf8().constData());
    delete accountDBCon;
    accountDBCon = DbPaths::OpenDatabase(path, true, function);
    DB_LOG(2, function, "open sysDBCon dbPath=%s", path.toUtf8().constData());
    delete sysDBCon;
    sysDBCon = accountDBCon ? DbPaths::OpenDatabase(path, true, function) : nullptr;
    return accountDBCon && sysDBCon ? 1 : 0;
}

void DBAccount::close()
{
    for (sqlite3x::db_connection** connection : {&accountDBCon, &sysDBCon, &oldAccountDBCon})
        DbPaths::CloseDatabase(*connection, "DBAccount::close");
}

int DBAccount::init()
{
    DB_TRACE("DBAccount::init");
    const char* function = "DBAccount::init";
    QString path;
    const int existed = dbExists(QStringLiteral("globaldb"), path);
    DB_LOG(2, function, "new global db exist return=%d", existed);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int status = 1;
    if (!accountDBCon) {
        DB_LOG(2, function, "%s", "accountDBCon is null");
        createConnection(path, 1);
        DBVerRecord record;
        record.dBVer = globalDBVersion;
        record.desc = globalDBSchema;
        status = DBCompatibility::DB_Init(record, QString());
        // Rows of the older table move one by one: a row leaves Account only once NewAccount holds it.
        QList<AccountSetting> old;
        if (DB_Account_GetAccountSetting(old, true, kTableAccount, QStringLiteral("Account")) == 1) {
            for (AccountSetting& record : old) {
                const QString clearName = record.loginAccount;
                if (DB_Account_SaveAccountSetting(record, kInsertOrUpdate) == 1)
                    DBAPI::deleteRecord(accountDBCon, QStringLiteral("Account"),
                                        {Equals("loginAccount", clearName)});
                else
                    status = 0;
            }
        }
    }
    if (!sysDBCon) {
        DB_LOG(2, function, "%s", "sysDBCon is null");
        createConnection(path, 1);
    }
    if (!existed) {
        QString oldPath;
        const int oldExists = dbExists(QStringLiteral("public"), oldPath);
        DB_LOG(2, function, "old public db exist return=%d", oldExists);
        if (oldExists) {
            if (!oldAccountDBCon)
                createConnection(oldPath, 0);
            if (accountDBCon && oldAccountDBCon && DBDataImport::importAccountDataFromOldVer() == 1) {
                delete oldAccountDBCon;
                oldAccountDBCon = nullptr;
                if (QFile::exists(oldPath) && !QFile::remove(oldPath))
                    DB_LOG(2, function, "%s", "Del Old public.db Failed!");
            }
        }
    }
    return status;
}

int DBAccount::DB_Account_GetAccountSetting(QList<AccountSetting>& out, bool clear, int tableId,
                                            const QString& table)
{
    DB_TRACE("DBAccount::DB_Account_GetAccountSetting");
    const char* function = "DBAccount::DB_Account_GetAccountSetting";
    if (!accountDBCon) {
        DB_LOG(2, function, "%s", "data connection is null");
        return 0;
    }
    QStringList columns;
    DBAPI::generateColumn(tableId, columns);
    QVector<QStringList> rows;
    if (DBAPI::selectRecord(accountDBCon, table, columns, &rows, QVector<DBKeyField>{}) != 1)
        return 0;  // a failed read is reported, not taken for an empty list
    for (const QStringList& row : rows) {
        if (row.size() < 10)
            continue;
        AccountSetting record;
        record.loginAccount = clear ? row.at(0) : DecodeLoginName(row.at(0));
        record.timestamp = row.at(1);
        record.password = row.at(2);
        bool ok = false;
        record.autoLogin = row.at(3).toInt(&ok, 10);
        if (!ok)
            record.autoLogin = 0;
        record.userSysID = row.at(4);
        record.userID = row.at(5);
        record.userStatus = row.at(6);
        record.bindMobile = row.at(7);
        record.bindEmail = row.at(8);
        record.userFace = row.at(9);
        out.append(record);
    }
    return 1;
}

int DBAccount::DB_Account_SaveAccountSetting(AccountSetting& record)
{
    DB_TRACE("DBAccount::DB_Account_SaveAccountSetting");
    return Insert(record);
}

int DBAccount::DB_Account_SaveAccountSetting(AccountSetting& record, int mode)
{
    DB_TRACE("DBAccount::DB_Account_SaveAccountSetting");
    const char* function = "DBAccount::DB_Account_SaveAccountSetting";
    if (mode == kInsert)
        return Insert(record);
    if (mode == kUpdate) {
        DB_LOG(2, function, "%s", "update");
        if (record.loginAccount.isEmpty())
            return 0;
        QStringList names;
        QStringList values;
        AddIfSet(names, values, "timestamp", record.timestamp);
        AddIfSet(names, values, "password", record.password);
        if (record.autoLogin >= 0)
            AddIfSet(names, values, "autoLogin", QString::number(record.autoLogin));
        AddIfSet(names, values, "userSysID", record.userSysID);
        AddIfSet(names, values, "userID", record.userID);
        AddIfSet(names, values, "userStatus", record.userStatus);
        AddIfSet(names, values, "bindMobile", record.bindMobile);
        AddIfSet(names, values, "bindEmail", record.bindEmail);
        AddIfSet(names, values, "userFace", record.userFace);
        return DBAPI::updateRecord(accountDBCon, kNewAccount, names, values,
                                   {Equals("loginAccount", EncodeLoginName(record.loginAccount))});
    }
    DB_LOG(2, function, "%s", "default");
    EnsureAccountConnection();
    const QString sysId = record.userSysID.isNull() ? QString(QLatin1String("")) : record.userSysID;
    const QString userId = record.userID.isNull() ? QString(QLatin1String("")) : record.userID;
    int found = DBAPI::verifyRecord(accountDBCon, kNewAccount, QStringLiteral("userSysID"), sysId);
    if (!found)
        found = DBAPI::verifyRecord(accountDBCon, kNewAccount, QStringLiteral("userID"), userId);
    if (!found)
        return Insert(record);
    if (userId.isEmpty() && sysId.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    if (!record.loginAccount.isNull())
        AddIfSet(names, values, "loginAccount", EncodeLoginName(record.loginAccount));
    AddIfSet(names, values, "timestamp", record.timestamp);
    AddIfSet(names, values, "password", record.password);
    if (record.autoLogin >= 0)
        AddIfSet(names, values, "autoLogin", QString::number(record.autoLogin));
    AddIfSet(names, values, "userSysID", record.userSysID);
    AddIfSet(names, values, "userID", record.userID);
    AddIfSet(names, values, "userStatus", record.userStatus);
    AddIfSet(names, values, "bindMobile", record.bindMobile);
    AddIfSet(names, values, "bindEmail", record.bindEmail);
    AddIfSet(names, values, "userFace", record.userFace);
    const DBKeyField key = !userId.isEmpty() ? Equals("userID", userId) : Equals("userSysID", sysId);
    return DBAPI::updateRecord(accountDBCon, kNewAccount, names, values, {key});
}

int DBAccount::DB_Account_UpdateLoginAccountSetting(const QString& loginName, const QString& userId)
{
    DB_TRACE("DBAccount::DB_Account_UpdateLoginAccountSetting");
    const char* function = "DBAccount::DB_Account_UpdateLoginAccountSetting";
    EnsureAccountConnection();
    const QString stored = EncodeLoginName(loginName);
    if (!DBAPI::verifyRecord(accountDBCon, kNewAccount, QStringLiteral("loginAccount"), stored))
        return 0;
    QVector<QStringList> rows;
    DBAPI::selectRecord(accountDBCon, kNewAccount, {QStringLiteral("userID"), QStringLiteral("password")},
                        &rows, {Equals("loginAccount", stored)});
    if (rows.isEmpty() || rows.first().size() < 2)
        return 0;  // the check answered "exists" without a row (an error): nothing to do
    const QString storedUserId = rows.first().at(0);
    const QString storedPassword = rows.first().at(1);
    if (storedUserId == loginName || storedUserId == userId)
        return 0;
    if (storedUserId.isEmpty()) {
        int result = DB_Account_DeleteAccountSetting(loginName);
        DB_LOG(2, function, "%s", "Delete Sip Account");
        if (loginName == userId) {
            DB_LOG(2, function, "%s", "Is UserID Login");
            return result;
        }
        result = DB_Account_DeleteAccountSetting(userId);
        DB_LOG(2, function, "%s", "Delete Sip Account");
        return result;
    }
    QStringList names{QStringLiteral("loginAccount")};
    QStringList values{EncodeLoginName(storedUserId)};
    if (!storedPassword.isEmpty() && storedPassword != QLatin1String("0")) {
        const std::string password =
            DecryptStoredPassword(GbkText::ToBytes(storedPassword), GbkText::ToBytes(loginName));
        names.append(QStringLiteral("password"));
        values.append(GbkText::FromBytes(EncryptStoredPassword(password, GbkText::ToBytes(storedUserId))));
    }
    const int result =
        DBAPI::updateRecord(accountDBCon, kNewAccount, names, values, {Equals("loginAccount", stored)});
    DB_LOG(2, function, "%s", "Update Old PhoneNumber LoginAccount and Password");
    return result;
}

int DBAccount::DB_Account_DeleteAccountSetting(const QString& loginName)
{
    DB_TRACE("DBAccount::DB_Account_DeleteAccountSetting");
    EnsureAccountConnection();
    return DBAPI::deleteRecord(accountDBCon, kNewAccount,
                               {Equals("loginAccount", EncodeLoginName(loginName))});
}

int DBAccount::DB_Account_DeleteAccountAllInfo(const QString& table)
{
    DB_TRACE("DBAccount::DB_Account_DeleteAccountAllInfo");
    EnsureAccountConnection();
    if (!accountDBCon)
        return 0;
    if (table != QLatin1String("Account") && table != kNewAccount) {
        DB_LOG(0, "DBAccount::DB_Account_DeleteAccountAllInfo", "refused table \"%s\"",
               table.toUtf8().constData());
        return 0;
    }
    try {
        accountDBCon->execute_nonquery("delete from " + GbkText::ToBytes(table));
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, "DBAccount::DB_Account_DeleteAccountAllInfo", "删除账户信息时异常：%s", e.what());
    }
    return 0;
}

int DBAccount::DB_Account_EncryptionOldAccountData(const QString& userSysId, const AccountSetting& record)
{
    DB_TRACE("DBAccount::DB_Account_EncryptionOldAccountData");
    DB_LOG(2, "DBAccount::DB_Account_EncryptionOldAccountData", "%s", "update");
    if (record.loginAccount.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    AddIfSet(names, values, "timestamp", record.timestamp);
    AddIfSet(names, values, "password", record.password);
    if (record.autoLogin >= 0)
        AddIfSet(names, values, "autoLogin", QString::number(record.autoLogin));
    AddIfSet(names, values, "loginAccount", EncodeLoginName(record.loginAccount));
    AddIfSet(names, values, "userID", record.userID);
    AddIfSet(names, values, "userStatus", record.userStatus);
    AddIfSet(names, values, "bindMobile", record.bindMobile);
    AddIfSet(names, values, "bindEmail", record.bindEmail);
    AddIfSet(names, values, "userFace", record.userFace);
    return DBAPI::updateRecord(accountDBCon, kNewAccount, names, values, {Equals("userSysID", userSysId)});
}
