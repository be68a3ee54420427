// ContactInfo: friends, the user's own row and strangers.
#include "client/db/DBContactInfo.h"

#include "client/db/DBStatement.h"
#include "client/db/DbStoreSupport.h"

namespace dbcontact {

using DbStore::IntField;
using DbStore::TextField;

// Ties each summary column to its member, for binding and for reading. The array order is not the
// parameter order of the statements: getFaceErrFlag is ninth in the array but twenty-fifth in
// kInsert. Columns are matched by name, so a new column needs an entry in this table as well as a
// place in each statement that should carry it. friendPrivacy appears in neither kInsert nor
// kUpdate.
const DbStore::Field<FriendBaseInfo> kBaseFields[] = {
    TextField("sysID", &FriendBaseInfo::sysID),
    IntField("friendtype", &FriendBaseInfo::friendtype),
    TextField("userID", &FriendBaseInfo::userID),
    TextField("userName", &FriendBaseInfo::userName),
    TextField("middleName", &FriendBaseInfo::middleName),
    TextField("lastName", &FriendBaseInfo::lastName),
    TextField("face", &FriendBaseInfo::face),
    TextField("faceURL", &FriendBaseInfo::faceURL),
    IntField("getFaceErrFlag", &FriendBaseInfo::getFaceErrFlag),
    TextField("nickName", &FriendBaseInfo::nickName),
    TextField("primaryMobile", &FriendBaseInfo::primaryMobile),
    TextField("email", &FriendBaseInfo::email),
    TextField("signature", &FriendBaseInfo::signature),
    TextField("memoEmail", &FriendBaseInfo::memoEmail),
    TextField("memoPhone", &FriendBaseInfo::memoPhone),
    TextField("memoName", &FriendBaseInfo::memoName),
    IntField("homeLocation", &FriendBaseInfo::homeLocation),
    IntField("friendPrivacy", &FriendBaseInfo::friendPrivacy),
    IntField("autoConfirmFriend", &FriendBaseInfo::autoConfirmFriend),
    TextField("toBeBindPrimaryMobile", &FriendBaseInfo::toBeBindPrimaryMobile),
    TextField("toBeBindEmail", &FriendBaseInfo::toBeBindEmail),
    TextField("level", &FriendBaseInfo::level),
    TextField("spellName", &FriendBaseInfo::spellName),
    TextField("initialName", &FriendBaseInfo::initialName),
    TextField("lastUpdate", &FriendBaseInfo::lastUpdate),
    IntField("searchPrivacy", &FriendBaseInfo::searchPrivacy),
    IntField("blackMark", &FriendBaseInfo::blackMark),
};

// The detail columns live in the same ContactInfo rows as the summary columns. The names must stay
// spelled as the statements have them, deparment included. friendtype and userID are read by
// kSelectDetail but not set by kUpdateDetail.
const DbStore::Field<ContactInfoRow> kDetailFields[] = {
    IntField("friendtype", &ContactInfoRow::friendtype),
    TextField("sysID", &ContactInfoRow::sysID),
    TextField("userID", &ContactInfoRow::userID),
    IntField("gender", &ContactInfoRow::gender),
    TextField("birthday", &ContactInfoRow::birthday),
    IntField("marriageStatus", &ContactInfoRow::marriageStatus),
    IntField("age", &ContactInfoRow::age),
    IntField("zodiac", &ContactInfoRow::zodiac),
    IntField("astro", &ContactInfoRow::astro),
    IntField("blood", &ContactInfoRow::blood),
    TextField("hobby", &ContactInfoRow::hobby),
    TextField("company", &ContactInfoRow::company),
    TextField("deparment", &ContactInfoRow::deparment),
    TextField("title", &ContactInfoRow::title),
    TextField("school", &ContactInfoRow::school),
    TextField("course", &ContactInfoRow::course),
    TextField("batch", &ContactInfoRow::batch),
    TextField("country", &ContactInfoRow::country),
    TextField("province", &ContactInfoRow::province),
    TextField("city", &ContactInfoRow::city),
    TextField("street", &ContactInfoRow::street),
    TextField("address", &ContactInfoRow::address),
    TextField("postalcode", &ContactInfoRow::postalcode),
    TextField("building", &ContactInfoRow::building),
    TextField("primaryMobile", &ContactInfoRow::primaryMobile),
    TextField("email", &ContactInfoRow::email),
    TextField("toBeBindPrimaryMobile", &ContactInfoRow::toBeBindPrimaryMobile),
    TextField("toBeBindEmail", &ContactInfoRow::toBeBindEmail),
    TextField("introduction", &ContactInfoRow::introduction),
    TextField("lastUpdate", &ContactInfoRow::lastUpdate),
};

const char kTable[] = "ContactInfo";

// Twenty-six columns and twenty-six parameters; a column added to the list needs one more question
// mark.
const char kInsert[] =
    "insert into "
    "ContactInfo(sysID,friendtype,userID,userName,middleName,lastName,face,faceURL,nickName,primaryMobile,"
    "email,signature,memoEmail,memoPhone,memoName,homeLocation,autoConfirmFriend,toBeBindPrimaryMobile,"
    "toBeBindEmail,level,spellName,initialName,lastUpdate,searchPrivacy,getFaceErrFlag,blackMark) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
// Leaves friendtype and userID alone, so an update cannot turn a stranger into a friend or move a
// row to another user. All the other listed columns are set, whether or not the record was given a
// value for them; DB_SNS_SaveSingleFriendInfo is the way to write only the given ones.
const char kUpdate[] =
    "update ContactInfo set userName =?,middleName =?,lastName =? ,face =? ,faceURL =? ,nickName =? "
    ",primaryMobile =?,email =? ,signature =? ,memoEmail =? ,memoPhone =? ,memoName = ? ,homeLocation = ? "
    ",autoConfirmFriend =?,toBeBindPrimaryMobile =?,toBeBindEmail =?,level =?,spellName =?,initialName "
    "=?,lastUpdate =?,searchPrivacy =? ,getFaceErrFlag = ? ,blackMark = ? where sysID =?";
// Changes rows that exist and never creates one: the summary row has to be inserted first.
const char kUpdateDetail[] =
    "update ContactInfo set birthday = ?,gender = ?,marriageStatus = ?,age = ?,zodiac = ?,astro = ?,blood = "
    "?,hobby = ?,company = ?,deparment = ?,title = ?,school = ?,course = ?,batch = ?,country = ?,province = "
    "?,city = ?,street = ?,address = ?,postalcode = ?,building = ?,lastUpdate = ? ,primaryMobile =?, email "
    "=?,toBeBindPrimaryMobile =?, toBeBindEmail =?,introduction =? where sysID = ? ";
// Has no test of friendtype, so it removes whatever kind of row carries the id.
const char kDelete[] = "delete from ContactInfo where sysID = ?;";
const char kMemo[] = "update ContactInfo set memoEmail =?, memoPhone =? , memoName =? where sysID = ?";
const char kSelectDetail[] =
    "select sysID,friendtype,userID,birthday ,gender ,marriageStatus ,age ,zodiac ,astro ,blood ,hobby "
    ",company ,deparment ,title ,school ,course ,batch ,country ,province ,city ,street ,address ,postalcode "
    ",building ,primaryMobile,email,lastUpdate,toBeBindPrimaryMobile,toBeBindEmail,introduction from "
    "ContactInfo where sysID=?";
// The only fixed select that reads friendPrivacy. The type test keeps out a friend's row with the
// same userID; spellName and initialName are not selected and so are not filled.
const char kSelectStranger[] =
    "select sysID, friendtype, userID, userName, middleName, lastName, face,faceURL, nickName, "
    "primaryMobile, "
    "email, signature, memoEmail, memoPhone, memoName, homeLocation,friendPrivacy,autoConfirmFriend, "
    "toBeBindPrimaryMobile, toBeBindEmail, level,lastUpdate,searchPrivacy ,getFaceErrFlag ,blackMark from "
    "ContactInfo where userID= ? and friendtype = 2";
// Finds a row of any friendtype but does not select that column, so the caller cannot tell from
// the record whether it is a friend or a stranger. lastUpdate, searchPrivacy, getFaceErrFlag and
// blackMark are not read either.
const char kSelectByUser[] =
    "select sysID, userID, userName, middleName, lastName, face,faceURL,nickName, primaryMobile, email, "
    "signature, memoEmail, memoPhone, memoName,autoConfirmFriend, toBeBindPrimaryMobile, toBeBindEmail, "
    "level,spellName, initialName from ContactInfo where userID=?";
// Ends with an open "and": DB_SNS_GetFriendListByValue appends the column and " = ?", and the
// statement is not valid without them. The join gives one row for each section membership, so a
// friend in two sections can come back twice.
const char kSelectBySection[] =
    "select sysID, userID, userName, middleName, lastName, face,faceURL, nickName, primaryMobile, email, "
    "signature, memoEmail, memoPhone, memoName,autoConfirmFriend, toBeBindPrimaryMobile, toBeBindEmail, "
    "level,spellName, initialName ,lastUpdate,searchPrivacy,getFaceErrFlag,blackMark,b.contactSectionID from "
    "ContactInfo a ,ContactSectionMember b where a.sysID =  b.friendSysID and  ";

// The joined read of every section at once; the section is its last column.
const char kSelectAllSectioned[] =
    "select sysID, userID, userName, middleName, lastName, face,faceURL, nickName, primaryMobile, email, "
    "signature, memoEmail, memoPhone, memoName,autoConfirmFriend, toBeBindPrimaryMobile, toBeBindEmail, "
    "level,spellName, initialName ,lastUpdate,searchPrivacy,getFaceErrFlag,blackMark,b.contactSectionID from "
    "ContactInfo a ,ContactSectionMember b where a.sysID =  b.friendSysID order by b.rowid";
// Zero-based position of b.contactSectionID, behind the twenty-four columns 0 (sysID) to 23
// (blackMark). It is read by position, so it must be changed along with the column list of
// kSelectAllSectioned.
constexpr int kSectionColumn = 24;

// The same list is used to ask for the columns and to map the answer, which keeps positions and
// names in step.
QStringList SummaryColumns()
{
    QStringList columns;
    DBAPI::generateColumn(kTableContactInfo, columns);
    return columns;
}

// The columns the joined read may test: those of ContactSectionMember and the summary columns of
// ContactInfo (no name is shared by both tables, so none is ambiguous).
QStringList JoinColumns()
{
    QStringList columns = SummaryColumns();
    // Serves as the list of permitted names for DB_SNS_GetFriendListByValue; a column left out of
    // it is refused there.
    columns << QStringLiteral("contactSectionID") << QStringLiteral("contactID")
            << QStringLiteral("friendUserID") << QStringLiteral("friendSysID") << QStringLiteral("spellName")
            << QStringLiteral("initialName");
    return columns;
}

void BindSummaryInsert(sqlite3x::db_command& c, const FriendBaseInfo& r)
{
    // Static, so the plan is worked out at the first call and reused for each later row. It
    // depends only on the statement and the field table, not on the record or the connection.
    static const DbStore::BindPlan<FriendBaseInfo> plan(kInsert, kBaseFields);
    plan.Bind(c, r);
}

void BindSummaryUpdate(sqlite3x::db_command& c, const FriendBaseInfo& r)
{
    // The command passed in must have been prepared from kUpdate, since the plan describes the
    // parameters of that text.
    static const DbStore::BindPlan<FriendBaseInfo> plan(kUpdate, kBaseFields);
    plan.Bind(c, r);
}

void BindDetailUpdate(sqlite3x::db_command& c, const ContactInfoRow& r)
{
    static const DbStore::BindPlan<ContactInfoRow> plan(kUpdateDetail, kDetailFields);
    plan.Bind(c, r);
}

// Binds and runs a command the caller prepared once, so a loop over many records does not prepare
// the statement again. sql is used only for the log and has to be the text the command was made
// from.
template <typename Bind, typename Record>
void Run(const char* function, sqlite3x::db_command& command, const char* sql, Bind bind,
         const Record& record)
{
    DbStore::LogSql(function, sql);
    bind(command, record);
    command.execute_nonquery();
}

// Reads the rows of a statement with one bound text into `out`, last row winning.
template <typename Record, size_t N>
void ReadInto(const char* function, const char* sql, const QString& key,
              const DbStore::Field<Record> (&fields)[N], Record& out)
{
    DbStore::LogSql(function, sql);
    sqlite3x::db_command command(*dataDBCon, sql);
    DbStore::BindText(command, 1, key);
    sqlite3x::db_reader reader = command.execute_reader();
    // The columns are the same for each row, so the mapping is built once, ahead of the loop.
    // Without a matching row out keeps what the caller put in it, and the callers still return 1.
    const auto map = DbStore::MakeReaderMap(fields, reader);
    while (reader.read())
        map.assign(out, reader);
}

// The generic read of the summary columns; `sink` receives each row.
template <typename Sink>
int SelectSummaries(const char* function, const QVector<DBKeyField>& keys, Sink sink)
{
    const QStringList columns = SummaryColumns();
    QVector<QStringList> rows;
    const int code = DBAPI::selectRecord(QLatin1String(kTable), columns, &rows, keys, 50, 0);
    DbStore::LogResult(function, "selectRecord", code);
    // Built from the list the select was made with, so cell i of a row belongs to columns[i].
    const auto map = DbStore::MapColumns(kBaseFields, columns);
    for (const QStringList& row : rows)
        sink(map, row);
    // The code is passed on as it came; the public reads reduce it to 0 or 1.
    return code;
}

// Serves both lists. For strangers the key limits the rows in the statement; for friends there is
// no key, so all rows are read and the strangers are dropped afterwards.
int ListRead(const char* function, QList<FriendBaseInfo>& out, bool strangers)
{
    if (!dataDBCon)
        return 1;
    // The strangers are a few rows among thousands of friends: the statement picks them.
    QVector<DBKeyField> keys;
    if (strangers) {
        DBKeyField stranger = DbStore::Key(QStringLiteral("friendtype"), QStringLiteral("2"));
        // Marks the value as a number and not as text, friendtype being an integer field.
        stranger.isText = 0;
        keys.append(stranger);
    }
    return SelectSummaries(function, keys, [&](const auto& map, const QStringList& row) {
        FriendBaseInfo record;
        DbStore::AssignRow(record, map, row);
        // Keeps a row when its kind matches the request. With strangers false, friendtype 0 gives
        // false == false and is appended, while 2 gives true == false and is dropped. Any type
        // other than 2 passes as a friend, not just 0.
        if ((record.friendtype == 2) == strangers)
            out.append(record);
    });
}

// Appends name and text when the text was assigned.
void AddText(QStringList& names, QStringList& values, const char* name, const QString& text)
{
    // A null QString means "not given" and leaves the column alone. An empty but non-null text is
    // added, and so clears the column.
    if (text.isNull())
        return;
    names.append(QLatin1String(name));
    values.append(text);
}

// Appends name and number when a number was given (above -1).
void AddNumber(QStringList& names, QStringList& values, const char* name, qint32 number)
{
    // Zero counts as a given number and is written; -1 means that no value was set.
    if (number <= -1)
        return;
    names.append(QLatin1String(name));
    values.append(QString::number(number));
}

}  // namespace dbcontact

