#include "operator/common/OperatorStore.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <sqlite3.h>

namespace mirelpeers {

namespace {

// One prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    void Bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    void Bind(int index, const QByteArray& bytes)
    {
        sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    void Bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    QString Text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray Blob(int column) const
    {
        const void* data = sqlite3_column_blob(m_stmt, column);
        return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column))
                    : QByteArray();
    }
    qint64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS documents (name TEXT PRIMARY KEY NOT NULL, body BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queue (seq INTEGER PRIMARY KEY AUTOINCREMENT, owner TEXT NOT NULL,"
    " id TEXT NOT NULL, sent INTEGER NOT NULL, body BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS queue_owner ON queue (owner, seq);";

}  // namespace

OperatorStore::~OperatorStore()
{
    EndTransaction();
    sqlite3_close(m_db);
}

std::unique_lock<std::mutex> OperatorStore::Lock() const
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_db)
        return lock;
    const bool batching = Batching();
    if (batching && m_inTransaction && sqlite3_get_autocommit(m_db)) {
        // The database rolled the batch's transaction back on an error of its own: its changes
        // so far are gone.
        m_inTransaction = false;
        m_batchFailed = true;
    }
    if (batching && !m_inTransaction) {
        m_inTransaction = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    } else if (!batching && m_inTransaction) {
        // Another thread's change is committed before its call returns: it takes the batch's
        // changes along (committed early, which every answer held for them allows).
        EndTransaction();
    }
    return lock;
}

bool OperatorStore::Batching() const
{
    return m_batchThread != std::thread::id() && m_batchThread == std::this_thread::get_id();
}

bool OperatorStore::EndTransaction() const
{
    if (!m_inTransaction)
        return true;
    m_inTransaction = false;
    // A batch loses what it changed since its last commit as a whole: a change of it was refused.
    if (m_batchFailed) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_keptWrites = m_batchWrites;
        return true;
    }
    qWarning("operator: the database refused a commit: %s", sqlite3_errmsg(m_db));
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Whoever committed, what the batch changed is lost: its thread hears it at CommitBatch.
    m_batchFailed = true;
    return false;
}

bool OperatorStore::BatchRefuses()
{
    if (!Batching() || !m_batchFailed)
        return false;
    ++m_batchWrites;
    return true;
}

bool OperatorStore::Wrote(bool ok)
{
    if (!Batching())
        return ok;
    ++m_batchWrites;
    if (!ok) {
        qWarning("operator: the database refused a change: %s", sqlite3_errmsg(m_db));
        m_batchFailed = true;
    }
    return ok;
}

bool OperatorStore::BeginBatch()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_batchThread != std::thread::id())
        return m_batchThread == std::this_thread::get_id();
    m_batchThread = std::this_thread::get_id();
    m_batchFailed = false;
    m_keptWrites = m_batchWrites;
    return true;
}

bool OperatorStore::CommitBatch()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_batchThread != std::this_thread::get_id())
        return false;
    m_batchThread = std::thread::id();
    const bool committed = EndTransaction() && !m_batchFailed;
    m_batchFailed = false;
    return committed;
}

bool OperatorStore::Flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Batching())
        return true;
    return EndTransaction() && !m_batchFailed;
}

qint64 OperatorStore::BatchWrites() const
{
    return m_batchWrites.load(std::memory_order_relaxed);
}

qint64 OperatorStore::KeptWrites() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_keptWrites;
}

bool OperatorStore::Exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool OperatorStore::Open(const QString& file, QString* error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Opening again starts over with the file named now (what a batch changed is kept).
    EndTransaction();
    m_batchThread = std::thread::id();
    sqlite3_close(m_db);
    m_db = nullptr;
    m_new = !QFileInfo::exists(file) || QFileInfo(file).size() == 0;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = file + QStringLiteral(": ") + QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // It holds the users' data: readable by the owner only.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_busy_timeout(m_db, 5000);
    // WAL with full synchronisation: a commit is on disk when it returns, and a program killed
    // in the middle of a write leaves the last commit.
    if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;") || !Exec(kSchema) ||
        !Exec("UPDATE queue SET sent = 0 WHERE sent <> 0;")) {
        *error = file + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

QJsonObject OperatorStore::Get(const QString& name, bool* found) const
{
    const auto lock = Lock();
    Statement st(m_db, "SELECT body FROM documents WHERE name = ?1");
    st.Bind(1, name);
    const bool row = st.Ok() && st.Step() == SQLITE_ROW;
    if (found)
        *found = row;
    return row ? QJsonDocument::fromJson(st.Blob(0)).object() : QJsonObject();
}

bool OperatorStore::Put(const QString& name, const QJsonObject& document)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db,
                 "INSERT INTO documents (name, body) VALUES (?1, ?2) "
                 "ON CONFLICT (name) DO UPDATE SET body = excluded.body");
    st.Bind(1, name);
    st.Bind(2, QJsonDocument(document).toJson(QJsonDocument::Compact));
    return Wrote(st.Run());
}

