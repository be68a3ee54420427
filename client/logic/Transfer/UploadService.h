// The upload service: puts a local file on the operator's upload server and tells the requester,
// by one upload result event (0x7006, sequence id 555, an UploadFileResultInfo), the address the
// server serves it under. Requesters call UploadFile on the GUI thread and recognise their results
// by the TransferContext they gave; the work runs as a CUploadTask on Qt's global thread pool.
//
// The service is an observer of the authentication manager: it keeps the current user id, token
// and the authorization value "Basic base64(user id:token)", which each new task copies. Tokens
// are secrets and are never logged.
#pragma once

#include "client/core/KovAuthMgr.h"
#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class CUploadService : public QObject, public KovAuthObserver
{
    Q_OBJECT
public:
    // Message ids and sequence ids of the events the uploads post.
    static constexpr qint32 kResultEvent = 0x7006;
    static constexpr qint32 kResultSeqId = 555;
    static constexpr qint32 kProgressEvent = 0x9021;
    static constexpr qint32 kProgressSeqId = 7000;

    // The process-wide service, made on the first call (GUI thread).
    static CUploadService* GetInstance();

    // Starts an upload of `path`: 0 when a task was started; -1 when the file does not exist or
    // the task could not be made (nothing is posted then). A context of kind 20 continues an
    // interrupted upload (its data is the UploadTaskInfo of the resumption).
    int UploadFile(qint32 operation, const QString& path, const TransferContext& context,
                   const QString& transferId, qint32 number);

    QString BuildAuth() override;

private:
    CUploadService();
    ~CUploadService() override;
};
