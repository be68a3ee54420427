// The portal worker: one thread that takes the portal requests from its queue in order, posts each
// to the portal server as an XML document with the user's Basic authorization, decides success
// from the answer's return code and posts the result record to the event bus as a KovBaseEvent
// with the request's message id, the sequence id 1001 and the success flag.
//
// It attaches itself to KovAuthMgr, which hands it the user id and token at login and at every
// token refresh; the authorization value built from them is read whole for each request. Stopping
// sets an abort flag that ends the exchange in progress, and items still queued then are dropped,
// so the thread is joined promptly and never killed.
#pragma once

#include "client/core/CIMEffectiveManager.h"
#include "client/core/KovAuthMgr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>

class PortalWorker : public CIMEffectiveManager, public KovAuthObserver
{
public:
    static constexpr qint32 kStackSize = 0;
    static constexpr qint32 kCapacity = 50000;

    // Keeps the base address (it ends with "/"; servlet paths are appended as they stand) and
    // attaches to KovAuthMgr.
    explicit PortalWorker(const QString& baseUrl);
    // Ends a running exchange, joins the thread, then detaches from KovAuthMgr.
    ~PortalWorker() override;

    bool OffDuty(qint32 timeoutMs) override;

    // Reads the MsgHeader and runs the handler of its message id; -1 for an unknown id, for an
    // item that arrives while the worker is not attached or stopping, and for the tree requests.
    int OnMessage(MessageItem* item) override;

    // "Basic " and the Base64 of "<user id>:<token>".
    QString BuildAuth() override;

    const QString& GetBaseUrl() const { return m_baseUrl; }
    bool IsAttached() const { return m_attached; }

    // The success rule of a return code that "reads as 0": the C rule for a leading decimal
    // number (white space, sign, digits) gives 0, and the code holds at least one digit. A code
    // that is missing, empty or without digits is a failure.
    static bool ReadsAsZero(const QString& code);

    // The servlet path of a message id ("" for an unknown id); the binding path depends on the
    // binding's kind.
    static const char* ServletPath(qint32 msgId, bool isEmail = false);

private:
    int _On_Invite_User(const QByteArray& body);
    int _On_Modify_Pwd(const QByteArray& body);
    int _On_Get_Bind_Identity(const QByteArray& body);
    int _On_Bind_EmailorPhone(const QByteArray& body);
    int _On_Cancel_Bind(const QByteArray& body);
    int _On_Query_RNSMS_Section(const QByteArray& body);
    int _On_Get_Group_RootTree(const QByteArray& body);
    int _On_Get_Group_ReleationalTree(const QByteArray& body);
    int _On_Join_GroupTree(const QByteArray& body);
    int _On_Send_GroupTree_Notice(const QByteArray& body);
    int _On_Get_All_GroupTree(const QByteArray& body);
    int _On_Get_Group_TreeMember(const QByteArray& body);
    int _On_Get_Group_TreeMemberByPage(const QByteArray& body);

    // One exchange of a request record with the server; the transport's result (0 done, 1 network
    // failure, 2 or -1 other failures).
    template <typename Request, typename Result>
    int Exchange(qint32 msgId, const Request& request, Result& result, qint32 timeoutSeconds, bool withAuth,
                 bool isEmail = false);
    // Serialises the result and posts it; 0 when posted and `success`, else -1.
    template <typename Result>
    int PostResult(qint32 msgId, const Result& result, bool success);

    const QString m_baseUrl;
    bool m_attached = false;
    std::atomic<bool> m_abort{false};
};
