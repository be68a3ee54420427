#include "client/logic/Transfer/UploadService.h"

#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Transfer/UploadTask.h"

#include <QtCore/QThreadPool>

CUploadService* CUploadService::GetInstance()
{
    static CUploadService* service = new CUploadService;
    return service;
}

CUploadService::CUploadService()
{
    KovEventMgr::GetInstance()->Attach(this);
    KovAuthMgr::GetInstance().Attach(this);
}

CUploadService::~CUploadService()
{
    KovAuthMgr::GetInstance().Detach(this);
    KovEventMgr::GetInstance()->Detach(this);
}

QString CUploadService::BuildAuth()
{
    const QByteArray pair = (GetUserId() + QLatin1Char(':') + GetToken()).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64());
}

int CUploadService::UploadFile(qint32 operation, const QString& path, const TransferContext& context,
                               const QString& transferId, qint32 number)
{
    if (!IsFileExist(path)) {
        RCS_LOG(1, "CUploadService::UploadFile", "%s", "Upload file is not exist!");
        return -1;
    }
    const KovAuthSnapshot auth = GetAuthSnapshot();
    CUploadTask* task = new (std::nothrow) CUploadTask(operation, path, GetFileSize(path), context,
                                                       auth.userId, auth.authorization, transferId, number);
    if (!task) {
        RCS_LOG(1, "CUploadService::UploadFile", "%s", "*pTask is NULL!");
        return -1;
    }
    QThreadPool::globalInstance()->start(task, 0);
    return 0;
}
