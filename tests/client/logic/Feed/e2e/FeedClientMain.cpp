// mirel_feed_client: one account of the local operator with the program's login road and wiring,
// the friend manager and the feed records, in a process of its own, driven over its standard
// streams by the feed end-to-end tests. Feed requests go through the feed-and-settings worker.
//
//   mirel_feed_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "publish TEXT", "picture URL TEXT", "repost FEEDID TEXT", "comment FEEDID OWNER TEXT",
//        "received" (the received page), "comments FEEDID", "reject 1|0", "queryreject",
//        "delete FEEDID", "save" (the last received page into the user database, read back),
//        through the feed manager: "mgrpicture FILE TEXT" (upload, then publish), "mgrpage" (the
//        first page), "mgrcomment FEEDID OWNER TEXT"; "quit"
//   out: "login OK|FAILED text", "published ID", "reposted ID", "commented ID", "page N" and one
//        "feed ..." line per feed, "comment ID|USER|NAME|TEXT" lines after "cmntpage N",
//        "config CODE", "reject CODE FLAG", "deleted RESULT CODE FEEDLIST", "saved N SAME|DIFF";
//        from the feed manager: "state N", "mgrpublished CODE ID", "mgrpage CODE N" and one
//        "mgrfeed ID|CMNTCOUNT|MEDIAFILE" line per feed, "download RESULT ID TYPE THUMB FILE",
//        "mgrcommented CODE ID", "cmntcount ID N"
//   microblog: in "mbbind USER PASSWORD" (through the program's bind-dialog services),
//        "mbtext PIECE|PIECE|..." (one text post of several pieces), "mbpicture FILE TEXT",
//        "mbplats" (the platform list of the session, asked again); out
//        "mbplats ID:STATE:BOUND:ACCOUNT ...",
//        "mbbound 0|1", "mbneedbind", "mbsent 0|1" (the feed manager's signals)
#include "client/UI/Dialog/BindServices.h"
#include "client/api/FeedDataStream.h"
#include "client/app/ProgramWiring.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/core/RcsLogHolder.h"
#include "client/core/log/LogOne.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "client/services/Microblog/MicroblogServer.h"
#include "client/services/Microblog/MicroblogWork.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSEByteForm.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

namespace {

// Prints one output line as UTF-8. The text goes through a "%s" format, so a percent sign in feed
// text is printed as it is and not read as a conversion.
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Standard output is block-buffered when it is a pipe. Without the flush, a parent process
    // waiting for this line would not see it until the buffer filled or the process ended.
    std::fflush(stdout);
}

