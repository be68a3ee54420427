// The GUI-thread side of the microblog service: the service singleton the login manager stops and
// starts after every login and stops at logout, the requester that turns one user action into one
// request record for the worker, and the static front of the one worker.
//
// Requester results: 2 handed to the worker (its result comes later as an event), 6 the header
// could not be made, 8 the worker did not take it. The request record is the worker's once it was
// handed over; otherwise the requester destroys it.
#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>

namespace eLum {

class ELumObject;
class MicroblogPlatList;
class MicroblogWork;
class ThirdMicroblogInfo;

enum : qint32 {
    kMsgMbBind = 0xB003,
    kMsgMbNeedBind = 0xB004,  // a result id only
    kMsgMbUnbind = 0xB005,
    kMsgMbSearch = 0xB006,
    kMsgMbRelease = 0xB007,
    kMsgMbReleasePic = 0xB008,
};

class MicroblogRequester
{
public:
    enum Result { kQueued = 2, kNoHeader = 6, kRefused = 8 };

    explicit MicroblogRequester(MicroblogWork* worker) : m_worker(worker) {}

    int searcThridPlatform(quint32 seqId);
    // The platform record should be one of the service's list: the request keeps it alive until
    // its result was applied.
    int BindThridPlatform(quint32 seqId, const QString& weiboid, const QString& account,
                          const QString& password, ThirdMicroblogInfo* platform);
    int UnBindThridPlatform(quint32 seqId, const QString& weiboid, const QString& account,
                            const QString& password, ThirdMicroblogInfo* platform);
    int ReleaseServlet(quint32 seqId, const QString& text);
    int ReleaseServletPic(quint32 seqId, const QString& picturePath, const QString& text);

    int PostRequestToWorker(qint32 msgId, quint32 seqId, ELumObject* request, const char* text,
                            int textLength);

    MicroblogWork* GetWorker() const { return m_worker; }

private:
    int BindOrUnbind(qint32 msgId, quint32 seqId, const QString& weiboid, const QString& account,
                     const QString& password, const char* state, ThirdMicroblogInfo* platform);

    MicroblogWork* m_worker;
};

// All static; 0 success, 1 failure.
class MicroblogWorkInterface
{
public:
    static qint32 Init();
    static qint32 Uninit();
    // Header and body joined into one buffer (with a zero byte the item's length does not count)
    // and queued with the request object, which the worker then owns.
    static qint32 Message(const char* header, qint32 headerLength, ELumObject* request, const char* body,
                          qint32 bodyLength);
    // The interface object, made with the worker on first use (also when Init fails).
    static MicroblogWorkInterface* Instance();
    static MicroblogWork* GetWorker();

    // Runs `job` on the GUI thread, unless by then the worker of that serial is no longer the
    // service's worker (it was stopped): then the job is dropped unrun.
    static void RunOnGuiThread(quint64 workerSerial, std::function<void()> job);

private:
    MicroblogWorkInterface() = default;
};

class MicroblogServer
{
public:
    static MicroblogServer& GetInstance();

    void Start();
    void Stop();
    // The platform list query, when a requester exists.
    void QueryPlatList();

    MicroblogRequester* GetRequester() const { return m_requester; }
    MicroblogPlatList* GetPlatList() const { return m_platList; }

private:
    MicroblogServer() = default;
    ~MicroblogServer();
    MicroblogServer(const MicroblogServer&) = delete;
    MicroblogServer& operator=(const MicroblogServer&) = delete;

    MicroblogRequester* m_requester = nullptr;
    MicroblogPlatList* m_platList = nullptr;
};

}  // namespace eLum
