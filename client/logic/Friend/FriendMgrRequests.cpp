// The friend manager's outgoing requests: the friend-list refresh, the add-friend flow with its
// profile fetch and privacy check, answers to other people's requests, deletes, black-list moves,
// profile look-ups, the user search, the address-book and suggestion requests and the remark edit.
// Each request only sends; the answers come back as application events (customEvent).
#include "client/logic/Friend/CFriendMgr.h"

#include "client/core/ClientConfig.h"
#include "client/core/KovEventMgr.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/AddFriendReq.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/logic/Friend/FriendResultText.h"
#include "client/logic/Friend/FriendServices.h"
#include "client/logic/Friend/FriendSettings.h"
#include "client/logic/Login/CUser.h"

namespace {

const char kRequestsFn[] = "CFriendMgr";
#define REQUEST_LOG(level, ...) RCS_LOG((level), kRequestsFn, __VA_ARGS__)

constexpr int kRequestLogErr = 0;
constexpr int kRequestLogInfo = 2;

// User IDs per profile request.
constexpr int kProfileBatch = 100;

QByteArray RequestText(const QString& text)
{
    return text.toUtf8();
}

int NextRequestSeq()
{
    return static_cast<int>(GetNextSequenceId());
}

bool UserIsOffline()
{
    return CUser::GetInstance()->IsOffline();
}

// The XMPP address of a user: the user ID followed directly by the client's XMPP domain text.
QString XmppAddressOf(const QString& userID)
{
    return userID + GetZorvclientXmppDomain();
}

// Takes the request of `userID` out of `sending` (a new one when there is none) and keeps it in
// `sended`, deleting a request that was kept there before.
AddFriendReq* MoveToSended(QMap<QString, AddFriendReq*>& sending, QMap<QString, AddFriendReq*>& sended,
                           const QString& userID)
{
    AddFriendReq* request = sending.take(userID);
    if (!request)
        request = new AddFriendReq(userID);
    auto old = sended.find(userID);
    if (old != sended.end()) {
        if (old.value() != request)
            delete old.value();
        sended.erase(old);
    }
    sended.insert(userID, request);
    return request;
}

}  // namespace

QString FriendResultText(int code)
{
    const int low = code - 202010000;
    const bool cabCode = low >= 0 && low < 100;
    if (code < 0)
        return QString::fromUtf8("网络异常，请稍后重试！");
    if (code == 400 || code == 403 || (cabCode && (low == 5 || low == 10 || low == 12 || low == 13)))
        return QString::fromUtf8(
                   "亲，非常抱歉，您的客户端出现异常，请尝试重新启动程序登录使用，并可将相关问题反馈至") +
               GetFeedbackMailAddress() + QString::fromUtf8("。");
    if (code == 401 || (cabCode && (low == 7 || low == 8)))
        return QString::fromUtf8("客户端异常，请稍后重试！");
    if (code == 404 || code == 500 || (cabCode && (low == 1 || low == 15 || low == 19)))
        return QString::fromUtf8("系统忙，请稍后重试！");
    return QString();
}

int CFriendMgr::ReqToRefreshFriendsList()
{
    return ReqToGetFriendsList();
}

