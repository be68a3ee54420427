#include "client/db/DBSearch.h"

#include "client/db/DbStoreSupport.h"

namespace dbsearch {

const char kTable[] = "SearchInfo";
const int kPruneAbove = 1000;
const int kPruneCount = 50;

QStringList Columns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableSearchInfo, columns);
    return columns;
}

QStringList Values(const SearchInfoRecord& r)
{
    return {r.searchTime, r.userId,    r.userType, r.name,  r.iconUrl,
            r.iconPath,   r.signature, r.spare1,   r.spare2};
}

void Assign(SearchInfoRecord& r, const QStringList& row)
{
    QString* fields[] = {&r.searchTime, &r.userId,    &r.userType, &r.name,  &r.iconUrl,
                         &r.iconPath,   &r.signature, &r.spare1,   &r.spare2};
    for (int i = 0; i < 9 && i < row.size(); ++i)
        *fields[i] = row.at(i);
}

// The column and value lists of a whole row; false (logged) when they cannot be built.
bool Lists(const char* function, const SearchInfoRecord& record, QStringList& names, QStringList& values)
{
    names = Columns();
    if (names.isEmpty()) {
        DB_LOG(0, function, "%s", "字段名字添加失败");
        return false;
    }
    values = Values(record);
    if (names.size() != values.size()) {
        DB_LOG(0, function, "%s", "values与keys不对应");
        return false;
    }
    return true;
}

bool Stored(const QString& userId)
{
    return DBAPI::verifyRecord(QLatin1String(kTable), QStringLiteral("userId"), userId) != 0;
}

}  // namespace dbsearch

int DBSearch::AddOne(const SearchInfoRecord& record)
{
    const char* function = "DBSearch::AddOne";
    DB_TRACE(function);
    if (record.userId.isEmpty()) {
        DB_LOG(0, function, "%s", "保存非法数据");
        return 0;
    }
    try {
        QStringList names;
        QStringList values;
        if (!dbsearch::Lists(function, record, names, values))
            return 0;
        return DBAPI::insertRecord(QLatin1String(dbsearch::kTable), names, values);
    } catch (const std::exception& e) {
        DB_LOG(0, function, "搜索表添加单条异常：%s", e.what());
    }
    return 0;
}

int DBSearch::AddOneS(const SearchInfoRecord& record)
{
    const char* function = "DBSearch::AddOneS";
    DB_TRACE(function);
    if (record.userId.isEmpty()) {
        DB_LOG(0, function, "%s", "保存非法数据");
        return 0;
    }
    if (dbsearch::Stored(record.userId))
        return UpdateWhole(record);
    if (GetDataCount() > dbsearch::kPruneAbove)
        DeleteLots(dbsearch::kPruneCount);
    return AddOne(record);
}

int DBSearch::AddLots(const QList<SearchInfoRecord>& records)
{
    const char* function = "DBSearch::AddLots";
    DB_TRACE(function);
    int result = 0;
    for (const SearchInfoRecord& record : records) {
        result = AddOneS(record);
        if (result == 0)
            DB_LOG(0, function, "%s", "批量添加时有一条不成功！");
    }
    return result;
}

int DBSearch::GetDataCount()
{
    const char* function = "DBSearch::GetDataCount";
    DB_TRACE(function);
    if (!dataDBCon) {
        DB_LOG(0, function, "%s", "数据库连接为空");
        return -1;
    }
    try {
        const char sql[] = "select count(*) from SearchInfo";
        DbStore::LogSql(function, sql);
        sqlite3x::db_command command(*dataDBCon, sql);
        const int count = command.execute_int();
        DB_LOG(2, function, "数据条数为：%d", count);
        return count;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "查询数据条数异常：%s", e.what());
    }
    return -1;
}

