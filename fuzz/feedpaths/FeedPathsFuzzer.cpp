// Fuzz target of the feed media paths: the input's lines are a received feed's id, type, media
// addresses and its origin's id and addresses, and a stored row's id, media index and path. Every
// file the feed manager would download into, copy to after a publish or delete when pruning must
// lie inside the user data folder, or be refused (empty). Aborts otherwise.
#include "client/api/FeedData.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Login/CUser.h"
#include "fuzz/common/FeedFuzzPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using feedfuzz::CheckPart;
using feedfuzz::CheckPath;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    feedfuzz::MakeRoot();
    CUser::GetInstance()->Init(QStringLiteral("sys-fuzz"), QStringLiteral("fuzz"), QStringLiteral("t"), 7);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList f = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size))
                              .split(QLatin1Char('\n'));
    FeedRecvFeedInfo entry;
    entry.m_strFeedId = f.value(0);
    entry.m_strFeedType = f.value(1);
    const QString kind = f.value(2);
    if (kind == QLatin1String("v")) {
        entry.m_strVideo = f.value(3);
        entry.m_strThumbnail = f.value(4);
    } else if (kind == QLatin1String("a")) {
        entry.m_strAudio = f.value(3);
    } else {
        entry.m_strImage = f.value(3);
    }
    entry.m_originFeed.m_strFeedId = f.value(5);
    entry.m_originFeed.m_strImage = f.value(6);
    entry.m_originFeed.m_strVideo = f.value(7);
    entry.m_originFeed.m_strThumbnail = f.value(8);
    CFeed feed;
    feed.toRecvFeed(entry);
    CheckPart(feed.GetOwnPart());
    CheckPart(feed.GetOriginPart());
    CheckPath(feed.GetMediaFile());
    CheckPath(feed.GetBigImageFile());
    // The media download's file.
    QString url;
    int type = 0;
    CheckPath(feed.MediaDownloadTarget(&url, &type));
    // A stored row, as the cache pruning reads it back before deleting its files.
    FeedRecord row;
    row.feedID = f.value(9);
    row.mediaIndex = f.value(10);
    row.media.mediaIndex = f.value(10);
    row.media.mediaType = f.value(11).toInt();
    row.media.mediaURL = f.value(12);
    row.media.mediaFilePath = f.value(13);
    CFeedData stored;
    stored.ConvertFromDB(row);
    CheckPart(stored);
    return 0;
}
