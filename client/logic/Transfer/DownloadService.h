// The download service: fetches a file by HTTP GET into a local path for a requester on the GUI
// thread, as a CDownloadTask on Qt's global thread pool. The task posts progress events (0x9020)
// and at the end the result twice with the same DownloadFileResultInfo: 0x700A (sequence id 889),
// which the service itself takes to forget the pair, then 0x7009 (888) for the requesters.
//
// The service remembers which URL and path pairs are being fetched (windows ask IsUrlDownloading
// to avoid asking twice); the set is touched on the GUI thread only.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QObject>
#include <QtCore/QRunnable>
#include <QtCore/QSet>
#include <QtCore/QString>

class CDownloadService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 kServiceResultEvent = 0x700A;
    static constexpr qint32 kServiceResultSeqId = 889;
    static constexpr qint32 kResultEvent = 0x7009;
    static constexpr qint32 kResultSeqId = 888;
    static constexpr qint32 kProgressEvent = 0x9020;
    static constexpr qint32 kProgressSeqId = 7000;

    static CDownloadService* GetInstance();

    // Starts a task (a pair already being fetched gets a second one): 0, or -1 when the task could
    // not be made.
    int DownloadFile(qint32 type, const QString& url, const QString& localPath,
                     const TransferContext& context, const QString& transferId, qint32 number);
    bool IsUrlDownloading(const QString& url, const QString& localPath) const;
    // -1 when the pair is there already, else adds it and returns 0.
    int InsertFileToDownloadSet(const QString& url, const QString& localPath);
    // Removes the pair and returns 0; -1 when it is absent.
    int DelFileFromDownloadSet(const QString& url, const QString& localPath);

protected:
    void customEvent(QEvent* event) override;

private:
    CDownloadService();
    ~CDownloadService() override;

    QSet<QString> m_downloadSet;
};

class CDownloadTask : public QRunnable
{
public:
    static const char* const kUserAgent;   // "Mozilla/5.0"
    static const char* const kAvatarMark;  // "/v1/photos/profiles"
    static constexpr qint32 kTimeoutMs = 30000;

    CDownloadTask(qint32 type, const QString& url, const QString& localPath, const QString& transferId,
                  const TransferContext& context, qint32 number);

    void run() override;

    // The address fetched for a requester's URL and type: avatars (type 1 with the mark) unchanged,
    // every other one with "&type=<type>" appended.
    static QString RequestUrl(qint32 type, const QString& url);
    // The progress callback: posts a DownloadProgressData (0x9020, sequence id 7000).
    static void DownLoadCallBackFun(qint32 value, const char* step, const char* transferId, qint32 number);
    // Posts the result events: 0 success, 1 failure.
    void HandleDownloadResult(qint32 result);

private:
    qint32 m_iType;
    QString m_strUrl;
    QString m_strLocalPath;
    QString m_strTransferId;
    TransferContext m_context;
    qint32 m_iNumber;
};
