// The feed manager's event handling: failures reach the windows as failures, the feed map's
// counters follow the pages, uploads of other requesters leave the publish state alone, and the
// manager frees only the contexts of its own kinds; the question whether the server still has a
// medium goes only to the operator's servers.
#include "client/api/FeedDataStream.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/UrlConfigMap.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/UploadService.h"
#include "client/services/OSE/OSEApi.h"
#include "client/services/OSE/OSEByteForm.h"
#include "operator/auth/HttpPeerServer.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <tuple>
#include <vector>

namespace {

// The arguments of every emission of a manager signal while it lives.
template <typename... Args>
class Calls
{
public:
    template <typename Signal>
    Calls(CFeedMgr* mgr, Signal signal)
    {
        m_connection = QObject::connect(mgr, signal, [this](Args... args) { m_calls.emplace_back(args...); });
    }
    ~Calls() { QObject::disconnect(m_connection); }
    int size() const { return static_cast<int>(m_calls.size()); }
    const std::tuple<std::decay_t<Args>...>& operator[](int i) const { return m_calls.at(i); }
    void clear() { m_calls.clear(); }

private:
    std::vector<std::tuple<std::decay_t<Args>...>> m_calls;
    QMetaObject::Connection m_connection;
};

class FeedMgrTest : public friendtest::FriendFixture
{
protected:
    CFeedMgr* mgr = CFeedMgr::GetInstance();

    void Deliver(qint32 msgId, const QByteArray& body, bool ok = true)
    {
        KovBaseEvent event(msgId, 1001, body, ok);
        QCoreApplication::sendEvent(mgr, &event);
    }

    static FeedRecvFeedInfo Repost(const QString& id, const QString& originId, int originCount)
    {
        FeedRecvFeedInfo r;
        r.m_strFeedId = id;
        r.m_strSndUsr = QStringLiteral("friend");
        r.m_strFeedType = QStringLiteral("2");
        r.m_strText = QStringLiteral("look");
        r.m_originFeed.m_strFeedId = originId;
        r.m_originFeed.m_strSndUsr = QStringLiteral("other");
        r.m_originFeed.m_strFwdCount = QString::number(originCount);
        return r;
    }

    void Page(const QList<FeedRecvFeedInfo>& feeds, const QString& length)
    {
        FeedGetRecvFeedResponse page;
        page.m_strResultCode = QStringLiteral("0");
        page.m_strListLength = length;
        page.m_list = feeds;
        Deliver(FEED_GET_RECV_FEED_RES, OSE::BytesOf(page));
    }

    int ForwardCount(const QString& id)
    {
        CFeedData data;
        mgr->GetFeedByID(id, data);
        return data.GetFwdCount();
    }
};

}  // namespace

TEST_F(FeedMgrTest, RefusedRepostsAndCommentsReachTheWindowsAsFailures)
{
    const struct
    {
        bool ok;
        const char* code;
        const char* id;
        int expected;
    } cases[] = {
        {false, "", "", -1},   // no answer at all
        {true, "", "f1", -1},  // no result code
        {true, "0", "", -1},   // success without the new id
        {true, "7", "f1", 7},  // the server's own code
    };
    Calls<int, const CFeed&> reposts(mgr, &CFeedMgr::signal_ForwardResponse);
    Calls<int, const CFeedCmnt&> comments(mgr, &CFeedMgr::signal_CommentResponse);
    for (const auto& c : cases) {
        FeedRepostFeedResponse repost;
        repost.m_strResultCode = QString::fromLatin1(c.code);
        repost.m_strFeedId = QString::fromLatin1(c.id);
        Deliver(FEED_REPOST_RES, OSE::BytesOf(repost), c.ok);
        FeedSendFeedCommentResponse comment;
        comment.m_strResultCode = QString::fromLatin1(c.code);
        comment.m_strCmntId = QString::fromLatin1(c.id);
        Deliver(FEED_SEND_COMMENT_RES, OSE::BytesOf(comment), c.ok);
        ASSERT_EQ(reposts.size(), 1) << c.code;
        ASSERT_EQ(comments.size(), 1) << c.code;
        EXPECT_EQ(std::get<0>(reposts[0]), c.expected) << c.code << " " << c.id;
        EXPECT_EQ(std::get<0>(comments[0]), c.expected) << c.code << " " << c.id;
        EXPECT_TRUE(std::get<1>(comments[0]).GetCmntID().isEmpty());
        reposts.clear();
        comments.clear();
    }
}

