#include "client/logic/ContactSection/CContactSectionMgr.h"

#include "client/db/DBSection.h"
#include "client/logic/Login/CUser.h"

CContactSectionMgr* CContactSectionMgr::GetInstance()
{
    static CContactSectionMgr* instance = new CContactSectionMgr;
    return instance;
}

void CContactSectionMgr::LoadFromDB()
{
    CContactSectionMgr* mgr = GetInstance();
    mgr->m_sections.clear();
    QList<SectionedFriendInfo> sections;
    DBSection::DB_Section_getSectionedFriendListInfo(CUser::GetInstance()->GetSysID(), sections);
    for (const SectionedFriendInfo& section : sections) {
        ContactSectionEntry entry;
        entry.id = section.contactSectionID;
        entry.name = section.name;
        entry.note = section.notes;
        for (const FriendBaseInfo& member : section.friends) {
            if (!member.userID.isEmpty())
                entry.members.insert(member.userID, member.sysID);
        }
        mgr->AddSection(entry);
    }
}

int CContactSectionMgr::AddSection(const ContactSectionEntry& entry)
{
    if (m_sections.contains(entry.id))
        return -1;
    m_sections.insert(entry.id, entry);
    return 0;
}

void CContactSectionMgr::AddFriendToSection(const QString& sectionId, const QString& userID,
                                            const QString& sysID)
{
    auto it = m_sections.find(sectionId);
    if (it != m_sections.end())
        it->members.insert(userID, sysID);
}

void CContactSectionMgr::RemoveFriendFromSection(const QString& sectionId, const QString& userID)
{
    auto it = m_sections.find(sectionId);
    if (it != m_sections.end()) {
        it->members.remove(userID);
        return;
    }
    for (ContactSectionEntry& entry : m_sections)
        entry.members.remove(userID);
}
