// The fixture of the friend request and result suites: a private user database, the client XMPP
// domain "@mirel.test/pc", alice logged in (online unless a test says otherwise), the friend
// manager initialised for her, every outgoing request recorded instead of sent, and the manager's
// signals recorded as texts. Events are handed to the manager as the bus would deliver them.
#pragma once

#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "tests/client/db/SettingsTestSupport.h"
#include "tests/client/logic/Friend/RecordingFriendServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <memory>

// Reaches the manager's state that the tests set up and inspect.
class FriendRequestsAccess
{
public:
    // Holds a plain pointer and owns nothing. The accessors return references into the manager
    // itself, so an insert or take made by a test is what the manager's next call works on.
    explicit FriendRequestsAccess(CFriendMgr* manager) : m(manager) {}
    QMap<QString, CFriendSummary>& Friends() { return m->m_mapFriend; }
    // Keyed by user ID, these are the add requests whose profile answer is still awaited. The
    // answer moves the entry to Sended() or drops it.
    QMap<QString, AddFriendReq*>& Sending() { return m->m_mapAddSending; }
    // The values are raw pointers: a test that takes an entry out has to delete it as well.
    QMap<QString, AddFriendReq*>& Sended() { return m->m_mapAddSended; }
    QMap<QString, PSAuthFriendRequest>& ConfirmSended() { return m->m_mapConfirmSended; }
    QMap<QString, CFriendSummary>& NeedOtherConfirm() { return m->m_mapNeedOtherConfirm; }
    QMap<QString, CFriendSummary>& NeedSelfConfirm() { return m->m_mapNeedSelfConfirm; }
    QMap<QString, AddingFriendInfo>& WaitRelation() { return m->m_mapWaitRelation; }
    QMap<QString, FriendHermitTimer*>& HermitTimers() { return m->m_mapHermitTimer; }
    int& HermitPeriodMs() { return m->m_iHermitPeriodMs; }
    QString& TimeStamp() { return m->m_strTimeStamp; }
    QString& Version() { return m->m_strVersion; }
    bool& Ready() { return m->m_bFriendListReady; }
    AddrBookInfoMap& AddrBook() { return m->m_mapAddrBook; }
    QList<AddrBookFriend>& BookFriends() { return m->m_listAddrBookFriend; }
    QList<AddrBookFriend>& BookUsers() { return m->m_listAddrBookUser; }
    QList<AddrBookFriend>& BookOthers() { return m->m_listAddrBookOther; }

private:
    CFriendMgr* m;
};

