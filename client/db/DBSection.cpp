#include "client/db/DBSection.h"

#include "client/db/DBContactInfo.h"
#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

namespace dbsection {

const char kSelectSections[] = "select contactSectionID,name,notes from ContactSection";
const char kSelectSectionsWhere[] = "select contactSectionID,name,notes from ContactSection where ";
const char kUpdateSection[] = "update ContactSection set name= ?, notes =? where contactSectionID =?";
const char kDeleteSections[] = "delete from ContactSection";
const char kInsertSection[] = "insert into ContactSection(contactSectionID ,name ,notes ) values(?,?,?)";
const char kDeleteSection[] = "delete from ContactSection where contactSectionID =?";
const char kMoveToDefault[] =
    "update ContactSectionMember set contactSectionID = ? where contactSectionID = ?";
const char kSelectMembers[] =
    "select contactSectionID,contactID,friendUserID,friendSysID from ContactSectionMember";
const char kDeleteMembers[] = "delete from ContactSectionMember";
const char kInsertMember[] =
    "insert into ContactSectionMember(contactSectionID,contactID,friendUserID,friendSysID) values(?,?,?,?)";
const char kSetMember[] = "update ContactSectionMember set contactSectionID = ? where friendSysID = ?";
const char kDeleteMember[] =
    "delete from ContactSectionMember where contactSectionID = ? and friendSysID = ?";

// Runs a prepared statement with its texts bound in order.
void ExecOn(const char* function, sqlite3x::db_command& command, const char* sql, const QStringList& values)
{
    DbStore::LogSql(function, sql);
    for (int i = 0; i < values.size(); ++i)
        DbStore::BindText(command, i + 1, values.at(i));
    command.execute_nonquery();
}

// Prepares and runs one statement.
void Exec(const char* function, const char* sql, const QStringList& values)
{
    DBStatement(*dataDBCon, sql, function).texts(values, values.size()).run();
}

void ReadSections(const char* function, const std::string& sql, const QString* value,
                  QList<ContactSectionInfo>& out)
{
    DbStore::LogSql(function, sql);
    sqlite3x::db_command command(*dataDBCon, sql);
    if (value)
        DbStore::BindText(command, 1, *value);
    sqlite3x::db_reader reader = command.execute_reader();
    while (reader.read()) {
        ContactSectionInfo section;
        section.contactSectionID = DbStore::ReadText(reader, 0);
        section.name = DbStore::ReadText(reader, 1);
        section.notes = DbStore::ReadText(reader, 2);
        out.append(section);
    }
}

// Runs `body` on the open user connection; 1 without one, 0 after a caught database error.
template <typename Body>
int Guarded(const char* function, int withoutConnection, Body body)
{
    if (!dataDBCon)
        return withoutConnection;
    try {
        return body();
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

}  // namespace dbsection

int DBSection::DB_Section_GetSectionInfo(const QString& userKey, QList<ContactSectionInfo>& out)
{
    const char* function = "DBSection::DB_Section_GetSectionInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        dbsection::ReadSections(function, dbsection::kSelectSections, nullptr, out);
        return 1;
    });
}

int DBSection::DB_Section_GetSectionInfoByValue(const QString& userKey, const QString& column,
                                                const QString& value, QList<ContactSectionInfo>& out)
{
    const char* function = "DBSection::DB_Section_GetSectionInfoByValue";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        // The column name becomes part of the statement text: only the table's columns will do.
        static const QStringList columns{QStringLiteral("contactSectionID"), QStringLiteral("name"),
                                         QStringLiteral("notes")};
        if (!DbStore::IsOneOf(column, columns)) {
            DB_LOG(0, function, "refused column \"%s\"", column.toUtf8().constData());
            return 0;
        }
        const std::string sql =
            std::string(dbsection::kSelectSectionsWhere) + column.toLatin1().constData() + " = ?";
        dbsection::ReadSections(function, sql, &value, out);
        return 1;
    });
}

int DBSection::DB_Section_CheckSectionExistByName(const QString& userKey, const QString& name)
{
    Q_UNUSED(userKey);
    DB_TRACE("DBSection::DB_Section_CheckSectionExistByName");
    return DBAPI::verifyRecord(QStringLiteral("ContactSection"), QStringLiteral("name"), name);
}

int DBSection::DB_Section_CheckSectionExistByContactSectionID(const QString& userKey,
                                                              const QString& sectionId)
{
    Q_UNUSED(userKey);
    DB_TRACE("DBSection::DB_Section_CheckSectionExistByContactSectionID");
    return DBAPI::verifyRecord(QStringLiteral("ContactSection"), QStringLiteral("ContactSectionID"),
                               sectionId);
}

