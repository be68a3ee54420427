// Interrupted uploads that may be resumed. When the second step of a large upload (the file's
// bytes) breaks after the server has given the upload a task id, the upload is kept here as a
// ReBrokenTransfer: it asks the feed-and-settings server how many bytes of the task arrived (the
// sync-upload-task query, at most three times: once at the failure and once more at each later
// XMPP login) and starts a resumed upload of the rest. Only message media are kept (uploads whose
// context carries a message copy).
//
// The registry and its transfers are shared by the upload worker threads and the GUI thread; one
// lock guards every read and change. A transfer whose query is still unanswered is the receiver of
// that answer and is never deleted.
#pragma once

#include "client/core/ELumObject.h"
#include "client/logic/Message/CMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <mutex>

// Sends the sync-upload-task query with `text` (the query document) for `receiver`, whose
// CustomEvent gets the answer event (message id 0xB000, the answer text as body) later on the GUI
// thread. Returns 2 when the query was queued; 3, 6 or 8 when it could not be.
typedef int (*SyncUploadTaskQuerySender)(quint32 seqId, eLum::ELumObject* receiver, const QString& text);

// Installs the sender (the feed-and-settings requester; tests install their own). Without one no
// query can be sent.
void SetSyncUploadTaskQuerySender(SyncUploadTaskQuerySender sender);

namespace eLum {

class ReBrokenTransfer : public ELumObject
{
public:
    typedef void (*CallBackFun)(qintptr data, qintptr argument);

    // Message ids of the events about a transfer.
    static constexpr qint32 kSyncUploadTaskAnswer = 0xB000;
    static constexpr qint32 kQueryFailed = 0xB018;  // the server answered with an error code
    static constexpr qint32 kNoTask = 0xB019;       // the answer holds no usable task
    static constexpr qint32 kMaxQueries = 3;

    ReBrokenTransfer(const QString& peer, const QString& msgId, const QString& taskId, const QString& path);
    ~ReBrokenTransfer() override;

    // Starts a query unless three were started or one is pending; whether the transfer is (still)
    // waiting for an answer.
    bool Start();
    // The answer event (0xB000): 2 when the upload was resumed, 3 when not; 1 for other events.
    int CustomEvent(QEvent* event) override;

    // 5 for a null function or data word, 10 when the function is registered already, 2 added.
    int RegisterCallBackFun(CallBackFun function, qintptr data);
    bool UnRegisterCallBackFun(CallBackFun function);
    void Notify(qintptr argument);
    bool HasCallBacks() const;

    // The account that the queries name (the user whose upload broke).
    void SetAccount(const QString& account);
    void SetMessage(const CMessage& message);
    void SetDownloadUrl(const QString& url);
    void SetFinished(bool finished);

    QString Peer() const;
    QString MsgId() const;
    QString TaskId() const;
    QString Path() const;
    qint32 QueryCount() const;
    bool QueryPending() const;
    bool Finished() const;

private:
    int OnSyncUploadTaskInfo(const QByteArray& answer);
    static void PostTransferEvent(qint32 msgId, const QString& messageId);

    QString m_peer;
    QString m_msgId;
    QString m_taskId;
    QString m_path;
    QString m_account;
    qint32 m_queryCount = 0;
    bool m_queryPending = false;
    QMap<CallBackFun, qintptr> m_callBacks;
    CMessage m_message;
    QString m_downloadUrl;
    bool m_finished = false;
};

}  // namespace eLum

class ReBrokenTransferRegistry
{
public:
    static ReBrokenTransferRegistry& GetInstance();

    // A new transfer at the end of the list; null when the task id or the path is empty.
    eLum::ReBrokenTransfer* Create(const QString& peer, const QString& msgId, const QString& taskId,
                                   const QString& path);
    // The first transfer with the task id, or null.
    eLum::ReBrokenTransfer* FindByTaskID(const QString& taskId) const;
    // Takes the transfer out and deletes it; false (kept) for null, for one with callbacks and for
    // one whose query is pending.
    bool Remove(eLum::ReBrokenTransfer* transfer);
    // After an XMPP login: drops the finished transfers and those that may not query again, and
    // starts a query for the others.
    void RestartAll();
    int Count() const;
    // Deletes every transfer whose query is not pending (tests).
    void Clear();

    // The lock of the registry and of every transfer's fields.
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    ReBrokenTransferRegistry() = default;
    ~ReBrokenTransferRegistry();

    mutable std::recursive_mutex m_lock;
    QList<eLum::ReBrokenTransfer*> m_transfers;
};