namespace friendtest {

// Both the manager and the current user are initialised with this one ID, so it is also the owner
// to name when a test writes contact rows for alice.
constexpr char kOwnSysId[] = "9000000001";

// A friend's summary as the friend list would hold it.
inline CFriendSummary FriendOf(const QString& userID, const QString& sysID)
{
    CFriendSummary s;
    s.m_strUserID = userID;
    s.m_strSysID = sysID;
    // The nickname is the user ID in capitals ("carol" gives "CAROL"), so a check can tell the two
    // fields apart.
    s.m_strNickName = userID.toUpper();
    s.m_strSectionID = QStringLiteral("0");
    return s;
}

// The defaults, privacy 1 with confirm 2, are the pair for which the add command goes out without
// a further question. Mind the field names: Account takes the user ID, and UserID takes the system
// ID.
inline Msg_CAB2APP_GetFriendDetails ProfileOf(const QString& account, const QString& sysID, int privacy = 1,
                                              int confirm = 2)
{
    Msg_CAB2APP_GetFriendDetails p;
    p.Account = account;
    p.UserID = sysID;
    p.DisplayName = account.toUpper();
    p.FriendPrivacy = privacy;
    p.AutoConfirmFriend = confirm;
    p.resultCode = QStringLiteral("0");
    return p;
}

class FriendRequestFixture : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        WriteConfig("[Domain]\nZorvclientXmppDomain=@mirel.test/pc\n");
        SetOnline(true);
        manager = CFriendMgr::GetInstance();
        manager->Init(QString::fromLatin1(kOwnSysId));
        // The recorder is a member and so is installed before SetUp runs. Clearing it after Init
        // makes a test count only the requests it causes itself.
        services.Clear();
        // The manager is a single instance that outlives each fixture object, so the signals are
        // connected anew for each test. Using the context member as receiver lets TearDown drop
        // them all with one call. The type is recorded as its number, as in "add bob 4".
        QObject::connect(manager, &CFriendMgr::signalAddRespones, &context,
                         [this](const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type) {
                             seen << QStringLiteral("add %1 %2").arg(info.A).arg(int(type));
                         });
        QObject::connect(manager, &CFriendMgr::signalFriendListChanged, &context,
                         [this] { seen << QStringLiteral("list changed"); });
        QObject::connect(manager, &CFriendMgr::signalEndLoading, &context,
                         [this](bool ok) { seen << QStringLiteral("end loading %1").arg(ok); });
        QObject::connect(manager, &CFriendMgr::signalSearchUsersByMobile, &context,
                         [this](const QString& mobile) { seen << QStringLiteral("by mobile ") + mobile; });
        QObject::connect(
            manager, &CFriendMgr::signalSearchUsersResult, &context,
            [this](const CFriendMap& users, int kind) {
                seen << QStringLiteral("search %1 %2").arg(QStringList(users.keys()).join(',')).arg(kind);
            });
        QObject::connect(
            manager, &CFriendMgr::signalEditFriendRst, &context,
            [this](const QString& userID, bool ok, const CFriendMemoInfo& memo, const QString& text) {
                // The two texts go in with one arg call, so a "%4" inside a memo name stays as it
                // is and is not replaced by the result text.
                seen << QStringLiteral("memo %1 %2 %3 %4").arg(userID).arg(ok).arg(memo.m_strMemoName, text);
            });
        QObject::connect(manager, &CFriendMgr::signalGetUserInfoByUserIDResult, &context,
                         [this](const QString& userID, bool, const Msg_CAB2APP_GetFriendDetails&) {
                             seen << QStringLiteral("user info ") + userID;
                         });
        QObject::connect(
            manager, &CFriendMgr::signalAddrbookInfo, &context,
            [this](const QList<AddrBookFriend>& f, const QList<AddrBookFriend>& u,
                   const QList<AddrBookFriend>& o) {
                // Only the sizes are kept: two friends, no users and one other give "book 2 0 1".
                seen << QStringLiteral("book %1 %2 %3").arg(f.size()).arg(u.size()).arg(o.size());
            });
    }

    void TearDown() override
    {
        // The null signal and null method match every connection from the manager to the context.
        // Without this, a signal raised during the rest of the tear-down would still write into
        // seen.
        QObject::disconnect(manager, nullptr, &context, nullptr);
        // The add requests still in flight go with the next Init.
        SetOnline(false);
        SettingsFixture::TearDown();
    }

    static void SetOnline(bool online)
    {
        // Only the status differs between the two states: with 8 the manager's requests return 1
        // and send nothing. A test can switch in mid-course without another Init of the manager.
        CUser::GetInstance()->Init(QString::fromLatin1(kOwnSysId), QStringLiteral("alice"),
                                   QStringLiteral("t"), online ? 7 : 8);
    }

    FriendRequestsAccess access() { return FriendRequestsAccess(manager); }

    // Hands a result record to the manager as the bus delivers it.
    template <typename T>
    void Deliver(qint32 msgId, const T& record, bool ok = true)
    {
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(record, &bytes, &length);
        KovBaseEvent event(msgId, 1, QByteArray(bytes, length), ok);
        // The QByteArray made its own deep copy of the buffer, so the buffer can go before the
        // event is sent.
        delete[] bytes;
        // sendEvent calls the handler directly and returns when it is done, so a test can check
        // the outcome on its next line without running an event loop. It does not take ownership,
        // which is why the event may live on the stack.
        QCoreApplication::sendEvent(manager, &event);
    }
    // For bodies that are not a serialised record; the bytes reach the manager unchanged.
    void DeliverRaw(qint32 msgId, const QByteArray& body, bool ok = true)
    {
        KovBaseEvent event(msgId, 1, body, ok);
        QCoreApplication::sendEvent(manager, &event);
    }

    CFriendMgr* manager = nullptr;
    RecordingFriendServices services;
    QObject context;
    // The signals as texts in the order they came. Several tests compare the whole list, so an
    // unexpected extra signal fails them too.
    QStringList seen;
};

}  // namespace friendtest
