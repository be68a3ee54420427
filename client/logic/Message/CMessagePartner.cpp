/*
 * Maps a party's type and ids to the address and ids used for it, and builds, filters and joins
 * lists of such parties. The type decides which of the two id fields counts, so both must be set
 * to suit it before an address is asked for. A list is filled from a comma-separated text or by
 * appending, and duplicates are kept unless the caller tests for them first.
 */
#include "client/logic/Message/CMessagePartner.h"

#include "client/core/ClientConfig.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QStringList>

CMessagePartner::CMessagePartner(const QString& id, int type, const QString& groupId)
    : m_strGroupID(groupId), m_strID(id), m_eType(type)
{
}

QString CMessagePartner::GetUserID() const
{
    if (m_eType == Partner_User || m_eType == Partner_GroupMember)
        return m_strID;
    return QString();
}

QString CMessagePartner::GetGroupID() const
{
    if (m_eType == Partner_User || m_eType == Partner_GroupMember || m_eType == Partner_Group)
        return m_strGroupID;
    RCS_LOG(1, "CMessagePartner::GetGroupID", "%s",
            "The partner type is not Partner_Group or Partner_GroupMember");
    return QString();
}

QString CMessagePartner::GetPartnerJID() const
{
    // A member is addressed as the resource of its group: id "7" in group "42" gives "42", the
    // group suffix, then "/7". The type is a plain int, so values outside the enum can arrive and
    // end in the default branch.
    switch (m_eType) {
        case Partner_User:
            return m_strID + GetZorvclientXmppDomain();
        case Partner_GroupMember:
            return m_strGroupID + GetGroupXmppDomain() + QLatin1Char('/') + m_strID;
        case Partner_Group:
            return m_strGroupID + GetGroupXmppDomain();
        case Partner_Mobile:
            return m_strID + GetMobileXmppDomain();
        case Partner_Jid:
            return m_strID;
        default:
            return QString();
    }
}

bool CMessagePartner::IsSamePartner(const CMessagePartner& other) const
{
    if (m_eType != other.m_eType || m_strID != other.m_strID)
        return false;
    // The group id of other types is ignored, so a user stored with a group id equals the same
    // user stored without one.
    if (m_eType == Partner_Group || m_eType == Partner_GroupMember)
        return m_strGroupID == other.m_strGroupID;
    return true;
}

QString CMessagePartner::ToString() const
{
    return QStringLiteral(" CMessagePartner m_eType=%1, m_strID=%2, m_strGroupID=%3, m_strName=%4")
        .arg(m_eType)
        .arg(m_strID, m_strGroupID, QStringLiteral("(name)"));
}

CMessagePartnerList::CMessagePartnerList(const QString& receivers, const QString& names) : m_strNames(names)
{
    const QStringList parts = receivers.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The phone test must come first: a bare 11-digit mobile number consists of digits only
        // and could pass for a user id.
        if (IsPhoneNumber(part))
            m_partners.append(CMessagePartner(part, Partner_Mobile));
        else if (IsNumericId(part))
            m_partners.append(CMessagePartner(part, Partner_User));
    }
}

int CMessagePartnerList::AddPartner(const CMessagePartner& partner)
{
    m_partners.append(partner);
    return m_partners.size();
}

bool CMessagePartnerList::IsPartnerExist(const CMessagePartner& partner) const
{
    for (const CMessagePartner& p : m_partners) {
        if (p.IsSamePartner(partner))
            return true;
    }
    return false;
}

int CMessagePartnerList::RemovePartner(const CMessagePartner& partner)
{
    // Walks backwards because removeAt shifts the later entries down; going forwards, the second
    // of two adjacent equal partners would be skipped.
    for (int i = m_partners.size() - 1; i >= 0; --i) {
        if (m_partners.at(i).IsSamePartner(partner))
            m_partners.removeAt(i);
    }
    return 0;
}

CMessagePartnerList CMessagePartnerList::GetUserPartners() const
{
    CMessagePartnerList list;
    for (const CMessagePartner& p : m_partners) {
        if (p.m_eType == Partner_User)
            list.AddPartner(p);
    }
    return list;
}

CMessagePartnerList CMessagePartnerList::GetMobilePartners() const
{
    CMessagePartnerList list;
    for (const CMessagePartner& p : m_partners) {
        if (p.m_eType == Partner_Mobile)
            list.AddPartner(p);
    }
    return list;
}

QString CMessagePartnerList::GetReceiversIDList() const
{
    QStringList ids;
    for (const CMessagePartner& p : m_partners) {
        QString id;
        if (p.m_eType == Partner_Mobile && !p.m_strID.isEmpty())
            id = QStringLiteral("+86") + p.m_strID.right(11);
        else if (p.m_eType == Partner_User)
            id = p.m_strID;
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids.join(QLatin1Char(','));
}
