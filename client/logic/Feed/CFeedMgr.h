// The feed manager: a process-wide QObject on the GUI thread whose signals are the feed interface
// of the windows. It fills the feed requests and hands them to the feed-and-settings client,
// starts a publish with media by uploading the file (context kind 10, or 15 first for a video's
// own thumbnail), keeps the map of every feed seen, prunes the stored feeds, and turns the
// application events of the bus into map updates, file copies and signals.
//
// Transfer contexts carry one type per kind: kinds 10 and 15 a FeedPublishFeedInfo, kinds 11 and
// 16 a CFeed. Only the manager frees the data of its kinds.
//
// Also the two static helpers the feed records call back into: the display name of a feed's
// publisher or a comment's writer, and the completion of a feed media download, which becomes the
// application event 0x7009.
#pragma once

#include "client/core/SendStates.h"
#include "client/core/rcs/RcsHttpSession.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Message/CMultiMediaInfo.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class FeedDelCommentByIdResponse;
class FeedDelSendFeedResponse;
class FeedGetAllFeedCommentRspon;
class FeedGetFeedCommentRspon;
class FeedGetRecvFeedResponse;
class FeedPublishFeedInfo;
class FeedPublishFeedResponse;
class FeedQueryRecvConfigRes;
class FeedRepostFeedResponse;
class FeedSendFeedCommentResponse;
class FeedSetRecvConfigResponse;
struct UploadFileResultInfo;
struct struFriendDetiailInfoSet;

namespace eLum {
// Publish progress (EM_SENDS_STATU of client/core/SendStates.h): 2 published, 3 failed.
// Sharing to a microblog: 0 sent, 1 failed.
enum EM_SINA_SEND_STATU { SINA_SENT = 0, SINA_FAILED = 1 };
}  // namespace eLum

// Transfer-context kinds of the feed manager.
constexpr qint32 kFeedPublishUploadKind = 10;
constexpr qint32 kFeedMediaDownloadKind = 11;
constexpr qint32 kFeedThumbnailUploadKind = 15;
constexpr qint32 kFeedThumbnailDownloadKind = 16;
// Message and sequence id of a finished feed media download.
constexpr qint32 kFeedDownloadFinishedMsgId = 0x7009;
constexpr qint32 kFeedDownloadFinishedSeqId = 7000;

class CFeedMgr : public QObject
{
    Q_OBJECT
public:
    static CFeedMgr* GetInstance();

    // Requests (GUI thread). Those returning an int give the client API's answer: 0 queued, -1 not.
    void PublishFeed(QString text, CMultiMediaInfo media);
    void RepostFeed(const QString& feedId, const QString& publisherId, const QString& remark);
    int CommentFeed(const QString& feedId, const QString& publisherId, const QString& text);
    // An empty id asks for the first page; else feeds newer (or older) than the id. 25 a page.
    void GetAllFeed(const QString& feedId, bool newer);
    void DelFeedByID(const QString& feedId);
    void DelCommentByID(const QString& commentId, const QString& senderId);
    void SetFeedConfig(bool reject);
    void QueryFeedConfig();
    int GetFeedComment(const QString& feedId, const QString& publisherId, const QString& latestId,
                       const QString& endId);
    int GetAllFeedCmnt(const QString& startId, const QString& endId, int count);
    // Fetches a mapped video feed's clip through the download service (kind 11).
    void RequestGetVideoFile(const QString& feedId);

    // -1 for an empty id or an empty map (out untouched); else 0 with the entry, or a default
    // CFeedData when the id is not mapped.
    int GetFeedByID(const QString& feedId, CFeedData& out) const;
    // One page of the stored feeds: `pageCount` rows after the `start` newest.
    int GetFeedFromDB(int start, int pageCount, CFeedList& list);
    // Deletes the stored feeds (rows, media rows and files) that neither are nor are reposted by
    // a feed of `kept`. 0.
    int DeleteFeedCacheExcept(const CFeedList& kept);

    // The name shown for `userId`: empty for an empty id; the own show name for the own id; a
    // friend's nickname (or id); else `fallbackName`, or, when that is empty, the stored
    // stranger's nickname or user name; the id itself when nothing names it.
    static QString GetDisplayName(const QString& userId, const QString& fallbackName);

