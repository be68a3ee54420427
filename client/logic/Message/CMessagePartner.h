// The parties of a message: CMessagePartner is one sender or receiver (a user, a member of a group,
// a group, a complete address or a mobile number) and CMessagePartnerList the ordered receivers of
// a one-to-many message with their display names. Plain values: copies share nothing.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// Types of a party (CMessagePartner::m_eType).
enum MessagePartnerType : int {
    Partner_User = 1,         // m_strID is a user id
    Partner_GroupMember = 2,  // m_strID is a user id inside group m_strGroupID
    Partner_Group = 3,        // the group m_strGroupID
    Partner_Jid = 4,          // m_strID is a complete address, used unchanged
    Partner_Mobile = 5,       // m_strID is a mobile number
};

class CMessagePartner
{
public:
    CMessagePartner() = default;
    CMessagePartner(const QString& id, int type, const QString& groupId = QString());

    // The user id for users and group members, else empty.
    QString GetUserID() const;
    // The group id for users, group members and groups; empty (and a log line) for other types.
    QString GetGroupID() const;
    // The XMPP address of the party: the id with the client address suffix for a user, the group
    // address (with "/" and the member's id for a member), the number's address for a mobile
    // number, the id itself for a complete address; empty for an unknown type.
    QString GetPartnerJID() const;
    // Same type and id; groups and members must also be in the same group.
    bool IsSamePartner(const CMessagePartner& other) const;

    QString GetID() const { return m_strID; }
    void SetID(const QString& id) { m_strID = id; }
    int GetType() const { return m_eType; }
    void SetType(int type) { m_eType = type; }
    void SetGroupID(const QString& groupId) { m_strGroupID = groupId; }

    QString ToString() const;

    QString m_strGroupID;
    QString m_strID;
    int m_eType = Partner_User;
};

class CMessagePartnerList
{
public:
    CMessagePartnerList() = default;
    // Builds the list from comma-separated receivers: a mobile number ("+86", "86" or nothing and
    // 11 digits) gives a mobile partner, a numeric user id a user partner; empty parts and other
    // texts are skipped. `names` is kept as the receivers' display names.
    CMessagePartnerList(const QString& receivers, const QString& names);

    // Appends the partner; returns the new count.
    int AddPartner(const CMessagePartner& partner);
    int GetCount() const { return m_partners.size(); }
    const CMessagePartner& At(int i) const { return m_partners.at(i); }
    const QList<CMessagePartner>& Partners() const { return m_partners; }
    bool IsPartnerExist(const CMessagePartner& partner) const;
    // Removes every partner that is the same as `partner`; returns 0.
    int RemovePartner(const CMessagePartner& partner);

    // New lists with only the user (mobile) partners, in order; the names are not copied.
    CMessagePartnerList GetUserPartners() const;
    CMessagePartnerList GetMobilePartners() const;

    // The receivers joined by ",": "+86" and the last 11 characters of each number, each user id;
    // other partners and empty ids contribute nothing.
    QString GetReceiversIDList() const;

    QString GetNames() const { return m_strNames; }
    void SetNames(const QString& names) { m_strNames = names; }

private:
    QList<CMessagePartner> m_partners;
    QString m_strNames;
};