int DBSection::DB_Section_SetSectionBasicInfo(const QString& userKey, const ContactSectionInfo& section)
{
    const char* function = "DBSection::DB_Section_SetSectionBasicInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        dbsection::Exec(function, dbsection::kUpdateSection,
                        {section.name, section.notes, section.contactSectionID});
        return 1;
    });
}

int DBSection::DB_Section_SaveSection(const QString& userKey, const QList<ContactSectionInfo>& sections)
{
    const char* function = "DBSection::DB_Section_SaveSection";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 0, [&] {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        dbsection::Exec(function, dbsection::kDeleteSections, {});
        sqlite3x::db_command insert(*dataDBCon, dbsection::kInsertSection);
        int result = 0;
        for (const ContactSectionInfo& section : sections) {
            dbsection::ExecOn(function, insert, dbsection::kInsertSection,
                              {section.contactSectionID, section.name, section.notes});
            result = 1;
        }
        transaction.commit();
        return result;
    });
}

int DBSection::DB_Section_DeleteSection(const QString& userKey, const QString& sectionId)
{
    const char* function = "DBSection::DB_Section_DeleteSection";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        dbsection::Exec(function, dbsection::kDeleteSection, {sectionId});
        dbsection::Exec(function, dbsection::kMoveToDefault, {QStringLiteral("0"), sectionId});
        transaction.commit();
        return 1;
    });
}

int DBSection::DB_Section_GetSectionMemberList(const QString& userKey, QList<ContactSectionMemberInfo>& out)
{
    const char* function = "DBSection::DB_Section_GetSectionMemberList";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        DbStore::LogSql(function, dbsection::kSelectMembers);
        sqlite3x::db_command command(*dataDBCon, dbsection::kSelectMembers);
        sqlite3x::db_reader reader = command.execute_reader();
        while (reader.read()) {
            ContactSectionMemberInfo member;
            member.contactSectionID = DbStore::ReadText(reader, 0);
            member.contactID = DbStore::ReadText(reader, 1);
            member.friendUserID = DbStore::ReadText(reader, 2);
            member.friendSysID = DbStore::ReadText(reader, 3);
            out.append(member);
        }
        return 1;
    });
}

int DBSection::DB_Section_SaveSectionMemberList(const QString& userKey,
                                                const QList<ContactSectionMemberInfo>& members)
{
    const char* function = "DBSection::DB_Section_SaveSectionMemberList";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 0, [&] {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        dbsection::Exec(function, dbsection::kDeleteMembers, {});
        sqlite3x::db_command insert(*dataDBCon, dbsection::kInsertMember);
        int result = 0;
        for (const ContactSectionMemberInfo& member : members) {
            try {
                dbsection::ExecOn(
                    function, insert, dbsection::kInsertMember,
                    {member.contactSectionID, member.contactID, member.friendUserID, member.friendSysID});
                result = 1;
            } catch (const std::exception& e) {
                DbStore::LogError(function, e);
                result = 0;
            }
        }
        transaction.commit();
        return result;
    });
}

int DBSection::DB_Section_SetSectionMember(const QString& userKey, const QString& friendSysID,
                                           const QString& sectionId)
{
    const char* function = "DBSection::DB_Section_SetSectionMember";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        dbsection::Exec(function, dbsection::kSetMember, {sectionId, friendSysID});
        return 1;
    });
}

int DBSection::DB_Section_DeleteSectionMember(const QString& userKey, const QString& friendSysID,
                                              const QString& sectionId)
{
    const char* function = "DBSection::DB_Section_DeleteSectionMember";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(userKey);
    return dbsection::Guarded(function, 1, [&] {
        dbsection::Exec(function, dbsection::kDeleteMember, {sectionId, friendSysID});
        return 1;
    });
}

int DBSection::DB_Section_getSectionedFriendListInfo(const QString& userKey, QList<SectionedFriendInfo>& out)
{
    DB_TRACE("DBSection::DB_Section_getSectionedFriendListInfo");
    DbStore::SetCurrentUserKey(userKey);
    QList<ContactSectionInfo> sections;
    int result = DB_Section_GetSectionInfo(userKey, sections);
    if (sections.isEmpty())
        return result;
    // Every section's friends in one read, not one read per section.
    QHash<QString, QList<FriendBaseInfo>> friends;
    result = DBContactInfo::DB_SNS_GetFriendsBySection(userKey, friends);
    for (const ContactSectionInfo& section : sections) {
        SectionedFriendInfo entry;
        entry.contactSectionID = section.contactSectionID;
        entry.name = section.name;
        entry.notes = section.notes;
        entry.friends = friends.value(section.contactSectionID);
        out.append(entry);
    }
    return result;
}
