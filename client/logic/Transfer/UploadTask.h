// One upload on a thread of Qt's global thread pool (deleted by the pool when it has run).
//
// A first upload copies the file into the user's Temp folder under a fresh name, asks the upload
// server for an upload task with the "uploadFileForURL" request (a file below 100 KiB travels
// inside it), then, for a larger file, streams the file's bytes to the redirection address the
// server gave. A resumed upload streams the bytes from where the server says it stopped. Each ends
// with one result event, unless a broken large upload is handed over to resumption.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QRunnable>
#include <QtCore/QString>

class UploadFileRep;

class CUploadTask : public QRunnable
{
public:
    // Fixed values of the requests.
    static const char* const kUserAgent;         // "Mozilla/5.0"
    static const char* const kUploadPath;        // appended to the upload server address
    static const char* const kFirstContentType;  // the multipart type with its boundary
    static constexpr qint32 kTimeoutMs = 30000;
    static constexpr qint64 kInlineLimitKiB = 100;  // files below it go inside the first request
    static constexpr qint32 kResultEventId = 0x7006;
    static constexpr qint32 kResultSeqId = 555;
    static constexpr qint32 kProgressEventId = 0x9021;
    static constexpr qint32 kProgressSeqId = 7000;

    CUploadTask(qint32 operation, const QString& path, qint32 size, const TransferContext& context,
                const QString& account, const QString& authorization, const QString& transferId,
                qint32 number);

    void run() override;

    // The progress callback: posts a DownloadProgressData (0x9021, sequence id 7000).
    static void UPLoadCallBackFun(qint32 value, const char* step, const char* transferId, qint32 number);
    // The text of "resultCode" under the root "result"; "NoValid" when there is none.
    static QString GetResultCode(const QByteArray& answer);
    // The Content-Type of a file's bytes: "img/jpg; name=", "img/png; name=", "audio/amr; name="
    // or "video/mp4; name=" by the extension of `fileName` (without regard to case), followed by
    // the name; the name alone for other extensions.
    static QString ContentTypeOf(const QString& fileName);

    // The upload of the first attempt and of a resumption.
    void FirstUpload();
    void ResumeUpload();

    bool IsResumed() const { return m_bResumed; }

private:
    // Posts the result, unless the broken upload is handed over to resumption.
    void HandleUploadResult(qint32 result, const UploadFileRep& answer);
    void HandleResumedResult(qint32 result);
    // May hand a broken first upload over to resumption: the result to post, *handedOver when
    // nothing is to be posted now.
    qint32 CheckCreateStartReBreakTranster(qint32 result, const UploadFileRep& answer, bool* handedOver);
    void PostResult(const UploadFileResultInfo& info);

    qint32 m_iOperation;
    QString m_strPath;
    qint32 m_iSize;
    TransferContext m_context;
    QString m_strDownloadUrl;
    QString m_strAccount;
    QString m_strAuthorization;
    QString m_strTransferId;
    qint32 m_iNumber;
    bool m_bResumed;
};
