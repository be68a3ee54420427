#include "client/logic/Transfer/UploadTask.h"

#include "client/core/KovEventMgr.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/ServerAddressMap.h"
#include "client/logic/Message/UploadFileReq.h"
#include "client/logic/Transfer/FileTransferManager.h"
#include "client/logic/Transfer/ReBrokenTransfer.h"
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "xml/CXML.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

const char* const CUploadTask::kUserAgent = "Mozilla/5.0";
const char* const CUploadTask::kUploadPath = "/lumeriaApp/extIntf/IUploadAndDownload";
const char* const CUploadTask::kFirstContentType =
    "multipart/related;boundary=\"---------------------------7d9950509b4\"";

namespace {

QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::string LocalBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

CUploadTask::CUploadTask(qint32 operation, const QString& path, qint32 size, const TransferContext& context,
                         const QString& account, const QString& authorization, const QString& transferId,
                         qint32 number)
    : m_iOperation(operation),
      m_strPath(path),
      m_iSize(size),
      m_context(context),
      m_strAccount(account),
      m_strAuthorization(authorization),
      m_strTransferId(transferId),
      m_iNumber(number),
      m_bResumed(context.kind == 20)
{
    setAutoDelete(true);
}

void CUploadTask::run()
{
    if (m_bResumed)
        ResumeUpload();
    else
        FirstUpload();
}

QString CUploadTask::ContentTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QString prefix;
    if (suffix == QLatin1String("jpg"))
        prefix = QStringLiteral("img/jpg; name=");
    else if (suffix == QLatin1String("png"))
        prefix = QStringLiteral("img/png; name=");
    else if (suffix == QLatin1String("amr"))
        prefix = QStringLiteral("audio/amr; name=");
    else if (suffix == QLatin1String("mp4"))
        prefix = QStringLiteral("video/mp4; name=");
    return prefix + fileName;
}

QString CUploadTask::GetResultCode(const QByteArray& answer)
{
    CXML xml;
    xml.SetDoc(answer.constData());
    if (xml.FindElem("result") && xml.FindChildElem("resultCode")) {
        const std::string code = xml.GetChildData();
        return QString::fromUtf8(code.data(), static_cast<int>(code.size()));
    }
    return QStringLiteral("NoValid");
}

