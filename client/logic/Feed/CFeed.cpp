/*
 * Turns server feed records and database rows into CFeedData and CFeed values and back, and works
 * out where a feed's media may lie on disk. The feed id is set before the medium in the server
 * conversions, because the media index and the file path are both built from it. A media path is
 * made from a checked id, an extension taken from the address and the folder of the media type,
 * and an empty string means that one of these was refused. CFeed pairs a feed with its origin and
 * chooses which of the two answers a question about media.
 */
#include "client/logic/Feed/CFeed.h"

#include "client/api/FeedData.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/db/DBAPI.h"
#include "client/db/DBBroadcast.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

const char kTimeForm[] = "yyyy-MM-dd hh:mm:ss";

// The user data root ("/" at the end), the one the user's folders and databases lie below.
QString DataRoot()
{
    // The log path has to end in "/" for the ".." to name its parent: "/data/log/" becomes
    // "/data/log/..", is cleaned to "/data" and returned as "/data/".
    const QString log = GetClientPath(kPathLog);
    return log.isEmpty() ? QString() : QDir::cleanPath(log + QStringLiteral("..")) + QLatin1Char('/');
}

// Text that is empty, not a whole number or too large for an int gives 0. Counters then fall back
// to 0, and so does a feed type, which CFeed::GetMediaFile does not treat as 1.
int Number(const QString& text)
{
    return text.toInt();
}

// The folder, created when missing; the path either way.
QString MadeFolder(const QString& folder)
{
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

// `folder` + `name`, when both are usable and the result stays inside the user data folder.
QString FileIn(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    // The two are joined without a separator, so the folder must already end in "/".
    const QString path = folder + name;
    return IsInUserDataFolder(path) ? path : QString();
}

// The media index of a feed: its id, and "." and the extension of the address when there is one.
QString MediaIndexOf(const QString& feedId, const QString& url)
{
    const QString extension = FeedUrlExtension(url);
    return extension.isEmpty() ? feedId : feedId + QLatin1Char('.') + extension;
}

// The thumbnail file of a received video: the snapshot folder, the id, "." and the extension of
// the thumbnail's address; empty when one of them is unusable.
QString ThumbnailFileOf(const QString& feedId, const QString& thumbnailUrl)
{
    const QString extension = FeedUrlExtension(thumbnailUrl);
    if (extension.isEmpty() || !IsSafeFeedFileId(feedId))
        return QString();
    return FileIn(GetSnapShootConvertPath(), feedId + QLatin1Char('.') + extension);
}

}  // namespace

// Neither "." nor a slash is allowed, so an id can't step into another folder or bring an
// extension of its own. "a_1-b" passes; "../x", an empty id and one of 65 characters don't.
bool IsSafeFeedFileId(const QString& id)
{
    static const QRegularExpression kSafe(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}")));
    return kSafe.match(id).hasMatch();
}

QString FeedUrlExtension(const QString& url)
{
    // These cuts only decide whether there is an extension at all; the one returned comes from
    // GetFileSuffixFromUrl. "get?fileid=ab12.&type=1" shrinks to "fileid=ab12.", nothing follows
    // the dot, and the result is empty.
    QString rest = url;
    const int fileId = rest.indexOf(QLatin1String("fileid"));
    if (fileId >= 0)
        rest = rest.mid(fileId);
    const int amp = rest.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        rest = rest.left(amp);
    const int dot = rest.lastIndexOf(QLatin1Char('.'));
    if ((dot >= 0 ? rest.mid(dot + 1) : rest).isEmpty())
        return QString();
    // The same rule as a message's medium: letters and digits, else "dat" (checked whole here
    // as well, so that no line end at its end passes).
    static const QRegularExpression kSafe(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,10}")));
    const QString extension = CMultiMediaInfo::GetFileSuffixFromUrl(url);
    return kSafe.match(extension).hasMatch() ? extension : QStringLiteral("dat");
}

// Checks twice: first the cleaned text of the path, then the real folders after links are
// resolved. The file itself need not exist, but the root must, since canonicalFilePath is empty
// for a missing folder and that counts as outside.
bool IsInUserDataFolder(const QString& path)
{
    const QString base = DataRoot();
    const QString root = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    // A null character could make the system open a shorter path than the one compared here.
    if (path.isEmpty() || base.isEmpty() || path.contains(QChar(0)))
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added "/" keeps a sibling out: with the root "/data", "/data2/x" would otherwise match.
    // The root itself doesn't pass either.
    if (!clean.startsWith(root + QLatin1Char('/')))
        return false;
    // Links inside the tree must not lead out of it: the deepest existing folder on the way,
    // resolved, still lies below the resolved root.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    // Climbs to a folder that exists, since only such a folder can be resolved. With the root
    // "/data" and only "/data/Users" on disk, "/data/Users/7/Image/f.jpg" climbs from
    // "/data/Users/7/Image" to "/data/Users". The length test stops the climb at the root.
    QString folder = QFileInfo(clean).absolutePath();
    while (!QFileInfo::exists(folder) && folder.size() > root.size())
        folder = QFileInfo(folder).absolutePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realRoot.isEmpty() || realFolder.isEmpty())
        return false;
    // Equality covers a file whose deepest existing folder is the root itself.
    return realFolder == realRoot || realFolder.startsWith(realRoot + QLatin1Char('/'));
}

