// The value records of the friends logic: a friend's summary, a contact section with its members,
// the remark the user keeps about a friend, a friend's base and detail profile, an add-friend
// request shown in a dialog, the answer to a friend request, a black-list entry and an entry of the
// phone address book. Plain copyable values; they travel by value in the friend manager's signals.
// Every text starts null (never assigned); "empty" means assigned with length 0.
#pragma once

#include "client/api/PresenceApi.h"
#include "client/db/DBContactRecords.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/OSE/OSEBlackListRecords.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>

// The row record the contact store keeps for one ContactInfo row.
using ContactBaseRow = FriendBaseInfo;

// One friend, or one user shown like a friend (a stranger, a waiting request, the secretary).
class CFriendSummary
{
public:
    QString m_strSectionID;  // contact section the friend was last listed in; "0" the default one
    QString m_strSysID;      // address-book id: key of the database rows
    QString m_strUserID;     // the account: key of every friend map
    QString m_strNickName;
    QString m_strMemoName;  // the remark name the user gave the friend
    QString m_strFacePath;  // local file of the picture (GetFacePath fills it)
    QString m_strFace;      // picture file name, or a built-in portrait name
    QString m_strFaceURL;   // picture address on the address-book server
    QString m_strSignature;
    QString m_strStatusText;  // presence status text
    QString m_strDeviceType;  // device kind of the presence: "pc", a mobile kind, "web"
    QString m_strAudio;
    QString m_strVideo;
    int m_iFaceErrFlag = -1;   // -1 not known, 0 the picture arrived, 1 a download failed or runs
    int m_iHomeLocation = -1;  // 1 marks an operator subscriber
    QString m_strMobile;
    QString m_strEmail;        // the user id joined with the operator mail domain
    QString m_strRequestTime;  // waiting entries: "yyyy-MM-dd hh:mm:ss" of the request
    QString m_strOccasion;     // occasion text of the add-friend exchange
    int m_iPresenceShow = 8;   // presence code of the last presence
    bool m_bHermit = false;    // shows invisible or offline but is active
    int m_iStatus = 8;         // the status the windows show
    bool m_bBlocked = false;   // on the black list

    // 8 while blocked, else the displayed status / the presence show.
    int GetStatus() const { return m_bBlocked ? 8 : m_iStatus; }
    int GetPresenceShow() const { return m_bBlocked ? 8 : m_iPresenceShow; }
    // Sets the presence show and the displayed status to the same code.
    void SetPresence(int code)
    {
        m_iPresenceShow = code;
        m_iStatus = code;
    }

    // Memo name when not empty, else nickname when not empty, else the user id.
    QString GetShowName() const;
    // Nickname when not empty, else the user id.
    QString GetNickOrUserID() const;
    // The picture file to show; stores it in m_strFacePath and may start a download.
    QString GetFacePath();
    // -1 unknown, 0 PC, 1 mobile device, 2 web, from the device type.
    int GetClientType() const;
    // Merges a fresh summary into this stored one: only fields that carry a value overwrite.
    void MergeFrom(const CFriendSummary& fresh);
};

// Friends keyed by user id.
using CFriendMap = QMap<QString, CFriendSummary>;

// The presence icon of a summary (a compiled-in resource path); empty for an unknown status.
QString FriendStatusIcon(const CFriendSummary& summary);

// One contact section as the friend manager's section lists give it.
struct FriendSectionInfo
{
    QString m_strSectionID;  // "0" the default section, empty the waiting pseudo section
    QString m_strName;
    QString m_strNotes;
    int m_iMemberCount = 0;  // members the section lists
    int m_iSecondCount = 0;  // left 0 here; the friend list counts online members itself
    QMap<QString, CFriendSummary> m_mapMembers;
};

// An add-friend target as the add-friend dialog shows it.
struct AddFriendRequestInfo : public AddingFriendInfo
{
    AddFriendRequestInfo() = default;
    explicit AddFriendRequestInfo(const AddingFriendInfo& info) : AddingFriendInfo(info) {}

    QString m_strFacePath;  // local picture of the target
    QString m_strReserved;  // left empty by the friends logic
};