    // The completion callback of a feed media download (RHttpSession's form). `context` is the
    // heap copy of the CFeed the download was started for; it travels on in the posted result,
    // whose receiver owns it from then on. Runs on the download's pool thread.
    static void DownloadFinished(void* context, Rcs::RDownloadResult* result);
    // The result DownloadFinished posts for a download of `feed` (kind 16 and type 2 for a video's
    // thumbnail, kind 11 with type 0 for a picture and 2 for a clip).
    static DownloadFileResultInfo MakeDownloadResult(CFeed* feed, const Rcs::RDownloadResult& result);

    // The event handlers; each returns its code (not used by the dispatcher).
    int Process_Feed_PublishFeedResponse(const FeedPublishFeedResponse& answer);
    int Process_Feed_RepostFeedResponse(const FeedRepostFeedResponse& answer);
    int Process_Feed_SendFeedCommetResponse(const FeedSendFeedCommentResponse& answer);
    int Process_Feed_GetFeedCommentResponse(const FeedGetFeedCommentRspon& answer);
    int Process_Feed_GetAllFeedCmntResp(const FeedGetAllFeedCommentRspon& answer);
    int Process_Feed_GetRecvFeedResponse(const FeedGetRecvFeedResponse& answer);
    int Process_Feed_GetSendFeedResponse(const FeedGetRecvFeedResponse& answer);
    int Process_Feed_DelSendFeedResponse(const FeedDelSendFeedResponse& answer);
    int Process_Feed_DelCommentByIdResponse(const FeedDelCommentByIdResponse& answer);
    int Process_Feed_SetFeedRecvConfigResponse(const FeedSetRecvConfigResponse& answer);
    int Process_Feed_QueryFeedRecvConfigResponse(const FeedQueryRecvConfigRes& answer);
    int Process_Feed_UploadEvent(const UploadFileResultInfo& info);
    int Process_Feed_DownloadEvent(const DownloadFileResultInfo& info);
    int Process_Cab_FriendDetail(const struFriendDetiailInfoSet& profiles);
    int Process_Feed_RecvFeed();
    // A comment notice for the feed `feedId` of someone else.
    void Process_Feed_RecvFeedComment(const QString& feedId);

    static int ConvertToFeedList(const FeedGetRecvFeedResponse& answer, CFeedList& list);
    static int ConvertFrom(const FeedGetFeedCommentRspon& answer, CFeedCmntList& list);

signals:
    void signalRecvFeed(bool notice);
    void signalRecvFeedComment(QString feedId);
    void signalGetRecvFeedListResponse(const int result, const CFeedList& list);
    void signalPublishFeedResponse(const int result, const CFeed& feed);
    void sig_ChangeSendState(eLum::EM_SENDS_STATU state);
    void sig_SinaSendState(eLum::EM_SINA_SEND_STATU state);
    void sig_need_bindMicroblog();
    void sig_BindMicroblog(bool ok);
    void sig_UnBindMicroblog(bool ok);
    void signalGetFeedCommentResponse(const int result, const QString& feedId, const CFeedCmntList& list);
    void signalDeleteCommentResponse(int result, QString commentId);
    void signalDeleteFeedResponse(const int result, const QString feedId);
    void signalSetConfigResponse(int result, int value);
    void signalQueryConfigResponse(int result, int value);
    void signalFeedDownloadEvent(const DownloadFileResult& result, const QString& feedId, const qint32& type,
                                 const QString& localFile, bool thumbnail = false);
    void signal_ForwardResponse(const int result, const CFeed& feed);
    void signal_CommentResponse(const int result, const CFeedCmnt& comment);
    void signalFeedFwdCount(const QString feedId, int count);
    void signalFeedCmntCount(const QString feedId, int count);
    void signalUserDisplayName(const QString& userId, const QString& name);

protected:
    void customEvent(QEvent* event) override;

private:
    CFeedMgr();
    ~CFeedMgr() override;

    // Upload result 0x7006 of any requester.
    void HandleUploadResult(bool ok, const QByteArray& body);
    // Uploads `file` for the pending publish (a heap record handed to the context); false when the
    // upload service refused (the record is freed then).
    static bool UploadForPublish(qint32 kind, const QString& file, FeedPublishFeedInfo* record);

    QMap<QString, CFeedData> m_feeds;
};