int DBSearch::DeleteLots(int n)
{
    const char* function = "DBSearch::DeleteLots";
    DB_TRACE(function);
    if (n <= 0) {
        DB_LOG(0, function, "%s", "出入参数不正确不执行删除动作");
        return 0;
    }
    if (!dataDBCon) {
        DB_LOG(0, function, "%s", "数据库连接无效");
        return 0;
    }
    try {
        // The n oldest entries, with every row that shares their ids.
        const std::string sql =
            "delete from SearchInfo where userId in (select userId from SearchInfo order by searchTime asc "
            "limit " +
            std::to_string(n) + ")";
        DbStore::LogSql(function, sql);
        dataDBCon->execute_nonquery(sql);
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "删除n条符合条件的数据异常：%s", e.what());
    }
    return 0;
}

int DBSearch::UpdateWhole(const SearchInfoRecord& record)
{
    const char* function = "DBSearch::UpdateWhole";
    DB_TRACE(function);
    if (record.userId.isEmpty()) {
        DB_LOG(0, function, "%s", "更新整条数据时发现传入的groupid为空");
        return 0;
    }
    try {
        if (!dbsearch::Stored(record.userId)) {
            DB_LOG(1, function, "%s", "更新的数据条目不存在，不进行更新");
            return 0;
        }
        QStringList names;
        QStringList values;
        if (!dbsearch::Lists(function, record, names, values))
            return 0;
        return DBAPI::updateRecord(QLatin1String(dbsearch::kTable), names, values, QStringLiteral("userId"),
                                   record.userId);
    } catch (const std::exception& e) {
        DB_LOG(0, function, "更新整条记录时数据库异常：%s", e.what());
    }
    return 0;
}

int DBSearch::GetOne(const QString& userId, SearchInfoRecord& out)
{
    const char* function = "DBSearch::GetOne";
    DB_TRACE(function);
    if (userId.isEmpty()) {
        DB_LOG(0, function, "%s", "传入参数有误");
        return 0;
    }
    try {
        const QVector<DBKeyField> keys{DbStore::Key(QStringLiteral("userId"), userId)};
        QVector<QStringList> rows;
        DBAPI::selectRecord(QLatin1String(dbsearch::kTable), dbsearch::Columns(), &rows, keys, 50, 0);
        for (const QStringList& row : rows) {
            if (row.isEmpty())
                continue;
            dbsearch::Assign(out, row);
            return 1;
        }
        DB_LOG(0, function, "%s", "没有找到相关数据");
    } catch (const std::exception& e) {
        DB_LOG(0, function, "查询单条searchinfo数据时异常：%s", e.what());
    }
    return 0;
}

int DBSearch::GetAll(QList<SearchInfoRecord>& out)
{
    const char* function = "DBSearch::GetAll";
    DB_TRACE(function);
    QVector<QStringList> rows;
    DBAPI::selectRecord(QLatin1String(dbsearch::kTable), dbsearch::Columns(), &rows, QStringList(),
                        QStringList());
    if (rows.isEmpty()) {
        DB_LOG(1, function, "%s", "空的");
        return 0;
    }
    for (const QStringList& row : rows) {
        SearchInfoRecord record;
        dbsearch::Assign(record, row);
        out.append(record);
    }
    return out.isEmpty() ? 0 : 1;
}

int DBSearch::DeleteOne(const QString& userId)
{
    const char* function = "DBSearch::DeleteOne";
    DB_TRACE(function);
    const int code = DBAPI::deleteRecord(QLatin1String(dbsearch::kTable),
                                         QVector<DBKeyField>{DbStore::Key(QStringLiteral("userId"), userId)});
    DbStore::LogResult(function, "deleteRecord", code);
    return code;
}

int DBSearch::DeleteAll()
{
    const char* function = "DBSearch::DeleteAll";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        dataDBCon->execute_nonquery("delete from SearchInfo");
        return 1;
    } catch (const std::exception& e) {
        DB_LOG(0, function, "删除所有时出错：%s", e.what());
    }
    return 0;
}

int DBSearch::UpdateOne()
{
    DB_TRACE("DBSearch::UpdateOne");
    return 0;
}