// Results of signalAddRespones.
enum E_ADD_RESPONES_TYPE {
    ADD_RESPONES_FAILED = 0,          // the add command failed
    ADD_RESPONES_WAIT_CONFIRM = 1,    // sent; the target must confirm
    ADD_RESPONES_ALREADY_FRIEND = 2,  // the target is already a friend
    ADD_RESPONES_NOT_ALLOWED = 3,     // the target accepts no requests
    ADD_RESPONES_NEED_VERIFY = 4,     // the target wants a verification message
    ADD_RESPONES_BECAME_FRIEND = 5,   // a target that needed no confirmation became a friend
    ADD_RESPONES_SEND_FAILED = 6,     // the presence component did not take the command
    ADD_RESPONES_TIMEOUT = 7,         // no profile of the target arrived in time
    ADD_RESPONES_QUOTA_EXCEEDED = 8,  // the server's friend quota is used up
};

// The remark the user keeps about a friend. A null field leaves the stored value as it is when
// the record is handed to a remark edit; an empty one clears it.
struct CFriendMemoInfo
{
    QString m_strMemoName;
    QString m_strPhoneNums;
    QString m_strEmails;
};

// A friend's base profile.
struct CFriendBaseInfo
{
    QString m_strSysID;
    QString m_strUserID;
    QString m_strNickName;
    QString m_strUserName;
    QString m_strFace;
    QString m_strFacePath;
    QString m_strSignature;
    QString m_strMemoName;
    QString m_strMemoPhone;
    QString m_strMemoEmail;
};

// A friend's detail profile.
struct CFriendDetailInfo
{
    QString m_strReserved;  // not filled by the friend manager
    int m_iGender = 0;
    QString m_strBirthday;
    int m_iAge = 0;
    int m_iMarriageStatus = 0;
    int m_iZodiac = 0;
    int m_iAstro = 0;
    int m_iBlood = 0;
    QString m_strCountry;
    QString m_strProvince;
    QString m_strCity;
    QString m_strStreet;
    QString m_strAddress;
    QString m_strPostalCode;
    QString m_strBuilding;
    QString m_strCompany;
    QString m_strDepartment;
    QString m_strTitle;
    QString m_strSchool;
    QString m_strCourse;
    QString m_strBatch;
    QString m_strMobile;  // without a leading "+86" or "86" of a full number
    QString m_strEmail;
    QString m_strLevel;  // not filled by the friend manager
    QString m_strHobby;
    QString m_strIntroduction;
    QString m_strLastUpdate;
};

// A suggestion with the picture to show for it.
struct SuggestFriendShow
{
    QString m_strFacePath;
    SuggestEntry m_entry;
};
// Suggestions of one result by their position (0, 1, ...).
using SuggestFriendMap = QMap<int, SuggestFriendShow>;

// The answer to a friend request as the friend list shows it.
struct AddConfirmResult
{
    QString m_strUserID;
    QString m_strNickName;
    QString m_strFacePath;
    QString m_strReserved;  // left empty by the friends logic
    int m_iType = 0;        // 1 accepted, 2 refused, 3 the relation exists already
    QString m_strOccasion;
};

// One black-list entry. Entries are equal when their names (the blocked user's user id) are.

// One phone address-book entry as the address-book tab shows it.
struct AddrBookFriend
{
    QString m_strHeadPath;
    AddrBookContact m_contact;
};
// Address-book entries by contact id.
using AddrBookInfoMap = QMap<QString, AddrBookFriend>;

// A user who confirmed a relation while the profile is fetched: kind 3 the other side built the
// relation without a pending entry, kind 5 the user's own acceptance was confirmed.
struct PendingFriendContext
{
    int kind = 0;
    OtherContactInfoRow row;
};

Q_DECLARE_METATYPE(CFriendSummary)
Q_DECLARE_METATYPE(CFriendMemoInfo)
Q_DECLARE_METATYPE(AddConfirmResult)
Q_DECLARE_METATYPE(AddrBookFriend)
Q_DECLARE_METATYPE(PSAddFriendRequest)
Q_DECLARE_METATYPE(PSDelFriendRequest)
Q_DECLARE_METATYPE(PSAuthFriendRequest)
