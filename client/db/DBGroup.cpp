#include "client/db/DBGroup.h"

#include "client/core/GbkText.h"
#include "client/db/DBMessageSupport.h"
#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
        MsgStore::Transaction transaction(*dataDBCon);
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

// The member fields an update may set (in update order) and the inserted columns with their
// fields, looked up once: a batch of member rows then finds no field by its name.
struct MemberLayout
{
    std::vector<const DbStore::Field<GroupMemberRow>*> update;
    std::vector<std::string> updateNames;
    std::vector<const DbStore::Field<GroupMemberRow>*> insert;
    std::string insertSql;
};

const MemberLayout& Layout()
{
    static const MemberLayout layout = [] {
        MemberLayout l;
        for (const char* column : kMemberUpdateOrder) {
            l.update.push_back(DbStore::FindField(kMemberFields, QLatin1String(column)));
            l.updateNames.emplace_back(column);
        }
        const QStringList columns = MemberColumns();
        l.insert = DbStore::MapColumns(kMemberFields, columns);
        l.insertSql = "insert into GroupMember (";
        for (int i = 0; i < columns.size(); ++i)
            l.insertSql += (i == 0 ? "" : ", ") + columns[i].toStdString();
        l.insertSql += ") values (";
        for (int i = 0; i < columns.size(); ++i)
            l.insertSql += i == 0 ? "?" : ", ?";
        l.insertSql += ')';
        return l;
    }();
    return layout;
}

// The value a field gives a statement: its text (null as set by the caller), or the number as text.
QString FieldValue(const DbStore::Field<GroupMemberRow>* field, const GroupMemberRow& row)
{
    if (!field)
        return QString();
    return field->text ? row.*(field->text) : QString::number(row.*(field->number));
}

