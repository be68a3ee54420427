#include "client/db/DBGroup.h"

#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

namespace dbgroup {

using DbStore::IntField;
using DbStore::TextField;

const DbStore::Field<GroupInfoRow> kInfoFields[] = {
    TextField("groupID", &GroupInfoRow::groupID),
    TextField("groupName", &GroupInfoRow::groupName),
    TextField("groupDesc", &GroupInfoRow::groupDesc),
    TextField("face", &GroupInfoRow::face),
    TextField("faceURL", &GroupInfoRow::faceURL),
    TextField("groupLabel", &GroupInfoRow::groupLabel),
    TextField("chattype", &GroupInfoRow::chattype),
    IntField("groupSort", &GroupInfoRow::groupSort),
    IntField("groupType", &GroupInfoRow::groupType),
    TextField("groupbulletin", &GroupInfoRow::groupbulletin),
    TextField("affiliation", &GroupInfoRow::affiliation),
    TextField("proceeding", &GroupInfoRow::proceeding),
    IntField("recvPolicy", &GroupInfoRow::recvPolicy),
    TextField("ownerUserID", &GroupInfoRow::ownerUserID),
    IntField("maxMembers", &GroupInfoRow::maxMembers),
    TextField("lastUpdate", &GroupInfoRow::lastUpdate),
    IntField("delFlag", &GroupInfoRow::delFlag),
    TextField("ownernick", &GroupInfoRow::ownernick),
    TextField("ownerface", &GroupInfoRow::ownerface),
    TextField("creatTime", &GroupInfoRow::creatTime),
    IntField("groupNo", &GroupInfoRow::groupNo),
    TextField("myType", &GroupInfoRow::myType),
    TextField("adminids", &GroupInfoRow::adminids),
    TextField("adminnames", &GroupInfoRow::adminnames),
    IntField("getFaceErrFlag", &GroupInfoRow::getFaceErrFlag),
    IntField("unreadmsg", &GroupInfoRow::unreadMsg),
    IntField("msgCount", &GroupInfoRow::msgCount),
};

const DbStore::Field<GroupMemberRow> kMemberFields[] = {
    TextField("groupID", &GroupMemberRow::groupID),
    TextField("memberUserID", &GroupMemberRow::memberUserID),
    TextField("memberID", &GroupMemberRow::memberID),
    TextField("affiliation", &GroupMemberRow::affiliation),
    TextField("memberNick", &GroupMemberRow::memberNick),
    TextField("memberDesc", &GroupMemberRow::memberDesc),
    TextField("memberface", &GroupMemberRow::memberface),
    TextField("memberfaceURL", &GroupMemberRow::memberfaceURL),
    TextField("status", &GroupMemberRow::status),
    IntField("memberType", &GroupMemberRow::memberType),
    IntField("getFaceErrFlag", &GroupMemberRow::getFaceErrFlag),
};

// The columns an update may set, in the order it sets them; ownernick and ownerface are written by
// the insert only.
const char* const kInfoUpdateOrder[] = {
    "groupName", "groupDesc",  "face",          "faceURL",     "groupLabel",     "chattype",
    "groupSort", "groupType",  "groupbulletin", "ownerUserID", "maxMembers",     "lastUpdate",
    "delFlag",   "recvPolicy", "affiliation",   "proceeding",  "getFaceErrFlag", "unreadmsg",
    "msgCount",  "creatTime",  "groupNo",       "myType",      "adminids",       "adminnames",
};
const char* const kMemberUpdateOrder[] = {
    "memberID",      "affiliation", "memberNick",     "memberDesc", "memberface",
    "memberfaceURL", "status",      "getFaceErrFlag", "memberType",
};

const char kInfoTable[] = "GroupInfo";
const char kMemberTable[] = "GroupMember";

QStringList InfoColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableGroupInfo, columns);
    return columns;
}

QStringList MemberColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableGroupMember, columns);
    return columns;
}

