// The address-book request records: what the GUI thread fills, turns into bytes for the worker, and
// what the worker turns into the JSON body of the REST request (`coder`). Bodies are compact, with
// members in ascending byte order of their keys and one final line feed, unless a record says
// otherwise. The stream operators write the fields in the order the worker reads them back.
#pragma once

#include "client/core/JsonObj.h"
#include "client/core/Move2ContactList.h"
#include "client/core/RequestContext.h"
#include "client/services/CAB/CABRecords.h"

// 0x2001, the friend list. `WithBLK` does not travel: the worker's copy always asks with "1111".
struct CABRequestGetContactList : public JsonObj
{
    QString coder() override;  // "{}"
    QString Reserved;
    quint16 TimeOut = 30;
    QString T;
    QString LV;
    QString WithBLK = QStringLiteral("1111");
};

// 0x2002, one user's profile.
struct CABRequestFriendDetail : public JsonObj
{
    QString coder() override;  // "{}"
    QString Reserved;
    quint16 TimeOut = 30;
    QString T;
    QString UserID;
};

// 0x2003, profiles by user id.
struct CABRequestGetInfoByUserID : public JsonObj
{
    // {"AccountIDs":[...]} with every entry; "null\n" and an error line for an empty list.
    QString coder() override;
    QString Reserved;
    quint16 TimeOut = 30;
    QStringList AccountIDs;
    RequestContext Context;
};

// 0x2004, user search.
struct CABRequestSearchUser : public JsonObj
{
    QString coder() override;
    qint32 SearchContext = 1;
    QString Reserved;
    quint16 TimeOut = 30;
    quint32 Count = 0;
    quint32 StartIndex = 1;
    QList<SearchFilter> Filters;
    struct SortKey
    {
        quint32 Field = 0;
        quint32 Order = 0;
    } SortMode;
    quint32 Reserved2 = 1;
    quint32 RstMode = 1;
};

// 0x2006, the phone address book. The last address-book version is one value for the whole
// program: the answer reader stores it, the request body and the byte stream carry it.
struct CABReqAddrBook : public JsonObj
{
    // {"AddrBookVersion":"<v>"} or {} without a line feed.
    QString coder() override;
    qint32 PageStartIndex = 1;
    qint32 RstMode = 0;

    static QString LastAddrBookVersion();
    static void SetLastAddrBookVersion(const QString& version);
    // Whether the last successful address-book answer brought a new version.
    static bool AddrBookChanged();
    // Stores the version of a successful answer and sets the changed flag; one step under one lock.
    static void TakeAnswerVersion(const QString& version);
    // Back to the start state (empty version, flag clear), e.g. at logout.
    static void ResetShared();
};

// 0x2007, which address-book contacts use the service.
struct CABReqAddrBookUserID : public JsonObj
{
    QString coder() override;  // "{}"
    QString Reserved;
    quint16 TimeOut = 30;
    QString Reserved2;
};

// 0x2008, people the user may know.
struct CABRequestSuggest : public JsonObj
{
    QString coder() override;  // {"NeedReason":n}
    QString Reserved;
    quint16 TimeOut = 30;
    quint16 NeedReason = 0;
};

// 0x2009, update the own profile.
struct CABRequestUpdateSelfInfo : public JsonObj
{
    QString coder() override;
    QString Reserved;
    quint16 TimeOut = 30;
    quint16 Privacy = 0;
    CABProfile Profile;
    quint16 FriendPrivacy = 0;
    quint16 AutoConfirmFriend = 0;
};

// 0x200A, read the own profile. `LastUpdate` is the stamp of the stored profile.
struct CABRequestGetSelfInfo : public JsonObj
{
    QString coder() override;  // "{}"
    QString Reserved;
    quint16 TimeOut = 30;
    QString LastUpdate;
};

// 0x200B, create a contact list.
struct CreateContactList : public JsonObj
{
    QString coder() override;
    quint16 TimeOut = 30;
    QString Reserved;
    QString Name;
    QString Note;
    QStringList FriendIDs;
    QStringList FriendAccounts;
};

// 0x200C, change a contact list.
struct UpdateContactList : public JsonObj
{
    QString coder() override;
    quint16 TimeOut = 30;
    QString Reserved;
    QString Name;
    QString Note;
    QString ContactListID;
    QStringList FriendIDs;
    QStringList FriendAccounts;
};