// Login steps that touch friends go to the CFriendMgr singleton; whatever is not overridden here
// stays with DefaultLoginServices. ShutDownHost reports success without stopping anything.
class FeedClientServices : public DefaultLoginServices
{
public:
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

// The page that "save" works on. BusWatch replaces it whole when a received-page answer arrives;
// pages from the feed manager do not touch it. Before the first answer it is empty, so "save" then
// reports 0 feeds and SAME.
CFeedList g_lastPage;

// Joins fifteen fields with '|'. Their order is a contract: Stored() cuts out index 3 (the time),
// and the tests pick fields by position, for example 4 for the content and 10 and 11 for the media
// type and UUID. The positions hold as long as no field contains a '|' itself, so add new fields
// at the end.
QString Describe(const CFeedData& d)
{
    const CMultiMediaInfo& m = d.GetMedia();
    return QStringList{d.feedID,
                       d.publishUserID,
                       d.publishUserName,
                       d.feedTime,
                       d.feedContent,
                       QString::number(d.feedType),
                       d.originFeedID,
                       QString::number(d.fwdCount),
                       QString::number(d.cmntCount),
                       QString::number(d.channel),
                       QString::number(m.m_eType),
                       m.m_strUUID,
                       m.m_strSrcFile,
                       m.m_strUrl,
                       QString::number(m.m_iPlayTime)}
        .join(QLatin1Char('|'));
}

// The own part comes before " <- " and the origin part after it. The arrow is printed for feeds
// that are not reposts too, with whatever their origin part holds.
QString Describe(const CFeed& f)
{
    return Describe(f.GetOwnPart()) + QStringLiteral(" <- ") + Describe(f.GetOriginPart());
}

// Turns the answers that arrive on the event bus into output lines. Qt hands posted custom events
// to customEvent, so the object must be attached to KovEventMgr, and the event loop must run,
// before anything is printed.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        // Other custom events can reach a QObject as well; the cast yields null for them and they
        // are ignored.
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base)
            return;
        const QByteArray body = base->GetBody();
        // The message id decides which record type the body is read as, so an id and its RecordOf
        // type must be changed together.
        switch (base->GetMsgId()) {
            case FEED_PUBLISH_RES:
                Say(QStringLiteral("published ") + OSE::RecordOf<FeedPublishFeedResponse>(body).m_strFeedId);
                break;
            case FEED_REPOST_RES:
                Say(QStringLiteral("reposted ") + OSE::RecordOf<FeedRepostFeedResponse>(body).m_strFeedId);
                break;
            case FEED_SEND_COMMENT_RES:
                Say(QStringLiteral("commented ") +
                    OSE::RecordOf<FeedSendFeedCommentResponse>(body).m_strCmntId);
                break;
            case FEED_GET_RECV_FEED_RES: {
                const auto page = OSE::RecordOf<FeedGetRecvFeedResponse>(body);
                // Cleared first, so the list holds one page and does not grow with repeated
                // requests.
                g_lastPage.clear();
                for (const FeedRecvFeedInfo& entry : page.m_list) {
                    CFeed feed;
                    feed.toRecvFeed(entry);
                    g_lastPage.append(feed);
                }
                // The count goes out before the feed lines, so the reader knows how many "feed"
                // lines to take.
                Say(QStringLiteral("page %1").arg(g_lastPage.size()));
                for (const CFeed& feed : g_lastPage)
                    Say(QStringLiteral("feed ") + Describe(feed));
                break;
            }
            case FEED_GET_COMMENT_RES: {
                const auto page = OSE::RecordOf<FeedGetFeedCommentRspon>(body);
                // Same shape as the feed page, count first and then the entries, but comments are
                // printed straight away and not kept.
                Say(QStringLiteral("cmntpage %1").arg(page.m_list.size()));
                for (const FeedCommentEntry& entry : page.m_list) {
                    CFeedCmnt c;
                    c.ConvertFrom(entry);
                    Say(QStringLiteral("comment ") +
                        QStringList{c.GetCmntID(), c.GetCmntUsrID(), c.GetCmntUserName(), c.GetCmntDesc()}
                            .join('|'));
                }
                break;
            }
            case FEED_SET_RECV_CONFIG_RES:
                Say(QStringLiteral("config ") +
                    OSE::RecordOf<FeedSetRecvConfigResponse>(body).m_strResultCode);
                break;
            case FEED_QUERY_RECV_CONFIG_RES: {
                const auto r = OSE::RecordOf<FeedQueryRecvConfigRes>(body);
                Say(QStringLiteral("reject %1 %2").arg(r.m_strResultCode, r.m_strRejectFlag));
                break;
            }
            case FEED_DEL_SEND_FEED_RES: {
                const auto r = OSE::RecordOf<FeedDelSendFeedResponse>(body);
                // The event's own result and the code in the record are separate values. The tests
                // expect "deleted 1 1 ID" for a feed of someone else and "deleted 1 0 ID" for an
                // own feed. The feed list is taken from the request carried inside the response.
                Say(QStringLiteral("deleted %1 %2 %3")
                        .arg(base->GetResult() ? 1 : 0)
                        .arg(r.m_strResultCode, r.m_request.m_strFeedList));
                break;
            }
            default:
                break;
        }
    }
};

