// Opening a chat window with 1,000 messages waiting: the group chat window with 1,000 unread
// messages of its group against the one-to-one chat window given the same 1,000 messages before
// its first show, each timed from construction until the last message is in the view, with the
// longest stretch the GUI thread went without handling a timer (a blocking wait shows there).
#include "bench/msgview/ChatWindowOpenBench.h"

#include "client/UI/Chat/ChatWindowServices.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "client/UI/Group/GroupChatWindowServices.h"
#include "client/UI/Group/KovChatGroupDlg.h"
#include "tests/client/UI/common/GroupWindowServicesForTests.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>
#include <QtWebKitWidgets/QWebView>

#include <algorithm>
#include <functional>

namespace {

// Both cases use this count, so the ids run from m0 to m999 and the wait in each case ends on
// m999.
constexpr int kMessages = 1000;

// Builds the list in sending order, so last() is the message each case waits for. The group flag
// changes only the kind and the partners; ids, bodies and times are the same in both lists, which
// keeps the two windows comparable.
QList<CMessage> Messages(bool group)
{
    QList<CMessage> messages;
    for (int i = 0; i < kMessages; ++i) {
        CMessage m;
        m.m_strMsgID = QStringLiteral("m%1").arg(i);
        // A single arg() fills both %1 marks, so message 7 has 7 in its text and at the end of its
        // link, and no two bodies are alike.
        m.m_strBody = QStringLiteral("message %1 of the evening [smile] www.example.com/%1").arg(i);
        // One second apart: i = 999 gives minute 999 / 60 % 60 = 16 and second 999 % 60 = 39, so
        // 18:16:39. The hour is fixed, so times would repeat from message 3600 on.
        m.m_strTime = QStringLiteral("2026-12-01 18:%1:%2:000")
                          .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0'));
        m.m_iMsgContentType = 1;
        m.m_bNewArrival = false;
        if (group) {
            // The group id "club" stands on both the sender and the receiving user, and must stay
            // the id that BM_OpenGroup gives its window.
            m.m_eType = MessageKind_Group;
            m.m_fromMessagePartner =
                CMessagePartner(QStringLiteral("lina"), Partner_GroupMember, QStringLiteral("club"));
            CMessagePartner own(QStringLiteral("wangfang"), Partner_User);
            own.SetGroupID(QStringLiteral("club"));
            m.m_toMessagePartner = own;
        } else {
            // The sender must stay the peer that BM_OpenOneToOne names in setTitleData() and
            // appendRecvMessage().
            m.m_fromMessagePartner = CMessagePartner(QStringLiteral("lina"), Partner_User);
        }
        messages.append(m);
    }
    return messages;
}

// The one-to-one window's answers of a signed-in user and an online friend; nothing is sent.
class BenchChatServices : public KOVXU::ChatWindowServices
{
public:
    QString MyUserId() override { return QStringLiteral("wangfang"); }
    QString MyShowName() override { return QStringLiteral("wangfang"); }
    QString MyDisplayName() override { return QStringLiteral("wangfang"); }
    QString MyPhotoUrl() override { return QString(); }
    QString MySignature() override { return QString(); }
    QString MyFacePath() override { return QString(); }
    // The same value as the two peer queries below give, so the user and the friend have equal
    // status.
    int MyStatus() override { return 7; }
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    bool PeerPresence(const QString&, int& status) override
    {
        status = 7;
        return true;
    }
    bool IsFriend(const QString&) override { return true; }
    bool PeerSummaryStatus(const QString&, int& status) override
    {
        status = 7;
        return true;
    }
    QString PeerHeadPath(const QString&) override { return QString(); }
    bool HasBlackList() override { return true; }
    bool IsBlacklisted(const QString&) override { return false; }
    bool IsSecretary(const QString&) override { return false; }
    int SendOneToOneMessage(const MessageSendMsgRequest&) override { return 0; }
    void SendMessageReport(const CMessage&, const QString&) override {}
    void AddPendingReport(const CMessage&, const QString&) override {}
    bool IsInPeerList(const QString&) override { return false; }
    void ReleasePeerReports(const QString&) override {}
    void RemovePeer(const QString&) override {}
    void ResendMessage(const QString&, const QString&, const QString&) override {}
    // Reports failure and leaves the message argument untouched.
    int GetMessageByIndex(const CMessageIndex&, CMessage&) override { return -1; }
    bool SaveNotice(const QString&, const QString&, int, bool) override { return true; }
    bool AutoReplyOnAway() override { return false; }
    QString AutoReplyContent() override { return QString(); }
    bool MediaBusy() override { return false; }
    void ClaimMedia(MediaObserver*, int) override {}
    bool OpenLocalFile(const QString&) override { return false; }
    bool ShowInFolder(const QString&) override { return false; }
    void ShowTip(QWidget*, const QString&, const QString&, int) override {}
    void ShowMessage(QWidget*, const QString&, const QString&, int) override {}
    // Answers yes at once; no answer in this class waits for a person, which would otherwise count
    // as opening time.
    bool Ask(QWidget*, const QString&, const QString&) override { return true; }
};

// The group window's answers: a member of the group with the 1,000 messages unread; nothing is sent.
class BenchGroupServices : public KOVXU::ForwardingGroupChatServices
{
public:
    QString MyUserId() override { return QStringLiteral("wangfang"); }
    bool IsOffline() override { return false; }
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    int MyAffiliation(const QString&) override { return 1; }
    int GroupType(const QString&) override { return 2; }
    QString GroupName(const QString&) override { return QStringLiteral("Club"); }
    // The user id serves as the name, so no member list is needed.
    QString MemberDisplayName(const QString&, const QString& userId) override { return userId; }
    int OnlineMembers(const QString&) override { return 2; }
    int TotalMembers(const QString&) override { return 2; }
    int MsgPolicy(const QString&) override { return 2; }
    // Gives the full list for whichever group is asked, on every call. QList shares its data, so
    // returning it by value does not copy 1,000 messages within the timed part.
    QList<CMessage> UnreadMessages(const QString&) override { return unread; }
    // Leaves the list as it is, so the window of the next iteration finds the same messages unread
    // again.
    void MarkRead(const QString&) override {}

