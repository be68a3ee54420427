// 2,000 presence notices arriving at login, posted to the friend manager as the event bus posts
// them; each changes one friend, and the friend tree (2,000 rows under one section row, sorted on
// a presence-then-name key) rewrites that row's key. Measured twice in the same run: re-sorting
// the tree on every change, and asking a SortCoalescer for one re-sort per event-loop turn. Both
// must end in the same row order. Prints the median of each and their ratio.
#include "bench/common/Targets.h"
#include "client/core/KovBaseEvent.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Friend/SortCoalescer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtGui/QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kFriends = 2000;
constexpr int kRounds = 5;
constexpr int kSortRole = Qt::UserRole + 10;

const char* const kShows[] = {"away", "chat", "dnd", "busy", "xa", "invisible", "online", "offline"};

QString Priority(int code)
{
    switch (code) {
        case 1:
            return QStringLiteral("40");
        case 2:
            return QStringLiteral("10");
        case 3:
            return QStringLiteral("70");
        case 4:
            return QStringLiteral("30");
        case 5:
            return QStringLiteral("50");
        case 7:
            return QStringLiteral("20");
        case 9:
            return QStringLiteral("60");
        case 10:
            return QStringLiteral("71");
        default:
            return QStringLiteral("80");
    }
}

QString UserOf(int i)
{
    return QStringLiteral("friend%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The friend tree of one section, every friend offline, sorted.
struct Tree
{
    QStandardItemModel model;
    QStandardItem* section = nullptr;
    QHash<QString, QStandardItem*> rows;

    Tree()
    {
        model.setSortRole(kSortRole);
        section = new QStandardItem(QStringLiteral("我的好友"));
        model.appendRow(section);
        for (int i = 0; i < kFriends; ++i) {
            // Names in an order unlike the user ids, so that the sort has work to do.
            const QString user = UserOf(i);
            auto* row = new QStandardItem(user);
            row->setData(
                Priority(8) + QStringLiteral("n%1").arg((i * 7919) % kFriends, 4, 10, QLatin1Char('0')),
                kSortRole);
            section->appendRow(row);
            rows.insert(user, row);
        }
        model.sort(0);
    }

    void Rekey(const QString& userID, const CFriendSummary& summary)
    {
        QStandardItem* row = rows.value(userID);
        if (!row)
            return;
        const QString key = row->data(kSortRole).toString();
        row->setData(Priority(summary.GetStatus()) + key.mid(2), kSortRole);
    }

    QStringList Order() const
    {
        QStringList ids;
        for (int i = 0; i < section->rowCount(); ++i)
            ids << section->child(i)->text();
        return ids;
    }
};

// Everyone offline again, as before the login's presences.
void ResetFriends(CFriendMgr* manager)
{
    for (int i = 0; i < kFriends; ++i) {
        CFriendSummary s;
        s.m_strUserID = UserOf(i);
        s.SetPresence(8);
        manager->UpdateFriend(s);
    }
}

// One notice per friend in a shuffled order, all posted before the loop runs, as a burst arrives.
void PostNotices(CFriendMgr* manager, const std::vector<std::pair<int, int>>& notices)
{
    for (const auto& n : notices) {
        const QByteArray body = QStringLiteral(
                                    "<ps><from>%1@mirel.test/pc</from><presence><show>%2</show>"
                                    "</presence></ps>")
                                    .arg(UserOf(n.first), QLatin1String(kShows[n.second]))
                                    .toUtf8();
        QCoreApplication::postEvent(manager, new KovBaseEvent(0x3006, -1, body, true));
    }
}

double RunOnce(CFriendMgr* manager, const std::vector<std::pair<int, int>>& notices, bool coalesce,
               QStringList& order)
{
    ResetFriends(manager);
    Tree tree;
    SortCoalescer coalescer([&tree] { tree.model.sort(0); });
    int sorts = 0;
    QObject context;
    QObject::connect(manager, &CFriendMgr::signalFriendSummaryChanged, &context,
                     [&](const QString& userID, const CFriendSummary& summary) {
                         tree.Rekey(userID, summary);
                         if (coalesce) {
                             if (!coalescer.IsPending())
                                 ++sorts;
                             coalescer.Request();
                         } else {
                             tree.model.sort(0);
                             ++sorts;
                         }
                     });
    QElapsedTimer clock;
    clock.start();
    PostNotices(manager, notices);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();  // the coalesced sort queued behind the burst
    const double ms = clock.nsecsElapsed() / 1e6;
    order = tree.Order();
    if (coalesce && sorts != 1)
        std::fprintf(stderr, "coalesced run sorted %d times\n", sorts);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CFriendMgr* manager = CFriendMgr::GetInstance();
    std::mt19937 random(2026);
    std::vector<std::pair<int, int>> notices;
    for (int i = 0; i < kFriends; ++i)
        notices.emplace_back(i, static_cast<int>(random() % 8));
    std::shuffle(notices.begin(), notices.end(), random);

    std::vector<double> each, once;
    QStringList eachOrder, onceOrder;
    for (int r = 0; r < kRounds; ++r) {
        each.push_back(RunOnce(manager, notices, false, eachOrder));
        once.push_back(RunOnce(manager, notices, true, onceOrder));
        if (eachOrder != onceOrder) {
            std::fprintf(stderr, "the two runs end in different orders\n");
            return 1;
        }
    }
    const double a = Median(each);
    const double b = Median(once);
    std::printf("%d presence notices at login into a tree of %d friends, median of %d rounds\n", kFriends,
                kFriends, kRounds);
    std::printf("  one re-sort per change           %9.1f ms\n", a);
    std::printf("  one re-sort per event-loop turn  %9.1f ms  (same final order)\n", b);
    // Coalescing must pay: at least twice as fast as a re-sort per change.
    std::printf("  ratio per change / coalesced     %9.1f  (target: at least 2) %s\n", a / b,
                benchsupport::AtLeast(b > 0 ? a / b : 0.0, 2));
    return 0;
}
