// The element records of the address-book service: the pieces that requests and results are built
// from (profiles, contact lists, memos, suggestions, applications, phone address-book contacts) and
// the two avatar records that travel as XML. Each has its data-stream form: the fields below are
// written and read in the order of the stream operators, which is not always declaration order.
// Texts keep Qt's null state: a never-assigned text crosses the stream as null, an empty one as
// empty, and the JSON coders treat the two differently.
#pragma once

#include "client/db/DBSysConfig.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One search criterion of a user search.
struct SearchFilter
{
    quint32 Field = 0;
    QString Value;
    quint32 Mode = 0;
};

// One contact list (friend group) with its members.
struct ContactListItem
{
    QString ContactListID = QStringLiteral("");
    QString Name = QStringLiteral("");
    QString Note = QStringLiteral("");
    QStringList FriendIDs;
    QStringList FriendAccounts;
};
using ContactListInfo = ContactListItem;

// The note the user keeps about a contact. Only the three texts travel in the stream.
struct FriendMemoEx
{
    QString DN;
    QString PNs;
    QString Es;
    QStringList PhoneList;
    QStringList EmailList;
};

// The compact profile of a user. `ID` is the user's system id, `A` the account.
struct AddingFriendInfo
{
    QString ID;
    QString A;
    QString Reserved;
    QString DN;
    QString PU;
    QString N;
    FriendMemoEx M;
    qint32 S = 2;
    QString HL;
    qint32 FP = 1;
    qint32 ACF = 2;
    qint32 BL = 0;
};

// A friend relation waiting for a confirmation; the stream writes `CT` first.
struct PendingFriendInfo
{
    AddingFriendInfo Profile;
    QString CT = QStringLiteral("");
};
using SubscriptionEntry = PendingFriendInfo;

// A phone address-book contact who uses the service.
struct ContactUser
{
    QString ContactID = QStringLiteral("");
    QString UserID = QStringLiteral("");
    QString Account = QStringLiteral("");
    quint32 FP = 0;
};
using ContactUserVec = QList<ContactUser>;

// The memo the user keeps about one friend.
// Its texts start unset, so that a memo update writes only what the caller filled in.
struct FriendRemarkInfo
{
    QString UserID;
    QString DisplayName;
    QString PhoneNums;
    QString Emails;
};

// A memo whose four texts are set and empty.
inline FriendRemarkInfo EmptyRemark()
{
    FriendRemarkInfo r;
    r.UserID = r.DisplayName = r.PhoneNums = r.Emails = QStringLiteral("");
    return r;
}

// Why a person is suggested.
struct SuggestReason
{
    quint16 T = 1;
    QString V = QStringLiteral("1");
    QStringList CFAs;
};

// A person the user may know.
struct SuggestFriendInfo
{
    QString ID = QStringLiteral("");
    QString A = QStringLiteral("");
    QString DN = QStringLiteral("");
    QString PU = QStringLiteral("");
    QString N = QStringLiteral("");
    QString Reserved = QStringLiteral("");
    FriendRemarkInfo Remark = EmptyRemark();
};

struct SuggestItem
{
    SuggestFriendInfo Friend;
    QList<SuggestReason> SRs;
};
using SuggestEntry = SuggestItem;

// Applications by id (AppInfo is the SysAPPInfo row of client/db; `IconName` is the local icon
// file, filled on the GUI side, and does not travel).
using AppInfoMap = QMap<QString, AppInfo>;

// The user's own profile. 16-bit numbers start at -1, which the update coder treats as not given.
struct CABProfile
{
    QString Account;
    QString FirstName;
    QString Birthday;
    qint16 Gender = -1;
    qint16 MarriageStatus = -1;
    QString PrimaryMobile;
    QString Email;
    QString ToBeBind;
    QString PrimaryEmail;
    QString Company;
    QString School;
    QString PhotoType;
    QString PhotoData;
    QString PhotoURL;
    QString Notes;
    qint16 Age = -1;
    qint16 Zodiac = -1;
    qint16 Astro = -1;
    qint16 Blood = -1;
    QString Country;
    QString Province;
    QString City;
    QString DisplayName;
    QString Hobby;
    QString LastUpdate;
    qint32 Reserved = 0;
    QString Trend;
    QString Introduction;
    QString HomeLocation;
};