void CUploadTask::FirstUpload()
{
    UploadFileRep answer;
    qint32 result = 1;

    // The file travels as a copy under a fresh name in the user's Temp folder, so the name the
    // server sees is the copy's; the copy goes once the upload has ended.
    const QString tempDir = GetClientPath(kPathUserTemp, m_strAccount);
    QString copy;
    if (!tempDir.isEmpty() && QDir().mkpath(tempDir)) {
        copy =
            tempDir + CreateGuidText().remove(QLatin1Char('-')) + QLatin1Char('.') + GetFileSuffix(m_strPath);
        QFile::copy(m_strPath, copy);
    }

    do {
        if (copy.isEmpty() || !QFile::exists(copy)) {
            RCS_LOG(1, "CUploadTask::FirstUpload", "%s", "The File which is to upload is not exist!");
            break;
        }
        if (!copy.contains(QLatin1Char('/'))) {
            RCS_LOG(1, "CUploadTask::FirstUpload", "%s", "Not find the string '/'!");
            break;
        }
        const qint64 size = QFileInfo(copy).size();
        if (size <= 0) {
            RCS_LOG(1, "CUploadTask::FirstUpload", "%s", "The file size is less than zero!");
            break;
        }
        const bool inline_ = size / 1024 < kInlineLimitKiB;

        UploadFileReq request;
        request.m_strAccount = m_strAccount;
        request.m_uOperation = static_cast<quint32>(m_iOperation);
        request.m_uFileCount = 1;
        request.m_uTotalSize = static_cast<quint32>(size);
        UploadContentInfo content;
        content.m_uSize = static_cast<quint32>(size);
        content.m_strPath = copy;
        content.m_bAttach = inline_;
        request.m_contentList.append(content);

        FileTransferManager first(QString::fromLatin1(kUserAgent));
        first.SetTimeout(static_cast<qint32>(request.m_uTimeout * 1000));
        first.SetRequestHeader(QStringLiteral("Authorization"), m_strAuthorization);
        first.SetRequestHeader(QStringLiteral("Content-Type"), QString::fromLatin1(kFirstContentType));
        QString base = QString::fromStdString(GetServerRifUrl());
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const int status = first.UploadFileRequest(base + QLatin1String(kUploadPath), request, answer,
                                                   FileTransferManager::kPost);
        if ((status != 200 && status != 201) || answer.m_strResultCode != QLatin1String("0") ||
            answer.m_details.isEmpty()) {
            RCS_LOG(1, "CUploadTask::FirstUpload", "UploadFileProcess failed! ret = %d", status);
            break;
        }
        const UploadFileDetialInfo detail = answer.m_details.first();

        if (!inline_ && !detail.m_strRedirectionUrl.isEmpty()) {
            // The bytes are read from the requester's file while they are sent, never whole.
            httpkit::FileInputStream body;
            if (!body.Open(LocalBytes(m_strPath))) {
                RCS_LOG(1, "CUploadTask::FirstUpload", "%s",
                        "UploadFileProcess failed! The file cannot be read.");
                break;
            }
            const qint64 sourceSize = body.FileSize();
            FileTransferManager second(QString::fromLatin1(kUserAgent));
            second.SetTimeout(kTimeoutMs);
            second.SetRequestHeader(QStringLiteral("Authorization"), m_strAuthorization);
            second.SetRequestHeader(QStringLiteral("Content-Type"), ContentTypeOf(FileNameOf(copy)));
            second.SetRequestHeader(QStringLiteral("Range"),
                                    QStringLiteral("bytes=0-%1").arg(sourceSize - 1));
            second.SetRequestHeader(QStringLiteral("contentSize"), QString::number(sourceSize));
            second.SetRequestHeader(QStringLiteral("uploadTaskID"), detail.m_strUploadTaskId);
            second.SetProgressCallBack(&CUploadTask::UPLoadCallBackFun);
            QByteArray text;
            const int sent =
                second.UploadFileProcess(detail.m_strRedirectionUrl, body, &text, m_strTransferId.toUtf8(),
                                         m_iNumber, FileTransferManager::kPost);
            if ((sent != 200 && sent != 201) || GetResultCode(text) != QLatin1String("0")) {
                RCS_LOG(1, "CUploadTask::FirstUpload", "%s", "UploadFileProcess failed!");
                break;
            }
        }

        m_strDownloadUrl = detail.m_strDownloadUrl;
        if (m_strDownloadUrl.isEmpty()) {
            RCS_LOG(1, "CUploadTask::FirstUpload", "%s", "Upload file failed!");
            break;
        }
        RCS_LOG(3, "CUploadTask::FirstUpload", "%s", "Upload file succeed!");
        result = 0;
    } while (false);

    if (!copy.isEmpty())
        QFile::remove(copy);
    HandleUploadResult(result, answer);
}

void CUploadTask::ResumeUpload()
{
    qint32 result = 1;
    const UploadTaskInfo* task = m_context.Pointer<UploadTaskInfo>();
    httpkit::FileInputStream body;
    const qint64 offset = task && !task->fileUploadInfos.isEmpty() ? task->fileUploadInfos.first().pgs : 0;
    if (task && !task->fileUploadInfos.isEmpty() && body.Open(LocalBytes(m_strPath), offset)) {
        const qint64 size = body.FileSize();
        FileTransferManager manager(QString::fromLatin1(kUserAgent));
        manager.SetTimeout(kTimeoutMs);
        manager.SetRequestHeader(QStringLiteral("Authorization"), m_strAuthorization);
        manager.SetRequestHeader(QStringLiteral("Content-Type"), ContentTypeOf(FileNameOf(m_strPath)));
        manager.SetRequestHeader(QStringLiteral("Range"),
                                 QStringLiteral("bytes=%1-%2").arg(offset).arg(size));
        manager.SetRequestHeader(QStringLiteral("contentSize"), QString::number(size));
        manager.SetRequestHeader(QStringLiteral("uploadTaskID"), task->taskID);
        manager.SetProgressCallBack(&CUploadTask::UPLoadCallBackFun);
        QByteArray text;
        manager.UploadFileProcess(task->uploadURL, body, &text, QByteArray(), -1, FileTransferManager::kPost);
        if (GetResultCode(text) == QLatin1String("0"))
            result = 0;
    } else {
        RCS_LOG(1, "CUploadTask::ResumeUpload", "%s", "The file to resume cannot be read!");
    }
    HandleResumedResult(result);
}