// The set fields among `order`: texts that are not null, integers of 0 or more.
template <typename Record, size_t N, size_t M>
void SetFields(const DbStore::Field<Record> (&fields)[N], const char* const (&order)[M], const Record& record,
               QStringList& names, QStringList& values)
{
    for (const char* column : order) {
        const DbStore::Field<Record>* field = DbStore::FindField(fields, QLatin1String(column));
        if (field->text) {
            if ((record.*(field->text)).isNull())
                continue;
            values.append(record.*(field->text));
        } else {
            if (record.*(field->number) < 0)
                continue;
            values.append(QString::number(record.*(field->number)));
        }
        names.append(QLatin1String(column));
    }
}

// The single saves of a list in one transaction. A failure of the transaction itself (begin or
// commit) rolls every row back and answers 0; the user connection is reopened first when it is
// missing.
template <typename Record, typename Save>
int SaveList(const char* function, const QString& userKey, const QList<Record>& rows, Save save, bool logEach)
{
    if (!DbStore::EnsureUserConnection(function))
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        int result = 0;
        for (const Record& row : rows) {
            result = save(userKey, row);
            if (logEach)
                DbStore::LogResult(function, "DB_Group_SaveSingleGroupInfo", result);
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// One member row of a batch, with prepared statements on the user connection: the row's set
// fields updated when the row is there, else the whole row inserted. The same outcome as the
// single save, without its per-statement column checks (the names here are the table's own).
int SaveMemberRow(const GroupMemberRow& row)
{
    QStringList names;
    QStringList values;
    SetFields(kMemberFields, kMemberUpdateOrder, row, names, values);
    if (!names.isEmpty() && !row.memberUserID.isEmpty()) {
        std::string sql = "update GroupMember set ";
        for (int i = 0; i < names.size(); ++i)
            sql += (i == 0 ? "" : ", ") + names[i].toStdString() + " = ?";
        sql += " where groupID = ? and memberUserID = ?";
        DBStatement update(*dataDBCon, sql);
        update.texts(values, values.size()).text(row.groupID).text(row.memberUserID).run();
        if (dataDBCon->changes() > 0)
            return 1;
    } else {
        DBStatement exists(*dataDBCon,
                           "select count(*) from GroupMember where groupID = ? and memberUserID = ?");
        if (exists.text(row.groupID).text(row.memberUserID).count() > 0)
            return 0;  // nothing to set on a stored row
    }
    static const QStringList columns = MemberColumns();
    std::string sql = "insert into GroupMember (";
    for (int i = 0; i < columns.size(); ++i)
        sql += (i == 0 ? "" : ", ") + columns[i].toStdString();
    sql += ") values (";
    for (int i = 0; i < columns.size(); ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ')';
    const QStringList inserted = DbStore::ValuesOf(kMemberFields, row, columns);
    DBStatement insert(*dataDBCon, sql);
    insert.texts(inserted, inserted.size()).run();
    return 1;
}

}  // namespace dbgroup

int DBGroup::DB_Group_GetGroupInfo(const QString& userKey, QList<GroupInfoRow>& out)
{
    const char* function = "DBGroup::DB_Group_GetGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return DbStore::SelectRows<GroupInfoRow>(function, dbgroup::kInfoTable, dbgroup::InfoColumns(),
                                             dbgroup::kInfoFields, {}, &out, nullptr);
}

int DBGroup::DB_Group_GetSingleGroupInfo(const QString& userKey, GroupInfoRow& out, const QString& groupId)
{
    const char* function = "DBGroup::DB_Group_GetSingleGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return DbStore::SelectRows<GroupInfoRow>(
        function, dbgroup::kInfoTable, dbgroup::InfoColumns(), dbgroup::kInfoFields,
        {DbStore::Key(QStringLiteral("groupID"), groupId)}, nullptr, &out);
}

