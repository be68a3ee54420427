// What every HTTP file transfer hands back to its requester: the requester's tag TransferContext,
// the result codes, and the records posted with the transfer events (upload result 0x7006,
// download results 0x700A and 0x7009, progress 0x9020 and 0x9021). The records travel as event
// payloads in their data-stream forms (ObjectToByteStream, stream version Qt_4_6): texts as Qt
// strings, integers as 32-bit values, except the context's data word, which is 64 bits.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The requester's tag, copied unchanged from a request to its result. The transfer services read
// only the kind (20 a resumed upload; 10 and 15 never resumed); `data` belongs to the requester,
// usually a heap copy of its own record. It is pointer-sized, so a 64-bit pointer survives the
// trip through the event payload whole.
struct TransferContext
{
    qint32 kind = 0;
    qintptr data = 0;

    template <typename T>
    static TransferContext Make(qint32 kind, T* pointer)
    {
        return TransferContext{kind, reinterpret_cast<qintptr>(pointer)};
    }
    template <typename T>
    T* Pointer() const
    {
        return reinterpret_cast<T*>(data);
    }
};

// Result of an upload: 0 success, 1 failure, 2 handed over to resumption.
enum UploadFileResult : qint32 {
    UploadFileResult_Success = 0,
    UploadFileResult_Failure = 1,
    UploadFileResult_Resume = 2,
};

// Result of a download: 0 success, 1 failure.
enum DownloadFileResult : qint32 {
    DownloadFileResult_Success = 0,
    DownloadFileResult_Failure = 1,
};

// The payload of the upload result. Stream order: local path, download URL, context kind,
// context data, upload task id, result (the task id before the result, unlike the declaration).
struct UploadFileResultInfo
{
    QString m_strLocalPath;
    QString m_strDownloadUrl;  // empty on failure and for resumed uploads
    TransferContext m_context;
    UploadFileResult m_result = UploadFileResult_Failure;
    QString m_strUploadTaskId;  // only with result 2
};

// The payload of the download results, streamed in declaration order (context: kind, then data).
struct DownloadFileResultInfo
{
    QString m_strUrl;  // as the requester gave it, before the type parameter
    QString m_strLocalPath;
    TransferContext m_context;
    DownloadFileResult m_result = DownloadFileResult_Failure;
    qint32 m_iType = 0;
};

// The payload of the progress events, streamed in declaration order.
struct DownloadProgressData
{
    qint32 m_iValue = 0;
    QString m_strStep;  // "SendProgress", "BEGIN", "SUCESS", "ERROR", "END" or a Content-Length
    QString m_strTransferId;
    qint32 m_iNumber = 0;
};

QDataStream& operator<<(QDataStream& out, const TransferContext& context);
QDataStream& operator>>(QDataStream& in, TransferContext& context);
QDataStream& operator<<(QDataStream& out, const UploadFileResultInfo& info);
QDataStream& operator>>(QDataStream& in, UploadFileResultInfo& info);
QDataStream& operator<<(QDataStream& out, const DownloadFileResultInfo& info);
QDataStream& operator>>(QDataStream& in, DownloadFileResultInfo& info);
QDataStream& operator<<(QDataStream& out, const DownloadProgressData& data);
QDataStream& operator>>(QDataStream& in, DownloadProgressData& data);

Q_DECLARE_METATYPE(UploadFileResult)
Q_DECLARE_METATYPE(DownloadFileResult)
Q_DECLARE_METATYPE(DownloadProgressData)

// Registers the result codes and the progress record for queued connections.
void RegisterTransferMetaTypes();
