/*
 * Wraps SQLite handles in C++ objects whose lifetimes release them. A command takes its statement
 * from the connection's cache or prepares it, readers step that statement and copy column values
 * out, and the command's destructor gives it back or finalizes it. The execute functions of a
 * connection are built from such a short-lived command, and a command's own are built from a
 * short-lived reader. Shared state is the cache, which holds only statements not in use, and the
 * reader count of a command, which decides when its statement is reset. Readers therefore have to
 * close before their command, and commands before their connection.
 */
#include "client/db/Sqlite3x.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sqlite3x {

namespace {

// Statements kept for reuse per connection; beyond this the least recently released one is finalized.
constexpr size_t kCachedStatements = 48;

// reverse(text): the text with its UTF-16 units in reverse order; NULL for NULL or no argument.
void ReverseFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // The text is fetched before its length because the fetch may convert the value to UTF-16; the
    // byte count then describes the converted text.
    const void* text = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    if (!text)
        return;
    auto* buffer = static_cast<char16_t*>(sqlite3_malloc(bytes + 2));
    // Returning without setting a result makes the SQL function yield NULL, so a failed allocation
    // looks like a NULL argument to the query.
    if (!buffer)
        return;
    // The two extra bytes carry the terminating zero unit along, which sqlite3_value_text16
    // guarantees.
    std::memcpy(buffer, text, static_cast<size_t>(bytes) + 2);
    const int units = bytes / 2;
    // Swaps from both ends towards the middle. For "abc", bytes is 6 and units 3, so the loop runs
    // once (6 / 4 = 1), swaps units 0 and 2 and leaves the middle one in place.
    for (int j = 0; j < bytes / 4; ++j) {
        const char16_t t = buffer[j];
        buffer[j] = buffer[units - 1 - j];
        buffer[units - 1 - j] = t;
    }
    // The buffer now belongs to SQLite, which calls sqlite3_free when done with it; it must not be
    // freed or touched here afterwards.
    sqlite3_result_text16(context, buffer, bytes, sqlite3_free);
}

// Makes a name usable inside SQL text, where identifiers can't be bound as parameters. Inner
// quotes are doubled: a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A private file (mode 0600) in the temporary folder holding a page image; removed with the files
// SQLite may have put beside it.
struct TemporaryImage
{
    // Empty until the file exists, which is how the destructor knows whether there is something to
    // remove.
    std::string path;

    bool write(const char* data, size_t size)
    {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/mirel-image-XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0)
            return false;
        // Recorded before the first byte is written, so that a write that fails halfway still has
        // its file removed by the destructor.
        path = pattern;
        size_t done = 0;
        // One ::write may take fewer bytes than asked for, so the loop continues from `done`; an
        // interrupted call is simply repeated.
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        // A late write error may be reported only by close, so its result counts towards success.
        return ::close(fd) == 0;
    }

    ~TemporaryImage()
    {
        if (path.empty())
            return;
        // Usually some of these names don't exist; the failed unlink is ignored.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((path + suffix).c_str());
    }
};

// Length in UTF-16 units, not bytes, without the terminator.
size_t Length16(const char16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

}  // namespace

// ---- database_error --------------------------------------------------------------------------

database_error::database_error(const char* message) : std::runtime_error(message) {}

database_error::database_error(const std::string& message) : std::runtime_error(message) {}

// Copies the message at once, so this has to be constructed before another SQLite call on the same
// connection replaces the error. Cleanup during unwinding, such as a reader resetting its
// statement, comes later and can't change it.
database_error::database_error(db_connection& connection)
    : std::runtime_error(connection.handle() ? sqlite3_errmsg(connection.handle()) : "database is not open"),
      m_code(connection.handle() ? sqlite3_errcode(connection.handle()) : 0)
{
}

database_error::database_error(const char* message, int* (*codeSource)()) : std::runtime_error(message)
{
    // Both a null function and a null pointer returned by it give code 0.
    const int* code = codeSource ? codeSource() : nullptr;
    m_code = code ? *code : 0;
}