// A result of 1 does not say that the friend exists: without a matching row, or without a
// connection, out is left unchanged and the result is still 1.
int DBContactInfo::DB_SNS_GetSingleFriendBaseInfo(const QString& account, const QString& sysID,
                                                  FriendBaseInfo& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetSingleFriendBaseInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    const int code = dbcontact::SelectSummaries(
        function, {DbStore::Key(QStringLiteral("sysID"), sysID)},
        [&](const auto& map, const QStringList& row) { DbStore::AssignRow(out, map, row); });
    return code == 0 ? 0 : 1;
}

// Ids without a stored row get no entry in out, so a missing key is how the caller learns of them.
// Entries already in out are written over column by column. An empty id list runs no statement and
// gives 1.
int DBContactInfo::DB_SNS_GetFriendsBaseInfoBySysID(const QString& account, const QStringList& sysIDs,
                                                    QHash<QString, FriendBaseInfo>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetFriendsBaseInfoBySysID";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    // A friend list names thousands of friends: a few statements of many values each, in place of
    // one statement per friend.
    constexpr int kPerStatement = 500;
    // The rows come back in no promised order, so each is matched to its friend by its own sysID
    // cell and not by its place in the list.
    const int sysIDColumn = dbcontact::SummaryColumns().indexOf(QStringLiteral("sysID"));
    if (sysIDColumn < 0)
        return 0;
    for (int from = 0; from < sysIDs.size(); from += kPerStatement) {
        // mid stops at the end of the list: 1200 ids are read as 500, 500 and 200.
        DBKeyField key(QStringLiteral("sysID"), sysIDs.mid(from, kPerStatement));
        key.fieldType = DBKeyField::kValueList;
        key.operatorType = DBKeyField::kIn;
        const int code =
            dbcontact::SelectSummaries(function, {key}, [&](const auto& map, const QStringList& row) {
                if (sysIDColumn < row.size())
                    DbStore::AssignRow(out[row.at(sysIDColumn)], map, row);
            });
        // A failed statement ends the read; the friends of the earlier ones stay in out.
        if (code == 0)
            return 0;
    }
    return 1;
}