QString GetUserMultiMediaFilePath(int mediaType)
{
    const QString userId = CUser::GetInstance()->GetUserID();
    // Indexed by media type, so the order must follow the enum's values; slot 0 only fills the
    // place before the image type. The range test below has to come before the lookup.
    const int kinds[] = {0, kPathUserImage, kPathUserAudio, kPathUserVideo};
    if (mediaType < MultiMedia_Image || mediaType > MultiMedia_Video)
        return MadeFolder(DataRoot());
    return MadeFolder(userId.isEmpty() ? QString() : GetClientPath(kinds[mediaType], userId));
}

// The current time is a starting value; the conversions replace it.
CFeedData::CFeedData() : feedTime(GetCurrentTimeString()) {}

// Reads the type, index and address of the medium as well as the feed id, so all four must be set
// before the call. Asking for the folder also creates it, even when the id is then refused. A
// picture of feed "f12" with the extension "jpg" gets "f12.jpg" in the image folder.
QString CFeedData::GetFeedMediaFilePath() const
{
    const QString folder = GetUserMultiMediaFilePath(media.m_eType);
    if (media.m_strUUID.isEmpty() || !IsSafeFeedFileId(feedID))
        return QString();
    return FileIn(folder, feedID + QLatin1Char('.') + FeedUrlExtension(media.m_strUrl));
}

// Shares the conditions of the normal media file by asking for that path first. The ".big." lets
// both pictures lie in one folder: "f12.jpg" and "f12.big.jpg".
QString CFeedData::GetFeedBigImageFilePath() const
{
    if (media.m_eType != MultiMedia_Image || GetFeedMediaFilePath().isEmpty())
        return QString();
    return FileIn(GetUserMultiMediaFilePath(MultiMedia_Image),
                  feedID + QStringLiteral(".big.") + FeedUrlExtension(media.m_strUrl));
}

int CFeedData::GetContentType() const
{
    return media.m_eType == MultiMedia_None ? 1 : 2;
}

int CFeedData::GetFeedClass() const
{
    switch (media.m_eType) {
        case MultiMedia_None:
            return 1;
        case MultiMedia_Image:
            return 2;
        case MultiMedia_Audio:
            return 3;
        case MultiMedia_Video:
            return 4;
        default:
            return 0;
    }
}

QDateTime CFeedData::GetFeedDateTime() const
{
    return QDateTime::fromString(feedTime, QLatin1String(kTimeForm));
}

// Equal times count as not later, so two feeds of the same second give true in either order.
bool CFeedData::IsNotLaterThan(const CFeedData& other) const
{
    const QDateTime theirs = other.GetFeedDateTime();
    return GetFeedDateTime() <= theirs;
}

// The time is the client's clock at conversion and the channel is fixed at 6; neither comes from
// the record. originFeedID is left as it was.
int CFeedData::ConvertFrom(const FeedPublishFeedInfo& record)
{
    feedID = record.m_strFeedId;
    publishUserID = record.m_strSndUsr;
    publishUserName = CFeedMgr::GetDisplayName(publishUserID, record.m_strNickName);
    feedTime = GetCurrentTimeString();
    feedContent = record.m_strText;
    feedType = Number(record.m_strFeedType);
    fwdCount = Number(record.m_strFwdCount);
    cmntCount = Number(record.m_strCmntCount);
    channel = 6;
    // Image, audio, video in turn; a later one overwrites what an earlier one set.
    if (!record.m_strImage.isEmpty()) {
        // Type and address come first, then the index, then the path, because GetFeedMediaFilePath
        // reads the three before it. For feed "f12" and extension "jpg" the index is "f12.jpg".
        media.m_eType = MultiMedia_Image;
        media.m_strUrl = record.m_strImage;
        media.m_strUUID = MediaIndexOf(feedID, media.m_strUrl);
        media.m_strSrcFile = GetFeedMediaFilePath();
    }
    if (!record.m_strAudio.isEmpty()) {
        media.m_eType = MultiMedia_Audio;
        media.m_strUrl = record.m_strAudio;
        media.m_iPlayTime = Number(record.m_strPlayTime);
        media.m_strUUID = MediaIndexOf(feedID, media.m_strUrl);
        media.m_strSrcFile = GetFeedMediaFilePath();
    }
    if (!record.m_strVideo.isEmpty()) {
        media.m_eType = MultiMedia_Video;
        media.m_strUrl = record.m_strVideo;
        media.m_iPlayTime = Number(record.m_strPlayTime);
        media.m_strFileSize = record.m_strSize;
        // The local thumbnail is taken over as it stands; toRecvFeed instead builds a name when
        // this field is empty.
        media.m_strThumbnailFile = record.m_strLocalThumbnail;
        media.m_strThumbnailUrl = record.m_strThumbnail;
        media.m_strUUID = MediaIndexOf(feedID, media.m_strUrl);
        media.m_strSrcFile = GetFeedMediaFilePath();
    }
    return 0;
}