// ---- db_connection ---------------------------------------------------------------------------

// The released statements, most recently released first. A full cache finalizes its oldest entry
// for a new one, so the statements in use now stay cached however many others ran before them.
struct db_connection::Cache
{
    using Entry = std::pair<std::string, sqlite3_stmt*>;
    // Owns the texts and statements. `bySql` holds iterators into this list, which stay valid
    // while other entries come and go; each entry has exactly one partner there, so both must be
    // changed together. The index is a multimap because two commands with the same SQL can be
    // alive at once and both hand back a statement.
    std::list<Entry> order;
    std::unordered_multimap<std::string, std::list<Entry>::iterator> bySql;
};

db_connection::db_connection() : m_cache(new Cache) {}

db_connection::db_connection(const char* path) : db_connection()
{
    // The delegated constructor has already completed, so if open throws, the destructor still
    // runs and closes a handle that was stored.
    open(path);
}

db_connection::db_connection(const std::string& path) : db_connection()
{
    open(path);
}

db_connection::db_connection(const char16_t* path) : db_connection()
{
    open(path);
}

db_connection::~db_connection()
{
    if (m_db) {
        clear_cache();
        // Unlike sqlite3_close, the v2 form doesn't refuse when statements are still unfinalized:
        // SQLite keeps the connection until the last of them is gone.
        sqlite3_close_v2(m_db);
    }
}

void db_connection::open(const char* path)
{
    // If this close is refused it throws, and the old database stays open.
    if (m_db)
        close();
    sqlite3* db = nullptr;
    if (sqlite3_open(path ? path : "", &db) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, and it has to be closed; closing a
        // null one does nothing.
        sqlite3_close(db);
        throw database_error("unable to open database");
    }
    // Stored before the function is registered, so a failed registration leaves an open connection
    // that close() or the destructor can still release.
    m_db = db;
    if (sqlite3_create_function(m_db, "reverse", 1, SQLITE_UTF16, this, &ReverseFunction, nullptr, nullptr) !=
        SQLITE_OK)
        throw database_error("unable to create function: reverse()");
}

void db_connection::open(const std::string& path)
{
    open(path.c_str());
}