bool OperatorStore::Remove(const QString& name)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db, "DELETE FROM documents WHERE name = ?1");
    st.Bind(1, name);
    return Wrote(st.Run());
}

bool OperatorStore::Write(const QList<QPair<QString, QJsonObject>>& puts, const QStringList& removes)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    // A batch's transaction holds them together already; otherwise they get one of their own.
    const bool own = !Batching();
    if (own && !Exec("BEGIN"))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < puts.size(); ++i) {
        Statement st(m_db,
                     "INSERT INTO documents (name, body) VALUES (?1, ?2) "
                     "ON CONFLICT (name) DO UPDATE SET body = excluded.body");
        st.Bind(1, puts[i].first);
        st.Bind(2, QJsonDocument(puts[i].second).toJson(QJsonDocument::Compact));
        ok = st.Run();
    }
    for (int i = 0; ok && i < removes.size(); ++i) {
        Statement st(m_db, "DELETE FROM documents WHERE name = ?1");
        st.Bind(1, removes[i]);
        ok = st.Run();
    }
    if (own) {
        ok = ok && Exec("COMMIT");
        if (!ok)
            Exec("ROLLBACK");
    }
    return Wrote(ok);
}

QStringList OperatorStore::Names(const QString& prefix) const
{
    const auto lock = Lock();
    // A range over the name instead of LIKE: a prefix may hold any character.
    Statement st(m_db, "SELECT name FROM documents WHERE substr(name, 1, ?2) = ?1 ORDER BY name");
    st.Bind(1, prefix);
    st.Bind(2, static_cast<qint64>(prefix.size()));
    QStringList names;
    while (st.Step() == SQLITE_ROW)
        names << st.Text(0);
    return names;
}

bool OperatorStore::TakeOver(const QString& name, const QString& file)
{
    bool found = false;
    Get(name, &found);
    if (found)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    return doc.isObject() && Put(name, doc.object());
}

qint64 OperatorStore::Enqueue(const QString& owner, const QString& id, const QByteArray& body, bool sent)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return 0;
    Statement st(m_db, "INSERT INTO queue (owner, id, sent, body) VALUES (?1, ?2, ?3, ?4)");
    st.Bind(1, owner);
    st.Bind(2, id);
    st.Bind(3, static_cast<qint64>(sent ? 1 : 0));
    st.Bind(4, body);
    return Wrote(st.Run()) ? sqlite3_last_insert_rowid(m_db) : 0;
}

QList<OperatorStore::Queued> OperatorStore::Queue(const QString& owner) const
{
    const auto lock = Lock();
    Statement st(m_db, "SELECT seq, id, sent, body FROM queue WHERE owner = ?1 ORDER BY seq");
    st.Bind(1, owner);
    QList<Queued> out;
    while (st.Step() == SQLITE_ROW) {
        Queued q;
        q.seq = st.Int(0);
        q.owner = owner;
        q.id = st.Text(1);
        q.sent = st.Int(2) != 0;
        q.body = st.Blob(3);
        out.append(q);
    }
    return out;
}

int OperatorStore::QueueSize(const QString& owner) const
{
    const auto lock = Lock();
    Statement st(m_db, "SELECT count(*) FROM queue WHERE owner = ?1 AND sent = 0");
    st.Bind(1, owner);
    return st.Step() == SQLITE_ROW ? static_cast<int>(st.Int(0)) : 0;
}

qint64 OperatorStore::QueueBytes(const QString& owner) const
{
    const auto lock = Lock();
    Statement st(m_db, "SELECT total(length(body)) FROM queue WHERE owner = ?1 AND sent = 0");
    st.Bind(1, owner);
    return st.Step() == SQLITE_ROW ? st.Int(0) : 0;
}

bool OperatorStore::Dequeue(qint64 seq)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db, "DELETE FROM queue WHERE seq = ?1");
    st.Bind(1, seq);
    return Wrote(st.Run());
}

bool OperatorStore::MarkSent(qint64 seq)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db, "UPDATE queue SET sent = 1 WHERE seq = ?1");
    st.Bind(1, seq);
    return Wrote(st.Run());
}

bool OperatorStore::Acknowledge(const QString& owner, const QString& id)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db, "DELETE FROM queue WHERE owner = ?1 AND id = ?2 AND sent = 1");
    st.Bind(1, owner);
    st.Bind(2, id);
    return Wrote(st.Run());
}

bool OperatorStore::ForgetSent(const QString& owner)
{
    const auto lock = Lock();
    if (BatchRefuses())
        return false;
    Statement st(m_db, "DELETE FROM queue WHERE owner = ?1 AND sent = 1");
    st.Bind(1, owner);
    return Wrote(st.Run());
}

}  // namespace mirelpeers
