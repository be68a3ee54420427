// An interrupted upload of a message medium as its resumption keeps it: the server's description of
// the upload task and what the resumption adds (the message, its peer and the download address the
// first step was given). It travels as the data of an upload context of kind 20, so the message
// manager reads it when the resumed upload's result comes.
#pragma once

#include "client/logic/Message/CMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One file of an upload task: the bytes the server holds already, and the file's content id.
struct FileUploadInfo
{
    qint32 pgs = 0;
    QString contentID;
};

// An upload task as the server describes it, plus what resumption adds (the message and where it
// was sent, and the download address of the first step).
struct UploadTaskInfo
{
    QString taskID;
    QString uploadURL;
    QList<FileUploadInfo> fileUploadInfos;
    QString peer;
    QString msgID;
    CMessage message;
    QString downloadURL;

    // An id, an address and at least one file.
    bool IsUsable() const { return !taskID.isEmpty() && !uploadURL.isEmpty() && !fileUploadInfos.isEmpty(); }
};
