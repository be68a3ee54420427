// The feed manager: a process-wide QObject on the GUI thread whose signals are the feed interface
// of the windows. Here are the two static helpers the feed records call back into: the display
// name of a feed's publisher or a comment's writer, and the completion of a feed media download,
// which becomes the application event 0x7009. Neither touches the manager object's state.
#pragma once

#include "client/core/rcs/RcsHttpSession.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class CFeed;

// Transfer-context kinds of the feed media downloads.
constexpr qint32 kFeedMediaDownloadKind = 11;
constexpr qint32 kFeedThumbnailDownloadKind = 16;
// Message and sequence id of a finished feed media download.
constexpr qint32 kFeedDownloadFinishedMsgId = 0x7009;
constexpr qint32 kFeedDownloadFinishedSeqId = 7000;

class CFeedMgr : public QObject
{
    Q_OBJECT
public:
    static CFeedMgr* GetInstance();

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

private:
    CFeedMgr() = default;
};
