// The sync-upload-task answer and the result of a byte upload come from servers: whatever they
// hold, reading them ends with a result, at most one task for the wanted id, and a task whose
// files are those the text holds.
#include "client/logic/Transfer/UploadTask.h"
#include "client/logic/Transfer/UploadTaskInfo.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const SyncUploadTaskResult result(QStringLiteral("1000"), bytes);
    Require(result.tasks.size() <= 1);
    const UploadTaskInfo task = result.FindTask(QStringLiteral("1000"));
    Require(task.taskID.isEmpty() || task.taskID == QStringLiteral("1000"));
    Require(task.fileUploadInfos.size() <= bytes.count("fileUploadInfo"));
    Require(!CUploadTask::GetResultCode(bytes).isNull());
    return 0;
}
