// What the message view reads of one stored or received message: its head, time, kind and text,
// and the media it carries. Owners fill it from their message records.
#pragma once

#include <QtCore/QString>

// The media of a message: 1 picture, 2 voice, 3 video, 4 chartlet, 5 location, -1 an information
// entry, 0 none.
struct MsgViewMedia
{
    int m_eType = 0;
    QString m_strSrcFile;        // local file; empty until the file is there
    QString m_strThumbnailFile;  // for a video, its frame picture
    bool m_bDownloadOk = true;   // cleared when the download failed
    int m_iPlayTime = -1;        // seconds
    QString m_strRemark;         // a location's title
    QString m_strContent;        // a location's link
};

struct MsgViewMessage
{
    QString m_strMsgID;
    QString m_strSenderName;  // the sender's display name
    QString m_strTime;        // "yyyy-MM-dd hh:mm:ss", optionally ":zzz"
    int m_iMsgContentType = -1;  // 4: a notification, shown through Notify.html
    QString m_strBody;
    QString m_strChartletFile;  // the chartlet picture's file name
    MsgViewMedia m_media;
    QString m_strPeerUserID;
    QString m_strPeerGroupID;

    QString GetID() const { return m_strMsgID; }
    QString GetPeerUserID() const { return m_strPeerUserID; }
    QString GetPeerGroupID() const { return m_strPeerGroupID; }
};