int DBGroup::DB_Group_GetCreatTime(const QString& userKey, const QString& groupId, QString& column)
{
    Q_UNUSED(userKey);
    const char* function = "DBGroup::DB_Group_GetCreatTime";
    DB_TRACE(function);
    if (groupId.isEmpty()) {
        DB_LOG(0, function, "%s", "传入的groupId为空");
        return 0;
    }
    if (!dataDBCon) {
        DB_LOG(0, function, "%s", "数据库链接不存在");
        return 0;
    }
    // The column name becomes part of the statement text: only a GroupInfo column will do.
    if (!DbStore::IsOneOf(column, dbgroup::InfoColumns())) {
        DB_LOG(0, function, "refused column \"%s\"", column.toUtf8().constData());
        return 0;
    }
    try {
        const std::string sql =
            "select " + std::string(column.toLatin1().constData()) + " from GroupInfo where groupID = ?";
        QVector<QStringList> rows;
        DBStatement(*dataDBCon, sql, function).text(groupId).rows(1, rows);
        for (const QStringList& row : rows) {
            column = row.value(0);
            DB_LOG(2, function, "查出creatTime为：%s", column.toUtf8().constData());
        }
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBGroup::DB_Group_GetGroupMembersInfo(const QString& userKey, QList<GroupMemberRow>& out,
                                          const QString& groupId)
{
    const char* function = "DBGroup::DB_Group_GetGroupMembersInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return DbStore::SelectRows<GroupMemberRow>(
        function, dbgroup::kMemberTable, dbgroup::MemberColumns(), dbgroup::kMemberFields,
        {DbStore::Key(QStringLiteral("groupID"), groupId)}, &out, nullptr);
}

int DBGroup::DB_Group_GetGroupSingleMemberInfo(const QString& userKey, GroupMemberRow& out,
                                               const QString& memberUserId, const QString& groupId)
{
    const char* function = "DBGroup::DB_Group_GetGroupSingleMemberInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return DbStore::SelectRows<GroupMemberRow>(function, dbgroup::kMemberTable, dbgroup::MemberColumns(),
                                               dbgroup::kMemberFields,
                                               {DbStore::Key(QStringLiteral("groupID"), groupId),
                                                DbStore::Key(QStringLiteral("memberUserID"), memberUserId)},
                                               nullptr, &out);
}

int DBGroup::DB_Group_SaveGroupInfo(const QString& userKey, const QList<GroupInfoRow>& rows)
{
    const char* function = "DBGroup::DB_Group_SaveGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbgroup::SaveList(function, userKey, rows, &DBGroup::DB_Group_SaveSingleGroupInfo, true);
}

int DBGroup::DB_Group_SaveSingleGroupInfo(const QString& userKey, const GroupInfoRow& row)
{
    const char* function = "DBGroup::DB_Group_SaveSingleGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (DBAPI::verifyRecord(QLatin1String(dbgroup::kInfoTable), QStringLiteral("groupID"), row.groupID) !=
        0) {
        const int code = DB_Group_UpdateSingleGroupInfo(userKey, row);
        DbStore::LogResult(function, "DB_Group_UpdateSingleGroupInfo", code);
        return code;
    }
    const QStringList columns = dbgroup::InfoColumns();
    const int code = DBAPI::insertRecord(QLatin1String(dbgroup::kInfoTable), columns,
                                         DbStore::ValuesOf(dbgroup::kInfoFields, row, columns));
    DbStore::LogResult(function, "insertRecord", code);
    return code;
}

int DBGroup::DB_Group_UpdateSingleGroupInfo(const QString& userKey, const GroupInfoRow& row)
{
    const char* function = "DBGroup::DB_Group_UpdateSingleGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (row.groupID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    dbgroup::SetFields(dbgroup::kInfoFields, dbgroup::kInfoUpdateOrder, row, names, values);
    const int code = DBAPI::updateRecord(QLatin1String(dbgroup::kInfoTable), names, values,
                                         QStringLiteral("groupID"), row.groupID);
    DbStore::LogResult(function, "updateRecord", code);
    return code;
}

int DBGroup::DB_Group_SaveGroupMembersInfo(const QString& userKey, const QList<GroupMemberRow>& rows)
{
    const char* function = "DBGroup::DB_Group_SaveGroupMembersInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbgroup::SaveList(
        function, userKey, rows,
        [](const QString&, const GroupMemberRow& row) { return dbgroup::SaveMemberRow(row); }, false);
}

