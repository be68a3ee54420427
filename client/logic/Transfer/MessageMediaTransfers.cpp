#include "client/logic/Transfer/MessageMediaTransfers.h"

#include "client/logic/Transfer/DownloadService.h"
#include "client/logic/Transfer/UploadService.h"

namespace {

constexpr qint32 kMediaOperation = 2;

}  // namespace

int UploadMessageMedia(const QString& path, int contextKind, CMessage* message, const QString& transferId,
                       int number)
{
    return CUploadService::GetInstance()->UploadFile(
        kMediaOperation, path, TransferContext::Make(contextKind, message), transferId, number);
}

int DownloadMessageMedia(qint32 type, const QString& url, const QString& localPath,
                         const TransferContext& context, const QString& transferId, qint32 number)
{
    return CDownloadService::GetInstance()->DownloadFile(type, url, localPath, context, transferId, number);
}
