// The friends tab with a large friend list, against the local operator program: an account with
// 2,500 friends in 100 sections logs in through the program's login road (authentication, the
// XMPP login, the friend manager's friend-list request to the address-book server) while the tab
// (FriendsListWidget) is shown offscreen; measured from LoginManager::Login to the tree painted
// with every friend in it. Then a friend-list answer of 2,000 friends arrives again (new version
// stamps, as after a change on the server) and is measured to the painted tree, and the local
// search is typed one keystroke at a time. In the same run, a reference does the display work
// alone: a plain QTreeWidget filled with the tree's sections and names and painted, and a
// QSortFilterProxyModel over the same names filtered per keystroke into a painted list. Prints each
// figure beside its target ("MISSED" where it is missed) and its ratio to the reference.
// The login is followed on to a still list: every friend's picture the login asked for has come
// and none came for a second; that time stands beside the reference tree of the same 2,500 rows,
// with the connections the HTTP requests opened (the address-book server keeps its TLS
// connections: a handful, not one per picture), and with the process's CPU time (every thread,
// the operator not counted) from LoginManager::Login to the still list: the cost of the login on
// the user's machine, the 2,500 pictures fetched, checked, stored and shown and the friends'
// profiles written, judged against a target of its own (there is no reference for it).
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/RcsClientApp.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/FriendLoginHooks.h"
#include "client/logic/Login/LoginManager.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABResults.h"
#include "client/services/CAB/FaceManager.h"
#include "platform/httpkit/CurlSupport.h"
#include "platform/win/Registry.h"
#include "tests/common/TestSupport.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QStringListModel>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QStandardItem>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kFriends = 2500;
constexpr int kSections = 100;
constexpr int kRefreshFriends = 2000;
constexpr int kRefreshRounds = 5;
constexpr double kLoginTargetMs = 5000;
constexpr double kRefreshTargetMs = 500;
constexpr double kKeystrokeTargetMs = 50;
constexpr double kStillTargetMs = 5000;  // the same wait as the painted list
// The CPU time of the login to the still list: about 1.85 s measured on two cores, with a margin.
constexpr double kStillCpuTargetMs = 2200;
constexpr int kQuietMs = 1000;
constexpr long long kConnectionsTarget = 10;

// The process's CPU time so far (every thread), in ms.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Keeps the body of the last friend-list answer the bus delivered.
class ListAnswerWatch : public QObject
{
public:
    QByteArray last;

protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (base && base->GetMsgId() == kMsgCABGetContactLists && base->GetResult())
            last = base->GetBody();
    }
};

// Friend rows in the tree (every section; the black list, the stranger group and the built-in
// secretary, who is a friend of every account, left out).
int FriendRows(const KOVXU::FriendsListWidget& tab)
{
    int rows = 0;
    QStandardItemModel* model = tab.model();
    const QString secretary = CFriendMgr::SecretaryAccount();
    for (int g = 0; g < model->rowCount(); ++g) {
        QStandardItem* group = model->item(g);
        for (int r = 0; r < group->rowCount(); ++r) {
            const QStandardItem* row = group->child(r);
            if (row->data(RCS::kRoleItemType).toString() == RCS::kTypeFriend &&
                row->data(RCS::kRoleId).toString() != secretary)
                ++rows;
        }
    }
    return rows;
}