int DBGroup::DB_Group_SaveGroupSingleMemberInfo(const QString& userKey, const GroupMemberRow& row)
{
    const char* function = "DBGroup::DB_Group_SaveGroupSingleMemberInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    const QVector<DBKeyField> keys{DbStore::Key(QStringLiteral("groupID"), row.groupID),
                                   DbStore::Key(QStringLiteral("memberUserID"), row.memberUserID)};
    if (DBAPI::verifyRecord(QLatin1String(dbgroup::kMemberTable), keys) != 0) {
        const int code = DB_Group_UpdateGroupSingleMemberInfo(userKey, row);
        DbStore::LogResult(function, "DB_Group_UpdateGroupSingleMemberInfo", code);
        return code;
    }
    const QStringList columns = dbgroup::MemberColumns();
    const int code = DBAPI::insertRecord(QLatin1String(dbgroup::kMemberTable), columns,
                                         DbStore::ValuesOf(dbgroup::kMemberFields, row, columns));
    DbStore::LogResult(function, "insertRecord", code);
    return code;
}

int DBGroup::DB_Group_UpdateGroupSingleMemberInfo(const QString& userKey, const GroupMemberRow& row)
{
    const char* function = "DBGroup::DB_Group_UpdateGroupSingleMemberInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (row.memberUserID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    dbgroup::SetFields(dbgroup::kMemberFields, dbgroup::kMemberUpdateOrder, row, names, values);
    // With nothing to set the core is not asked: the answer is 0 and no row changes.
    const int code =
        names.isEmpty()
            ? 0
            : DBAPI::updateRecord(
                  QLatin1String(dbgroup::kMemberTable), names, values,
                  QVector<DBKeyField>{DbStore::Key(QStringLiteral("groupID"), row.groupID),
                                      DbStore::Key(QStringLiteral("memberUserID"), row.memberUserID)});
    DbStore::LogResult(function, "updateRecord", code);
    return code;
}

int DBGroup::DB_Group_DeleteGroupSingleMemberInfo(const QString& userKey, const QString& memberUserId,
                                                  const QString& groupId)
{
    const char* function = "DBGroup::DB_Group_DeleteGroupSingleMemberInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    const int code = DBAPI::deleteRecord(QLatin1String(dbgroup::kMemberTable),
                                         {DbStore::Key(QStringLiteral("memberUserID"), memberUserId),
                                          DbStore::Key(QStringLiteral("groupID"), groupId)});
    DbStore::LogResult(function, "deleteRecord", code);
    return code;
}

int DBGroup::DB_Group_DeleteSingleGroupInfo(const QString& userKey, const QString& groupId)
{
    const char* function = "DBGroup::DB_Group_DeleteSingleGroupInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    const QVector<DBKeyField> ofGroup{DbStore::Key(QStringLiteral("groupID"), groupId)};
    DBAPI::deleteRecord(QLatin1String(dbgroup::kMemberTable), ofGroup);
    DBAPI::deleteRecord(QLatin1String(dbgroup::kInfoTable), ofGroup);
    DBAPI::deleteRecord(QStringLiteral("MessageSession"),
                        {DbStore::Key(QStringLiteral("sessionID"), groupId)});
    QVector<QStringList> media;
    DBAPI::selectRecord(QStringLiteral("GroupMessage"), QStringList{QStringLiteral("mediaIndex")}, &media,
                        ofGroup, 50, 0);
    DBAPI::deleteRecord(QStringLiteral("GroupMessage"), ofGroup);
    QStringList pieces;
    for (const QStringList& row : media) {
        for (const QString& piece : row.value(0).split(QLatin1Char('|'))) {
            if (!piece.isEmpty())
                pieces.append(piece);
        }
    }
    const int code = DBAPI::deleteRecord(QStringLiteral("GroupMediaMap"),
                                         {DbStore::InKey(QStringLiteral("mediaIndex"), pieces)});
    DbStore::LogResult(function, "deleteRecord", code);
    return code;
}