// The parts of a feed that its stored rows keep whichever feed stored them first: all but the time
// (the origin part of a repost carries the client's time of the conversion).
QString Stored(const CFeedData& d)
{
    // Sections 0 to 2 and 4 onward are kept, which drops index 3. "12|al|Al|10:00|hi|1" would
    // become "12|al|Al|hi|1".
    return Describe(d).section(QLatin1Char('|'), 0, 2) + QLatin1Char('|') +
           Describe(d).section(QLatin1Char('|'), 4);
}

// Saves the last page, oldest first as it reached the user, and reads every feed back from the
// user database: the feeds whole, the origins of reposts with their media rows.
void SaveAndReadBack()
{
    // Stays true until some step fails. A failure does not end the loops, so the remaining feeds
    // are still saved and compared.
    bool same = true;
    for (int i = g_lastPage.size() - 1; i >= 0; --i)
        if (g_lastPage[i].SaveToDB() != 0)
            same = false;
    for (const CFeed& feed : g_lastPage) {
        FeedRecord row;
        // A result other than 1 means the row was not read, so there is nothing to compare: the
        // feed counts as different and the loop moves on.
        if (DBBroadcast::DB_MSG_GetSingleFeedRecord(CUser::GetInstance()->GetSysID(),
                                                    feed.GetOwnPart().GetFeedID(), row) != 1) {
            same = false;
            continue;
        }
        CFeed back;
        back.ConvertFromDB(row);
        // A non-empty origin id marks a repost. For other feeds the origin part is left out of the
        // comparison.
        const bool reposts = !feed.GetOwnPart().GetOriginFeedID().isEmpty();
        // The own part must match in full, time included, while the origin is compared through
        // Stored(), without its time.
        const bool equal = Describe(back.GetOwnPart()) == Describe(feed.GetOwnPart()) &&
                           (!reposts || Stored(back.GetOriginPart()) == Stored(feed.GetOriginPart()));
        if (!equal) {
            Say(QStringLiteral("differs ") + Describe(feed) + QStringLiteral(" || ") + Describe(back));
            same = false;
        }
    }
    // Counts the rows of the whole user database, not just this page. If a picture arrives both as
    // a feed and as the origin of a repost, a page of three still has to give "rows 3"; a
    // duplicate row would raise the number.
    QList<FeedRecord> all;
    DBBroadcast::DB_MSG_GetFeedRecordList(CUser::GetInstance()->GetSysID(), all);
    Say(QStringLiteral("saved %1 %2 rows %3")
            .arg(g_lastPage.size())
            .arg(same ? "SAME" : "DIFF")
            .arg(all.size()));
}

// Callback for the platform list; the first argument is the listener tag and is not needed here.
// An unbound platform prints as "SINA_WEIBO:3:0:" with an empty account, a bound one as
// "SINA_WEIBO:1:1:alice-weibo".
void SayPlatforms(void*, eLum::MicroblogPlatList* list)
{
    QStringList platforms;
    for (int i = 0; i < list->Count(); ++i) {
        const eLum::ThirdMicroblogInfo* p = list->At(i);
        platforms << QStringLiteral("%1:%2:%3:%4")
                         .arg(p->weiboid)
                         .arg(p->GetBindState())
                         .arg(p->IsBind() ? 1 : 0)
                         .arg(p->mbaccount);
    }
    Say(QStringLiteral("mbplats ") + platforms.join(QLatin1Char(' ')));
}

