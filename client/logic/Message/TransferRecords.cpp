/*
 * Writes and reads the transfer records as plain data streams. The stream holds no field names, so
 * every reader must take the fields in exactly its writer's order and widths; a change on one side
 * shifts all that follows. The upload and download records pass their tag through the context's
 * own operators.
 */
#include "client/logic/Message/TransferRecords.h"

QDataStream& operator<<(QDataStream& out, const TransferContext& context)
{
    // Widened to 64 bits so that the stream has the same layout whether pointers are 32 or 64 bits
    // wide.
    return out << context.kind << static_cast<qint64>(context.data);
}

QDataStream& operator>>(QDataStream& in, TransferContext& context)
{
    qint64 data = 0;
    in >> context.kind >> data;
    context.data = static_cast<qintptr>(data);
    return in;
}

QDataStream& operator<<(QDataStream& out, const UploadFileResultInfo& info)
{
    return out << info.m_strLocalPath << info.m_strDownloadUrl << info.m_context << info.m_strUploadTaskId
               << static_cast<qint32>(info.m_result);
}

QDataStream& operator>>(QDataStream& in, UploadFileResultInfo& info)
{
    // Enums travel as 32-bit integers, so the value is read into a plain integer and cast
    // afterwards.
    qint32 result = UploadFileResult_Failure;
    in >> info.m_strLocalPath >> info.m_strDownloadUrl >> info.m_context >> info.m_strUploadTaskId >> result;
    info.m_result = static_cast<UploadFileResult>(result);
    return in;
}

QDataStream& operator<<(QDataStream& out, const DownloadFileResultInfo& info)
{
    return out << info.m_strUrl << info.m_strLocalPath << info.m_context << static_cast<qint32>(info.m_result)
               << info.m_iType;
}

QDataStream& operator>>(QDataStream& in, DownloadFileResultInfo& info)
{
    qint32 result = DownloadFileResult_Failure;
    in >> info.m_strUrl >> info.m_strLocalPath >> info.m_context >> result >> info.m_iType;
    info.m_result = static_cast<DownloadFileResult>(result);
    return in;
}

QDataStream& operator<<(QDataStream& out, const DownloadProgressData& data)
{
    return out << data.m_iValue << data.m_strStep << data.m_strTransferId << data.m_iNumber;
}

QDataStream& operator>>(QDataStream& in, DownloadProgressData& data)
{
    return in >> data.m_iValue >> data.m_strStep >> data.m_strTransferId >> data.m_iNumber;
}

void RegisterTransferMetaTypes()
{
    // The names given here must match the spelling in signal signatures, since queued connections
    // find the types by name.
    qRegisterMetaType<UploadFileResult>("UploadFileResult");
    qRegisterMetaType<DownloadFileResult>("DownloadFileResult");
    qRegisterMetaType<DownloadProgressData>("DownloadProgressData");
}
