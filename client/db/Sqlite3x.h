// The thin C++ layer through which all database code reaches SQLite: a connection, a prepared
// command, a row reader over a command, a transaction guard, an incremental blob handle and one
// exception type. The layer holds no policy: every SQLite failure becomes a thrown
// `sqlite3x::database_error` (message and SQLite result code), statement handles stay alive while
// readers use them, and a connection opened by an 8-bit path gets the SQL function `reverse`.
//
// Conventions:
// - 8-bit texts (SQL, paths, bound and read texts) are passed to SQLite as bytes, unchanged; the
//   callers choose their encoding (the database core uses its own code page, see client/core/GbkText.h).
// - The 16-bit forms take UTF-16 in std::u16string / const char16_t* (native byte order).
// - Parameter indexes are 1-based (as in SQLite); result column indexes are 0-based.
// - A connection caches the statements that commands release and hands them to the next command
//   with the same SQL text (reset, bindings cleared), so repeated statements are prepared once.
//   Nothing about a command's behaviour depends on whether its statement came from the cache.
//
// Lifecycle of the objects:
//   db_connection  closed (null handle) --open()--> open --close()/destructor--> closed
//   db_command     prepared in its constructor, finalized (or returned to the cache) by its destructor
//   db_reader      open while it points at a command; the last reader of a command to close resets it
//   db_transaction open after begin(); commit()/rollback() close it; the destructor rolls an open one
//                  back and never throws
//   db_blob        open after open(); close()/destructor close it
//
// Not thread-safe: a connection and its commands and readers are used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

namespace sqlite3x {

class db_connection;
class db_command;

// Every failure of this layer (besides std::out_of_range for a column index past the last column).
class database_error : public std::runtime_error
{
public:
    // A message of the layer itself; code() is 0.
    explicit database_error(const char* message);
    explicit database_error(const std::string& message);
    // The connection's current error: message sqlite3_errmsg, code sqlite3_errcode.
    explicit database_error(db_connection& connection);
    // A message with the code read through `codeSource` (which returns a pointer to the code).
    database_error(const char* message, int* (*codeSource)());

    // The SQLite result code, or 0 for the layer's own messages.
    int32_t code() const { return m_code; }

private:
    int32_t m_code = 0;
};

class db_connection
{
public:
    db_connection();
    // Open at once (see open).
    explicit db_connection(const char* path);
    explicit db_connection(const std::string& path);
    explicit db_connection(const char16_t* path);
    // sqlite3_close, result ignored; never throws.
    ~db_connection();
    db_connection(const db_connection&) = delete;
    db_connection& operator=(const db_connection&) = delete;

    // Opens the database file at the UTF-8 `path` (created when missing) and registers `reverse`.
    // Throws "unable to open database" (the handle is then null) or "unable to create function:
    // reverse()" (the handle stays open). An open connection is closed first.
    void open(const char* path);
    void open(const std::string& path);
    // Opens by UTF-16 path; registers nothing.
    void open(const char16_t* path);
    // Closes an open connection. A refusal of SQLite throws the connection's error and keeps the
    // handle. No-op when closed.
    void close();
    bool is_open() const { return m_db != nullptr; }

    // Runs a statement once (rows it yields are ignored).
    void execute_nonquery(const char* sql);
    void execute_nonquery(const char16_t* sql);
    void execute_nonquery(const std::string& sql);
    void execute_nonquery(const std::u16string& sql);
    // Runs a statement and returns column 0 of its first row; "nothing to read" without a row.
    int execute_int(const char* sql);
    int execute_int(const char16_t* sql);
    int execute_int(const std::string& sql);
    int execute_int(const std::u16string& sql);
    int64_t execute_int64(const char* sql);
    int64_t execute_int64(const char16_t* sql);
    int64_t execute_int64(const std::string& sql);
    int64_t execute_int64(const std::u16string& sql);
    double execute_double(const char* sql);
    double execute_double(const char16_t* sql);
    double execute_double(const std::string& sql);
    double execute_double(const std::u16string& sql);
    std::string execute_string(const char* sql);
    std::string execute_string(const char16_t* sql);
    std::string execute_string(const std::string& sql);
    std::string execute_string(const std::u16string& sql);
    std::u16string execute_string16(const char* sql);
    std::u16string execute_string16(const char16_t* sql);
    std::u16string execute_string16(const std::string& sql);
    std::u16string execute_string16(const std::u16string& sql);
    std::string execute_blob(const char* sql);
    std::string execute_blob(const char16_t* sql);
    std::string execute_blob(const std::string& sql);
    std::string execute_blob(const std::u16string& sql);

    // sqlite3_last_insert_rowid, sqlite3_changes, sqlite3_total_changes.
    int64_t insert_id();
    int changes();
    int total_changes();
    // sqlite3_busy_timeout.
    void set_busy_timeout(int milliseconds);
    // Page encryption is not built into this SQLite: both always throw "not supported".
    void key(const std::string& key);
    void rekey(const std::string& key);

    // Replaces the content of the attached database `name` ("" or "." for the main one, other names
    // matched without regard to case) by the page image `image`: pages of the database's page
    // size, trailing bytes short of a page ignored. The image must hold a valid database; otherwise
    // "load database fail" and the database is unchanged. "database not found" for an unknown name.
    void load(const std::string& name, const std::string& image);
    // Fills `image` with the page image of the attached database `name`: page count times page size
    // bytes, page 1 first. "dump database fail" leaves `image` unchanged.
    void dump(const std::string& name, std::string& image);