// Runs one command line. Most branches start a request and end at the "ret" line, which reports
// how the request was taken; the real answer comes later through BusWatch or a feed manager
// signal. Branches that return early print no "ret" line.
void Run(const QString& line)
{
    // Runs of spaces collapse, so they do not survive in feed texts. Words are read with value(),
    // which gives an empty string past the end: a missing argument becomes an empty field, and an
    // empty line ends in "unknown".
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    const QString me = CUser::GetInstance()->GetUserID();
    const auto rest = [&](int from) { return words.mid(from).join(QLatin1Char(' ')); };
    qint32 ret = 0;
    if (command == QLatin1String("publish") || command == QLatin1String("picture")) {
        FeedPublishFeedInfo r;
        r.m_strSndUsr = me;
        r.m_strAppId = QStringLiteral("900000");
        const bool picture = command == QLatin1String("picture");
        // The two commands differ in class, image and where the text starts. "picture URL look
        // here" gives class 2, the image URL and the text "look here"; "publish look here" gives
        // class 1 and the same text.
        r.m_strFeedClass = picture ? QStringLiteral("2") : QStringLiteral("1");
        if (picture)
            r.m_strImage = words.value(1);
        r.m_strText = rest(picture ? 2 : 1);
        r.m_strNickName = CUser::GetInstance()->GetShowName();
        ret = OSE_PublishFeed(1000, r);
    } else if (command == QLatin1String("repost")) {
        FeedRepostFeedInfo r;
        r.m_strAccount = me;
        r.m_strFeedId = words.value(1);
        r.m_strSrc = QStringLiteral("0");
        r.m_strSndUsr = me;
        r.m_strText = rest(2);
        r.m_strNickName = CUser::GetInstance()->GetShowName();
        ret = OSE_RepostFeed(1000, r);
    } else if (command == QLatin1String("comment")) {
        FeedSendFeedComment r;
        r.m_strAccount = me;
        r.m_strFeedId = words.value(1);
        r.m_strSrc = QStringLiteral("0");
        // Holds the owner of the commented feed, taken from the command. In the publish and repost
        // requests the same field holds the logged-in account.
        r.m_strSndUsr = words.value(2);
        r.m_strText = rest(3);
        ret = OSE_SendFeedCommment(1000, r);
    } else if (command == QLatin1String("received")) {
        FeedGetRecvFeed r;
        r.m_strAccount = me;
        ret = OSE_GetRecvFeed(1000, r);
    } else if (command == QLatin1String("comments")) {
        FeedGetFeedComment r;
        r.m_strAccount = me;
        r.m_strFeedId = words.value(1);
        r.m_strSrc = QStringLiteral("0");
        r.m_strCount = QStringLiteral("20");
        ret = OSE_GetFeedCommment(1000, r);
    } else if (command == QLatin1String("reject")) {
        FeedSetRecvConfig r;
        r.m_strAccount = me;
        r.m_strRejectFlag = words.value(1);
        ret = OSE_SetFeedConfig(1000, r);
    } else if (command == QLatin1String("queryreject")) {
        FeedQueryRecvConfig r;
        r.m_strAccount = me;
        ret = OSE_QueryFeedConfig(1000, r);
    } else if (command == QLatin1String("delete")) {
        FeedDelSendFeed r;
        r.m_strAccount = me;
        r.m_strFeedList = words.value(1);
        ret = OSE_GetDelSendFeed(1000, r);
    } else if (command == QLatin1String("mgrpicture")) {
        CMultiMediaInfo media;
        media.m_eType = MultiMedia_Image;
        media.m_strSrcFile = words.value(1);
        // No result is taken here, so ret stays 0 and says nothing about the upload. The outcome
        // shows in the "state" and "mgrpublished" lines.
        CFeedMgr::GetInstance()->PublishFeed(rest(2), media);
    } else if (command == QLatin1String("mgrpage")) {
        CFeedMgr::GetInstance()->GetAllFeed(QString(), true);
    } else if (command == QLatin1String("mgrcomment")) {
        ret = CFeedMgr::GetInstance()->CommentFeed(words.value(1), words.value(2), rest(3));
    } else if (command == QLatin1String("mbbind")) {
        KOVXU::BindServices* services = KOVXU::BindServices::instance();
        // Both the service and the platform must be present; otherwise the command answers
        // "mbunavailable" and no "ret" line follows.
        if (!services->HasMicroblogService() ||
            !services->HasMicroblogPlatform(QStringLiteral("SINA_WEIBO"))) {
            Say(QStringLiteral("mbunavailable"));
            return;
        }
        // Set before the bind request goes out, so this mark cannot overwrite a state that the
        // request itself brings about.
        services->SetMicroblogBindState(QStringLiteral("SINA_WEIBO"), eLum::kMbBinding);
        services->BindThridPlatform(static_cast<int>(GetNextSequenceId()), QStringLiteral("SINA_WEIBO"),
                                    words.value(1), words.value(2));
    } else if (command == QLatin1String("mbtext")) {
        eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
        eLum::MicroblogWork* worker = eLum::MicroblogWorkInterface::GetWorker();
        if (!requester || !worker) {
            Say(QStringLiteral("mbunavailable"));
            return;
        }
        auto* request = new eLum::ReleaseMicroblog();
        // The pieces keep their order. Empty ones are kept as well: "a||b" adds three pieces, the
        // middle one empty.
        for (const QString& piece : rest(1).split(QLatin1Char('|')))
            request->AddText(piece);
        // Account and token are read from one snapshot, so they belong to the same login state.
        const KovAuthSnapshot credentials = worker->GetAuthSnapshot();
        request->SetKovAccount(credentials.userId);
        request->SetKovToken(credentials.token);
        // The request is complete before it is posted and is not used here afterwards. The tests
        // expect "ret 2" even when no account is bound, so the number does not tell whether the
        // post went through; "mbsent" or "mbneedbind" does.
        ret = requester->PostRequestToWorker(eLum::kMsgMbRelease, GetNextSequenceId(), request,
                                             "ReleaseServlet", 14);
    } else if (command == QLatin1String("mbpicture")) {
        eLum::MicroblogRequester* requester = eLum::MicroblogServer::GetInstance().GetRequester();
        // Without a requester this prints "ret -1", unlike "mbtext", which answers
        // "mbunavailable".
        ret = requester ? requester->ReleaseServletPic(GetNextSequenceId(), words.value(1), rest(2)) : -1;
    } else if (command == QLatin1String("mbplats")) {
        // The list of the running session, told of the answer to this query.
        static int listener = 0;
        // The address of the static serves as the listener tag and stays valid after this call
        // returns. The listener is set before the query goes out, so the answer cannot slip past
        // it. With no list the query is still sent, but nothing prints it.
        if (eLum::MicroblogPlatList* list = eLum::MicroblogServer::GetInstance().GetPlatList())
            list->SetFirstListener(&listener, &SayPlatforms);
        eLum::MicroblogServer::GetInstance().QueryPlatList();
    } else if (command == QLatin1String("save")) {
        // Runs to the end before returning and reports with its own "saved" line, so no "ret" line
        // follows.
        SaveAndReadBack();
        return;
    } else if (command == QLatin1String("quit")) {
        // Ends app.exec() in main, which then stops the clients and the chatlink.
        QCoreApplication::quit();
        return;
    } else {
        Say(QStringLiteral("unknown ") + command);
        return;
    }
    Say(QStringLiteral("ret %1").arg(ret));
}

}  // namespace

