// The contact sections of the friend list as the friend manager reads them: one entry per section
// with its members (user id -> system id), loaded from the current account's user database and
// changed as friends join or leave a section. GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

struct ContactSectionEntry
{
    QString id;
    QString name;
    QString note;
    QMap<QString, QString> members;  // user id -> system id
};

class CContactSectionMgr
{
public:
    static CContactSectionMgr* GetInstance();

    // Rebuilds the singleton's map from the database of the user's own system id.
    static void LoadFromDB();

    // A copy of the sections, by section id.
    QMap<QString, ContactSectionEntry> GetSections() const { return m_sections; }
    // -1 when a section with that id exists, else inserts it and gives 0.
    int AddSection(const ContactSectionEntry& entry);
    void AddFriendToSection(const QString& sectionId, const QString& userID, const QString& sysID);
    // From the named section, or from every section when none has that id.
    void RemoveFriendFromSection(const QString& sectionId, const QString& userID);
    void Clear() { m_sections.clear(); }

private:
    CContactSectionMgr() = default;
    QMap<QString, ContactSectionEntry> m_sections;
};
