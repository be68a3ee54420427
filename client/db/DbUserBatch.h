// While one lives, the user store's writes on the user connection share one transaction, committed
// when it ends: a handler that stores a whole answer (the groups of a group list with their owner
// and own member rows, the profiles of a friend-profile answer) commits once instead of once per
// save. Each save inside keeps its own outcome: a failed statement undoes only itself, and a save
// with a transaction of its own opens it as one that nests (DBMessageSupport's Transaction).
// Inside a transaction already open, or without a user connection, it does nothing. It ends before
// the handler announces what it stored, so that whoever reads the rows on another connection finds
// them committed.
#pragma once

class DbUserBatch
{
public:
    DbUserBatch();
    ~DbUserBatch();
    DbUserBatch(const DbUserBatch&) = delete;
    DbUserBatch& operator=(const DbUserBatch&) = delete;

private:
    const void* m_connection = nullptr;  // the connection the transaction runs on, when it began one
};