void db_connection::open(const char16_t* path)
{
    if (m_db)
        close();
    sqlite3* db = nullptr;
    static const char16_t kEmpty[] = {0};
    if (sqlite3_open16(path ? path : kEmpty, &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw database_error("unable to open database");
    }
    m_db = db;
}

void db_connection::close()
{
    if (!m_db)
        return;
    // sqlite3_close refuses with SQLITE_BUSY while statements or blob handles exist, so the cached
    // statements go first. A command still alive elsewhere keeps its statement and makes the close
    // fail; the connection then stays usable with an empty cache.
    clear_cache();
    if (sqlite3_close(m_db) != SQLITE_OK)
        throw database_error(*this);
    m_db = nullptr;
}

void db_connection::require_open() const
{
    if (!m_db)
        throw database_error("database is not open");
}

// Moves a statement out of the cache and makes the caller its owner. As it leaves both containers,
// two live commands never share one statement, even with equal SQL.
sqlite3_stmt* db_connection::take_cached(const std::string& sql)
{
    auto it = m_cache->bySql.find(sql);
    if (it == m_cache->bySql.end())
        return nullptr;
    sqlite3_stmt* statement = it->second->second;
    // The list entry goes first, since its iterator is read from the map entry erased on the next
    // line.
    m_cache->order.erase(it->second);
    m_cache->bySql.erase(it);
    return statement;
}

// Takes over ownership of `statement`, which the caller must not use again. A null statement, as
// empty SQL gives, is ignored.
void db_connection::release_statement(std::string sql, sqlite3_stmt* statement)
{
    if (!statement)
        return;
    if (!m_db) {
        sqlite3_finalize(statement);
        return;
    }
    // The result is ignored because sqlite3_reset repeats the error of the last step, which read()
    // has already thrown.
    sqlite3_reset(statement);
    // Besides starting the next user with NULL parameters, this drops pointers bound without a
    // copy, whose memory may soon be gone.
    sqlite3_clear_bindings(statement);
    // With 48 entries held, the next release evicts one, so the count never passes 48.
    if (m_cache->order.size() >= kCachedStatements) {
        // Drop the least recently released entry: of its text's entries it is the last in `order`.
        auto oldest = std::prev(m_cache->order.end());
        auto range = m_cache->bySql.equal_range(oldest->first);
        for (auto it = range.first; it != range.second; ++it) {
            // Equal SQL texts share a key, so the iterator itself is compared to find the partner
            // of this very entry.
            if (it->second == oldest) {
                m_cache->bySql.erase(it);
                break;
            }
        }
        sqlite3_finalize(oldest->second);
        m_cache->order.erase(oldest);
    }
    // The list gets a copy of the text and the map then takes the original by move, so these two
    // lines can't be swapped.
    m_cache->order.emplace_front(sql, statement);
    m_cache->bySql.emplace(std::move(sql), m_cache->order.begin());
}

// Touches only released statements; those held by live commands are not in the cache.
void db_connection::clear_cache()
{
    for (auto& entry : m_cache->order)
        sqlite3_finalize(entry.second);
    m_cache->order.clear();
    m_cache->bySql.clear();
}

// Generates the four overloads for one result type. The result is complete before the local
// command is destroyed, and for 8-bit SQL that destruction puts the statement into the cache for
// the next call with the same text.
#define MIREL_SQLITE3X_EXECUTE(type, name)              \
    type db_connection::name(const char* sql)           \
    {                                                   \
        require_open();                                 \
        db_command command(*this, sql);                 \
        return command.name();                          \
    }                                                   \
    type db_connection::name(const char16_t* sql)       \
    {                                                   \
        require_open();                                 \
        db_command command(*this, sql);                 \
        return command.name();                          \
    }                                                   \
    type db_connection::name(const std::string& sql)    \
    {                                                   \
        require_open();                                 \
        db_command command(*this, sql);                 \
        return command.name();                          \
    }                                                   \
    type db_connection::name(const std::u16string& sql) \
    {                                                   \
        require_open();                                 \
        db_command command(*this, sql);                 \
        return command.name();                          \
    }

MIREL_SQLITE3X_EXECUTE(void, execute_nonquery)
MIREL_SQLITE3X_EXECUTE(int, execute_int)
MIREL_SQLITE3X_EXECUTE(int64_t, execute_int64)
MIREL_SQLITE3X_EXECUTE(double, execute_double)
MIREL_SQLITE3X_EXECUTE(std::string, execute_string)
MIREL_SQLITE3X_EXECUTE(std::u16string, execute_string16)
MIREL_SQLITE3X_EXECUTE(std::string, execute_blob)

#undef MIREL_SQLITE3X_EXECUTE

int64_t db_connection::insert_id()
{
    require_open();
    return sqlite3_last_insert_rowid(m_db);
}

int db_connection::changes()
{
    require_open();
    return sqlite3_changes(m_db);
}

int db_connection::total_changes()
{
    require_open();
    return sqlite3_total_changes(m_db);
}

void db_connection::set_busy_timeout(int milliseconds)
{
    require_open();
    if (sqlite3_busy_timeout(m_db, milliseconds) != SQLITE_OK)
        throw database_error(*this);
}

// A closed connection is reported as such before "not supported" is.
void db_connection::key(const std::string&)
{
    require_open();
    throw database_error("not supported");
}

void db_connection::rekey(const std::string&)
{
    require_open();
    throw database_error("not supported");
}

std::string db_connection::resolve_database_name(const std::string& name)
{
    if (name.empty() || name == ".")
        return "main";
    db_command list(*this, "PRAGMA database_list;");
    db_reader reader = list.execute_reader();
    while (reader.read()) {
        const std::string attached = reader.get_string(1);
        if (sqlite3_stricmp(attached.c_str(), name.c_str()) == 0)
            return attached;
    }
    throw database_error("database not found");
}

void db_connection::dump(const std::string& name, std::string& image)
{
    require_open();
    const std::string database = resolve_database_name(name);
    int pages = 0;
    try {
        // Any SQL error here is replaced by the one message this function reports, so its SQLite
        // code is lost and code() is 0.
        pages = execute_int("PRAGMA " + QuoteIdentifier(database) + ".page_count;");
    } catch (const database_error&) {
        throw database_error("dump database fail");
    }
    // A database without pages, such as a newly created one, gives an empty image and no error.
    if (pages <= 0) {
        image.clear();
        return;
    }
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(m_db, database.c_str(), &size, 0);
    if (!bytes)
        throw database_error("dump database fail");
    // `image` is first touched here, after everything that can be refused by SQLite has succeeded.
    // The serialized bytes are SQLite's allocation and are freed once copied.
    image.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    sqlite3_free(bytes);
}

void db_connection::load(const std::string& name, const std::string& image)
{
    require_open();
    const std::string database = resolve_database_name(name);
    const int pageSize = execute_int("PRAGMA " + QuoteIdentifier(database) + ".page_size;");
    if (pageSize <= 0)
        throw database_error("load database fail");
    // Rounds down to whole pages: 10000 bytes at a page size of 4096 give 2 pages, so 8192 bytes
    // are used and 1808 ignored.
    const size_t usable = image.size() / static_cast<size_t>(pageSize) * static_cast<size_t>(pageSize);

    // The image goes into a private temporary file first; it is checked there and then copied page
    // by page over the target with the backup interface, which replaces the target in one write
    // transaction and leaves it untouched when anything fails. (A file rather than an in-memory
    // database, so that an image of a write-ahead-journal database keeps its header bytes.)
    TemporaryImage temporary;
    if (!temporary.write(image.data(), usable))
        throw database_error("load database fail");
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(temporary.path.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(source);
        throw database_error("load database fail");
    }
    // Closes the source on every way out. It is declared after `temporary` and so destroyed before
    // it, which means SQLite has let go of the file when the file is removed.
    struct Closer
    {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{source};
    // With no whole page the source is a zero-length file, which SQLite treats as an empty
    // database. An empty image from dump() therefore loads as an empty database.
    if (usable > 0) {
        sqlite3_stmt* check = nullptr;
        bool sound = false;
        if (sqlite3_prepare_v2(source, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            // A sound database gives the single row "ok"; otherwise the rows describe the
            // problems, so looking at the first row is enough.
            const unsigned char* verdict = sqlite3_column_text(check, 0);
            sound = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
        }
        // Finalized before the throw, because a pending statement would make the closer's
        // sqlite3_close refuse.
        sqlite3_finalize(check);
        if (!sound)
            throw database_error("load database fail");
    }
    // The cached statements were prepared against the schema that is about to be replaced.
    clear_cache();
    sqlite3_backup* backup = sqlite3_backup_init(m_db, database.c_str(), source, "main");
    // SQLite refuses to start a backup onto a database that has a read or write transaction open
    // on this connection, so callers finish readers and transactions before loading.
    if (!backup)
        throw database_error("load database fail");
    // -1 copies all remaining pages in one step. Only SQLITE_DONE means the copy is complete; a
    // busy or locked target is not retried and counts as failure.
    const int rc = sqlite3_backup_step(backup, -1);
    // Needed after failures too: it frees the backup and rolls back an unfinished copy.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw database_error("load database fail");
}

// ---- db_command ------------------------------------------------------------------------------

db_command::db_command(db_connection& connection, const char* sql) : m_connection(connection)
{
    connection.require_open();
    m_cacheKey = sql ? sql : "";
    // -1 lets SQLite read up to the terminating zero; the std::string form passes the exact size
    // instead.
    prepare8(m_cacheKey.c_str(), -1);
}

db_command::db_command(db_connection& connection, const std::string& sql) : m_connection(connection)
{
    connection.require_open();
    m_cacheKey = sql;
    prepare8(m_cacheKey.data(), static_cast<int>(m_cacheKey.size()));
}

db_command::db_command(db_connection& connection, const char16_t* sql) : m_connection(connection)
{
    connection.require_open();
    static const char16_t kEmpty[] = {0};
    // The cache key stays empty for 16-bit SQL, so these statements are prepared anew each time
    // and finalized at the end.
    prepare16(sql ? sql : kEmpty, -1);
}

db_command::db_command(db_connection& connection, const std::u16string& sql) : m_connection(connection)
{
    connection.require_open();
    // SQLite wants bytes here: 10 units are passed as 20.
    prepare16(sql.data(), static_cast<int>(sql.size() * 2));
}

// Expects m_cacheKey to be set already. `sql` points into that same string, so the key must not
// change before the prepare call is over.
void db_command::prepare8(const char* sql, int length)
{
    m_statement = m_connection.take_cached(m_cacheKey);
    m_fromCache = m_statement != nullptr;
    if (!m_statement) {
        // No tail pointer is asked for, so only the first statement of the text is compiled and
        // later ones are not run. Text with nothing to run, such as a lone comment, succeeds with
        // a null statement.
        if (sqlite3_prepare_v2(m_connection.m_db, sql, length, &m_statement, nullptr) != SQLITE_OK) {
            m_statement = nullptr;
            m_cacheKey.clear();
            throw database_error(m_connection);
        }
    }
    // A null statement gives 0 columns, so the column getters refuse every index.
    m_columns = sqlite3_column_count(m_statement);
}

void db_command::prepare16(const void* sql, int byteLength)
{
    if (sqlite3_prepare16_v2(m_connection.m_db, sql, byteLength, &m_statement, nullptr) != SQLITE_OK) {
        m_statement = nullptr;
        throw database_error(m_connection);
    }
    m_columns = sqlite3_column_count(m_statement);
}

db_command::~db_command()
{
    if (!m_statement)
        return;
    // An empty key means 16-bit SQL or a call of keep_out_of_cache(): such a statement is
    // finalized.
    if (!m_cacheKey.empty())
        m_connection.release_statement(std::move(m_cacheKey), m_statement);
    else
        sqlite3_finalize(m_statement);
}

// Common check of the binders. SQLite also refuses to bind once a statement has been stepped and
// not reset, so parameters are set before reading starts or after the last reader has closed.
void db_command::check_bind(int rc)
{
    if (rc != SQLITE_OK)
        throw database_error(m_connection);
}

void db_command::bind_null(int index)
{
    check_bind(sqlite3_bind_null(m_statement, index));
}

void db_command::bind_int(int index, int value)
{
    check_bind(sqlite3_bind_int(m_statement, index, value));
}

void db_command::bind_int64(int index, int64_t value)
{
    check_bind(sqlite3_bind_int64(m_statement, index, value));
}

void db_command::bind_double(int index, double value)
{
    check_bind(sqlite3_bind_double(m_statement, index, value));
}

void db_command::bind_text(int index, const char* text, int length)
{
    // A null pointer would bind SQL NULL, so it is replaced to bind empty text; bind_null is the
    // way to NULL. A negative length reads up to the terminating zero.
    check_bind(sqlite3_bind_text(m_statement, index, text ? text : "", length, SQLITE_TRANSIENT));
}

void db_command::bind_text(int index, const std::string& text)
{
    check_bind(
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

void db_command::bind_text_nocopy(int index, const char* text, int length)
{
    check_bind(sqlite3_bind_text(m_statement, index, text ? text : "", length, SQLITE_STATIC));
}

void db_command::bind_text16(int index, const char16_t* text, int length)
{
    static const char16_t kEmpty[] = {0};
    if (!text)
        text = kEmpty;
    // `length` counts units, and a negative one means up to the terminator. It is settled here so
    // that the doubling below works on a real count: 3 units become 6 bytes.
    if (length < 0)
        length = static_cast<int>(Length16(text));
    check_bind(sqlite3_bind_text16(m_statement, index, text, length * 2, SQLITE_TRANSIENT));
}

void db_command::bind_text16(int index, const std::u16string& text)
{
    check_bind(sqlite3_bind_text16(m_statement, index, text.data(), static_cast<int>(text.size() * 2),
                                   SQLITE_TRANSIENT));
}

void db_command::bind_blob(int index, const void* data, int length)
{
    // Here a null `data` binds SQL NULL, unlike in the text binders.
    check_bind(sqlite3_bind_blob(m_statement, index, data, length, SQLITE_TRANSIENT));
}

void db_command::clear_bindings()
{
    const int count = sqlite3_bind_parameter_count(m_statement);
    // Parameters count from 1. Going through bind_null makes a refusal throw, for instance while a
    // reader is in the middle of its rows.
    for (int i = 1; i <= count; ++i)
        bind_null(i);
}

int db_command::bind_parameter_count()
{
    return sqlite3_bind_parameter_count(m_statement);
}

const char* db_command::bind_parameter_name(int index)
{
    // Null for a plain "?" parameter, which has no name.
    return sqlite3_bind_parameter_name(m_statement, index);
}

int db_command::bind_parameter_index(const char* name)
{
    // Gives 0 for an unknown name. No parameter has that index, so passing it on to a binder
    // throws.
    return sqlite3_bind_parameter_index(m_statement, name);
}

db_reader db_command::execute_reader()
{
    return db_reader(this);
}

void db_command::execute_nonquery()
{
    db_reader reader = execute_reader();
    // A single step runs a statement without result rows to its end. For one that yields rows it
    // stops at the first, and the closing reader then resets it.
    reader.read();
}

// The value is copied into the result before the local reader is destroyed and resets the
// statement, after which SQLite's column memory is no longer valid.
#define MIREL_SQLITE3X_SCALAR(type, name, getter)    \
    type db_command::name()                          \
    {                                                \
        db_reader reader = execute_reader();         \
        if (!reader.read())                          \
            throw database_error("nothing to read"); \
        return reader.getter(0);                     \
    }

MIREL_SQLITE3X_SCALAR(int, execute_int, get_int)
MIREL_SQLITE3X_SCALAR(int64_t, execute_int64, get_int64)
MIREL_SQLITE3X_SCALAR(double, execute_double, get_double)
MIREL_SQLITE3X_SCALAR(std::string, execute_string, get_string)
MIREL_SQLITE3X_SCALAR(std::u16string, execute_string16, get_string16)
MIREL_SQLITE3X_SCALAR(std::string, execute_blob, get_blob)

#undef MIREL_SQLITE3X_SCALAR

// ---- db_reader -------------------------------------------------------------------------------

db_reader::db_reader(db_command* command) : m_command(command)
{
    // The count keeps the statement from being reset while another reader still uses it.
    ++m_command->m_readers;
}

// A copy is not an independent cursor: both step the same statement, so a row read through one is
// the current row of the other too.
db_reader::db_reader(const db_reader& other) : m_command(other.m_command)
{
    if (m_command)
        ++m_command->m_readers;
}

db_reader& db_reader::operator=(const db_reader& other)
{
    // Without this check close() would clear the very command that is to be copied.
    if (this == &other)
        return *this;
    // If both readers share a command, the count only drops by one and comes back, so the row
    // position is kept.
    close();
    m_command = other.m_command;
    if (m_command)
        ++m_command->m_readers;
    return *this;
}

db_reader::~db_reader()
{
    close();
}

void db_reader::close()
{
    if (!m_command)
        return;
    // The reset result is ignored: it would only repeat an error read() has thrown, and the
    // destructor calls this.
    if (--m_command->m_readers == 0 && m_command->m_statement)
        sqlite3_reset(m_command->m_statement);
    m_command = nullptr;
}

bool db_reader::read()
{
    if (!m_command)
        throw database_error("reader is closed");
    if (!m_command->m_statement)
        return false;  // an empty statement text: nothing to run
    switch (sqlite3_step(m_command->m_statement)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            // Callers stop at the first false: a further step makes SQLite reset the statement by
            // itself and run it again from the start.
            return false;
        default:
            // Busy and locked results end up here as well, so waiting for a lock is left to the
            // busy timeout.
            throw database_error(m_command->m_connection);
    }
}

void db_reader::reset()
{
    if (!m_command)
        throw database_error("reader is closed");
    // sqlite3_reset returns the error of the last step, so after a failed read() this throws that
    // error once more, although the statement has been reset. Bindings are kept.
    if (m_command->m_statement && sqlite3_reset(m_command->m_statement) != SQLITE_OK)
        throw database_error(m_command->m_connection);
}

// Called first by every column accessor. Passing it proves there is a command, and also a
// statement, since a null statement has 0 columns.
void db_reader::check(int index)
{
    if (!m_command)
        throw database_error("reader is closed");
    if (index < 0 || index > m_command->m_columns - 1)
        throw std::out_of_range("index out of range");
}

int db_reader::column_count()
{
    if (!m_command)
        throw database_error("reader is closed");
    return m_command->m_columns;
}

int db_reader::column_type(int index)
{
    check(index);
    // Meaningful only before a getter has converted the value, so the type is asked for first.
    return sqlite3_column_type(m_command->m_statement, index);
}

int db_reader::get_int(int index)
{
    check(index);
    // SQLite keeps the low 32 bits of a larger integer, so 4294967297 reads as 1; get_int64 gives
    // the full value. NULL reads as 0.
    return sqlite3_column_int(m_command->m_statement, index);
}

int64_t db_reader::get_int64(int index)
{
    check(index);
    return sqlite3_column_int64(m_command->m_statement, index);
}

double db_reader::get_double(int index)
{
    check(index);
    return sqlite3_column_double(m_command->m_statement, index);
}

std::string db_reader::get_string(int index)
{
    check(index);
    // Asking for the size already converts a number or UTF-16 text to UTF-8, so it fits the text
    // fetched next: the integer 12345 gives 5. Using the size rather than the terminator keeps
    // embedded zero bytes.
    const int bytes = sqlite3_column_bytes(m_command->m_statement, index);
    const unsigned char* text = sqlite3_column_text(m_command->m_statement, index);
    if (!text)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

std::u16string db_reader::get_string16(int index)
{
    check(index);
    const int bytes = sqlite3_column_bytes16(m_command->m_statement, index);
    const void* text = sqlite3_column_text16(m_command->m_statement, index);
    if (!text)
        return std::u16string();
    return std::u16string(static_cast<const char16_t*>(text), static_cast<size_t>(bytes / 2));
}

std::string db_reader::get_blob(int index)
{
    check(index);
    const int bytes = sqlite3_column_bytes(m_command->m_statement, index);
    const void* data = sqlite3_column_blob(m_command->m_statement, index);
    // SQLite returns a null pointer for a zero-length blob too, so NULL and an empty blob look
    // alike here; column_type() tells them apart.
    if (!data)
        return std::string();
    return std::string(static_cast<const char*>(data), static_cast<size_t>(bytes));
}

std::string db_reader::column_name(int index)
{
    check(index);
    const char* name = sqlite3_column_name(m_command->m_statement, index);
    return name ? name : "";
}

std::u16string db_reader::column_name16(int index)
{
    check(index);
    const void* name = sqlite3_column_name16(m_command->m_statement, index);
    return name ? std::u16string(static_cast<const char16_t*>(name)) : std::u16string();
}

// ---- db_transaction --------------------------------------------------------------------------

db_transaction::db_transaction(db_connection& connection, bool start) : m_connection(connection)
{
    // If begin() throws, the constructor fails and the destructor never runs, so no rollback is
    // tried.
    if (start)
        begin();
}

db_transaction::~db_transaction()
{
    if (!m_open)
        return;
    try {
        // This may fail, for example when SQLite has already rolled back by itself after a serious
        // error.
        rollback();
    } catch (...) {
        // A destructor never throws; the connection ends the transaction when it closes.
    }
}

void db_transaction::begin()
{
    m_connection.execute_nonquery("begin;");
    // In all three functions the flag changes only after SQLite has accepted the statement, so a
    // throw leaves it as it was. SQLite doesn't nest transactions, so a second begin() throws.
    m_open = true;
}

void db_transaction::commit()
{
    m_connection.execute_nonquery("commit;");
    m_open = false;
}

void db_transaction::rollback()
{
    m_connection.execute_nonquery("rollback;");
    m_open = false;
}

// ---- db_blob ---------------------------------------------------------------------------------

db_blob::db_blob(db_connection& connection, const char* database, const char* table, const char* column,
                 int64_t rowid)
{
    open(connection, database, table, column, rowid);
}

db_blob::~db_blob()
{
    close();
}

void db_blob::open(db_connection& connection, const char* database, const char* table, const char* column,
                   int64_t rowid)
{
    close();
    if (!connection.handle())
        throw database_error("database is not open");
    sqlite3_blob* blob = nullptr;
    // The 1 asks for write access.
    if (sqlite3_blob_open(connection.handle(), database, table, column, rowid, 1, &blob) != SQLITE_OK) {
        // A failed open leaves `blob` null, so this call does nothing and the connection's error
        // is still there for the throw.
        sqlite3_blob_close(blob);
        throw database_error(connection);
    }
    // Kept for error messages, so the connection must outlive the open blob.
    m_connection = &connection;
    m_blob = blob;
}

void db_blob::close()
{
    if (!m_blob)
        return;
    sqlite3_blob_close(m_blob);
    m_blob = nullptr;
    m_connection = nullptr;
}

int db_blob::size()
{
    if (!m_blob)
        throw database_error("blob is not open");
    return sqlite3_blob_bytes(m_blob);
}

std::string db_blob::read(int offset, int length)
{
    if (!m_blob)
        throw database_error("blob is not open");
    const int size = sqlite3_blob_bytes(m_blob);
    int count;
    // With a size of 10: offset -1 gives all 10 bytes whatever the length; offset 10 gives none;
    // offset 4 with length 8 gives 6; offset 4 with length 3 gives 3. Comparing with size - offset
    // avoids the overflow that offset + length could cause.
    if (offset < 0) {
        offset = 0;
        count = size;
    } else if (offset >= size) {
        count = 0;
    } else if (length < 0 || length > size - offset) {
        count = size - offset;
    } else {
        count = length;
    }
    if (count <= 0)
        return std::string();
    std::string out(static_cast<size_t>(count), '\0');
    // Also fails once the row has been changed or deleted by other SQL, since SQLite then expires
    // the handle; the blob has to be opened again.
    if (sqlite3_blob_read(m_blob, &out[0], count, offset) != SQLITE_OK)
        throw database_error(*m_connection);
    return out;
}

void db_blob::write(int offset, const std::string& data)
{
    if (!m_blob)
        throw database_error("blob is not open");
    if (sqlite3_blob_write(m_blob, data.data(), static_cast<int>(data.size()), offset) != SQLITE_OK)
        throw database_error(*m_connection);
}

}  // namespace sqlite3x
