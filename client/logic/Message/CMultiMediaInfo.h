// The medium a message (or a feed item) carries: a picture, voice clip, video, emoji or location,
// with its local file, its address on the file server and what is shown for it. A plain value.
#pragma once

#include <QtCore/QString>

// Media types of CMultiMediaInfo::m_eType.
enum MultiMediaType : int {
    MultiMedia_None = 0,
    MultiMedia_Image = 1,
    MultiMedia_Audio = 2,
    MultiMedia_Video = 3,
    MultiMedia_Emoji = 4,
    MultiMedia_Location = 5,
};

class CMultiMediaInfo
{
public:
    int GetType() const { return m_eType; }

    // The suffix that names a medium downloaded from `url`: the address from its first "fileid"
    // (all of it without one), cut before its first "&", then the part after its last ".". The
    // address comes from a peer and the suffix goes into a local file name, so anything but 1 to 10
    // letters and digits gives "dat".
    static QString GetFileSuffixFromUrl(const QString& url);

    QString ToString() const;

    int m_eType = MultiMedia_None;
    QString m_strUUID;  // the media file name, also the key of its media row
    QString m_strSrcFile;
    QString m_strUrl;
    QString m_strFileSize = QStringLiteral("-1");
    QString m_strThumbnailFile;
    QString m_strThumbnailUrl;
    int m_iPlayTime = -1;
    QString m_strEmojiAlt;
    QString m_strEmojiTtid;
    bool m_bDownloadOk = true;
    QString m_strRemark;   // stored as mediaremark: a location's description, an emoji's text
    QString m_strContent;  // stored as mediacontent: a location's map address, an emoji's id
};
