#include "client/db/DBDataImport.h"

#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DbLog.h"
#include "client/db/StoredPassword.h"

int DBDataImport::importAccountDataFromOldVer()
{
    DB_TRACE("DBDataImport::importAccountDataFromOldVer");
    const char* function = "DBDataImport::importAccountDataFromOldVer";
    if (!accountDBCon || !oldAccountDBCon)
        return 0;
    QStringList columns;
    DBAPI::generateColumn(kTablePublicLoginAccount, columns);
    QVector<QStringList> rows;
    int answer = DBAPI::selectRecord(oldAccountDBCon, QStringLiteral("public_table_loginaccount"), columns,
                                     &rows, QVector<DBKeyField>{});
    DB_LOG(2, function, "selectRecord return code=%d", answer);
    try {
        sqlite3x::db_transaction transaction(*accountDBCon, true);
        for (const QStringList& row : rows) {
            if (row.size() < 5 || row.at(0).trimmed().isEmpty())
                continue;
            AccountSetting record;
            record.loginAccount = row.at(0);
            record.password = GbkText::FromBytes(
                EncryptStoredPassword(GbkText::ToBytes(row.at(1)), GbkText::ToBytes(record.loginAccount)));
            bool ok = false;
            record.autoLogin = row.at(2).toInt(&ok, 10);
            if (!ok)
                record.autoLogin = 0;
            record.timestamp = row.at(3);
            record.userStatus = row.at(4);
            const int exists = DBAPI::verifyRecord(accountDBCon, QStringLiteral("NewAccount"),
                                                   QStringLiteral("loginAccount"),
                                                   DBAccount::EncodeLoginName(record.loginAccount));
            answer = DBAccount::DB_Account_SaveAccountSetting(
                record, exists ? DBAccount::kUpdate : DBAccount::kInsert);
        }
        transaction.commit();
        return answer;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "%s", e.what());
    }
    return 0;
}
