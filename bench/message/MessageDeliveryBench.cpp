// 1,000 offline messages delivered at login, end to end: the operator's XMPP server hands them to
// chatlink in this process right after its login (each with its delay stamp, as kept messages
// come), chatlink posts them to the main program, and the message manager stores each (message
// row and recent-session entry) and signals it. Measured from the first stanza handed to the
// server until the 1,000th Signal_RecvMessage. Beside it, in the same run, the floor: raw prepared
// SQLite statements that write the same rows into the same user database schema (per message one
// transaction with the message row, the session entry replaced), with no XMPP, parsing or signals.
//
// Prints both times for 1,000 messages, the time per message and the ratio; the goal is under
// 2 s for the whole delivery. MIREL_BENCH_MESSAGES sets another number; MIREL_BENCH_ROUNDS the
// number of rounds (default 3; the median is printed).
#include "bench/common/Targets.h"
#include "client/api/MessageData.h"
#include "client/core/GbkText.h"
#include "client/db/DBAPI.h"
#include "operator/xmpp/XmppServer.h"
#include "tests/client/logic/Message/peer/MessageSession.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

const char kBody[] = "你好，今天下午三点开会 meeting at three, room ";

QByteArray Stanza(int round, int i)
{
    return QStringLiteral(
               "<message from=\"20002@mirel.test/pc\" to=\"10001@mirel.test/pc\" type=\"chat\" "
               "id=\"off-%1-%2\"><body>%3%2</body><delay xmlns=\"urn:xmpp:delay\" from=\"mirel.test\" "
               "stamp=\"2026-12-17T08:%4:%5Z\"/></message>")
        .arg(round)
        .arg(i)
        .arg(QString::fromUtf8(kBody))
        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same rows as the store writes for each received message, with raw prepared statements.
double RawInserts(const QString& path, int round, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Opened as the store opens its connection.
    sqlite3_exec(db, "PRAGMA cache_size = 20;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into message_record2 (msgID, msgSequence, friendUserID, msgSendOrRecv, msgTime, "
        "msgStatus, msgType, msgContent, mediaIndex) values (?, ?, ?, 2, ?, -1, 1, ?, '')",
        -1, &insert, nullptr);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "delete from MessageSession where sessionID = ? and IDType = 1", -1, &remove,
                       nullptr);
    sqlite3_stmt* session = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into MessageSession (msgID, sessionID, IDType, groupID, msgTime, msgType, msgStatus, "
        "msgContent, unreadmsg, mediaIndex, receiversname) values (?, ?, 1, '', ?, 1, -1, ?, 1, '', '')",
        -1, &session, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const std::string id = "raw-" + std::to_string(round) + "-" + std::to_string(i);
        const std::string seq = "off-" + std::to_string(round) + "-" + std::to_string(i);
        const std::string time = "2026-12-17 09:00:00";
        const QByteArray body = GbkText::ToByteArray(QString::fromUtf8(kBody) + QString::number(i));
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, seq.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "20002", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, body.constData(), body.size(), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_bind_text(remove, 1, "20002", -1, SQLITE_STATIC);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        sqlite3_bind_text(session, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(session, 2, "20002", -1, SQLITE_STATIC);
        sqlite3_bind_text(session, 3, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(session, 4, body.constData(), body.size(), SQLITE_TRANSIENT);
        sqlite3_step(session);
        sqlite3_reset(session);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(insert);
    sqlite3_finalize(remove);
    sqlite3_finalize(session);
    sqlite3_close(db);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = EnvNumber("MIREL_BENCH_MESSAGES", 1000);
    const int rounds = EnvNumber("MIREL_BENCH_ROUNDS", 3);
    QTemporaryDir folder;
    // The raw side's database: the user schema with its indexes, made by the same upgrade.
    msgpeer::DataRoot() = folder.path() + "/data/";
    QDir().mkpath(msgpeer::DataRoot());
    SetUserDataRootSource(&msgpeer::DataRootSource);
    DBAPI::init(QStringLiteral("30003"));
    DBAPI::closeUserDatabase();
    const QString rawPath = DBAPI::userDBFolder(QStringLiteral("30003")) + "/user.db";
    mirelpeers::XmppServerOptions options;
    options.record = false;
    mirelpeers::XmppServer server;
    if (!folder.isValid() || !server.Start(options)) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    server.AddAccount({QStringLiteral("10001@mirel.test"), "", QStringLiteral("token-a")});
    msgpeer::Session session;
    if (!session.Open(folder.path(), QStringLiteral("10001"), QStringLiteral("token-a"), server.Port())) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    int signalled = 0;
    QObject::connect(session.Manager(), &CMessageMgr::Signal_RecvMessage,
                     [&](const CMessage&) { ++signalled; });

    std::vector<double> delivered;
    std::vector<double> raw;
    for (int round = 0; round < rounds; ++round) {
        // Signed in anew each round, so every batch is one arriving at a login.
        if (round > 0) {
            const int losses = session.losses;
            server.DropLink(QStringLiteral("10001@mirel.test"));
            mireltest::WaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents();
                    return session.losses > losses;
                },
                20000);
        }
        const int logins = session.logins;
        session.Login();
        if (!mireltest::WaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents();
                    return session.logins > logins;
                },
                20000)) {
            std::fprintf(stderr, "no login\n");
            return 1;
        }
        std::vector<QByteArray> stanzas;
        for (int i = 0; i < count; ++i)
            stanzas.push_back(Stanza(round, i));
        signalled = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& stanza : stanzas)
            server.Inject(QStringLiteral("10001@mirel.test"), stanza);
        const bool all = mireltest::WaitFor(
            [&] {
                QCoreApplication::sendPostedEvents();
                return signalled >= count;
            },
            60000);
        delivered.push_back(timer.nsecsElapsed() / 1e6);
        if (!all) {
            std::fprintf(stderr, "only %d of %d messages signalled\n", signalled, count);
            return 1;
        }
        raw.push_back(RawInserts(rawPath, round, count));
    }
    session.Close();

    const double store = Median(delivered);
    const double floor = Median(raw);
    std::printf("%d offline messages at login, median of %d rounds\n", count, rounds);
    std::printf("  delivered, stored and signalled  %9.1f ms  %7.1f us/message  (target < 2000 ms) %s\n",
                store, store * 1000.0 / count, benchsupport::AtMost(store, 2000));
    std::printf("  raw inserts of the same rows     %9.1f ms  %7.1f us/message\n", floor,
                floor * 1000.0 / count);
    std::printf("  ratio delivery / raw             %9.2f\n", store / floor);
    return 0;
}