// One contact of the user's phone address book. The answer fills the contact id, the names, the
// mobile number and the e-mail address; the friend manager later fills the fields from `Kind` on,
// which do not travel in the stream.
struct AddrBookContact
{
    QString ContactID;
    QString Reserved;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QString DisplayName;
    QString Reserved2;
    quint16 Reserved3 = 0;
    QString Reserved4;
    QString PrimaryMobile;
    QStringList PhoneList;
    QString PrimaryEmail;
    QStringList EmailList;
    qint32 Kind = 1;
    QString Account;       // account of the user behind the contact
    QString UserShowName;  // that user's display name when the user is a friend
    bool IsFriend = false;
    QString UserID;  // that user's system id
    qint32 FP = 1;
    bool FriendMark = false;
};

// The shown name of an address-book contact: the first non-empty of the first, last and middle
// name, the display name, the friend's shown name and the account; else the mobile number.
QString CABProfileShowName(const AddrBookContact& contact);

// Request and result of another user's avatar; they travel as small XML documents.
struct CAB_GetFriendFace
{
    QString friendUserID;
    QString facePath;
    QString faceUrl;
    qint32 faceType = 0;

    // <CAB_GetFriendFace><friendUserID/><facePath/><faceUrl/><faceType/></CAB_GetFriendFace>
    QString ToXml() const;
    // False (and nothing changed) when the root is not CAB_GetFriendFace.
    bool FromXml(const QString& xml);
};

struct CAB_GetFaceResult
{
    bool isSuccess = false;
    QString friendUserID;
    QString facePath;
    qint32 faceType = 0;

    QString ToXml() const;
    bool FromXml(const QString& xml);
};

Q_DECLARE_METATYPE(AddingFriendInfo)
Q_DECLARE_METATYPE(AddrBookContact)

QDataStream& operator<<(QDataStream& out, const SearchFilter& r);
QDataStream& operator>>(QDataStream& in, SearchFilter& r);
QDataStream& operator<<(QDataStream& out, const ContactListItem& r);
QDataStream& operator>>(QDataStream& in, ContactListItem& r);
QDataStream& operator<<(QDataStream& out, const FriendMemoEx& r);
QDataStream& operator>>(QDataStream& in, FriendMemoEx& r);
QDataStream& operator<<(QDataStream& out, const AddingFriendInfo& r);
QDataStream& operator>>(QDataStream& in, AddingFriendInfo& r);
QDataStream& operator<<(QDataStream& out, const PendingFriendInfo& r);
QDataStream& operator>>(QDataStream& in, PendingFriendInfo& r);
QDataStream& operator<<(QDataStream& out, const ContactUser& r);
QDataStream& operator>>(QDataStream& in, ContactUser& r);
QDataStream& operator<<(QDataStream& out, const FriendRemarkInfo& r);
QDataStream& operator>>(QDataStream& in, FriendRemarkInfo& r);
QDataStream& operator<<(QDataStream& out, const SuggestReason& r);
QDataStream& operator>>(QDataStream& in, SuggestReason& r);
QDataStream& operator<<(QDataStream& out, const SuggestFriendInfo& r);
QDataStream& operator>>(QDataStream& in, SuggestFriendInfo& r);
QDataStream& operator<<(QDataStream& out, const SuggestItem& r);
QDataStream& operator>>(QDataStream& in, SuggestItem& r);
QDataStream& operator<<(QDataStream& out, const AppInfo& r);
QDataStream& operator>>(QDataStream& in, AppInfo& r);
QDataStream& operator<<(QDataStream& out, const CABProfile& r);
QDataStream& operator>>(QDataStream& in, CABProfile& r);
QDataStream& operator<<(QDataStream& out, const AddrBookContact& r);
QDataStream& operator>>(QDataStream& in, AddrBookContact& r);

// The memo list of a friend-memo update travels in declaration order (UserID, DisplayName,
// PhoneNums, Emails), unlike the element form above (UserID, Emails, DisplayName, PhoneNums).
void WriteMemosInDeclarationOrder(QDataStream& out, const QList<FriendRemarkInfo>& memos);
void ReadMemosInDeclarationOrder(QDataStream& in, QList<FriendRemarkInfo>& memos);