// Appends to out without clearing it, so the caller should pass an empty list to get only this
// result.
int DBContactInfo::DB_SNS_GetFriendsInfo(const QString& account, QList<FriendBaseInfo>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetFriendsInfo";
    DB_TRACE(function);
    return dbcontact::ListRead(function, out, false) == 0 ? 0 : 1;
}

int DBContactInfo::DB_SNS_GetStrangersInfo(const QString& account, QList<FriendBaseInfo>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetStrangersInfo";
    DB_TRACE(function);
    return dbcontact::ListRead(function, out, true) == 0 ? 0 : 1;
}

// When several rows share the userID, the last one read wins, as no order is asked for. No match
// also gives 1, with out unchanged.
int DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID(const QString& account, const QString& userID,
                                                          FriendBaseInfo& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetSingleFriendBaseInfoByUserID";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        dbcontact::ReadInto(function, dbcontact::kSelectByUser, userID, dbcontact::kBaseFields, out);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Fills only the detail columns, by sysID. Names, face and memo come from the summary reads.
int DBContactInfo::DB_SNS_GetSingleFriendDetailInfo(const QString& account, const QString& sysID,
                                                    ContactInfoRow& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetSingleFriendDetailInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        dbcontact::ReadInto(function, dbcontact::kSelectDetail, sysID, dbcontact::kDetailFields, out);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// A user who is stored as a friend is not found by this read: the result is 1 and out stays as it
// was.
int DBContactInfo::DB_SNS_GetSingleStrangerInfo(const QString& userID, FriendBaseInfo& out)
{
    const char* function = "DBContactInfo::DB_SNS_GetSingleStrangerInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        dbcontact::ReadInto(function, dbcontact::kSelectStranger, userID, dbcontact::kBaseFields, out);
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBContactInfo::DB_SNS_GetFriendListByValue(const QString& account, const QString& column,
                                               const QString& value, QList<FriendBaseInfo>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetFriendListByValue";
    DB_TRACE(function);
    DB_LOG(3, function, "%s", "getfriendsbyvalue");
    // A null column or value counts as nothing asked: 1 with no rows. An empty value is a real one
    // and is searched for.
    if (!dataDBCon || column.isNull() || value.isNull())
        return 1;
    // The column name becomes part of the statement text: only a column of the two tables will do.
    if (!DbStore::IsOneOf(column, dbcontact::JoinColumns())) {
        DB_LOG(0, function, "refused column \"%s\"", column.toUtf8().constData());
        return 0;
    }
    try {
        // Only the checked column name is joined to the text; the value is bound. For
        // contactSectionID the statement ends in "b.friendSysID and  contactSectionID = ?".
        const std::string sql =
            std::string(dbcontact::kSelectBySection) + column.toLatin1().constData() + " = ?";
        DbStore::LogSql(function, sql);
        sqlite3x::db_command command(*dataDBCon, sql);
        DbStore::BindText(command, 1, value);
        sqlite3x::db_reader reader = command.execute_reader();
        const auto map = DbStore::MakeReaderMap(dbcontact::kBaseFields, reader);
        while (reader.read()) {
            FriendBaseInfo record;
            map.assign(record, reader);
            out.append(record);
        }
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// One statement in place of one read for each section. A friend without a ContactSectionMember row
// does not appear at all, and one in two sections appears in both lists. friendtype is not
// selected, so the records keep its initial value.
int DBContactInfo::DB_SNS_GetFriendsBySection(const QString& account,
                                              QHash<QString, QList<FriendBaseInfo>>& out)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_GetFriendsBySection";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        DbStore::LogSql(function, dbcontact::kSelectAllSectioned);
        sqlite3x::db_command command(*dataDBCon, dbcontact::kSelectAllSectioned);
        sqlite3x::db_reader reader = command.execute_reader();
        const auto map = DbStore::MakeReaderMap(dbcontact::kBaseFields, reader);
        while (reader.read()) {
            FriendBaseInfo record;
            map.assign(record, reader);
            // The hash creates a section's list at its first row. Rows come in rowid order of the
            // membership table, so each list keeps that order too.
            out[DbStore::ReadText(reader, dbcontact::kSectionColumn)].append(record);
        }
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Inserts a row that is not stored yet; otherwise updates only the columns for which the record
// holds a value. A record with just sysID and nickName set thus changes nickName and keeps the
// rest, unlike kUpdate, which sets its whole list. friendtype and userID are written by the insert
// only.
int DBContactInfo::DB_SNS_SaveSingleFriendInfo(const QString& account, const FriendBaseInfo& record)
{
    const char* function = "DBContactInfo::DB_SNS_SaveSingleFriendInfo";
    DB_TRACE(function);
    // The account goes into the current user key, as in the single detail save; the other methods
    // that take an account ignore it and rely on the open connection alone.
    DbStore::SetCurrentUserKey(account);
    if (!dataDBCon)
        return 0;
    try {
        if (DBAPI::verifyRecord(QLatin1String(dbcontact::kTable), QStringLiteral("sysID"), record.sysID) ==
            0) {
            sqlite3x::db_command command(*dataDBCon, dbcontact::kInsert);
            dbcontact::BindSummaryInsert(command, record);
            command.execute_nonquery();
            return 1;
        }
        if (record.sysID.isEmpty())
            return 0;
        QStringList names;
        QStringList values;
        using dbcontact::AddNumber;
        using dbcontact::AddText;
        AddText(names, values, "userName", record.userName);
        AddText(names, values, "middleName", record.middleName);
        AddText(names, values, "lastName", record.lastName);
        AddText(names, values, "face", record.face);
        AddText(names, values, "faceURL", record.faceURL);
        AddText(names, values, "nickName", record.nickName);
        AddText(names, values, "primaryMobile", record.primaryMobile);
        AddText(names, values, "email", record.email);
        AddText(names, values, "signature", record.signature);
        AddText(names, values, "memoEmail", record.memoEmail);
        AddText(names, values, "memoPhone", record.memoPhone);
        AddText(names, values, "memoName", record.memoName);
        AddNumber(names, values, "autoConfirmFriend", record.autoConfirmFriend);
        // The capital T differs from the spelling in kInsert, which does no harm: SQLite compares
        // column names without regard to case.
        AddText(names, values, "ToBeBindPrimaryMobile", record.toBeBindPrimaryMobile);
        AddText(names, values, "ToBeBindEmail", record.toBeBindEmail);
        AddText(names, values, "level", record.level);
        AddText(names, values, "spellName", record.spellName);
        AddText(names, values, "initialName", record.initialName);
        AddText(names, values, "lastUpdate", record.lastUpdate);
        AddNumber(names, values, "searchPrivacy", record.searchPrivacy);
        AddNumber(names, values, "getFaceErrFlag", record.getFaceErrFlag);
        AddNumber(names, values, "homeLocation", record.homeLocation);
        AddNumber(names, values, "blackMark", record.blackMark);
        const int code =
            DBAPI::updateRecord(QLatin1String(dbcontact::kTable), names, values,
                                QVector<DBKeyField>{DbStore::Key(QStringLiteral("sysID"), record.sysID)});
        DbStore::LogResult(function, "updateRecord", code);
        return code;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Updates the given detail columns of a row that has to exist already; there is no insert branch.
// Unlike kUpdateDetail it also writes friendtype when that is above -1, so it can change the kind
// of a row.
int DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo(const QString& account, const ContactInfoRow& record)
{
    const char* function = "DBContactInfo::DB_SNS_SaveSingleFriendDetailInfo";
    DB_TRACE(function);
    DbStore::SetCurrentUserKey(account);
    if (!dataDBCon || record.sysID.isEmpty())
        return 0;
    // The answer is not used; the call is made for what it does, and it comes before the row's own
    // update.
    DBAPI::isMyStrangerDel(record.userID);
    QStringList names;
    QStringList values;
    using dbcontact::AddNumber;
    using dbcontact::AddText;
    AddText(names, values, "birthday", record.birthday);
    AddNumber(names, values, "friendtype", record.friendtype);
    AddNumber(names, values, "gender", record.gender);
    AddNumber(names, values, "marriageStatus", record.marriageStatus);
    AddNumber(names, values, "age", record.age);
    AddNumber(names, values, "zodiac", record.zodiac);
    AddNumber(names, values, "astro", record.astro);
    AddNumber(names, values, "blood", record.blood);
    AddText(names, values, "hobby", record.hobby);
    AddText(names, values, "company", record.company);
    AddText(names, values, "deparment", record.deparment);
    AddText(names, values, "title", record.title);
    AddText(names, values, "school", record.school);
    AddText(names, values, "course", record.course);
    AddText(names, values, "batch", record.batch);
    AddText(names, values, "country", record.country);
    AddText(names, values, "province", record.province);
    AddText(names, values, "city", record.city);
    AddText(names, values, "street", record.street);
    AddText(names, values, "address", record.address);
    AddText(names, values, "postalcode", record.postalcode);
    AddText(names, values, "building", record.building);
    AddText(names, values, "lastUpdate", record.lastUpdate);
    AddText(names, values, "email", record.email);
    AddText(names, values, "primaryMobile", record.primaryMobile);
    AddText(names, values, "ToBeBindPrimaryMobile", record.toBeBindPrimaryMobile);
    AddText(names, values, "ToBeBindEmail", record.toBeBindEmail);
    AddText(names, values, "introduction", record.introduction);
    const int code =
        DBAPI::updateRecord(QLatin1String(dbcontact::kTable), names, values,
                            QVector<DBKeyField>{DbStore::Key(QStringLiteral("sysID"), record.sysID)});
    DbStore::LogResult(function, "updateRecord", code);
    return code;
}

namespace dbcontact {

// Any result other than 0 counts as stored.
bool Stored(const QString& sysID)
{
    return DBAPI::verifyRecord(QLatin1String(kTable), QStringLiteral("sysID"), sysID) != 0;
}

}  // namespace dbcontact

// Hands over nothing but the insert, so records already stored are not turned into updates. For a
// mix of new and known friends checkUpdatesForContactInfo chooses for each record.
int DBContactInfo::DB_SNS_SaveFriendInfo(const QString& account, const QList<FriendBaseInfo>& records)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_SaveFriendInfo";
    DB_TRACE(function);
    return DbStore::SaveEach(function, dbcontact::kInsert, records, dbcontact::BindSummaryInsert);
}

// Sets the full list of kUpdateDetail for each record, while the single save skips values that
// were not given. Pass complete records, or stored details are replaced.
int DBContactInfo::DB_SNS_SaveFriendsDetailInfo(const QString& account, const QList<ContactInfoRow>& records)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_SaveFriendsDetailInfo";
    DB_TRACE(function);
    return DbStore::SaveEach(function, dbcontact::kUpdateDetail, records, dbcontact::BindDetailUpdate);
}

// All records share one transaction and one prepared command. An exception at any record leaves
// before commit, so either the whole list is applied or none of it. The result 1 does not tell how
// many rows were changed.
int DBContactInfo::DB_SNS_UpdateFriendInfo(const QString& account, const QList<FriendBaseInfo>& records)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_UpdateFriendInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        sqlite3x::db_command update(*dataDBCon, dbcontact::kUpdate);
        // The update of a record that is not stored changes no row: no check of each record first.
        for (const FriendBaseInfo& record : records)
            dbcontact::Run(function, update, dbcontact::kUpdate, dbcontact::BindSummaryUpdate, record);
        transaction.commit();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Makes the stored friends match the given list, which must therefore be the complete one: known
// ids are updated, new ones inserted, and rows of friendtype 0 that are not named are deleted. All
// of it is one transaction, so a failure keeps the old list.
int DBContactInfo::checkUpdatesForContactInfo(const QString& account, const QList<FriendBaseInfo>& records)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::checkUpdatesForContactInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    DB_LOG(3, function, "%s", "insert start1");
    try {
        sqlite3x::db_transaction transaction(*dataDBCon, true);
        sqlite3x::db_command update(*dataDBCon, dbcontact::kUpdate);
        sqlite3x::db_command insert(*dataDBCon, dbcontact::kInsert);
        int result = 0;
        QStringList ids;
        for (const FriendBaseInfo& record : records) {
            // Collects each id, updated or inserted, because the delete below spares only the ids
            // in this list.
            ids.append(record.sysID);
            if (dbcontact::Stored(record.sysID))
                dbcontact::Run(function, update, dbcontact::kUpdate, dbcontact::BindSummaryUpdate, record);
            else
                dbcontact::Run(function, insert, dbcontact::kInsert, dbcontact::BindSummaryInsert, record);
            result = 1;
        }
        // Only friends can vanish from a friend list: the user's own row and the strangers stay.
        std::string sql = "delete from ContactInfo where friendtype = 0 and sysID not in (";
        // Writes one placeholder for each id: three ids give "not in (?,?,?)". With no records the
        // text is "not in ()", which SQLite takes as true for every row, so all rows of friendtype
        // 0 are deleted and the result is 0.
        for (int i = 0; i < ids.size(); ++i)
            sql += i == 0 ? "?" : ",?";
        sql += ")";
        DBStatement(*dataDBCon, sql, function).texts(ids, ids.size()).run();
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// A null face or faceURL is left alone, while an empty one is written and clears the column. The
// list version skips empty texts as well.
int DBContactInfo::DB_SNS_UpdateFriendFace(const QString& account, const FriendBaseInfo& record)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_UpdateFriendFace";
    DB_TRACE(function);
    if (record.sysID.isEmpty())
        return 0;
    QStringList names;
    QStringList values;
    dbcontact::AddText(names, values, "face", record.face);
    dbcontact::AddText(names, values, "faceURL", record.faceURL);
    dbcontact::AddNumber(names, values, "getFaceErrFlag", record.getFaceErrFlag);
    const int code = DBAPI::updateRecord(QLatin1String(dbcontact::kTable), names, values,
                                         QStringLiteral("sysID"), record.sysID);
    DbStore::LogResult(function, "updateRecord", code);
    return code;
}

// Works on updateFaceDBCon, a connection separate from the one the other methods use, and passes
// it to updateRecord explicitly. The transaction belongs to that connection, so the updates have
// to run on it too.
int DBContactInfo::DB_SNS_UpdateFriendFaceList(const QString& account, const QList<FriendBaseInfo>& records)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_UpdateFriendFaceList";
    DB_TRACE(function);
    if (!updateFaceDBCon)
        return 0;
    try {
        sqlite3x::db_transaction transaction(*updateFaceDBCon, true);
        int result = 0;
        for (const FriendBaseInfo& record : records) {
            if (record.sysID.isEmpty())
                continue;
            QStringList names;
            QStringList values;
            // Empty as well as null texts are skipped, so a list update can set a picture or its
            // address but not remove one.
            if (!record.face.isEmpty())
                dbcontact::AddText(names, values, "face", record.face);
            if (!record.faceURL.isEmpty())
                dbcontact::AddText(names, values, "faceURL", record.faceURL);
            dbcontact::AddNumber(names, values, "getFaceErrFlag", record.getFaceErrFlag);
            // With nothing to set, no statement is run and the result becomes 0. The value
            // returned at the end is that of the last record with an id, not a sum over the list.
            result = names.isEmpty()
                         ? 0
                         : DBAPI::updateRecord(
                               updateFaceDBCon, QLatin1String(dbcontact::kTable), names, values,
                               QVector<DBKeyField>{DbStore::Key(QStringLiteral("sysID"), record.sysID)});
        }
        transaction.commit();
        return result;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Removing an id that is not stored also gives 1, as does a missing connection; 0 means that the
// statement failed.
int DBContactInfo::DB_SNS_DeleteFriendInfo(const QString& account, const QString& sysID)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_DeleteFriendInfo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        DBStatement(*dataDBCon, dbcontact::kDelete, function).text(sysID).run();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Takes the ids in one text, separated by commas. A missing connection gives 0, unlike the single
// delete, which gives 1.
int DBContactInfo::DB_SNS_DeleteFriendList(const QString& account, const QString& sysIDs)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_SNS_DeleteFriendList";
    DB_TRACE(function);
    if (!dataDBCon)
        return 0;
    try {
        // "7,9" becomes two ids and "in (?,?)". Blanks are not trimmed, so "7, 9" looks for " 9".
        // An empty text still yields one empty id, so the list in the statement is never empty.
        const QStringList ids = sysIDs.split(QLatin1Char(','));
        std::string sql = "delete from ContactInfo where sysID in (";
        for (int i = 0; i < ids.size(); ++i)
            sql += i == 0 ? "?" : ",?";
        sql += ")";
        DBStatement(*dataDBCon, sql, function).texts(ids, ids.size()).run();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

// Replaces all three memo columns at once; to change one of them, the caller has to pass the
// current values of the other two.
int DBContactInfo::DB_Account_SetFriendMemo(const QString& account, const QString& sysID,
                                            const FriendMemo& memo)
{
    Q_UNUSED(account);
    const char* function = "DBContactInfo::DB_Account_SetFriendMemo";
    DB_TRACE(function);
    if (!dataDBCon)
        return 1;
    try {
        // Each text call fills the next parameter, so the calls must keep the order of kMemo:
        // email, phone, name, and the id for the where clause last.
        DBStatement(*dataDBCon, dbcontact::kMemo, function)
            .text(memo.memoEmail)
            .text(memo.memoPhone)
            .text(memo.memoName)
            .text(sysID)
            .run();
        return 1;
    } catch (const std::exception& e) {
        DbStore::LogError(function, e);
    }
    return 0;
}

int DBContactInfo::DB_Account_GetFriendMemo(const QString& account, const QString& sysID)
{
    Q_UNUSED(account);
    Q_UNUSED(sysID);
    DB_TRACE("DBContactInfo::DB_Account_GetFriendMemo");
    return 0;
}

bool DBContactInfo::DB_SNS_IsMyFriend(const QString& userID)
{
    DB_TRACE("DBContactInfo::DB_SNS_IsMyFriend");
    return DBAPI::isMyFriend(userID);
}

// Passes on the same call that the single detail save makes before its update.
bool DBContactInfo::DB_SNS_IsMyStrangerDel(const QString& userID)
{
    DB_TRACE("DBContactInfo::DB_SNS_IsMyStrangerDel");
    return DBAPI::isMyStrangerDel(userID);
}

// userID is handed on by reference as the place for a second answer beside the returned one.
bool DBContactInfo::DB_SNS_IsMyFriendBindNumber(const QString& number, QString& userID)
{
    DB_TRACE("DBContactInfo::DB_SNS_IsMyFriendBindNumber");
    return DBAPI::isMyFriendBindNumber(number, userID);
}
