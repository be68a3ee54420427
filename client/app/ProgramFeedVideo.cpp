#include "client/app/ProgramFeedVideo.h"

#include "client/UI/Widget/Video/VideoServices.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedMgr.h"

using KOVXU::FeedVideoInfo;
using KOVXU::VideoServices;

ProgramFeedVideo::ProgramFeedVideo()
{
    KOVXU::FeedVideoSource source;
    source.video = [](const QString& feedId, FeedVideoInfo& out) {
        CFeedData feed;
        if (CFeedMgr::GetInstance()->GetFeedByID(feedId, feed) != 0 || feed.GetFeedID().isEmpty())
            return false;
        out.url = feed.GetMediaUrl();
        out.playSeconds = feed.GetMedia().m_iPlayTime;
        return true;
    };
    source.download = [](const QString& feedId, const QString&) {
        // Only a known video feed's clip can be fetched; anything else fails at once rather than
        // leaving the widget waiting for a download that never starts.
        CFeedData feed;
        if (CFeedMgr::GetInstance()->GetFeedByID(feedId, feed) != 0 || feed.GetFeedID().isEmpty() ||
            feed.GetMediaType() != MultiMedia_Video)
            return false;
        CFeedMgr::GetInstance()->RequestGetVideoFile(feedId);
        return true;
    };
    VideoServices::setFeedSource(source);
    connect(CFeedMgr::GetInstance(), &CFeedMgr::signalFeedDownloadEvent, this,
            [](const DownloadFileResult& result, const QString& feedId, const qint32& type,
               const QString& file, bool thumbnail) {
                // A thumbnail is the feed item's picture, not the video the widget waits for.
                if (!thumbnail)
                    emit VideoServices::instance()->FeedDownloadEvent(static_cast<int>(result), feedId, type,
                                                                      file, false);
            });
}

ProgramFeedVideo::~ProgramFeedVideo()
{
    VideoServices::setFeedSource(KOVXU::FeedVideoSource());
}
