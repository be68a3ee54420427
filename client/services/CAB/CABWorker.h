// The address-book worker: takes the serialised address-book requests from its queue on a thread
// of its own, strictly in queue order, turns each into one REST exchange with the address-book
// server (JSON bodies, Basic authorization from the logged-in user's system id and token) and posts
// the result record as an application event: a KovBaseEvent to the bus, or a KovCABEvent for the
// receiver object a person request named.
//
// It attaches itself to KovAuthMgr for the credentials and reads one consistent copy of them per
// request. Stopping sets an abort flag that ends the exchange in progress, so the thread is joined
// promptly and never killed.
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <initializer_list>

class JsonHttpTransport;

class CABWorker : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kStackSize = 0;
    static constexpr qint32 kCapacity = 50000;
    // Time-out of the avatar download, whatever the credentials say.
    static constexpr qint32 kFaceTimeoutMs = 30000;

    CABWorker();
    // Detaches from KovAuthMgr and waits for a running handler before the members go.
    ~CABWorker() override;

    // Sets the abort flag (ending the exchange in progress), then stops as the base does.
    bool OffDuty(qint32 timeoutMs) override;

    int OnMessage(MessageItem* item) override;

    // "Basic " and the Base64 of "<system id>:<token>".
    QString BuildAuth() override;

    // The server's base URL as read at construction (no trailing "/").
    const QString& GetBaseUrl() const { return m_baseUrl; }

    // The address-book server's base URL of the server address map ("cabgroupurl", one trailing
    // "/" removed; the service host's port 3040 when no login answer named it).
    static QString ReadBaseUrl();

    // Posts a KovBaseEvent (receiver null) or a KovCABEvent to the bus; true when posted.
    static bool PostResponseToAPP(qint32 msgId, qint32 seqId, const char* bytes, qint32 length, bool result);
    static bool PostResponseToAPP(eLum::ELumObject* receiver, qint32 msgId, qint32 seqId, const char* bytes,
                                  qint32 length, bool result);

private:
    struct Job;

    // The REST pattern shared by the handlers; see the .cpp.
    template <typename Request, typename Result, typename Before, typename After>
    int Exchange(const Job& job, const QString& url, qint32 method, std::initializer_list<int> success,
                 bool receiverForm, Before before, After after);
    template <typename Request, typename Result>
    int Exchange(const Job& job, const QString& url, qint32 method, std::initializer_list<int> success);

    // A transport with the user agent, the time-out and the authorization of the snapshot.
    void Prepare(JsonHttpTransport& transport, const KovAuthSnapshot& auth, qint32 timeoutMs) const;
    QString Url(const QString& pathAndQuery) const;

    int _On_Get_FriendList(const Job& job);
    int _On_Get_FriendInfo(const Job& job);
    int _On_Get_FriendInfoByUserID(const Job& job);
    int _On_Search_Friend(const Job& job);
    int _On_Search_AddrBook(const Job& job);
    int _On_Get_AddrBook_UserID(const Job& job);
    int _On_Search_FriendMakeKnow(const Job& job);
    int _On_Update_SelfInfo(const Job& job);
    int _On_Get_SelfInfo(const Job& job);
    int _On_Create_ContactList(const Job& job);
    int _On_Update_ContactList(const Job& job);
    int _On_Delete_ContactList(const Job& job);
    int _On_Modify_Remark(const Job& job);
    int _On_Move2_ContactList(const Job& job);
    int _On_Set_PersonalAvatar(const Job& job);
    int _On_Get_FriendRemarkInfo(const Job& job);
    int _On_Get_PersonalAvatar(const Job& job);
    int _On_Get_AppInfo(const Job& job);
    int _On_Add_App(const Job& job);
    int _On_Del_App(const Job& job);
    int _On_Get_OthersFace(const Job& job);

    const QString m_baseUrl;
    std::atomic<bool> m_abort{false};
    bool m_attached = false;
};
