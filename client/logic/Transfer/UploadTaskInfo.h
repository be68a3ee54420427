// What the feed-and-settings server knows of an interrupted upload: its answer to the sync-upload
// task query, read into task descriptions, and the query document. The answer comes from a server:
// reading it never fails, and its lists are bounded by what the text holds.
#pragma once

#include "client/logic/Message/ResumedUpload.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// The answer to the query, read for the one task being resumed.
class SyncUploadTaskResult
{
public:
    // Reads the answer: resultCode is the "resultCode" attribute of "/result" (0 when the
    // attribute is missing, -1 without "/result"); tasks holds the first entry of "/result/array"
    // whose "taskID" is `taskId`, if any.
    SyncUploadTaskResult(const QString& taskId, const QByteArray& answer);

    // A copy of the first task with the id, or an empty (unusable) task.
    UploadTaskInfo FindTask(const QString& taskId) const;

    qint32 resultCode = -1;
    QList<UploadTaskInfo> tasks;
};

// The query document: "syncUploadTaskInfo" with the child "account".
QString MakeSyncUploadTaskInfoXml(const QString& account);