// A deletion's answer names its feed from the request it answers, refused or unanswered too, so
// the list can tell that item.
TEST_F(FeedMgrTest, DeletionAnswersNameTheirFeedFromTheRequest)
{
    const struct
    {
        bool ok;
        const char* code;
        int expected;
    } cases[] = {{true, "0", 0}, {true, "1", 1}, {false, "", -1}};
    Calls<int, const QString&> answers(mgr, &CFeedMgr::signalDeleteFeedResponse);
    for (const auto& c : cases) {
        FeedDelSendFeedResponse answer;
        answer.m_strResultCode = QString::fromLatin1(c.code);
        answer.m_request.m_strFeedList = QStringLiteral("42,0");
        Deliver(FEED_DEL_SEND_FEED_RES, OSE::BytesOf(answer), c.ok);
        ASSERT_EQ(answers.size(), 1) << c.code;
        EXPECT_EQ(std::get<0>(answers[0]), c.expected) << c.code;
        EXPECT_EQ(std::get<1>(answers[0]), QStringLiteral("42")) << c.code;
        answers.clear();
    }
}

TEST_F(FeedMgrTest, PagesKeepFeedsAndRaiseRepostCountsOnlyUpwards)
{
    Calls<int, const CFeedList&> lists(mgr, &CFeedMgr::signalGetRecvFeedListResponse);
    Calls<bool> received(mgr, &CFeedMgr::signalRecvFeed);
    Calls<QString, int> counts(mgr, &CFeedMgr::signalFeedFwdCount);

    // An empty page says nothing, not even that a page came.
    Page({}, QStringLiteral("0"));
    EXPECT_EQ(lists.size(), 0);
    EXPECT_EQ(received.size(), 0);

    // A repost whose origin is new stores the origin with its count plus one.
    Page({Repost("pr1", "po1", 3)}, QStringLiteral("1"));
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_FALSE(std::get<0>(received[0]));
    EXPECT_EQ(ForwardCount("po1"), 4);
    EXPECT_EQ(counts.size(), 0);

    // A later count at least as big replaces it and is told; a smaller one is ignored.
    Page({Repost("pr2", "po1", 4)}, QStringLiteral("1"));
    EXPECT_EQ(ForwardCount("po1"), 4);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(std::get<0>(counts[0]), QStringLiteral("po1"));
    Page({Repost("pr3", "po1", 2)}, QStringLiteral("1"));
    EXPECT_EQ(ForwardCount("po1"), 4);
    EXPECT_EQ(counts.size(), 1);

    // A feed already mapped is not replaced by a later copy.
    FeedRecvFeedInfo again = Repost("pr1", "po1", 9);
    again.m_strText = QStringLiteral("changed");
    Page({again}, QStringLiteral("1"));
    CFeedData kept;
    mgr->GetFeedByID(QStringLiteral("pr1"), kept);
    EXPECT_EQ(kept.GetFeedContent(), QStringLiteral("look"));

    // A comment page sets the count the server gave, not the number delivered.
    FeedGetFeedCommentRspon comments;
    comments.m_strResultCode = QStringLiteral("0");
    comments.m_strListLength = QStringLiteral("12");
    comments.m_request.m_strFeedId = QStringLiteral("pr1");
    comments.m_list.append(FeedCommentEntry());
    Calls<int, const QString&, const CFeedCmntList&> commentPages(mgr,
                                                                  &CFeedMgr::signalGetFeedCommentResponse);
    Deliver(FEED_GET_COMMENT_RES, OSE::BytesOf(comments));
    ASSERT_EQ(commentPages.size(), 1);
    mgr->GetFeedByID(QStringLiteral("pr1"), kept);
    EXPECT_EQ(kept.GetCmntCount(), 12);
}

