#include "client/logic/Transfer/DownloadService.h"

#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Transfer/FileTransferManager.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>

const char* const CDownloadTask::kUserAgent = "Mozilla/5.0";
const char* const CDownloadTask::kAvatarMark = "/v1/photos/profiles";

namespace {

bool PostRecord(qint32 msgId, qint32 seqId, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    PostEventToAPP(msgId, seqId, bytes.constData(), bytes.size());
    return true;
}

template <typename T>
QByteArray StreamOf(const T& record)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(record, &bytes, &length);
    const QByteArray copy = bytes && length > 0 ? QByteArray(bytes, length) : QByteArray();
    delete[] bytes;
    return copy;
}

}  // namespace

CDownloadService* CDownloadService::GetInstance()
{
    static CDownloadService* service = new CDownloadService;
    return service;
}

CDownloadService::CDownloadService()
{
    KovEventMgr::GetInstance()->Attach(this);
}

CDownloadService::~CDownloadService()
{
    KovEventMgr::GetInstance()->Detach(this);
}

int CDownloadService::DownloadFile(qint32 type, const QString& url, const QString& localPath,
                                   const TransferContext& context, const QString& transferId, qint32 number)
{
    // The addresses come from peers: only the operator's own servers are asked, so a message
    // cannot make this machine request anything elsewhere. The caller shows a failed download.
    if (!UrlConfigMap::IsOperatorServerUrl(url)) {
        RCS_LOG(1, "CDownloadService::DownloadFile",
                "refused a download from a server the operator did not name: %s",
                url.left(200).toUtf8().constData());
        return -1;
    }
    InsertFileToDownloadSet(url, localPath);
    CDownloadTask* task = new (std::nothrow) CDownloadTask(type, url, localPath, transferId, context, number);
    if (!task) {
        RCS_LOG(1, "CDownloadService::DownloadFile", "%s", "*pTask is NULL!");
        return -1;
    }
    QThreadPool::globalInstance()->start(task, 0);
    return 0;
}

bool CDownloadService::IsUrlDownloading(const QString& url, const QString& localPath) const
{
    return m_downloadSet.contains(url + localPath);
}

int CDownloadService::InsertFileToDownloadSet(const QString& url, const QString& localPath)
{
    const QString key = url + localPath;
    if (m_downloadSet.contains(key))
        return -1;
    m_downloadSet.insert(key);
    return 0;
}

int CDownloadService::DelFileFromDownloadSet(const QString& url, const QString& localPath)
{
    return m_downloadSet.remove(url + localPath) ? 0 : -1;
}

void CDownloadService::customEvent(QEvent* event)
{
    if (!event) {
        RCS_LOG(1, "CDownloadService::customEvent", "%s", "The *duzBaseEvent is NULL!");
        return;
    }
    const KovBaseEvent* base = dynamic_cast<const KovBaseEvent*>(event);
    if (!base || base->GetMsgId() != kServiceResultEvent)
        return;
    const QByteArray body = base->GetBody();
    DownloadFileResultInfo info;
    ObjectFromByteStream(body.constData(), body.size(), &info);
    DelFileFromDownloadSet(info.m_strUrl, info.m_strLocalPath);
}

CDownloadTask::CDownloadTask(qint32 type, const QString& url, const QString& localPath,
                             const QString& transferId, const TransferContext& context, qint32 number)
    : m_iType(type),
      m_strUrl(url),
      m_strLocalPath(localPath),
      m_strTransferId(transferId),
      m_context(context),
      m_iNumber(number)
{
    setAutoDelete(true);
}

QString CDownloadTask::RequestUrl(qint32 type, const QString& url)
{
    if (type == 1 && url.contains(QLatin1String(kAvatarMark)))
        return url;
    return url + QStringLiteral("&type=") + QString::number(type);
}

void CDownloadTask::run()
{
    FileTransferManager manager(QString::fromLatin1(kUserAgent));
    manager.SetTimeout(kTimeoutMs);
    const QString url = RequestUrl(m_iType, m_strUrl);
    const int slash = m_strLocalPath.lastIndexOf(QLatin1Char('/'));
    // A path without a folder names no place to write: the download fails.
    if (slash < 0) {
        RCS_LOG(1, "CDownloadTask::run", "%s", "Download failed! The local path has no folder.");
        HandleDownloadResult(1);
        return;
    }
    const QString folder = m_strLocalPath.left(slash);
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    manager.SetProgressCallBack(&CDownloadTask::DownLoadCallBackFun);
    qint64 written = 0;
    const int status =
        manager.DownloadFileProcess(url, nullptr, &written, m_strLocalPath, m_strTransferId.toUtf8(),
                                    m_iNumber, FileTransferManager::kGet);
    if (status == 200 && written > 0) {
        RCS_LOG(3, "CDownloadTask::run", "%s", "Download succeed!");
        HandleDownloadResult(0);
    } else {
        RCS_LOG(1, "CDownloadTask::run", "Download failed! ret = %d", status);
        HandleDownloadResult(1);
    }
}

void CDownloadTask::HandleDownloadResult(qint32 result)
{
    DownloadFileResultInfo info;
    info.m_strUrl = m_strUrl;
    info.m_strLocalPath = m_strLocalPath;
    info.m_context = m_context;
    info.m_result = result == 0 ? DownloadFileResult_Success : DownloadFileResult_Failure;
    info.m_iType = m_iType;
    const QByteArray bytes = StreamOf(info);
    if (bytes.isEmpty()) {
        RCS_LOG(1, "CDownloadTask::HandleDownloadResult", "%s", "The stream or len is error!");
        return;
    }
    PostRecord(CDownloadService::kServiceResultEvent, CDownloadService::kServiceResultSeqId, bytes);
    PostRecord(CDownloadService::kResultEvent, CDownloadService::kResultSeqId, bytes);
}

void CDownloadTask::DownLoadCallBackFun(qint32 value, const char* step, const char* transferId, qint32 number)
{
    DownloadProgressData data;
    data.m_iValue = value;
    data.m_strStep = QString::fromUtf8(step);
    data.m_strTransferId = QString::fromUtf8(transferId);
    data.m_iNumber = number;
    if (!PostRecord(CDownloadService::kProgressEvent, CDownloadService::kProgressSeqId, StreamOf(data)))
        RCS_LOG(1, "CDownloadTask::DownLoadCallBackFun", "%s", "The stream or len is error!");
}
