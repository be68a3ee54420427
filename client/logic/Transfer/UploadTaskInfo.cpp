/*
 * Reads the server's sync-upload answer into the entry of one task and builds the query that asks
 * for it. The constructor walks a single CXML cursor down from "result" through "array" into each
 * "uploadTaskInfo", so each IntoElem is paired with an OutOfElem until the wanted task is found.
 * FindTask then serves copies from the finished list without touching the document.
 */
#include "client/logic/Transfer/UploadTaskInfo.h"

#include "client/services/OSE/OSERequester.h"
#include "xml/CXML.h"

#include <string>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A decimal attribute or text; 0 when it is not a number.
qint32 Number(const std::string& text)
{
    // Surrounding blanks are accepted, trailing text and overflow are not: " 12 " gives 12, while
    // "12x" and "3000000000" give 0.
    bool ok = false;
    const qint32 value = QString::fromStdString(text).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

SyncUploadTaskResult::SyncUploadTaskResult(const QString& taskId, const QByteArray& answer)
{
    CXML xml;
    xml.SetDoc(answer.constData());
    if (!xml.FindElem("result"))
        return;
    // Replaces the -1 the member starts with, so from here on the answer counts as read even if no
    // task follows.
    resultCode = Number(xml.GetAttrib("resultCode"));
    if (!xml.FindChildElem("array"))
        return;
    const qint32 entries = Number(xml.GetChildAttrib("length"));
    xml.IntoElem();
    // Each round takes the next entry; the loop ends at the announced count or when the text
    // holds no more, whichever comes first.
    for (qint32 i = 0; i < entries; ++i) {
        if (!xml.FindChildElem("uploadTaskInfo"))
            break;
        xml.IntoElem();
        if (xml.FindChildElem("taskID") && FromUtf8(xml.GetChildData()) == taskId) {
            UploadTaskInfo task;
            task.taskID = taskId;
            // The cursor stands on "taskID" now; going back to the first child lets "uploadURL" be
            // found wherever it stands among its siblings.
            xml.ResetChildPos();
            if (xml.FindChildElem("uploadURL"))
                task.uploadURL = FromUtf8(xml.GetChildData());
            xml.ResetChildPos();
            if (xml.FindChildElem("fileUploadInfos")) {
                const qint32 files = Number(xml.GetChildAttrib("length"));
                xml.IntoElem();
                // A missing, unreadable or negative length gives no rounds, so the task is still
                // stored, with an empty file list.
                for (qint32 f = 0; f < files; ++f) {
                    if (!xml.FindChildElem("fileUploadInfo"))
                        break;
                    xml.IntoElem();
                    FileUploadInfo info;
                    if (xml.FindChildElem("pgs"))
                        info.pgs = Number(xml.GetChildData());
                    xml.ResetChildPos();
                    if (xml.FindChildElem("contentID"))
                        info.contentID = FromUtf8(xml.GetChildData());
                    xml.OutOfElem();
                    task.fileUploadInfos.append(info);
                }
                xml.OutOfElem();
            }
            tasks.append(task);
            break;
        }
        // Another task's entry: back up to the array level, so that the next search goes on with
        // the following entry.
        xml.OutOfElem();
    }
}

UploadTaskInfo SyncUploadTaskResult::FindTask(const QString& taskId) const
{
    for (const UploadTaskInfo& task : tasks) {
        if (task.taskID == taskId)
            return task;
    }
    return UploadTaskInfo();
}

QString MakeSyncUploadTaskInfoXml(const QString& account)
{
    return eLum::SyncUploadTaskQueryXml(account);
}