int CFeedData::ConvertToDB(FeedRecord& row) const
{
    row.feedID = feedID;
    row.publishUserID = publishUserID;
    row.publishUserName = publishUserName;
    row.feedTime = feedTime;
    row.contenttype = GetContentType();
    row.feedContent = feedContent;
    row.feedType = feedType;
    row.originFeedID = originFeedID;
    row.fwdCount = fwdCount;
    row.cmntCount = cmntCount;
    row.channel = QString::number(channel);
    row.mediaIndex = media.m_strUUID;
    // Without an index the media part of the row stays untouched, and ConvertFromDB skips it by
    // the same test.
    if (!media.m_strUUID.isEmpty()) {
        row.media.mediaIndex = media.m_strUUID;
        row.media.mediaType = media.m_eType;
        row.media.playTime = media.m_iPlayTime;
        row.media.mediaSize = media.m_strFileSize;
        // Built anew instead of copied from m_strSrcFile, so the stored path has passed the id and
        // folder checks.
        row.media.mediaFilePath = GetFeedMediaFilePath();
        row.media.mediaURL = media.m_strUrl;
    }
    return 0;
}

int CFeedData::ConvertFromDB(const FeedRecord& row)
{
    feedID = row.feedID;
    publishUserID = row.publishUserID;
    publishUserName = row.publishUserName;
    feedTime = row.feedTime;
    feedContent = row.feedContent;
    feedType = row.feedType;
    fwdCount = row.fwdCount;
    cmntCount = row.cmntCount;
    originFeedID = row.originFeedID;
    channel = Number(row.channel);
    if (!row.mediaIndex.isEmpty()) {
        media.m_strUUID = row.media.mediaIndex;
        // A stored path is used only where the program puts media.
        media.m_strSrcFile =
            IsInUserDataFolder(row.media.mediaFilePath) ? row.media.mediaFilePath : QString();
        media.m_strUrl = row.media.mediaURL;
        media.m_iPlayTime = row.media.playTime;
        media.m_eType = row.media.mediaType;
    }
    return 0;
}

int CFeedData::SaveToDB() const
{
    if (feedID.isEmpty())
        return -1;
    const QString key = CUser::GetInstance()->GetSysID();
    // A feed already stored (a page saved again, a repost's origin that came as a feed of its own)
    // is not stored twice: its row stays, with the counters brought up to date.
    if (dataDBCon && DBAPI::verifyRecord(QStringLiteral("feed"), QStringLiteral("feedID"), feedID) == 1) {
        // The last argument picks the counter, 1 for reposts and 2 for comments. If the first
        // update fails, the second isn't tried.
        const bool updated = DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM(key, feedID, fwdCount, 1) == 1 &&
                             DBBroadcast::DB_MSG_UpdateFeedFWDorCOMM(key, feedID, cmntCount, 2) == 1;
        return updated ? 0 : -1;
    }
    FeedRecord row;
    ConvertToDB(row);
    return DBBroadcast::DB_MSG_SaveSingleFeedRecord(key, row) == 1 ? 0 : -1;
}

int CFeed::toPublishFeed(const FeedPublishFeedResponse& answer)
{
    FeedPublishFeedInfo record = answer.m_request;
    // The id must be in the record before the conversion, since the media index and path are made
    // from it.
    record.m_strFeedId = answer.m_strFeedId;
    const int result = m_own.ConvertFrom(record);
    m_own.feedID = answer.m_strFeedId;
    return result;
}