// A received message of the feed server's kind "im-fndbrdcst" (in the document chatlink hands
// over) says new feeds came; a chat message says nothing of feeds.
TEST_F(FeedMgrTest, AFriendsBroadcastNoticeSaysNewFeedsCame)
{
    Calls<bool> received(mgr, &CFeedMgr::signalRecvFeed);
    const auto notice = [](const char* type) {
        return QByteArray(
                   "<im><from>bob@mirel.test</from><to>alice@mirel.test</to><id>f1</id>"
                   "<message type=\"") +
               type +
               "\" to=\"alice@mirel.test\" id=\"f1\" from=\"bob@mirel.test\"><body>new</body></message></im>";
    };
    Deliver(0x4007, notice("chat"));
    EXPECT_EQ(received.size(), 0);
    Deliver(0x4007, notice("im-fndbrdcst"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(std::get<0>(received[0]));
}

TEST_F(FeedMgrTest, UploadResultsOfOtherRequestersLeaveThePublishAlone)
{
    Calls<eLum::EM_SENDS_STATU> states(mgr, &CFeedMgr::sig_ChangeSendState);
    UploadFileResultInfo chat;
    chat.m_context = TransferContext{3, 0};
    chat.m_result = UploadFileResult_Failure;
    Deliver(CUploadService::kResultEvent, OSE::BytesOf(chat));
    EXPECT_EQ(states.size(), 0);

    // A failed upload of a pending publish ends it (its record is freed, which the sanitizer
    // builds check) with state 3.
    UploadFileResultInfo failed;
    failed.m_context = TransferContext::Make(kFeedPublishUploadKind, new FeedPublishFeedInfo);
    failed.m_result = UploadFileResult_Failure;
    Deliver(CUploadService::kResultEvent, OSE::BytesOf(failed));
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(std::get<0>(states[0]), eLum::SENDS_FAILED);

    // An event without a result at all fails the publish as well.
    Deliver(CUploadService::kResultEvent, QByteArray(), false);
    EXPECT_EQ(states.size(), 2);

    // A publish whose picture is not on disk fails before anything is uploaded.
    CMultiMediaInfo media;
    media.m_eType = MultiMedia_Image;
    media.m_strSrcFile = QStringLiteral("/nonexistent/picture.png");
    mgr->PublishFeed(QStringLiteral("text"), media);
    EXPECT_EQ(states.size(), 3);
}

TEST_F(FeedMgrTest, DownloadResultsOfBothFeedKindsCarryAFeedAndNameIt)
{
    Calls<const DownloadFileResult&, const QString&, const qint32&, const QString&, bool> downloads(
        mgr, &CFeedMgr::signalFeedDownloadEvent);
    for (const qint32 kind : {kFeedMediaDownloadKind, kFeedThumbnailDownloadKind, 12}) {
        auto* feed = new CFeed;
        feed->OwnPart().feedID = QStringLiteral("dl%1").arg(kind);
        DownloadFileResultInfo info;
        info.m_context = TransferContext::Make(kind, feed);
        info.m_result = DownloadFileResult_Success;
        info.m_strLocalPath = QStringLiteral("/x");
        Deliver(CDownloadService::kResultEvent, OSE::BytesOf(info));
        if (kind == 12)
            delete feed;  // not the manager's kind: it neither reports nor frees it
    }
    ASSERT_EQ(downloads.size(), 2);
    EXPECT_EQ(std::get<1>(downloads[0]), QStringLiteral("dl11"));
    EXPECT_FALSE(std::get<4>(downloads[0]));
    EXPECT_EQ(std::get<1>(downloads[1]), QStringLiteral("dl16"));
    EXPECT_TRUE(std::get<4>(downloads[1]));
}

TEST_F(FeedMgrTest, MediaDownloadsChooseTheirPartTypeAndPlace)
{
    // A repost of a video: the origin's thumbnail with type 2 into the snapshot folder.
    FeedRecvFeedInfo repost = Repost("mv1", "mvo1", 0);
    repost.m_originFeed.m_strVideo = QStringLiteral("http://h/get?fileid=clip.mp4");
    repost.m_originFeed.m_strThumbnail = QStringLiteral("http://h/get?fileid=thumb.jpg");
    CFeed feed;
    feed.toRecvFeed(repost);
    QString url;
    int type = -1;
    const QString local = feed.MediaDownloadTarget(&url, &type);
    EXPECT_EQ(url, repost.m_originFeed.m_strThumbnail);
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(local.endsWith(QStringLiteral("/mvo1.jpg"))) << local.toStdString();
    EXPECT_TRUE(IsInUserDataFolder(local));

    // A picture of its own: type 0 into the picture folder; an unsafe id names no file.
    FeedRecvFeedInfo picture;
    picture.m_strFeedId = QStringLiteral("mp1");
    picture.m_strFeedType = QStringLiteral("1");
    picture.m_strImage = QStringLiteral("http://h/get?fileid=p.png");
    CFeed own;
    own.toRecvFeed(picture);
    EXPECT_TRUE(own.MediaDownloadTarget(&url, &type).endsWith(QStringLiteral("/Image/mp1.png")));
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(own.IsMultiMediaFileNeedDownload());
    picture.m_strFeedId = QStringLiteral("../../up");
    CFeed unsafe;
    unsafe.toRecvFeed(picture);
    EXPECT_TRUE(unsafe.MediaDownloadTarget(&url, &type).isEmpty());
    EXPECT_FALSE(unsafe.IsMultiMediaFileNeedDownload());

    // Any other feed type fetches nothing; a feed without media needs nothing.
    CFeed other = own;
    other.OwnPart().feedType = 3;
    EXPECT_TRUE(other.MediaDownloadTarget(&url, &type).isEmpty());
    EXPECT_FALSE(CFeed().IsMultiMediaFileNeedDownload());
}

// The medium's address comes from the feed's author; the question carries the account's
// authorisation, so a server the operator did not name is never asked and the medium counts as gone.
TEST_F(FeedMgrTest, OnlyTheOperatorsServersAreAskedWhetherTheyStillHaveAMedium)
{
    const auto found = [](const mirelpeers::HttpPeerRequest&) {
        mirelpeers::HttpPeerAnswer answer;
        answer.body = "x";
        return answer;
    };
    mirelpeers::HttpPeerServer named, elsewhere;
    ASSERT_TRUE(named.Start(found));
    ASSERT_TRUE(elsewhere.Start(found));
    UrlConfigMap::GetInstance().Replace({{QStringLiteral("rifurl"), named.BaseUrl() + QStringLiteral("/")}});
    ASSERT_EQ(OSE_Init(named.BaseUrl() + QStringLiteral("/")), 0);
    struct Case
    {
        QString url;
        bool asked;
    } cases[] = {
        {named.BaseUrl() + QStringLiteral("/get?fileid=a.png"), true},
        {elsewhere.BaseUrl() + QStringLiteral("/get?fileid=b.png"), false},
        {QString(named.BaseUrl()).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")) +
             QStringLiteral("/get?fileid=c.png"),
         false},
    };
    for (const Case& c : cases) {
        const size_t before = named.Requests().size();
        FeedRecvFeedInfo picture;
        picture.m_strFeedId = QStringLiteral("q1");
        picture.m_strFeedType = QStringLiteral("1");
        picture.m_strImage = c.url;
        CFeed feed;
        feed.toRecvFeed(picture);
        EXPECT_EQ(feed.IsMediaFileInSvr(), c.asked) << c.url.toStdString();
        EXPECT_EQ(named.Requests().size(), before + (c.asked ? 1 : 0)) << c.url.toStdString();
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
    OSE_Uninit();
    UrlConfigMap::GetInstance().Replace({});
}
