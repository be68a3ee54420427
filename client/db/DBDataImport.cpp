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
    // Success only when the old rows could be read and every one of them was saved: the caller
    // removes the old file (with its clear passwords) on success, so an account that failed to
    // save stays there.
    int result = answer == 1 ? 1 : 0;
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
            if (DBAccount::DB_Account_SaveAccountSetting(
                    record, exists ? DBAccount::kUpdate : DBAccount::kInsert) != 1) {
                DB_LOG(0, function, "%s", "an old account could not be saved; the old file stays");
                result = 0;
            }
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "%s", e.what());
    }
    return 0;
}
