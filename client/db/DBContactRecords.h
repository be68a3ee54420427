// The records in which the contact store's rows travel: a person's summary columns of ContactInfo
// (FriendBaseInfo), the profile detail columns (ContactInfoRow), a non-friend the client keeps
// (OtherContactInfoRow) and a contact not authorised as a friend (UnAuthContactInfoRow).
//
// Every member is named after the column it carries. Text members start null, which means "never
// assigned": the single-person saves write only assigned texts, so a caller that fills a few fields
// of a fresh record changes only those columns (an assigned empty text is written). A read assigns
// every column it selects, empty or not. Integer members of -1 mean "no value given".
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

struct FriendBaseInfo
{
    QString sysID;
    qint32 friendtype = 0;  // 0 friend, 1 the logged-in user's own row, 2 stranger
    QString userID;
    QString userName;
    QString middleName;
    QString lastName;
    QString face;
    QString faceURL;
    qint32 getFaceErrFlag = -1;
    QString nickName;
    QString primaryMobile;
    QString email;
    QString signature;
    QString memoEmail;
    QString memoPhone;
    QString memoName;
    qint32 homeLocation = 0;
    qint32 friendPrivacy = -1;
    qint32 autoConfirmFriend = -1;
    QString toBeBindPrimaryMobile;
    QString toBeBindEmail;
    QString level;
    QString spellName;
    QString initialName;
    QString lastUpdate;
    qint32 searchPrivacy = -1;
    qint32 blackMark = 0;
};

// The profile detail columns; its integers default to 0, so a detail save writes them unless the
// caller sets -1.
struct ContactInfoRow
{
    qint32 friendtype = 0;
    QString sysID;
    QString userID;
    qint32 gender = 0;
    QString birthday;
    qint32 marriageStatus = 0;
    qint32 age = 0;
    qint32 zodiac = 0;
    qint32 astro = 0;
    qint32 blood = 0;
    QString hobby;
    QString company;
    QString deparment;
    QString title;
    QString school;
    QString course;
    QString batch;
    QString country;
    QString province;
    QString city;
    QString street;
    QString address;
    QString postalcode;
    QString building;
    QString primaryMobile;
    QString email;
    QString toBeBindPrimaryMobile;
    QString toBeBindEmail;
    QString introduction;
    QString lastUpdate;
};

// The user's own memo for a person.
struct FriendMemo
{
    QString memoEmail;
    QString memoPhone;
    QString memoName;
};

// One row of OtherContactInfo: pending friend requests (friendShip 1 waiting for the other side, 2
// waiting for the user), recommended people and other non-friends whose profile the client fetched.
struct OtherContactInfoRow
{
    QString friendSysID;
    QString friendUserID;
    QString userName;
    QString middleName;
    QString lastName;
    QString face;
    QString faceURL;
    QString nickName;
    QString signature;
    qint32 onlineFlag = -1;
    qint32 homeLocation = -1;
    qint32 addfriendPrivacy = -1;
    qint32 friendShip = -1;
    qint32 type = -1;
    QString value;
    QString UserIDs;
    QString addFriendTime;
    QString mobile;
    QString email;
    qint32 reasoncode = -1;
    QString status;  // "new" until the user opened the recommendation, then "read"
};

// One row of UnAuthorizedContactInfo.
struct UnAuthContactInfoRow
{
    QString friendSysID;
    QString friendUserID;
    QString userName;
    QString middleName;
    QString lastName;
    QString face;
    QString faceURL;
    QString nickName;
    QString signature;
};
