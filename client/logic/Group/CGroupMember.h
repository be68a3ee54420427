// One member of a group as the program shows it: the stored member row, its picture and presence
// (the own user's, a friend's, or a non-friend's stored profile with the member presence the group
// manager holds), its display name, and the requests a member object sends for the own user: the
// own nick and details in the group, and a private message to the member.
//
// A member object is a value that loads itself from the store when made from ids; the static
// functions write the store directly. GUI thread only.
#pragma once

#include "client/logic/Group/GroupRecords.h"

#include <QtCore/QString>

struct GroupMessageAdapter;
struct Msg_CAB2APP_GetFriendDetails;
struct OtherContactInfoRow;

class CGroupMember
{
public:
    CGroupMember() = default;
    // Loads the member of the group from the store; a missing row leaves the defaults.
    CGroupMember(const QString& groupId, const QString& userId);

    QString GetMemberUserID() const { return m_detail.m_strUserID; }
    QString GetMemberNick() const { return m_detail.m_strNick; }
    QString GetMemberDesc() const { return m_detail.m_strDesc; }
    QString GetMemberLogoURL() const { return m_detail.m_strLogoURL; }
    QString GetMemberLogoPath() const { return m_detail.m_strLogoPath; }
    int GetMemberPresence() const { return m_detail.m_nPresence; }
    QString GetMemberStatus() const { return m_detail.m_strStatus; }
    int GetMemberCode() const { return m_detail.m_nAffiliation; }
    QString GetMemberProceeding() const { return m_detail.m_strProceeding; }
    CGroupMemberDetail GetDetail() const { return m_detail; }

    // Reads the member row and the picture and presence; true when the row and, for a non-friend,
    // the stored profile were found. A missing member row changes nothing.
    bool LoadGroupMemberFromDB(const QString& groupId, const QString& userId);
    // The nick, else the own display name, a friend's shown name, the stored profile's nickname,
    // or the user id.
    QString GetDisplayName() const;
    // Reads only the picture of the member (own user, friend or stored profile).
    bool GetFaceFromDB();

    // Inserts or updates the member row: texts that are not null, an affiliation that is known.
    static bool Save2DB(const QString& groupId, const CGroupMemberDetail& member);
    // The member's picture as its stored profile: the file name of the logo path and its address.
    static bool SaveFace2DB(const CGroupMemberDetail& member);
    static bool DeleteFromDB(const QString& userId, const QString& groupId);
    // Stores a sent private message as a one-to-one row from the sender to the recipient, under a
    // local message id of its own and the server time.
    static bool SavePrivateMessage2DB(const GroupMessageAdapter& adapter, const QString& sequence);

    // The own nick in this group (430); refused while offline or when the nick is unchanged.
    bool Request_SetMemberNick(const CGroupMemberDetail& member);
    // The own description and logo address and the group's message policy (431).
    bool Request_SetDetail(const CGroupDetail& group, const CGroupMemberDetail& member);
    // A private message to this member inside the group (433), stored once it is handed over.
    bool Request_SendPrivateMessage(const QString& body, const QString& image, const QString& audio,
                                    const QString& video, const QString& html);

    // Fetches this member's head picture from `url`: a built-in portrait is taken at once, an
    // address-book picture through the address book, any other address by the download service
    // into the user's contact-face folder. False offline, for an empty address or a user id or
    // portrait name that is not one plain file name.
    bool RefreshUserFace(const QString& url);
    // Stores the names and pictures of members who are not friends from their profiles, fetching
    // a picture whose file is missing or whose address changed.
    void RefreshNotFriendsStatus(const QList<Msg_CAB2APP_GetFriendDetails>& profiles);

    // Asks the address book for the summary of a user who is not a friend; when it arrives the
    // member's nick is stored for the group and announced (CGroupMgr::signalSetMemberNick). The
    // request keeps its own copy of the ids, so the object that asked may be gone by then; it is
    // let go when its answer comes or at the next login.
    static void RequestStrangerSummary(const QString& groupId, const QString& userId);
    // The summary requests still waiting for their answers.
    static int PendingStrangerRequests();
    static void DropStrangerRequests();

    // The picture of a user as a member shows it: the own picture, a friend's, or a non-friend's
    // stored profile (a face that is not one plain file name gives none); false when a non-friend
    // has no stored profile (the texts are unchanged then).
    static bool FaceOf(const QString& userId, QString& logoPath, QString& logoUrl);
    // The presence of a member: the own, a friend's, or the one the group manager holds (8 when none).
    static int PresenceOf(const QString& groupId, const QString& userId);

private:
    // The stored profile of a non-friend; false when there is none.
    static bool StoredProfile(const QString& userId, OtherContactInfoRow& row);

    QString m_strGroupID;
    CGroupMemberDetail m_detail;
};