// The member ids among `ids` that the group has stored, asked in chunks of at most 200.
void StoredIdsAmong(const QString& groupId, const QStringList& ids, QSet<QString>& out)
{
    const int kChunk = 200;
    for (int first = 0; first < ids.size(); first += kChunk) {
        const int n = std::min(kChunk, int(ids.size()) - first);
        std::string sql = "select memberUserID from GroupMember where groupID = ? and memberUserID in (";
        for (int i = 0; i < n; ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ')';
        DBStatement select(*dataDBCon, sql);
        select.text(groupId);
        for (int i = 0; i < n; ++i)
            select.text(ids[first + i]);
        QVector<QStringList> rows;
        select.rows(1, rows);
        for (const QStringList& row : rows)
            out.insert(row.value(0));
    }
}

// Raised by every insert and delete of member rows: kept member ids are current while it has not
// moved since they were read or saved (GroupMemberIds).
quint64 g_memberWrites = 1;

bool Current(const GroupMemberIds& known)
{
    return known.connection && known.connection == dataDBCon && known.writes == g_memberWrites;
}

// The stored member ids of the group, in insertion order, one row each.
QVector<QStringList> MemberIdRows(const QString& groupId)
{
    QVector<QStringList> rows;
    DBStatement(*dataDBCon, "select memberUserID from GroupMember where groupID = ?")
        .text(groupId)
        .rows(1, rows);
    return rows;
}

// Runs `read` for a member-id read on the user connection: 1, or 0 (logged) when it fails.
template <typename Read>
int ReadMemberIds(const QString& userKey, Read read)
{
    const char* function = "DBGroup::DB_Group_GetGroupMemberIDs";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    if (!DbStore::EnsureUserConnection(function))
        return 0;
    try {
        read();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Reads the group's stored member ids into `known` unless what it holds is current.
void Refresh(GroupMemberIds& known)
{
    if (Current(known))
        return;
    known.ids.clear();
    known.connection = nullptr;
    for (const QStringList& row : MemberIdRows(known.groupID))
        known.ids.insert(row.value(0));
    known.writes = g_memberWrites;
    known.connection = dataDBCon;
}

// A batch of member rows inside one transaction; `stored` holds, for each group of the batch, the
// ids it has stored, and gets the inserted ones. A stored row gets its set fields updated (nothing
// to set: 0 and no change), any other is inserted whole. The same outcome as single saves of each
// row, in the batch's order. `inserted` tells whether a row was inserted.
int SaveMemberRows(const QList<GroupMemberRow>& rows, const QHash<QString, QSet<QString>*>& stored,
                   bool* inserted)
{
    const MemberLayout& layout = Layout();
    // One insert statement serves every inserted row of the batch: it is prepared (or taken from
    // the connection's cache) once and bound anew for each row. `bytes` holds each text column's
    // database bytes while the statement points at them.
    std::unique_ptr<sqlite3x::db_command> insert;
    std::vector<std::string> bytes(layout.insert.size());
    int result = 0;
    for (const GroupMemberRow& row : rows) {
        QSet<QString>& ids = *stored.value(row.groupID);
        if (!ids.contains(row.memberUserID)) {
            if (!insert)
                insert.reset(new sqlite3x::db_command(*dataDBCon, layout.insertSql));
            // Numbers are bound as numbers: the column's affinity stores them as the same value
            // (or text) their decimal text would give, without making and converting that text.
            for (size_t i = 0; i < layout.insert.size(); ++i) {
                const DbStore::Field<GroupMemberRow>* field = layout.insert[i];
                const int index = int(i) + 1;
                if (field && !field->text) {
                    insert->bind_int64(index, row.*(field->number));
                    continue;
                }
                const QString* text = field ? &(row.*(field->text)) : nullptr;
                if (!text || text->isEmpty()) {
                    insert->bind_text_nocopy(index, "", 0);  // null texts are stored as empty ones
                    continue;
                }
                bytes[i] = GbkText::ToBytes(*text);
                insert->bind_text_nocopy(index, bytes[i].data(), int(bytes[i].size()));
            }
            insert->execute_nonquery();
            ids.insert(row.memberUserID);
            *inserted = true;
            result = 1;
            continue;
        }
        std::string sql = "update GroupMember set ";
        QStringList values;
        for (size_t i = 0; i < layout.update.size(); ++i) {
            const DbStore::Field<GroupMemberRow>* field = layout.update[i];
            if (field->text ? (row.*(field->text)).isNull() : row.*(field->number) < 0)
                continue;
            sql += (values.isEmpty() ? "" : ", ") + layout.updateNames[i] + " = ?";
            values.append(FieldValue(field, row));
        }
        if (values.isEmpty() || row.memberUserID.isEmpty()) {
            result = 0;  // nothing to set on a stored row
            continue;
        }
        sql += " where groupID = ? and memberUserID = ?";
        DBStatement update(*dataDBCon, sql);
        update.texts(values, values.size()).text(row.groupID).text(row.memberUserID).run();
        result = 1;
    }
    return result;
}

// The stored ids of the batch's groups that `known` does not hold, asked once per group, and
// pointers to every group's set for SaveMemberRows.
void StoredIdsOfRows(const QList<GroupMemberRow>& rows, GroupMemberIds* known,
                     QHash<QString, QSet<QString>>& asked, QHash<QString, QSet<QString>*>& stored)
{
    if (known)
        stored.insert(known->groupID, &known->ids);
    QHash<QString, QStringList> idsByGroup;
    for (const GroupMemberRow& row : rows)
        if (!stored.contains(row.groupID))
            idsByGroup[row.groupID].append(row.memberUserID);
    for (auto it = idsByGroup.cbegin(); it != idsByGroup.cend(); ++it)
        StoredIdsAmong(it.key(), it.value(), asked[it.key()]);
    for (auto it = asked.begin(); it != asked.end(); ++it)
        stored.insert(it.key(), &it.value());
}

// The save of both forms of DB_Group_SaveGroupMembersInfo; `known` may be null.
int SaveMembers(const char* function, const QList<GroupMemberRow>& rows, GroupMemberIds* known)
{
    if (rows.isEmpty() || !DbStore::EnsureUserConnection(function))
        return 0;
    bool inserted = false;
    try {
        MsgStore::Transaction transaction(*dataDBCon);
        if (known)
            Refresh(*known);
        QHash<QString, QSet<QString>> asked;
        QHash<QString, QSet<QString>*> stored;
        StoredIdsOfRows(rows, known, asked, stored);
        const int result = SaveMemberRows(rows, stored, &inserted);
        transaction.commit();
        if (inserted)
            ++g_memberWrites;
        if (known)
            known->writes = g_memberWrites;
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    // Rolled back: the ids added meanwhile are not stored.
    if (known)
        known->connection = nullptr;
    return 0;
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
    return dbgroup::SaveMembers(function, rows, nullptr);
}

int DBGroup::DB_Group_SaveGroupMembersInfo(const QString& userKey, const QList<GroupMemberRow>& rows,
                                           GroupMemberIds& known)
{
    const char* function = "DBGroup::DB_Group_SaveGroupMembersInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbgroup::SaveMembers(function, rows, &known);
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
    ++dbgroup::g_memberWrites;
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
    ++dbgroup::g_memberWrites;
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
    ++dbgroup::g_memberWrites;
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

int DBGroup::DB_Group_GetGroupMemberIDs(const QString& userKey, QStringList& out, const QString& groupId)
{
    return dbgroup::ReadMemberIds(userKey, [&] {
        for (const QStringList& row : dbgroup::MemberIdRows(groupId))
            out.append(row.value(0));
    });
}

int DBGroup::DB_Group_GetGroupMemberIDs(const QString& userKey, GroupMemberIds& known)
{
    // A failed read leaves `known` not read (Refresh marks it so first).
    return dbgroup::ReadMemberIds(userKey, [&] { dbgroup::Refresh(known); });
}
