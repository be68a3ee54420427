// The microblog worker: one thread that takes the requester's requests from its queue in order,
// posts each to the microblog gateway (the login answer's "mbplaturl", read once when the worker
// is made) and hands the outcome to the GUI thread: bind and unbind results are applied to their
// platform record there and then reach the event bus as KovBaseEvents 0xB003 / 0xB005; a platform
// list goes into the service's list there (its listeners are told); post results reach the bus as
// 0xB007 / 0xB008, or 0xB004 when the gateway says the user has no bound microblog account.
//
// The worker attaches itself to KovAuthMgr: the user id and token of the login and of every token
// refresh, and the Basic authorization value built from them, are read whole under the observer's
// lock. Request objects belong to the worker once its queue took them; requests still queued when
// it stops are destroyed unsent. Stopping ends the exchange in progress (abort flag).
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <mutex>
#include <set>

struct MsgHeader;

namespace eLum {

class ELumObject;

class MicroblogWork : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kCapacity = 50000;
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kPauseMs = 1000;

    MicroblogWork();
    ~MicroblogWork() override;

    bool OffDuty(qint32 timeoutMs) override;
    // 0 when the item was handled or ignored, -1 when its header cannot be read.
    int OnMessage(MessageItem* item) override;
    // "Basic " and the Base64 of the UTF-8 bytes of "<user id>:<token>".
    QString BuildAuth() override;

    // Queues a request whose object the worker then owns (destroys after handling or, unsent, when
    // it stops); false when the queue refused it (the caller keeps the object).
    bool Queue(const char* data, qint32 length, ELumObject* request);

    const QByteArray& GetBaseUrl() const { return m_baseUrl; }
    QByteArray GetBindUrl() const { return m_baseUrl + "servlet/BindMBlogAccount"; }
    QByteArray GetSearchUrl() const { return m_baseUrl + "servlet/SearchThirdWeiboServlet"; }
    QByteArray GetReleaseUrl() const { return m_baseUrl + "servlet/ReleaseServlet"; }
    QByteArray GetReleasePicUrl() const { return m_baseUrl + "servlet/ReleasePicServlet"; }

    // A number of this worker among all made in the process: results handed to the GUI thread are
    // dropped there unless their worker is still the service's worker.
    quint64 Serial() const { return m_serial; }

private:
    void _OnBindMicroblogPlat(const MsgHeader& header, const char* body, int length, ELumObject* request);
    void _OnUnbindMicroblogPlat(const MsgHeader& header, const char* body, int length, ELumObject* request);
    void _OnQueryMicroblogPlatInfoList(const MsgHeader& header, const char* body, int length,
                                       ELumObject* request);
    void _OnReleaseServlet(const MsgHeader& header, const char* body, int length, ELumObject* request);
    void _OnReleasePicServlet(const MsgHeader& header, const char* body, int length, ELumObject* request);
    void BindOrUnbind(const MsgHeader& header, ELumObject* request, bool bind);
    // Waits kPauseMs, or less when the worker stops.
    void Pause();
    // Takes a request object out of the pending set; true when it was there.
    bool Adopt(ELumObject* request);

    const QByteArray m_baseUrl;
    const quint64 m_serial;
    bool m_attached = false;
    std::atomic<bool> m_abort{false};
    std::mutex m_pendingLock;
    std::set<ELumObject*> m_pending;
};

}  // namespace eLum
