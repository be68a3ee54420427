// The address-book result records: what the worker fills from the server's JSON answer (`parser`)
// and hands back to the GUI thread as bytes inside an application event. A parser returns false
// only for a missing answer, an answer that is not JSON, or the further cases a record names; the
// record is posted as far as it was filled either way.
#pragma once

#include "client/services/CAB/CABRequests.h"

#include <json/value.h>

// 0x2001, the friend list.
struct Msg_CAB2APP_GetContactLists : public JsonObj
{
    bool parser(const char* text) override;
    QList<ContactListItem> LMs;
    QList<AddingFriendInfo> FPs;
    QString T;
    QString LV;
    QString resultCode;
    QString resultDesc;
    QList<PendingFriendInfo> Subs;
    QList<PendingFriendInfo> Wats;
};

// 0x2002, the full profile of another user; also the element of 0x2003's list.
struct Msg_CAB2APP_GetFriendDetails : public JsonObj
{
    bool parser(const char* text) override;
    // Reads one full profile object into this record; false (nothing read) for an absent one.
    bool parserone(const Json::Value* profile);

    QString UserID;
    QString Account;
    QString Name;
    QString Birthday;
    quint16 Gender = 0;
    quint16 MarriageStatus = 0;
    QString PrimaryMobile;
    QString PrimaryEmail;
    QString WorkInfo;
    QString SchoolInfo;
    QString PhotoURL;
    QString Notes;
    quint16 Age = 0;
    quint16 Zodiac = 0;
    quint16 Astro = 0;
    quint16 Blood = 0;
    quint16 Online = 1;
    QString Country;
    QString Province;
    QString City;
    QString Hobby;
    QString DisplayName;
    quint16 Level = 0;
    QString Trend;
    QString Introduction;
    QString Email;
    QString HomeLocation;
    qint32 FriendPrivacy = 1;
    qint32 AutoConfirmFriend = 1;
    QString resultCode;
    QString resultDesc;
};

// 0x2003, profiles by user id.
struct struFriendDetiailInfoSet : public JsonObj
{
    bool parser(const char* text) override;
    QString resultCode;
    QString resultDesc;
    QList<Msg_CAB2APP_GetFriendDetails> ProfileList;
    RequestContext Context;
};

// 0x2004, user search. `Status` is the HTTP status of the exchange in decimal.
struct Msg_CAB2APP_SearchUsers : public JsonObj
{
    bool parser(const char* text) override;
    qint32 SearchContext = 1;
    QString Status;
    qint32 TotalResults = 0;
    QList<AddingFriendInfo> ProfileList;
    QList<SearchFilter> Filters;
};

// 0x2006, the phone address book. A non-zero result code is a failure (false) that leaves the
// shared version and changed flag as they were.
struct Msg_CAB2APP_GetAddrBook : public JsonObj
{
    bool parser(const char* text) override;
    QString resultCode;
    QString Reserved;
    QList<AddrBookContact> ContactWithIDs;
};

// 0x2007, address-book contacts that use the service.
struct Msg_CAB2APP_GetAddrBookUserID : public JsonObj
{
    bool parser(const char* text) override;
    QString Reserved;
    ContactUserVec ContactUsers;
};

// 0x2008, people the user may know.
struct Msg_CAB2APP_GetSuggest : public JsonObj
{
    bool parser(const char* text) override;
    QList<SuggestItem> ProfileList;
};

// 0x2009, the answer to the own-profile update.
struct Msg_CAB2APP_UpdateSelfInfoRst : public JsonObj
{
    bool parser(const char* text) override;
    CABRequestUpdateSelfInfo Request;
    QString PhotoURL;
    QString LastUpdate;
    QString resultCode;
    QString resultDesc;
};

// 0x200A, the own profile.
struct Msg_CAB2APP_GetSelfInfoRst : public JsonObj
{
    bool parser(const char* text) override;
    CABProfile Profile;
    quint16 Privacy = 3;
    quint16 FriendPrivacy = 1;
    quint16 AutoConfirmFriend = 2;
};

