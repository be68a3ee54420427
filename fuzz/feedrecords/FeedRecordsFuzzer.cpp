// Fuzz target of the conversions from the feed server's pages to the feed records: the input is
// read as a feed page and as a comment page (times "0" or no numbers, missing elements, hostile
// ids and addresses), each entry converted, its paths checked, and saved into a real user
// database, then read back. Aborts when a path lies outside the user data folder or when the
// feed stored before the run is lost.
#include "client/api/FeedData.h"
#include "client/core/KovPathFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeed.h"
#include "client/logic/Feed/CFeedCmnt.h"
#include "client/logic/Login/CUser.h"
#include "fuzz/common/FeedFuzzPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using feedfuzz::CheckPart;
using feedfuzz::CheckPath;

const QString kKept = QStringLiteral("kept-feed");

bool KeptFeedThere()
{
    FeedRecord row;
    return DBBroadcast::DB_MSG_GetSingleFeedRecord(QString(), kKept, row) == 1 && row.feedID == kKept &&
           row.feedContent == QStringLiteral("stays");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    feedfuzz::MakeRoot();
    CUser::GetInstance()->Init(QStringLiteral("sys-fuzz"), QStringLiteral("fuzz"), QStringLiteral("t"), 7);
    if (!dataDBCon)
        std::abort();
    CFeedData kept;
    kept.feedID = kKept;
    kept.feedContent = QStringLiteral("stays");
    if (kept.SaveToDB() != 0 || !KeptFeedThere())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FeedGetRecvFeedResponse page;
    page.parser(text.c_str());
    int saved = 0;
    for (const FeedRecvFeedInfo& entry : page.m_list) {
        CFeed feed;
        feed.toRecvFeed(entry);
        CheckPart(feed.GetOwnPart());
        CheckPart(feed.GetOriginPart());
        CheckPath(feed.GetMediaFile());
        CheckPath(feed.GetBigImageFile());
        CMultiMediaInfo media;
        feed.GetMultiMediaFileInfo(media);
        CheckPath(media.m_strSrcFile);
        if (saved++ < 4 && feed.SaveToDB() == 0) {
            FeedRecord row;
            if (DBBroadcast::DB_MSG_GetSingleFeedRecord(QString(), feed.GetOwnPart().GetFeedID(), row) != 1)
                std::abort();
            CFeed back;
            back.ConvertFromDB(row);
            CheckPart(back.GetOwnPart());
            CheckPart(back.GetOriginPart());
        }
    }
    FeedGetFeedCommentRspon comments;
    comments.parser(text.c_str());
    for (const FeedCommentEntry& entry : comments.m_list) {
        CFeedCmnt comment;
        comment.ConvertFrom(entry);
        comment.SaveToDB();
    }
    if (!KeptFeedThere())
        std::abort();
    // The tables stay small: what the runs added goes now and then.
    if (++runs % 500 == 0) {
        dataDBCon->execute_nonquery("delete from feed where feedID <> 'kept-feed'");
        dataDBCon->execute_nonquery("delete from FeedMediaMap");
        dataDBCon->execute_nonquery("delete from feedComment");
    }
    return 0;
}
