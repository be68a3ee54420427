// The feed records: CFeedData (one feed: text, counters and at most one medium), CFeed (a feed
// with the feed it reposts, its origin), CFeedList, and their conversions from the
// feed-and-settings server's records and to and from the rows of the user database.
//
// Media live below the user's own folders of the user data root ("Users/<id>/Image/", "Audio/",
// "Video/", the one layout the messages use too), named after the feed's id and the extension of
// the medium's address. Both come from the server, so a media path is made only from an id of
// letters, digits, "-" and "_" (at most 64) and an extension of letters and digits (at most 10;
// anything else is "dat"), and only when the result lies inside the user data folder. A path read
// back from the database is kept only when it lies there too.
//
// Plain values, used on the GUI thread; nothing here locks.
#pragma once

#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

class FeedPublishFeedInfo;
class FeedPublishFeedResponse;
class FeedRecvFeedInfo;
struct FeedRecord;

// Whether a server id may stand in a file name.
bool IsSafeFeedFileId(const QString& id);
// The extension of a medium's address: the address from its first "fileid" (all of it without
// one), cut before its first "&", and of that the text after the last "." (all of it without a
// "."). Empty when that text is empty; "dat" when it is not letters and digits only (1 to 10).
QString FeedUrlExtension(const QString& url);
// Whether the path, made absolute and clean (and with the links of its existing folders
// resolved), lies inside the user data root.
bool IsInUserDataFolder(const QString& path);
// The folder of a media type (1 image, 2 audio, 3 video) of the current user, created when
// missing; the user data root itself for any other type; empty without a usable user id or root.
QString GetUserMultiMediaFilePath(int mediaType);

class CFeedData
{
public:
    CFeedData();

    QString GetFeedID() const { return feedID; }
    QString GetPublishUserID() const { return publishUserID; }
    QString GetPublishUserName() const { return publishUserName; }
    QString GetFeedTime() const { return feedTime; }
    QString GetFeedContent() const { return feedContent; }
    int GetFeedType() const { return feedType; }
    QString GetOriginFeedID() const { return originFeedID; }
    int GetFwdCount() const { return fwdCount; }
    int GetCmntCount() const { return cmntCount; }
    int GetChannel() const { return channel; }
    int GetMediaType() const { return media.m_eType; }
    QString GetMediaIndex() const { return media.m_strUUID; }
    QString GetMediaUrl() const { return media.m_strUrl; }
    const CMultiMediaInfo& GetMedia() const { return media; }

    // The media file: empty without a media index; else the type's folder, the feed id, "." and
    // the extension of the address (empty too when the id or the place is not safe).
    QString GetFeedMediaFilePath() const;
    // For a picture with a media file: the picture folder, the id, ".big." and the extension.
    QString GetFeedBigImageFilePath() const;
    // 1 without a medium, else 2.
    int GetContentType() const;
    // 1 text, 2 picture, 3 voice, 4 video, 0 any other medium.
    int GetFeedClass() const;
    // feedTime read as "yyyy-MM-dd hh:mm:ss" (invalid for any other form).
    QDateTime GetFeedDateTime() const;
    // True when this feed is earlier than the other or at the same time.
    bool IsNotLaterThan(const CFeedData& other) const;

    // From a publish record (also the origin inside a received feed): 0.
    int ConvertFrom(const FeedPublishFeedInfo& record);
    int ConvertFromDB(const FeedRecord& row);
    int ConvertToDB(FeedRecord& row) const;
    // Inserts the feed row (and its media row) for the current user; a feed stored already keeps
    // its row and gets the counters. 0 saved, -1 not (no id, or the store refused).
    int SaveToDB() const;

    QString feedID;
    QString publishUserID;
    QString publishUserName;
    QString feedTime;
    QString feedContent;
    int feedType = 1;
    QString originFeedID;
    int fwdCount = 0;
    int cmntCount = 0;
    int channel = 0;
    CMultiMediaInfo media;
};

class CFeed
{
public:
    // From the server's answer to a publish: the own part from the record as sent, with the id
    // the server gave. 0.
    int toPublishFeed(const FeedPublishFeedResponse& answer);
    // From one entry of a feed page: the own part and, for a repost, the origin. 0.
    int toRecvFeed(const FeedRecvFeedInfo& record);

    QString GetMediaFile() const;
    QString GetBigImageFile() const;
    int GetMediaFileType() const;
    // The medium of the part that carries it, with its local file (the big picture for a
    // picture). Always true.
    bool GetMultiMediaFileInfo(CMultiMediaInfo& info) const;

    // Whether the media file (or the own part's video thumbnail) still has to be fetched.
    bool IsMultiMediaFileNeedDownload() const;
    // Whether the big picture of the own part (or else of the origin) is still missing.
    bool IsBigImageFileNeedDownload() const;
    // Fetches the media file, or a video's thumbnail into the snapshot folder, of the part that
    // carries it, on the process-wide pool with the feed server's authorization; the outcome
    // reaches CFeedMgr::DownloadFinished. A file on disk is not fetched again.
    void DownloadMultiMediaFile() const;
    // Asks the server, on the calling thread, whether the medium still exists (status below 400).
    bool IsMediaFileInSvr() const;
    // Fetches the big picture through the download service (context kind 11 with a copy of this
    // feed) unless it is on disk or being fetched already. 0.
    int DownloadBigImageFile() const;

    // The own part from the row and, when it reposts, the origin read from the store (its id is
    // cleared when the store cannot be read). 0.
    int ConvertFromDB(const FeedRecord& row);
    // Saves the own part and, for a repost, the origin; the result of the last save.
    int SaveToDB() const;

    const CFeedData& GetOwnPart() const { return m_own; }
    const CFeedData& GetOriginPart() const { return m_origin; }
    CFeedData& OwnPart() { return m_own; }
    CFeedData& OriginPart() { return m_origin; }

    // The URL, the query type and the local file of DownloadMultiMediaFile; an empty file when
    // nothing is to be fetched or the place is not safe.
    QString MediaDownloadTarget(QString* url, int* type) const;

private:
    CFeedData m_own;
    CFeedData m_origin;
};

class CFeedList : public QList<CFeed>
{
public:
    // Whether a feed of the list has this (non-empty) id.
    bool IsFeedInList(const QString& feedId) const;
    // Whether a feed of the list reposts the feed of this (non-empty) id.
    bool IsOriginFeedInList(const QString& feedId) const;
};