// Sets up folder, log, chatlink and bus, connects the signal printers, then starts the login and
// enters the event loop. Exits with 2 for wrong arguments, 1 when a setup step fails, and
// otherwise with the code of the event loop.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_feed_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    // Made absolute because the log path is built from it and should not depend on the working
    // directory.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Comes before the log is created, since the log file lies under this folder.
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    LogOne* log = CreateLog((root + "/data/Log/mirelTrace.log").toLocal8Bit().constData());
    if (!log)
        return 1;
    log->SetLevel(3);
    *RcsMessageLogHandle() = log;
    QCoreApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    BusWatch watch;
    // Attached before the login starts, so no answer on the bus is missed.
    KovEventMgr::GetInstance()->Attach(&watch);
    ProgramWiring wiring;
    FeedClientServices services;
    // Keeps a pointer to services. Locals are destroyed in reverse order, so services must stay
    // declared before the manager to outlive it.
    LoginManager manager(&services);
    // A failed login is only printed; the process keeps reading commands until "quit". With an
    // empty text the line ends in a space, and the tests compare against exactly "login OK ".
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });

    // The friend list in place: display names of friends come from it.
    QObject::connect(CFriendMgr::GetInstance(), &CFriendMgr::signalFriendListChanged, [] { Say("friends"); });
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    QObject::connect(feeds, &CFeedMgr::sig_ChangeSendState,
                     [](eLum::EM_SENDS_STATU state) { Say(QStringLiteral("state %1").arg(state)); });
    QObject::connect(feeds, &CFeedMgr::signalPublishFeedResponse, [](int code, const CFeed& feed) {
        Say(QStringLiteral("mgrpublished %1 %2").arg(code).arg(feed.GetOwnPart().GetFeedID()));
    });
    // Count first, then one line per feed. The media file printed last is the local path, which
    // the tests expect to see again in the later "download" line.
    QObject::connect(feeds, &CFeedMgr::signalGetRecvFeedListResponse, [](int code, const CFeedList& list) {
        Say(QStringLiteral("mgrpage %1 %2").arg(code).arg(list.size()));
        for (const CFeed& feed : list)
            Say(QStringLiteral("mgrfeed %1|%2|%3")
                    .arg(feed.GetOwnPart().GetFeedID())
                    .arg(feed.GetOwnPart().GetCmntCount())
                    .arg(feed.GetMediaFile()));
    });
    QObject::connect(feeds, &CFeedMgr::signalFeedDownloadEvent,
                     [](const DownloadFileResult& result, const QString& id, const qint32& type,
                        const QString& file, bool thumbnail) {
                         // The file goes last, although the signal passes it before the thumbnail
                         // flag: a path may contain spaces, and the reader takes everything after
                         // the fifth space as the path.
                         Say(QStringLiteral("download %1 %2 %3 %4 %5")
                                 .arg(result)
                                 .arg(id)
                                 .arg(type)
                                 .arg(thumbnail ? 1 : 0)
                                 .arg(file));
                     });
    QObject::connect(feeds, &CFeedMgr::signal_CommentResponse, [](int code, const CFeedCmnt& comment) {
        Say(QStringLiteral("mgrcommented %1 %2").arg(code).arg(comment.GetCmntID()));
    });
    QObject::connect(feeds, &CFeedMgr::signalFeedCmntCount, [](const QString& id, int count) {
        Say(QStringLiteral("cmntcount %1 %2").arg(id).arg(count));
    });
    QObject::connect(feeds, &CFeedMgr::sig_BindMicroblog,
                     [](bool ok) { Say(QStringLiteral("mbbound %1").arg(ok ? 1 : 0)); });
    QObject::connect(feeds, &CFeedMgr::sig_need_bindMicroblog, [] { Say(QStringLiteral("mbneedbind")); });
    // Prints 1 for SINA_SENT and 0 for any other state.
    QObject::connect(feeds, &CFeedMgr::sig_SinaSendState, [](eLum::EM_SINA_SEND_STATU state) {
        Say(QStringLiteral("mbsent %1").arg(state == eLum::SINA_SENT ? 1 : 0));
    });
    // Passed by address. As a local of main it stays valid for as long as the event loop runs.
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);
    // Must be a named object that lives through app.exec(); a temporary would be gone before the
    // first command. Nothing here holds commands back until the login is done, so the driver has
    // to wait for "login OK" and "friends" before sending any.
    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    // The reverse of the start order: the chatlink was up before the login began and goes down
    // after the clients have stopped.
    manager.StopClients();
    chatlink.Stop();
    return code;
}
