// A database writer in a process of its own, driven by the process tests over its standard streams.
//   insert DB TAG COUNT       prints "ready", waits for a line on stdin, then inserts COUNT rows
//                             (tag, n) into table t through the generic insert on its own connection
//                             and prints "done F" with F the number of failed inserts
//   crash DB COMMITTED OPEN   commits COMMITTED rows one by one, then inserts OPEN rows inside a
//                             transaction it never ends, prints "ready" and waits to be killed
#include "client/db/DBAPI.h"
#include "client/db/Sqlite3x.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string mode = argv[1];
    sqlite3x::db_connection connection;
    try {
        connection.open(argv[2]);
        connection.execute_nonquery("PRAGMA synchronous = OFF;");
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
    std::string line;
    if (mode == "insert") {
        const QString tag = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        std::printf("ready\n");
        std::fflush(stdout);
        std::getline(std::cin, line);
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            if (DBAPI::insertRecord(&connection, "t", {"tag", "n"}, {tag, QString::number(i)}) != 1)
                ++failures;
        }
        std::printf("done %d\n", failures);
        std::fflush(stdout);
        return 0;
    }
    if (mode == "crash") {
        const int committed = std::atoi(argv[3]);
        const int open = std::atoi(argv[4]);
        for (int i = 0; i < committed; ++i)
            DBAPI::insertRecord(&connection, "t", {"tag", "n"}, {"committed", QString::number(i)});
        sqlite3x::db_transaction transaction(connection, true);
        for (int i = 0; i < open; ++i)
            DBAPI::insertRecord(&connection, "t", {"tag", "n"}, {"open", QString::number(i)});
        std::printf("ready\n");
        std::fflush(stdout);
        std::getline(std::cin, line);  // never answered: the test kills this process here
        return 0;
    }
    return 2;
}