// 0x200B, a new contact list. `resultCode` is the decimal value of the answer's code.
struct Msg_CAB2APP_CreateContaceListRst : public JsonObj
{
    bool parser(const char* text) override;
    CreateContactList Request;
    qint32 resultCode = 0;
    QString resultDesc;
    QString ContactListID;
    QString AddrBookVersion;
    QString ContactsVersion;
    QString ContactListsVersion;
};

// 0x200C, a changed contact list.
struct Msg_CAB2APP_UpdateContaceListRst : public JsonObj
{
    bool parser(const char* text) override;
    UpdateContactList Request;
    QString ContactListID;
    QString AddrBookVersion;
    QString ContactsVersion;
    QString ContactListsVersion;
};

// 0x200D, 0x200F and the unused add: the request and the three versions of the answer.
struct Msg_CAB2APP_DeleteContaceListRst : public JsonObj
{
    bool parser(const char* text) override;
    DeleteContactList Request;
    QString AddrBookVersion;
    QString ContactsVersion;
    QString ContactListsVersion;
};

struct Msg_CAB2APP_Move2ContaceListRst : public JsonObj
{
    bool parser(const char* text) override;
    Move2ContactList Request;
    QString AddrBookVersion;
    QString ContactsVersion;
    QString ContactListsVersion;
};

struct Msg_CAB2APP_Add2ContaceListRst : public JsonObj
{
    bool parser(const char* text) override;
    Add2ContactList Request;
    QString AddrBookVersion;
    QString ContactsVersion;
    QString ContactListsVersion;
};

// 0x200E, the answer to a memo update.
struct Msg_CAB2APP_EditFriendInfo : public JsonObj
{
    bool parser(const char* text) override;
    CABFriendInfoSet Request;
    QString resultCode;
    QString resultDesc;
};

// 0x2011, the friend memos.
struct CABGetFriendRemarkInfo : public JsonObj
{
    bool parser(const char* text) override;
    CABReqGetFriendRemarkInfo Request;
    QString resultCode;
    QString resultDesc;
    QList<FriendRemarkInfo> Friendmemos;
};

// 0x2014 and 0x2015, applications by id. `Type` is copied from the request by the worker.
struct Msg_CAB2APP_AppInfo : public JsonObj
{
    bool parser(const char* text) override;
    QString resultCode;
    QString resultDesc;
    QString V;
    quint16 Type = 0;
    AppInfoMap AppInfos;
};

// 0x2016 and 0x2017, the answer to adding or removing applications.
struct CABAppResult : public JsonObj
{
    bool parser(const char* text) override;
    QString resultCode;
    QString resultDesc;
};

QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetContactLists& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetContactLists& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetFriendDetails& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetFriendDetails& r);
QDataStream& operator<<(QDataStream& out, const struFriendDetiailInfoSet& r);
QDataStream& operator>>(QDataStream& in, struFriendDetiailInfoSet& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_SearchUsers& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_SearchUsers& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetAddrBook& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetAddrBook& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetAddrBookUserID& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetAddrBookUserID& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetSuggest& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetSuggest& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_UpdateSelfInfoRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_UpdateSelfInfoRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_GetSelfInfoRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_GetSelfInfoRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_CreateContaceListRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_CreateContaceListRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_UpdateContaceListRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_UpdateContaceListRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_DeleteContaceListRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_DeleteContaceListRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_Move2ContaceListRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_Move2ContaceListRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_Add2ContaceListRst& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_Add2ContaceListRst& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_EditFriendInfo& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_EditFriendInfo& r);
QDataStream& operator<<(QDataStream& out, const CABGetFriendRemarkInfo& r);
QDataStream& operator>>(QDataStream& in, CABGetFriendRemarkInfo& r);
QDataStream& operator<<(QDataStream& out, const Msg_CAB2APP_AppInfo& r);
QDataStream& operator>>(QDataStream& in, Msg_CAB2APP_AppInfo& r);
QDataStream& operator<<(QDataStream& out, const CABAppResult& r);
QDataStream& operator>>(QDataStream& in, CABAppResult& r);