// Waits as the program's own event loop does, blocked until an event comes (a timer brings one
// every 10 ms to look at `done`), so that the wait itself adds next to nothing to the CPU time
// measured: a poll that wakes every fraction of a millisecond would be counted as the login's.
bool WaitBlocked(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits until the tree holds `friends` friend rows, then paints it; the time since `clock` began.
double UntilPainted(KOVXU::FriendsListWidget& tab, int friends, const QElapsedTimer& clock, int timeoutMs,
                    const bool* failed = nullptr)
{
    if (!WaitBlocked([&] { return FriendRows(tab) == friends || (failed && *failed); }, timeoutMs) ||
        FriendRows(tab) != friends)
        return -1;
    tab.mContactTreeView->viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// The answer cut to its first `count` friend profiles, with new version stamps.
QByteArray CutAnswer(const QByteArray& body, int count, int round)
{
    Msg_CAB2APP_GetContactLists answer;
    ObjectFromByteStream(body.constData(), body.size(), &answer);
    answer.FPs = answer.FPs.mid(0, count);
    QSet<QString> kept;
    for (const AddingFriendInfo& p : answer.FPs)
        kept.insert(p.ID);
    for (ContactListItem& list : answer.LMs) {
        QStringList ids, accounts;
        for (int i = 0; i < list.FriendIDs.size(); ++i) {
            if (!kept.contains(list.FriendIDs[i]))
                continue;
            ids << list.FriendIDs[i];
            accounts << list.FriendAccounts.value(i);
        }
        list.FriendIDs = ids;
        list.FriendAccounts = accounts;
    }
    answer.T = QString::number(answer.T.toLongLong() + round);
    answer.LV = QString::number(answer.LV.toLongLong() + round);
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(answer, &bytes, &length);
    const QByteArray out(bytes, length);
    delete[] bytes;
    return out;
}

struct Figures
{
    std::vector<double> ms;
    double Median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? -1 : ms[ms.size() / 2];
    }
    double Worst() const { return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A figure beside its target, and beside its reference when it has one (the login road, with its
// servers, has none).
void Line(const char* what, double ms, double target, double reference = -1)
{
    std::printf("  %-44s %9.1f ms   target < %6.0f ms   %-6s", what, ms, target,
                ms >= 0 && ms < target ? "met" : "MISSED");
    if (reference > 0)
        std::printf(" reference %7.1f ms, ratio %.1f", reference, ms / reference);
    std::printf("\n");
}

// The tree's sections and their rows' texts, as shown.
QVector<QPair<QString, QStringList>> Shown(QAbstractItemModel* model)
{
    QVector<QPair<QString, QStringList>> out;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex section = model->index(r, 0);
        QStringList names;
        for (int c = 0; c < model->rowCount(section); ++c)
            names << model->index(c, 0, section).data().toString();
        out.append({section.data().toString(), names});
    }
    return out;
}

// The display floor of a tree refresh: a plain tree widget filled with the same rows and painted.
double ReferenceTree(const QVector<QPair<QString, QStringList>>& shown)
{
    QTreeWidget tree;
    tree.resize(280, 640);
    tree.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (const auto& [section, names] : shown) {
        auto* item = new QTreeWidgetItem(&tree, QStringList{section});
        for (const QString& name : names)
            new QTreeWidgetItem(item, QStringList{name});
        item->setExpanded(true);
    }
    tree.repaint();
    return clock.nsecsElapsed() / 1e6;
}

// The floor of a keystroke: the names filtered by a proxy model into a painted list; the median.
double ReferenceKeystroke(const QStringList& names, const QStringList& typed)
{
    QStringListModel model(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView view;
    view.setModel(&proxy);
    view.resize(280, 640);
    view.show();
    QCoreApplication::processEvents();
    Figures keys;
    for (const QString& text : typed) {
        for (int n = 1; n <= text.size(); ++n) {
            QElapsedTimer each;
            each.start();
            proxy.setFilterFixedString(text.left(n));
            view.repaint();
            keys.ms.push_back(each.nsecsElapsed() / 1e6);
        }
    }
    return keys.Median();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;
    // The saved accounts and the per-account login lock live under the home folder: a home of the
    // benchmark's own keeps them away from the user's and from test runs.
    const QString root = tmp.path();
    QDir().mkpath(root + "/home");
    QDir().mkpath(root + "/data/Log");
    QDir().mkpath(root + "/bin/conf");
    QDir().mkpath(root + "/operator");
    setenv("HOME", (root + "/home").toLocal8Bit().constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");

    QApplication app(argc, argv);
    {
        QFile accounts(root + "/operator/accounts.json");
        accounts.open(QIODevice::WriteOnly);
        accounts.write(QStringLiteral(R"({"domain": "mirel.test", "accounts": [
  {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
   "displayName": "Alice", "friends": [], "generatedFriends": %1, "friendSections": %2}]}
)")
                           .arg(kFriends)
                           .arg(kSections)
                           .toUtf8());
    }
    QProcess op;
    op.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    op.start(mireltest::BinaryPath("bin/mirel-operator"), {"--data", root + "/operator"});
    QByteArray out;
    if (!op.waitForStarted(10000) || !mireltest::WaitFor(
                                         [&] {
                                             out += op.readAllStandardOutput();
                                             return out.contains("ready\n") ||
                                                    op.state() == QProcess::NotRunning;
                                         },
                                         60000)) {
        std::fprintf(stderr, "the operator did not start\n%s", out.constData());
        return 1;
    }
    QMap<QString, QString> printed;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            printed.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    WriteFile(root + "/bin/conf/config.ini",
              "[AASUrl]\nAASUrl=https://" + printed.value("auth").toUtf8() +
                  "\n[Tls]\nCaFile=" + printed.value("ca").toUtf8() +
                  "\n[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n[UserDataSet]\nUserDataPath=" +
                  (root + "/data/").toUtf8() + "\n");
    SetProgramDir(root + "/bin/");
    win::Registry::SetStorePath((root + "/registry.ini").toStdString());
    // The user data folder was chosen before main (the log holder asks for it), from the
    // configuration beside the benchmark's own file, which has none: the documents folder. It is
    // chosen again from the benchmark's configuration, or the account's database would be the one
    // there, shared with every earlier run, whose stored list version turns the server's answer
    // into an empty "unchanged".
    ResetUserDataRoot();
    if (GetUserDataRoot() != root + "/data/") {
        std::fprintf(stderr, "the user data folder is %s, not the benchmark's own\n",
                     qPrintable(GetUserDataRoot()));
        return 1;
    }
    Rcs::RcsClientApp::GetInstance()->MarkRunning();

    int code = 0;
    {
        mireltest::LocalChatlink chatlink;
        if (!chatlink.Start())
            return 1;
        ListAnswerWatch watch;
        KovEventMgr::GetInstance()->Attach(&watch);
        KOVXU::FriendsListWidget tab;
        tab.resize(280, 640);
        tab.show();
        // The program's own login manager (the one the current user and the tab ask), with the
        // friend manager wired in as the program's start-up does.
        FriendLoginHooks::Get().init = [](const QString& sysId) { CFriendMgr::GetInstance()->Init(sysId); };
        FriendLoginHooks::Get().requestFriendList = [] { CFriendMgr::GetInstance()->ReqToGetFriendsList(); };
        LoginManager& manager = *LoginManager::GetInstance();

        bool loginFailed = false;
        QObject::connect(&manager, &LoginManager::SigLoginResult,
                         [&](E_Login_Result result, const QString& text) {
                             if (result != E_LOGIN_SUCCESS) {
                                 loginFailed = true;
                                 std::fprintf(stderr, "login failed: %s\n", qPrintable(text));
                             }
                         });

        // Login to the painted tree of every friend, then on to the still list.
        QElapsedTimer clock;
        int faces = 0;
        qint64 lastFaceNs = 0;
        QObject::connect(CFaceManager::GetInstance(), &CFaceManager::SignalFacePath, [&] {
            ++faces;
            lastFaceNs = clock.nsecsElapsed();
        });
        const long long connectionsBefore = httpkit::ConnectionsOpened();
        const double cpuBefore = CpuMs();
        clock.start();
        const qint32 show = 7;
        manager.Login(QStringLiteral("alice"), QStringLiteral("alice-password"), &show);
        const double login = UntilPainted(tab, kFriends, clock, 120000, &loginFailed);
        double still = -1;
        if (login >= 0 && WaitBlocked(
                              [&] {
                                  const qint64 since = std::max<qint64>(lastFaceNs, qint64(login * 1e6));
                                  return clock.nsecsElapsed() - since > qint64(kQuietMs) * 1000000;
                              },
                              120000)) {
            tab.mContactTreeView->viewport()->repaint();
            still = std::max(login, lastFaceNs / 1e6);
        }
        const double stillCpu = CpuMs() - cpuBefore;
        const long long connections = httpkit::ConnectionsOpened() - connectionsBefore;
        const double referenceFull = ReferenceTree(Shown(tab.model()));
        const int sections = tab.model()->rowCount();

        // A changed list of 2,000 friends: once to drop the other 500, then measured each time.
        Figures refresh;
        const QByteArray full = watch.last;
        for (int round = 0; login >= 0 && !full.isEmpty() && round <= kRefreshRounds; ++round) {
            const QByteArray body = CutAnswer(full, kRefreshFriends, round + 1);
            QElapsedTimer each;
            each.start();
            QCoreApplication::postEvent(CFriendMgr::GetInstance(),
                                        new KovBaseEvent(kMsgCABGetContactLists, -1, body, true));
            QCoreApplication::sendPostedEvents(CFriendMgr::GetInstance());
            const double ms = UntilPainted(tab, kRefreshFriends, each, 20000);
            if (round > 0)
                refresh.ms.push_back(ms);
        }

        // The reference on the same rows: the tree as it shows the 2,000 friends now.
        const auto shown = Shown(tab.model());
        QStringList allNames;
        for (const auto& section : shown)
            allNames << section.second;
        const double referenceTree = ReferenceTree(shown);

        // The local search, one keystroke at a time: pinyin, initials, characters and user ids.
        Figures keys;
        const QStringList typed = {QStringLiteral("zhaowei"), QStringLiteral("LWF"), QStringLiteral("王芳娜"),
                                   QStringLiteral("friend012"), QStringLiteral("chen")};
        for (const QString& text : typed) {
            for (int n = 1; n <= text.size(); ++n) {
                QElapsedTimer each;
                each.start();
                tab.searchLocalLineEdit->setText(text.left(n));
                if (tab.searchList()->isVisible())
                    tab.searchList()->repaint();
                keys.ms.push_back(each.nsecsElapsed() / 1e6);
            }
            tab.searchLocalLineEdit->clear();
            QCoreApplication::processEvents();
        }

        const double referenceKey = ReferenceKeystroke(allNames, typed);
        std::printf("friends tab, %d friends in %d sections, against the local operator\n", kFriends,
                    kSections);
        if (login < 0) {
            std::fprintf(stderr,
                         "the tree never showed %d friends (it shows %d; the friend manager has %d)\n",
                         kFriends, FriendRows(tab), CFriendMgr::GetInstance()->GetFriendList().size());
            Msg_CAB2APP_GetContactLists answer;
            ObjectFromByteStream(full.constData(), full.size(), &answer);
            std::fprintf(stderr,
                         "login state %d, friend-list answer: %d lists, %d profiles, T %s, LV %s, code %s\n",
                         manager.GetLoginState(), answer.LMs.size(), answer.FPs.size(), qPrintable(answer.T),
                         qPrintable(answer.LV), qPrintable(answer.resultCode));
            code = 1;
        }
        std::printf("  tree rows at the top level: %d (sections, black list, strangers)\n", sections);
        std::printf(
            "  reference: a plain tree widget of the same %d rows filled and painted, a proxy filter\n",
            int(allNames.size()));
        Line("login to the painted friend list", login, kLoginTargetMs);
        Line("login to the still friend list", still, kStillTargetMs, referenceFull);
        Line("  its CPU time (this process, every thread)", stillCpu, kStillCpuTargetMs);
        std::printf("  %-44s %9d      (the last at %.0f ms)\n", "  pictures that came", faces,
                    lastFaceNs / 1e6);
        std::printf("  %-44s %9lld      target <= %5lld      %s\n", "  connections its HTTP requests opened",
                    connections, kConnectionsTarget, connections <= kConnectionsTarget ? "met" : "MISSED");
        Line("refresh of 2,000 friends to painted (median)", refresh.Median(), kRefreshTargetMs,
             referenceTree);
        Line("refresh of 2,000 friends to painted (worst)", refresh.Worst(), kRefreshTargetMs, referenceTree);
        Line("local search, one keystroke (median)", keys.Median(), kKeystrokeTargetMs, referenceKey);
        Line("local search, one keystroke (worst)", keys.Worst(), kKeystrokeTargetMs, referenceKey);
        if (refresh.ms.empty() || refresh.Worst() < 0 || still < 0)
            code = 1;

        manager.Logout();
        mireltest::WaitFor([&] { return manager.GetLoginState() == LoginManager::kOffline; }, 20000);
        KovEventMgr::GetInstance()->Detach(&watch);
        manager.StopClients();
        chatlink.Stop();
    }
    op.terminate();
    op.waitForFinished(10000);
    return code;
}