    // Must be filled before a window opens; BM_OpenGroup also takes the id it waits for from here.
    QList<CMessage> unread;
};

// Looks for the element with id "msg_" plus the message id, such as msg_m999, in the page's main
// frame. True means that the element is in the document, not that it has been painted.
bool Shown(QWebView* view, const QString& lastId)
{
    return view->page()->mainFrame()->findFirstElement(QStringLiteral("#msg_") + lastId).isNull() == false;
}

// Opens a window from the event loop (open()), runs the loop until done() (or 60 s), and gives
// the longest gap between two turns of a 1 ms timer meanwhile: a blocking wait shows there.
qint64 OpenAndRunUntil(const std::function<void()>& open, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Starts at the clock's zero, so the time before the first beat counts as a gap too.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(1);
    // The timer can fire only when the GUI thread gets back to its events. With beats at 10 ms and
    // then at 250 ms, the gap is 240 ms.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    bool opened = false;
    // Runs open() from inside processEvents(), after the beat has started, so that time blocked in
    // building the window is measured too.
    QTimer::singleShot(0, [&] {
        open();
        opened = true;
    });
    // done() uses the window pointer, which is null until open() has run, so opened must be tested
    // first. The limit is looked at only between turns, so one long blocking call can run past 60
    // s. The cost of done() itself falls into the measured gaps.
    while ((!opened || !done()) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The loop can end before another beat fires. With the last beat at 300 ms and the end at 340
    // ms, these 40 ms would otherwise be lost.
    longest = std::max(longest, clock.elapsed() - last);
    return longest;
}

void BM_OpenOneToOne(benchmark::State& state)
{
    BenchChatServices services;
    KOVXU::ChatWindowServices::setInstance(&services);
    // Built once outside the loop, so making the messages is not timed.
    const QList<CMessage> messages = Messages(false);
    qint64 longest = 0;
    for (auto _ : state) {
        KOVXU::KovChatDlg* window = nullptr;
        longest = std::max(longest, OpenAndRunUntil(
                                        [&] {
                                            window = new KOVXU::KovChatDlg(nullptr);
                                            window->setTitleData({QStringLiteral("lina"), QString(),
                                                                  QStringLiteral("lina"), QString()});
                                            for (const CMessage& m : messages)
                                                window->appendRecvMessage(m, QStringLiteral("lina"));
                                            window->show();
                                        },
                                        [&] {
                                            // The cheap flag comes first; the page is searched
                                            // only once the window has been shown.
                                            return window->hasBeenShown() &&
                                                   Shown(window->msgWidget->msgListWidget->webView,
                                                         messages.last().m_strMsgID);
                                        }));
        // Closing and deleting the window is kept out of the measured time.
        state.PauseTiming();
        window->ForceClose();
        window->close();
        // processEvents() called outside a running event loop does not carry out deleteLater().
        // Sending these events by hand deletes what the closing left pending, so that it does not
        // pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The worst gap over all iterations of this run, not a mean.
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
    uitest::InstallGroupWindowServices();
}

void BM_OpenGroup(benchmark::State& state)
{
    BenchChatServices chat;
    // The one-to-one answers are installed here as well, so both service interfaces answer from
    // the bench classes while the group window is open.
    KOVXU::ChatWindowServices::setInstance(&chat);
    BenchGroupServices services;
    services.unread = Messages(true);
    KOVXU::GroupChatWindowServices::setInstance(&services);
    const QString last = services.unread.last().m_strMsgID;
    qint64 longest = 0;
    for (auto _ : state) {
        KOVXU::KovChatGroupDlg* window = nullptr;
        longest =
            std::max(longest, OpenAndRunUntil(
                                  [&] {
                                      window = new KOVXU::KovChatGroupDlg(nullptr);
                                      window->setChatIdAndType(QStringLiteral("club"), 1);
                                      window->setChatID(QStringLiteral("club"));
                                      window->setFGroupID(QStringLiteral("club"));
                                      window->show();
                                  },
                                  [&] {
                                      // The last message in the page is not enough: the window's
                                      // queue must be empty too. Testing the queue before the page
                                      // also spares a page search on every turn while messages
                                      // still wait.
                                      return window->hasBeenShown() && window->queuedCount() == 0 &&
                                             Shown(window->xLeftChatWidget->msgListWidget->webView, last);
                                  }));
        state.PauseTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = static_cast<double>(longest);
    uitest::InstallGroupWindowServices();
}

}  // namespace

// Called by main after the application object exists and before the benchmarks are run.
void RegisterChatWindowOpenBenchmarks()
{
    // What the windows ask of the rest of the program beside the services each case installs over
    // them (and gives back after it): the program's own window services, an input of a user who
    // is online, and the message manager of a session that is not logged in.
    uitest::InstallGroupWindowServices();
    // main looks up both times by these exact names, so a renamed case must be renamed there too.
    // It divides the group time by the one-to-one time against a target of at most 1.5: 900 ms
    // against 600 ms is just at the limit.
    benchmark::RegisterBenchmark("chat/open1000", BM_OpenOneToOne)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("group/open1000", BM_OpenGroup)->Unit(benchmark::kMillisecond);
}
