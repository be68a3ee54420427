// What the program-level suites read of what is stored: the messages of a person's databases, and
// the documents of the local operator's database.
#pragma once

#include "tests/e2e/Desktop.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTextCodec>

#include <sqlite3.h>

#include <functional>

namespace e2e {

// Calls `each` with every message table ("message_record...") of the person's databases, each
// database open for reading.
inline void ForEachMessageTable(const Person& who, const std::function<void(sqlite3*, const QString&)>& each)
{
    QDirIterator it(who.UserFolder() + "DB", {"*.db"}, QDir::Files);
    while (it.hasNext()) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(it.next()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        QStringList tables;
        sqlite3_stmt* list = nullptr;
        if (sqlite3_prepare_v2(
                db, "select name from sqlite_master where type='table' and name like 'message_record%'", -1,
                &list, nullptr) == SQLITE_OK) {
            while (sqlite3_step(list) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        }
        sqlite3_finalize(list);
        for (const QString& table : tables)
            each(db, table);
        sqlite3_close(db);
    }
}

// How many stored messages of the person's message tables hold `text`. A one-to-one text is kept
// with its spaces as "&nbsp;" and its line breaks as "<br/>", so `text` is looked for in that form,
// in UTF-8 and in GBK.
inline int StoredMessages(const Person& who, const QString& text)
{
    int count = 0;
    ForEachMessageTable(who, [&](sqlite3* db, const QString& table) {
        sqlite3_stmt* query = nullptr;
        const QByteArray sql = "select count(*) from " + table.toUtf8() +
                               " where msgContent like ? or instr(cast(msgContent as blob), ?) > 0";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK) {
            QString stored = text;
            stored.replace(' ', "&nbsp;").replace('\n', "<br/>");
            const QByteArray like = "%" + stored.toUtf8() + "%";
            sqlite3_bind_text(query, 1, like.constData(), like.size(), SQLITE_TRANSIENT);
            // The store keeps local notes (a call's outcome) in GBK.
            QTextCodec* gbk = QTextCodec::codecForName("GBK");
            const QByteArray inGbk = gbk ? gbk->fromUnicode(stored) : stored.toUtf8();
            sqlite3_bind_blob(query, 2, inGbk.constData(), inGbk.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW)
                count += sqlite3_column_int(query, 0);
        }
        sqlite3_finalize(query);
    });
    return count;
}

// Whether a document of the operator's database whose name is like `namePattern` (SQL "like")
// holds `part`.
inline bool OperatorDocumentsHold(const Operator& op, const char* namePattern, const QByteArray& part)
{
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(QFile::encodeName(op.DataFolder() + "/operator.db").constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "select body from documents where name like ?", -1, &query, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(query, 1, namePattern, -1, SQLITE_TRANSIENT);
            while (!found && sqlite3_step(query) == SQLITE_ROW)
                found = QByteArray(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                                   sqlite3_column_bytes(query, 0))
                            .contains(part);
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return found;
}

}  // namespace e2e
