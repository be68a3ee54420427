/*
 * Keeps the GroupBusiness rows, one group per strGroupId, and reaches them through DBAPI with
 * column names and text values. Adding works as insert-or-update: AddLots calls AddOne for each
 * row inside a transaction, and AddOne hands a group already stored to UpdateNeed. Both whole-row
 * updates end in Rewrite and differ only in how they treat an empty picture path. One field table
 * converts between record and columns in both directions. Failures, including caught exceptions,
 * are logged and come back as 0.
 */
#include "client/db/DBBusiness.h"

#include "client/db/DbStoreSupport.h"

namespace dbbusiness {

using DbStore::IntField;
using DbStore::TextField;

// Matched by column name, so the order is free. IntField covers nSpare, the one numeric member,
// which travels as text like the others. ValueOf reads this table for inserts and updates,
// MapColumns for GetOne.
const DbStore::Field<GroupBusinessRow> kFields[] = {
    TextField("strGroupId", &GroupBusinessRow::strGroupId),
    TextField("strGroupName", &GroupBusinessRow::strGroupName),
    TextField("strOwnerId", &GroupBusinessRow::strOwnerId),
    TextField("strOrgName", &GroupBusinessRow::strOrgName),
    TextField("strRelationId", &GroupBusinessRow::strRelationId),
    TextField("strHasSon", &GroupBusinessRow::strHasSon),
    TextField("strFatherId", &GroupBusinessRow::strFatherId),
    TextField("strNumber", &GroupBusinessRow::strNumber),
    TextField("strUserType", &GroupBusinessRow::strUserType),
    TextField("strRealMsisdn", &GroupBusinessRow::strRealMsisdn),
    TextField("strSmArea", &GroupBusinessRow::strSmArea),
    TextField("strHeadUrl", &GroupBusinessRow::strHeadUrl),
    TextField("strExplain", &GroupBusinessRow::strExplain),
    TextField("strIntrodu", &GroupBusinessRow::strIntrodu),
    TextField("strMsgOption", &GroupBusinessRow::strMsgOption),
    TextField("strOwnerNick", &GroupBusinessRow::strOwnerNick),
    TextField("strJId", &GroupBusinessRow::strJId),
    TextField("strAdminJIds", &GroupBusinessRow::strAdminJIds),
    TextField("strAdminNicks", &GroupBusinessRow::strAdminNicks),
    TextField("strPicPath", &GroupBusinessRow::strPicPath),
    TextField("strSpare", &GroupBusinessRow::strSpare),
    IntField("nSpare", &GroupBusinessRow::nSpare),
};

const char kTable[] = "GroupBusiness";
const char kKey[] = "strGroupId";

// Besides driving inserts, updates and selects, this list is what UpdateField checks a caller's
// column name against.
QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableGroupBusiness, columns);
    return columns;
}

// Any nonzero answer from verifyRecord counts as stored. AddOne uses this to choose between insert
// and update, Rewrite to refuse a missing row.
bool Stored(const QString& groupId)
{
    return DBAPI::verifyRecord(QLatin1String(kTable), QLatin1String(kKey), groupId) != 0;
}

// Rewrites the stored row; `keepPicture` leaves strPicPath out when the record has none.
int Rewrite(const char* function, const QString& groupId, const GroupBusinessRow& row, bool keepPicture)
{
    // groupId is only tested for being empty. The row that is checked and updated is the one named
    // by row.strGroupId, so callers should pass the same id in both, as AddOne does.
    if (groupId.isEmpty()) {
        DB_LOG(0, function, "%s", "更新整条数据时发现传入的groupid为空");
        return 0;
    }
    try {
        if (!Stored(row.strGroupId)) {
            DB_LOG(1, function, "%s", "更新的数据条目不存在，不进行更新");
            return 0;
        }
        QStringList names;
        QStringList values;
        for (const QString& column : Columns()) {
            // Only strPicPath gets this treatment. With "a.png" stored and an empty path in the
            // record, UpdateNeed keeps "a.png" and UpdateWhole writes the empty text; other empty
            // members overwrite their columns in both cases.
            if (keepPicture && row.strPicPath.isEmpty() && column == QLatin1String("strPicPath"))
                continue;
            names.append(column);
            values.append(DbStore::ValueOf(kFields, row, column));
        }
        return DBAPI::updateRecord(QLatin1String(kTable), names, values, QLatin1String(kKey), row.strGroupId);
    } catch (const std::exception& e) {
        DB_LOG(0, function, "更新整条记录时数据库异常：%s", e.what());
    }
    return 0;
}

}  // namespace dbbusiness

int DBBusiness::AddLots(const QString& userKey, const QList<GroupBusinessRow>& rows)
{
    const char* function = "DBBusiness::AddLots";
    if (rows.isEmpty()) {
        DB_LOG(1, function, "%s", "传入的数据为空");
        return 0;
    }
    // The transaction below dereferences dataDBCon, so it must be tested first.
    if (!dataDBCon) {
        DB_LOG(0, function, "%s", "数据库连接为空");
        return 0;
    }
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        for (const GroupBusinessRow& row : rows) {
            result = AddOne(userKey, row);
            // Stops at the first row that fails, but the commit after the loop still runs. With
            // three rows of which the second fails, the first stays stored, the third is not tried
            // and the result is 0.
            if (result == 0) {
                DB_LOG(0, function, "%s", "添加多条时，其中一条添加失败。");
                break;
            }
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "数据库产生异常：%s", e.what());
    }
    return 0;
}