// 0x200D, delete a contact list.
struct DeleteContactList : public JsonObj
{
    QString coder() override;
    QString Reserved;
    quint16 TimeOut = 30;
    QString ContactListID;
    quint16 DelMode = 0;
};

// Adding friends to a contact list (no message of the worker uses it).
struct Add2ContactList : public JsonObj
{
    QString coder() override;
    quint16 TimeOut = 30;
    QString Reserved;
    QString DestListID;
    QStringList FriendIDs;
};

// 0x200E, write friend memos.
struct CABFriendInfoSet : public JsonObj
{
    QString coder() override;
    quint32 Reserved = 0;
    QString Reserved2;
    QList<FriendRemarkInfo> Friendmemos;
};

// 0x2011, read friend memos (empty body).
struct CABReqGetFriendRemarkInfo : public JsonObj
{
    quint32 TimeOut = 30;
    QString Reserved;
    QStringList Reserved2;
};

// 0x2014 and 0x2015, the user's or the system's applications (values travel in the query).
struct CABGetAppInfo : public JsonObj
{
    quint16 TimeOut = 30;
    QString Reserved;
    QString V;
    QString devtype;
    quint16 Type = 0;
};

// 0x2016 and 0x2017, add or remove applications.
struct CABAppIDs : public JsonObj
{
    QString coder() override;  // {"AppIDs":[...]}; "null\n" for an empty list
    quint16 TimeOut = 30;
    QString Reserved;
    QStringList AppIDs;
};

// The client's application kinds and the server's application types: 1<->1, 2<->2, 4<->3, else 0.
quint16 AppKindToCABType(int kind);
quint16 CABTypeToAppKind(int type);

QDataStream& operator<<(QDataStream& out, const CABRequestGetContactList& r);
QDataStream& operator>>(QDataStream& in, CABRequestGetContactList& r);
QDataStream& operator<<(QDataStream& out, const CABRequestFriendDetail& r);
QDataStream& operator>>(QDataStream& in, CABRequestFriendDetail& r);
QDataStream& operator<<(QDataStream& out, const CABRequestGetInfoByUserID& r);
QDataStream& operator>>(QDataStream& in, CABRequestGetInfoByUserID& r);
QDataStream& operator<<(QDataStream& out, const CABRequestSearchUser& r);
QDataStream& operator>>(QDataStream& in, CABRequestSearchUser& r);
QDataStream& operator<<(QDataStream& out, const CABReqAddrBook& r);
QDataStream& operator>>(QDataStream& in, CABReqAddrBook& r);
QDataStream& operator<<(QDataStream& out, const CABReqAddrBookUserID& r);
QDataStream& operator>>(QDataStream& in, CABReqAddrBookUserID& r);
QDataStream& operator<<(QDataStream& out, const CABRequestSuggest& r);
QDataStream& operator>>(QDataStream& in, CABRequestSuggest& r);
QDataStream& operator<<(QDataStream& out, const CABRequestUpdateSelfInfo& r);
QDataStream& operator>>(QDataStream& in, CABRequestUpdateSelfInfo& r);
QDataStream& operator<<(QDataStream& out, const CABRequestGetSelfInfo& r);
QDataStream& operator>>(QDataStream& in, CABRequestGetSelfInfo& r);
QDataStream& operator<<(QDataStream& out, const CreateContactList& r);
QDataStream& operator>>(QDataStream& in, CreateContactList& r);
QDataStream& operator<<(QDataStream& out, const UpdateContactList& r);
QDataStream& operator>>(QDataStream& in, UpdateContactList& r);
QDataStream& operator<<(QDataStream& out, const DeleteContactList& r);
QDataStream& operator>>(QDataStream& in, DeleteContactList& r);
QDataStream& operator<<(QDataStream& out, const Add2ContactList& r);
QDataStream& operator>>(QDataStream& in, Add2ContactList& r);
QDataStream& operator<<(QDataStream& out, const CABFriendInfoSet& r);
QDataStream& operator>>(QDataStream& in, CABFriendInfoSet& r);
QDataStream& operator<<(QDataStream& out, const CABReqGetFriendRemarkInfo& r);
QDataStream& operator>>(QDataStream& in, CABReqGetFriendRemarkInfo& r);
QDataStream& operator<<(QDataStream& out, const CABGetAppInfo& r);
QDataStream& operator>>(QDataStream& in, CABGetAppInfo& r);
QDataStream& operator<<(QDataStream& out, const CABAppIDs& r);
QDataStream& operator>>(QDataStream& in, CABAppIDs& r);
