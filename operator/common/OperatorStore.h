// The local operator's database: everything its users change (profiles, friendships, memos and
// requests, address books, groups, feeds, black lists and settings, messages waiting for their
// receiver, uploaded files' records) in one SQLite file of the data folder, "operator.db". Each
// server keeps its state as JSON documents by name ("cab/user/alice", "ose/bob", ...) and the XMPP
// server its waiting stanzas as rows of a queue. The file is in WAL mode with full synchronisation:
// a call that changes it has committed when it returns, so a server that answers after it never
// answers a change it could lose. A thread that holds its answers may batch its changes instead
// (BeginBatch ... CommitBatch): they go into one transaction, one write to the disk for many,
// which it commits before it answers any of them. One connection serves every server thread,
// behind one lock; all SQL takes its values as bound parameters.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <mutex>
#include <thread>

struct sqlite3;

namespace mirelpeers {

class OperatorStore
{
public:
    // A stanza waiting in the queue: for its receiver (`owner`) to log in (`sent` false), or sent
    // to him and not acknowledged yet (`sent` true).
    struct Queued
    {
        qint64 seq = 0;
        QString owner;
        QString id;
        bool sent = false;
        QByteArray body;
    };

    OperatorStore() = default;
    ~OperatorStore();
    OperatorStore(const OperatorStore&) = delete;
    OperatorStore& operator=(const OperatorStore&) = delete;

    // Opens (making when missing) the database file, closing one opened before; false with the
    // reason in *error. Stanzas left "sent" by an earlier run wait again for their receiver's next
    // login.
    bool Open(const QString& file, QString* error);
    bool IsOpen() const { return m_db != nullptr; }
    // Whether this Open made the database (the data folder's first start with it).
    bool IsNew() const { return m_new; }

    // The document of that name; an empty object (and *found false) when there is none.
    QJsonObject Get(const QString& name, bool* found = nullptr) const;
    // Stores (replacing) or removes a document; false when the database refused.
    bool Put(const QString& name, const QJsonObject& document);
    bool Remove(const QString& name);
    // Stores and removes several documents as one change: all are kept or none (false).
    bool Write(const QList<QPair<QString, QJsonObject>>& puts, const QStringList& removes);
    // The names of the documents that start with `prefix`, in name order.
    QStringList Names(const QString& prefix) const;
    // Takes a JSON file of an earlier data folder over as the document `name`, once: nothing
    // happens when the document exists already or the file holds no JSON object. True when taken.
    bool TakeOver(const QString& name, const QString& file);

    // The queue of stanzas: appended in order, read by owner in that order.
    qint64 Enqueue(const QString& owner, const QString& id, const QByteArray& body, bool sent);
    QList<Queued> Queue(const QString& owner) const;
    int QueueSize(const QString& owner) const;
    // The bytes of the owner's waiting stanzas (those QueueSize counts).
    qint64 QueueBytes(const QString& owner) const;
    bool Dequeue(qint64 seq);
    // Marks a waiting stanza as sent; removes the sent stanza of the owner with that id.
    bool MarkSent(qint64 seq);
    bool Acknowledge(const QString& owner, const QString& id);
    // Removes every sent stanza of the owner (what it did not acknowledge waits again as kept
    // by the caller).
    bool ForgetSent(const QString& owner);

    // From here on this thread's changes go into one transaction until CommitBatch (false: another
    // thread batches). A change of another thread meanwhile commits them with its own, so that no
    // caller waits for the batch and each change is committed before its call returns.
    bool BeginBatch();
    // Commits what this thread changed since BeginBatch and ends its batch; false when the
    // database refused a change or the commit (what the batch changed is then lost, also when
    // another thread's change had committed it early) or the thread had no batch.
    bool CommitBatch();
    // Commits what this thread's batch holds so far and goes on batching: a change that must know
    // at once whether it is kept. False when the database refused anything of the batch (which then
    // fails at CommitBatch too); true without a batch, whose changes are each committed already.
    bool Flush();
    // How many changes were asked of batches so far (refused ones too), and how many of them were
    // committed before anything of their batch was refused: a thread that holds its answers tells
    // from them which of its answers asked for changes and whether those are kept. Once something
    // of a batch is refused, the batch keeps nothing more: what it changed since its last commit is
    // rolled back and its further changes are refused until CommitBatch.
    qint64 BatchWrites() const;
    qint64 KeptWrites() const;

private:
    bool Exec(const char* sql);
    // Whether the calling thread batches (under the lock).
    bool Batching() const;
    // Counts a change of a batch and marks the batch failed when the database refused it (under
    // the lock); returns ok.
    bool Wrote(bool ok);
    // True (counting the change) when the calling thread's batch failed already (under the lock).
    bool BatchRefuses();
    // Locks the database for one call, beginning the batch's transaction for its thread or
    // committing it for any other.
    std::unique_lock<std::mutex> Lock() const;
    // Commits the open transaction, if any (under the lock).
    bool EndTransaction() const;

    sqlite3* m_db = nullptr;
    bool m_new = false;
    mutable std::mutex m_lock;
    std::thread::id m_batchThread;         // the thread whose changes are batched, if any
    mutable bool m_inTransaction = false;  // the batch's transaction is open
    mutable bool m_batchFailed = false;    // something of the batch was refused or rolled back
    // Changes asked of batches, ever: changed by the batching thread only, read without the lock.
    std::atomic<qint64> m_batchWrites{0};
    mutable qint64 m_keptWrites = 0;  // of them, those committed
};

}  // namespace mirelpeers