// The result is that of whichever path ran, so a nonzero answer does not tell an insert from an
// update. A group appearing twice in one AddLots batch is inserted first and then updated by its
// second row.
int DBBusiness::AddOne(const QString& userKey, const GroupBusinessRow& row)
{
    Q_UNUSED(userKey);
    const char* function = "DBBusiness::AddOne";
    try {
        if (dbbusiness::Stored(row.strGroupId)) {
            DB_LOG(1, function, "%s", "数据表中存在相同strGroupId的信息，不进行添加,进行更新");
            return UpdateNeed(row.strGroupId, row);
        }
        const QStringList columns = dbbusiness::Columns();
        QStringList values;
        // Walks the same column list that goes to insertRecord, which keeps names and values
        // parallel.
        for (const QString& column : columns)
            values.append(DbStore::ValueOf(dbbusiness::kFields, row, column));
        return DBAPI::insertRecord(QLatin1String(dbbusiness::kTable), columns, values);
    } catch (const std::exception& e) {
        DB_LOG(0, function, "数据库添加单条异常：%s", e.what());
    }
    return 0;
}

int DBBusiness::DelLots(const QString& userKey, const QString& groupId)
{
    Q_UNUSED(userKey);
    if (groupId.isEmpty())
        DB_LOG(0, "DBBusiness::DelLots", "%s", "删除群组及其子群时，发现传入的groupid为空");
    return 0;
}

// Removes only the row whose strGroupId matches; rows holding this id in strFatherId stay.
int DBBusiness::DelOne(const QString& userKey, const QString& groupId)
{
    Q_UNUSED(userKey);
    const char* function = "DBBusiness::DelOne";
    if (groupId.isEmpty()) {
        DB_LOG(0, function, "%s", "删除群组时，发现传入的groupid为空");
        return 0;
    }
    try {
        return DBAPI::deleteRecord(
            QLatin1String(dbbusiness::kTable),
            QVector<DBKeyField>{DbStore::Key(QLatin1String(dbbusiness::kKey), groupId)});
    } catch (const std::exception& e) {
        DB_LOG(0, function, "数据库删除单条数据时异常：%s", e.what());
    }
    return 0;
}

// Writes every column, so the record must be complete: a member left empty clears what was stored.
int DBBusiness::UpdateWhole(const QString& groupId, const GroupBusinessRow& row)
{
    return dbbusiness::Rewrite("DBBusiness::UpdateWhole", groupId, row, false);
}

// For records that may come without a local picture path; the stored one is then kept.
int DBBusiness::UpdateNeed(const QString& groupId, const GroupBusinessRow& row)
{
    return dbbusiness::Rewrite("DBBusiness::UpdateNeed", groupId, row, true);
}

// Does not test whether the group is stored; for an unknown id the answer is whatever updateRecord
// gives. The value is passed as text for every column, nSpare included. strGroupId is itself an
// accepted column, and writing it changes the id under which the row is found.
int DBBusiness::UpdateField(const QString& groupId, const QString& column, const QString& value)
{
    const char* function = "DBBusiness::UpdateField";
    if (groupId.isEmpty()) {
        DB_LOG(0, function, "%s", "传入的Groupid为空");
        return 0;
    }
    if (column.isEmpty()) {
        DB_LOG(0, function, "%s", "传入的字段名称为空");
        return 0;
    }
    // The column name becomes part of the statement text: only a GroupBusiness column will do.
    if (!DbStore::IsOneOf(column, dbbusiness::Columns())) {
        DB_LOG(0, function, "refused column \"%s\"", column.toUtf8().constData());
        return 0;
    }
    try {
        return DBAPI::updateRecord(QLatin1String(dbbusiness::kTable), QStringList{column}, QStringList{value},
                                   QLatin1String(dbbusiness::kKey), groupId);
    } catch (const std::exception& e) {
        DB_LOG(0, function, "跟新某个数据段时数据库异常：%s", e.what());
    }
    return 0;
}

// Returns 1 only when a row was found, and `row` is left untouched when the id is empty or nothing
// matches.
int DBBusiness::GetOne(const QString& groupId, GroupBusinessRow& row)
{
    const char* function = "DBBusiness::GetOne";
    if (groupId.isEmpty()) {
        DB_LOG(0, function, "%s", "获取单条数据时发现传入的Groupid为空");
        return 0;
    }
    try {
        const QStringList columns = dbbusiness::Columns();
        QVector<QStringList> rows;
        DBAPI::selectRecord(QLatin1String(dbbusiness::kTable), columns, &rows,
                            QVector<DBKeyField>{DbStore::Key(QLatin1String(dbbusiness::kKey), groupId)}, 50,
                            0);
        if (rows.isEmpty()) {
            DB_LOG(0, function, "%s", "没有查到相应信息");
            return 0;
        }
        // The map comes from the same column list as the select, so each position in the fetched
        // row meets its own member. Only the first row is used.
        DbStore::AssignRow(row, DbStore::MapColumns(dbbusiness::kFields, columns), rows.first());
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "获取单条数据时数据库异常：%s", e.what());
    }
    return 0;
}