int CFriendMgr::ReqToGetFriendsList()
{
    REQUEST_LOG(kRequestLogInfo, "Request get friend ist from CAB, DB TimeStamp:%s, DB Version:%s",
                RequestText(m_strTimeStamp).constData(), RequestText(m_strVersion).constData());
    CABRequestGetContactList request;
    request.T = m_strTimeStamp;
    request.LV = m_strVersion;
    FriendServices::Get().GetContactLists(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToAddFriend(const QString& userID, const QString& text)
{
    if (m_mapAddSending.contains(userID)) {
        REQUEST_LOG(kRequestLogInfo, "add this friend request is sending, friendUserID:%s",
                    RequestText(userID).constData());
        return 1;
    }
    if (userID.isEmpty() || UserIsOffline()) {
        REQUEST_LOG(kRequestLogErr, "%s", "input parameter error");
        return 1;
    }
    auto known = m_mapFriend.find(userID);
    if (known != m_mapFriend.end()) {
        REQUEST_LOG(kRequestLogInfo, "%s", "already friend");
        AddFriendRequestInfo info;
        FillAddFriendRequestInfo(known.value(), info);
        emit signalAddRespones(info, ADD_RESPONES_ALREADY_FRIEND);
        return 1;
    }
    // The text goes with the request to the presence service once the target's privacy allows it.
    auto* request = new AddFriendReq(userID, text);
    m_mapAddSending.insert(userID, request);
    connect(request, &AddFriendReq::SigReqTimeout, this, &CFriendMgr::onAddReqTimeout);
    ReqToGetFriendInfo(userID, RequestContext{kFriendContextAddTarget, RegisterAddContext(request)});
    return 0;
}

void CFriendMgr::onAddReqTimeout(const QString& userID)
{
    REQUEST_LOG(kRequestLogInfo, "%s", "Add friend request send timeout, get friend info timeout");
    // The request object stays alive: the profile request still names it and its late answer
    // deletes it.
    m_mapAddSending.remove(userID);
    AddFriendRequestInfo info;
    info.A = userID;
    emit signalAddRespones(info, ADD_RESPONES_TIMEOUT);
}

void CFriendMgr::ChooseHandleByFriendPrivacy(const AddingFriendInfo& info, int privacy)
{
    const QString userID = info.A;
    if (privacy == 2) {
        REQUEST_LOG(kRequestLogInfo, "%s 's  friendPrivacy:%d, need verify", RequestText(userID).constData(),
                    privacy);
        MoveToSended(m_mapAddSending, m_mapAddSended, userID);
        AddFriendRequestInfo copy(info);
        copy.m_strFacePath = GetFriendFacePath(userID, info.PU);
        emit signalAddRespones(copy, ADD_RESPONES_NEED_VERIFY);
        return;
    }
    if (privacy == 4) {
        REQUEST_LOG(kRequestLogInfo, "%s 's  friendPrivacy:%d, no allow add", RequestText(userID).constData(),
                    privacy);
        auto sending = m_mapAddSending.find(userID);
        if (sending != m_mapAddSending.end()) {
            delete sending.value();
            m_mapAddSending.erase(sending);
        }
        AddFriendRequestInfo copy(info);
        copy.m_strFacePath = GetFriendFacePath(userID, info.PU);
        emit signalAddRespones(copy, ADD_RESPONES_NOT_ALLOWED);
        return;
    }
    REQUEST_LOG(kRequestLogInfo, "%s 's  friendPrivacy:%d, allow anyone", RequestText(userID).constData(),
                privacy);
    const AddFriendReq* request = MoveToSended(m_mapAddSending, m_mapAddSended, userID);
    SendPsAddFriendRequest(userID, request->GetText());
}

void CFriendMgr::SendAddFriendRequest(const QString& userID, const QString& text)
{
    if (!userID.isEmpty())
        SendPsAddFriendRequest(userID, text);
}

void CFriendMgr::SendPsAddFriendRequest(const QString& userID, const QString& text)
{
    REQUEST_LOG(kRequestLogInfo, "send add friend request: friendUserID:%s.",
                RequestText(userID).constData());
    CUser* user = CUser::GetInstance();
    PSAddFriendRequest request;
    request.m_strTo = XmppAddressOf(userID);
    request.m_strNick = user->GetDisplayName();
    const QString face = user->GetFaceName();
    if (face.contains(QLatin1String("PortraitID_"))) {
        request.m_strLogo = face;
        request.m_strLogo.remove(QLatin1String(".png"));
    } else {
        QString url = user->GetPhotoUrl();
        OnFaceUrl(url, user->GetSysID());
        request.m_strLogo = url;
    }
    request.m_strReason = text;
    if (FriendServices::Get().AddFriend(NextRequestSeq(), request) == -1) {
        DBContactInfo::DB_SNS_DeleteSingleOtherContactInfo(OwnSysID(), userID);
        AddFriendRequestInfo info;
        info.A = userID;
        emit signalAddRespones(info, ADD_RESPONES_SEND_FAILED);
    }
}

int CFriendMgr::ReqToDeleteFriend(const QString& userID)
{
    REQUEST_LOG(kRequestLogInfo, "send delete friend request: friendUserID:%s.",
                RequestText(userID).constData());
    if (userID.isEmpty() || UserIsOffline())
        return 1;
    PSDelFriendRequest request;
    request.m_strTo = XmppAddressOf(userID);
    FriendServices::Get().DelFriend(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToAddOrRestoreFriend(const QString& userID)
{
    if (userID.isEmpty())
        return 0;
    if (m_mapFriend.contains(userID)) {
        RemoveFromBlackList(userID, false);
        return 0;
    }
    if (!m_listAddOrRestore.contains(userID))
        m_listAddOrRestore.append(userID);
    ReqToAddFriend(userID, QStringLiteral(""));
    return 0;
}

int CFriendMgr::MoveToBlackList(const QString& userID)
{
    if (!m_pBlackList)
        return 0;
    if (m_mapNeedOtherConfirm.contains(userID)) {
        // The user's own request to that person is still waiting: withdraw it first; the answer
        // of the delete puts the person on the black list.
        ReqToDeleteFriend(userID);
        m_listDelToBlackList.append(userID);
        return 0;
    }
    ChangeBlackList(userID, 1, false);
    return 0;
}

int CFriendMgr::RemoveFromBlackList(const QString& userID, bool flag)
{
    if (m_pBlackList)
        ChangeBlackList(userID, 3, flag);
    return 0;
}

int CFriendMgr::ReqToGetBlackList()
{
    if (m_pBlackList && BlackList::HasSender())
        m_pBlackList->RequestGetBlackList();
    else if (m_pBlackList)
        AnswerBlackListLocally();
    return 0;
}

int CFriendMgr::ReqToAddFriendConfirm(const QString& userID, bool agree)
{
    REQUEST_LOG(kRequestLogInfo, "send agree friend request: friendUserID:%s.%s",
                RequestText(userID).constData(), agree ? "Agree" : "Disagree");
    if (userID.isEmpty() || UserIsOffline() || m_mapFriend.contains(userID))
        return 1;
    PSAuthFriendRequest request;
    request.m_strTo = XmppAddressOf(userID);
    request.m_agree = agree ? 1 : 0;
    m_mapConfirmSended.insert(userID, request);
    FriendServices::Get().AuthToFriend(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToGetFriendInfo(const QString& userID, const RequestContext& context)
{
    if (userID.isEmpty() || userID == SecretaryAccount() || UserIsOffline())
        return 1;
    REQUEST_LOG(kRequestLogInfo, "send get friend info request: friendUserID:%s.",
                RequestText(userID).constData());
    return ReqToGetUserInfoByUserID(QStringList{userID}, context);
}

int CFriendMgr::ReqToGetUserInfoByUserID(const QList<QString>& ids, const RequestContext& context)
{
    if (ids.isEmpty() || UserIsOffline())
        return 1;
    for (int start = 0; start < ids.size(); start += kProfileBatch) {
        CABRequestGetInfoByUserID request;
        request.AccountIDs = ids.mid(start, kProfileBatch);
        request.Context = context;
        FriendServices::Get().GetFriendInfoByUserID(NextRequestSeq(), request);
    }
    return 0;
}

int CFriendMgr::ReqToSearchUsers(const QMap<QString, QString>& filters, int kind, int start)
{
    if (UserIsOffline())
        return 1;
    CABRequestSearchUser request;
    request.SearchContext = kind;
    if (start != 0) {
        request.StartIndex = static_cast<quint32>(start);
        request.Count = 20;
    } else {
        request.Count = 500;
    }
    request.SortMode.Field = 0;
    request.SortMode.Order = 1;
    auto add = [&request](quint32 field, const QString& value, quint32 mode) {
        SearchFilter filter;
        filter.Field = field;
        filter.Value = value;
        filter.Mode = mode;
        request.Filters.append(filter);
    };
    const QString account = filters.value(QStringLiteral("account"));
    const QString mobile = filters.value(QStringLiteral("mobile"));
    if (account.isEmpty() && mobile.isEmpty()) {
        const QString nickname = filters.value(QStringLiteral("nickname"));
        const QString name = filters.value(QStringLiteral("name"));
        const QString age = filters.value(QStringLiteral("age"));
        const QString hobby = filters.value(QStringLiteral("hobby"));
        const QString company = filters.value(QStringLiteral("company"));
        const QString school = filters.value(QStringLiteral("school"));
        if (!nickname.isEmpty())
            add(10, nickname, 0);
        if (!name.isEmpty())
            add(0, name, 0);
        if (!age.isEmpty())
            add(13, age + QLatin1Char('-') + age, 6);
        if (!hobby.isEmpty())
            add(14, hobby, 0);
        if (!company.isEmpty())
            add(5, company, 0);
        if (!school.isEmpty())
            add(4, school, 0);
    } else {
        if (!account.isEmpty())
            add(11, account, 1);
        if (!mobile.isEmpty())
            add(15, mobile, 1);
    }
    FriendServices::Get().SearchUsers(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToGetAddrBookInfo()
{
    if (UserIsOffline())
        return 1;
    CABReqAddrBook request;
    request.PageStartIndex = 1;
    request.RstMode = 0;
    FriendServices::Get().RequestAddrBook(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToGetAddrBookUserID()
{
    if (UserIsOffline())
        return 1;
    FriendServices::Get().RequestAddrBookUserID(NextRequestSeq(), CABReqAddrBookUserID());
    return 0;
}

int CFriendMgr::ReqToGetMaybeFriend()
{
    if (UserIsOffline())
        return 1;
    CABRequestSuggest request;
    request.NeedReason = 1;
    FriendServices::Get().RequestSuggest(NextRequestSeq(), request);
    return 0;
}

int CFriendMgr::ReqToEditFriendMemoInfo(const QString& userID, const CFriendMemoInfo& memo)
{
    if (userID.isEmpty() || UserIsOffline())
        return 1;
    auto known = m_mapFriend.constFind(userID);
    if (known == m_mapFriend.constEnd())
        return 1;
    CFriendBaseInfo stored;
    GetFriendBaseInfo(userID, stored);
    // A null field of the memo keeps the stored value; an empty one clears it.
    FriendRemarkInfo item;
    item.UserID = known.value().m_strSysID;
    item.DisplayName = memo.m_strMemoName.isNull() ? stored.m_strMemoName : memo.m_strMemoName;
    item.PhoneNums = memo.m_strPhoneNums.isNull() ? stored.m_strMemoPhone : memo.m_strPhoneNums;
    item.Emails = memo.m_strEmails.isNull() ? stored.m_strMemoEmail : memo.m_strEmails;
    CABFriendInfoSet request;
    request.Friendmemos.append(item);
    FriendServices::Get().EditFriendInfo(NextRequestSeq(), request);
    return 0;
}