qint32 CUploadTask::CheckCreateStartReBreakTranster(qint32 result, const UploadFileRep& answer,
                                                    bool* handedOver)
{
    *handedOver = false;
    if (answer.m_strResultCode != QLatin1String("0") || answer.m_details.isEmpty())
        return result;
    const UploadFileDetialInfo& detail = answer.m_details.first();
    ReBrokenTransferRegistry& registry = ReBrokenTransferRegistry::GetInstance();
    std::lock_guard<std::recursive_mutex> lock(registry.Lock());
    eLum::ReBrokenTransfer* transfer = registry.FindByTaskID(detail.m_strUploadTaskId);
    if (result == 0) {
        if (transfer) {
            transfer->SetFinished(true);
            registry.Remove(transfer);
        }
        return 0;
    }
    if (result != 1)
        return 1;
    if (!transfer) {
        // Only message media can be resumed: their context carries the message.
        const CMessage* message =
            (m_context.kind == 3 || m_context.kind == 5) ? m_context.Pointer<CMessage>() : nullptr;
        if (!message)
            return 1;
        transfer = registry.Create(message->m_toMessagePartner.GetUserID(), message->m_strMsgID,
                                   detail.m_strUploadTaskId, m_strPath);
        if (!transfer)
            return 1;
        transfer->SetAccount(m_strAccount);
        transfer->SetMessage(*message);
        transfer->SetDownloadUrl(detail.m_strDownloadUrl);
    }
    if (transfer->Start()) {
        *handedOver = true;
        return 2;
    }
    registry.Remove(transfer);
    return 1;
}

void CUploadTask::HandleUploadResult(qint32 result, const UploadFileRep& answer)
{
    if (m_context.kind != 10 && m_context.kind != 15) {
        bool handedOver = false;
        result = CheckCreateStartReBreakTranster(result, answer, &handedOver);
        if (handedOver)
            return;
    }
    UploadFileResultInfo info;
    info.m_strLocalPath = m_strPath;
    info.m_strDownloadUrl = m_strDownloadUrl;
    info.m_context = m_context;
    info.m_result = result == 0 ? UploadFileResult_Success : UploadFileResult_Failure;
    PostResult(info);
}

void CUploadTask::HandleResumedResult(qint32 result)
{
    const UploadTaskInfo* task = m_context.Pointer<UploadTaskInfo>();
    if (result == 0 && task) {
        ReBrokenTransferRegistry& registry = ReBrokenTransferRegistry::GetInstance();
        std::lock_guard<std::recursive_mutex> lock(registry.Lock());
        if (eLum::ReBrokenTransfer* transfer = registry.FindByTaskID(task->taskID)) {
            transfer->SetFinished(true);
            registry.Remove(transfer);
        }
    }
    UploadFileResultInfo info;
    info.m_strLocalPath = m_strPath;
    info.m_context = m_context;
    info.m_result = result == 0 ? UploadFileResult_Success : UploadFileResult_Failure;
    PostResult(info);
}

void CUploadTask::PostResult(const UploadFileResultInfo& info)
{
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(info, &bytes, &length);
    if (!bytes || length <= 0) {
        RCS_LOG(1, "CUploadTask::HandleUploadResult", "%s", "The stream or len is error!");
        delete[] bytes;
        return;
    }
    PostEventToAPP(kResultEventId, kResultSeqId, bytes, length);
    delete[] bytes;
}

void CUploadTask::UPLoadCallBackFun(qint32 value, const char* step, const char* transferId, qint32 number)
{
    DownloadProgressData data;
    data.m_iValue = value;
    data.m_strStep = QString::fromUtf8(step);
    data.m_strTransferId = QString::fromUtf8(transferId);
    data.m_iNumber = number;
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(data, &bytes, &length);
    if (!bytes || length <= 0) {
        RCS_LOG(1, "CUploadTask::UPLoadCallBackFun", "%s", "The stream or len is error!");
        delete[] bytes;
        return;
    }
    PostEventToAPP(kProgressEventId, kProgressSeqId, bytes, length);
    delete[] bytes;
}