    // The SQLite handle, for code that needs SQLite calls this layer does not wrap (null when closed).
    sqlite3* handle() const { return m_db; }

private:
    friend class db_command;
    void require_open() const;
    // Statement cache: a released statement of `sql` (or null), and the hand-back.
    sqlite3_stmt* take_cached(const std::string& sql);
    void release_statement(std::string sql, sqlite3_stmt* statement);
    void clear_cache();
    std::string resolve_database_name(const std::string& name);

    sqlite3* m_db = nullptr;
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

class db_reader
{
public:
    // A closed reader.
    db_reader() = default;
    // Copies share the command and count as one more open reader each.
    db_reader(const db_reader& other);
    db_reader& operator=(const db_reader& other);
    ~db_reader();  // close()

    // Steps to the next row: true for a row, false at the end; other results throw.
    bool read();
    // sqlite3_reset.
    void reset();
    // Closes this reader; the last reader of the command resets the statement.
    void close();
    bool is_open() const { return m_command != nullptr; }

    int column_count();
    // sqlite3_column_type of the column.
    int column_type(int index);
    int get_int(int index);
    int64_t get_int64(int index);
    double get_double(int index);
    // Exactly the column's bytes; NULL gives an empty string.
    std::string get_string(int index);
    std::u16string get_string16(int index);
    std::string get_blob(int index);
    std::string column_name(int index);
    std::u16string column_name16(int index);

private:
    friend class db_command;
    explicit db_reader(db_command* command);
    void check(int index);

    db_command* m_command = nullptr;
};

class db_command
{
public:
    // Prepares `sql` on the open connection; a SQL error throws the connection's error.
    db_command(db_connection& connection, const char* sql);
    db_command(db_connection& connection, const std::string& sql);
    db_command(db_connection& connection, const char16_t* sql);
    db_command(db_connection& connection, const std::u16string& sql);
    // Finalizes the statement or returns it to the connection's cache. Readers must be closed first.
    ~db_command();
    db_command(const db_command&) = delete;
    db_command& operator=(const db_command&) = delete;

    // Binders; a refusal of SQLite (index out of range, ...) throws the connection's error.
    void bind_null(int index);
    void bind_int(int index, int value);
    void bind_int64(int index, int64_t value);
    void bind_double(int index, double value);
    // The bytes are copied by SQLite.
    void bind_text(int index, const char* text, int length);
    void bind_text(int index, const std::string& text);
    // Binds without a copy: the bytes must stay valid and unchanged until the statement has been
    // run and reset (the end of this command, or its next reader).
    void bind_text_nocopy(int index, const char* text, int length);
    void bind_text16(int index, const char16_t* text, int length);
    void bind_text16(int index, const std::u16string& text);
    void bind_blob(int index, const void* data, int length);
    // Binds NULL to every parameter.
    void clear_bindings();
    int bind_parameter_count();
    const char* bind_parameter_name(int index);
    int bind_parameter_index(const char* name);

    // A reader over this command (the command must outlive it).
    db_reader execute_reader();
    // Opens a reader, reads once, closes it.
    void execute_nonquery();
    // Column 0 of the first row; "nothing to read" when there is none.
    int execute_int();
    int64_t execute_int64();
    double execute_double();
    std::string execute_string();
    std::u16string execute_string16();
    std::string execute_blob();

    // True when the statement came from the connection's cache: the same SQL text was prepared and
    // used on this connection before.
    bool from_cache() const { return m_fromCache; }
    // The statement is finalized at the end instead of going back to the cache (a caller that
    // refuses a statement keeps it from passing as already seen).
    void keep_out_of_cache() { m_cacheKey.clear(); }

private:
    friend class db_reader;
    void prepare8(const char* sql, int length);
    void prepare16(const void* sql, int byteLength);
    void check_bind(int rc);

    db_connection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
    unsigned m_readers = 0;
    int m_columns = 0;
    bool m_fromCache = false;
    std::string m_cacheKey;  // the 8-bit SQL text when the statement may go back to the cache
};

class db_transaction
{
public:
    // Stores the connection; begins at once when `start` is set.
    explicit db_transaction(db_connection& connection, bool start = true);
    // Rolls back while still open, swallowing any error.
    ~db_transaction();
    db_transaction(const db_transaction&) = delete;
    db_transaction& operator=(const db_transaction&) = delete;

    void begin();     // "begin;"
    void commit();    // "commit;" (a failing commit leaves the guard open, so the destructor rolls back)
    void rollback();  // "rollback;"
    bool is_open() const { return m_open; }

private:
    db_connection& m_connection;
    bool m_open = false;
};

class db_blob
{
public:
    db_blob() = default;
    // Opens the blob of `column` in row `rowid` of `table` in database `database` for reading and
    // writing.
    db_blob(db_connection& connection, const char* database, const char* table, const char* column,
            int64_t rowid);
    ~db_blob();  // close()
    db_blob(const db_blob&) = delete;
    db_blob& operator=(const db_blob&) = delete;

    void open(db_connection& connection, const char* database, const char* table, const char* column,
              int64_t rowid);
    void close();
    // Size in bytes.
    int size();
    // Bytes from `offset`: a negative offset reads the whole blob; an offset at or past the end reads
    // nothing; a negative length, or one running past the end, reads to the end.
    std::string read(int offset, int length);
    // Writes all of `data` at `offset` (a blob never grows: writing past the end throws).
    void write(int offset, const std::string& data);

private:
    db_connection* m_connection = nullptr;
    sqlite3_blob* m_blob = nullptr;
};

}  // namespace sqlite3x