// Unlike ConvertFrom, this takes time and channel from the record. When several media are given,
// the last of image, audio and video decides type, address and path.
int CFeed::toRecvFeed(const FeedRecvFeedInfo& record)
{
    m_own.feedID = record.m_strFeedId;
    m_own.publishUserID = record.m_strSndUsr;
    m_own.publishUserName = CFeedMgr::GetDisplayName(m_own.publishUserID, record.m_strNickName);
    m_own.feedTime = record.m_strTime;
    m_own.feedContent = record.m_strText;
    m_own.feedType = Number(record.m_strFeedType);
    m_own.fwdCount = Number(record.m_strFwdCount);
    m_own.cmntCount = Number(record.m_strCmntCount);
    m_own.channel = Number(record.m_strChannel);
    CMultiMediaInfo& media = m_own.media;
    // A received medium without an extension keeps its media index (and so has no media file).
    auto setIndex = [&]() {
        if (!FeedUrlExtension(media.m_strUrl).isEmpty())
            media.m_strUUID = MediaIndexOf(m_own.feedID, media.m_strUrl);
        media.m_strSrcFile = m_own.GetFeedMediaFilePath();
    };
    if (!record.m_strImage.isEmpty()) {
        media.m_eType = MultiMedia_Image;
        media.m_strUrl = record.m_strImage;
        setIndex();
    }
    if (!record.m_strAudio.isEmpty()) {
        media.m_eType = MultiMedia_Audio;
        media.m_strUrl = record.m_strAudio;
        media.m_iPlayTime = Number(record.m_strPlayTime);
        setIndex();
    }
    if (!record.m_strVideo.isEmpty()) {
        media.m_eType = MultiMedia_Video;
        media.m_strUrl = record.m_strVideo;
        media.m_iPlayTime = Number(record.m_strPlayTime);
        media.m_strFileSize = record.m_strVideoSize;
        media.m_strThumbnailFile = record.m_strLocalThumbnail;
        media.m_strThumbnailUrl = record.m_strThumbnail;
        // A thumbnail file named by the record wins. Otherwise feed "f12" with a "png" thumbnail
        // gets "f12.png" in the snapshot folder.
        if (media.m_strThumbnailFile.isEmpty())
            media.m_strThumbnailFile = ThumbnailFileOf(m_own.feedID, media.m_strThumbnailUrl);
        setIndex();
    }
    // Without a repost this id is empty. The origin is converted all the same, but its feedID
    // stays empty, which GetBigImageFile and GetMediaFileType take as having no origin.
    m_own.originFeedID = record.m_originFeed.m_strFeedId;
    m_origin.ConvertFrom(record.m_originFeed);
    return 0;
}

// Chooses by feed type, while the two methods below choose by whether the origin has an id.
QString CFeed::GetMediaFile() const
{
    return m_own.feedType == 1 ? m_own.GetFeedMediaFilePath() : m_origin.GetFeedMediaFilePath();
}

QString CFeed::GetBigImageFile() const
{
    return m_origin.feedID.isEmpty() ? m_own.GetFeedBigImageFilePath() : m_origin.GetFeedBigImageFilePath();
}

int CFeed::GetMediaFileType() const
{
    return m_origin.feedID.isEmpty() ? m_own.GetMediaType() : m_origin.GetMediaType();
}

bool CFeed::GetMultiMediaFileInfo(CMultiMediaInfo& info) const
{
    const CFeedData& part = m_own.feedType == 1 ? m_own : m_origin;
    // The whole medium is copied first, since the copy would otherwise overwrite the path set
    // next.
    info = part.media;
    info.m_strSrcFile =
        part.media.m_eType == MultiMedia_Image ? part.GetFeedBigImageFilePath() : part.GetFeedMediaFilePath();
    return true;
}

int CFeed::ConvertFromDB(const FeedRecord& row)
{
    m_own.ConvertFromDB(row);
    if (!m_own.originFeedID.isEmpty()) {
        FeedRecord origin;
        if (DBBroadcast::DB_MSG_GetSingleFeedRecord(QString(), m_own.originFeedID, origin) == 1)
            m_origin.ConvertFromDB(origin);
        else
            m_own.originFeedID.clear();
    }
    return 0;
}

// The origin gets a row of its own, which ConvertFromDB finds again through originFeedID.
int CFeed::SaveToDB() const
{
    int result = m_own.SaveToDB();
    if (!m_own.originFeedID.isEmpty())
        result = m_origin.SaveToDB();
    return result;
}

bool CFeedList::IsFeedInList(const QString& feedId) const
{
    if (isEmpty() || feedId.isEmpty())
        return false;
    for (const CFeed& feed : *this) {
        if (feed.GetOwnPart().GetFeedID() == feedId)
            return true;
    }
    return false;
}

bool CFeedList::IsOriginFeedInList(const QString& feedId) const
{
    // The empty test matters here: feeds that repost nothing have an empty origin id and would
    // match an empty argument.
    if (isEmpty() || feedId.isEmpty())
        return false;
    for (const CFeed& feed : *this) {
        if (feed.GetOwnPart().GetOriginFeedID() == feedId)
            return true;
    }
    return false;
}
