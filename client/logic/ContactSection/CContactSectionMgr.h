// The contact sections (friend groups) of the friend list: one entry per section with its members
// (user id -> system id), loaded from the current account's user database and changed as friends
// join or leave a section; the four contact-list requests of the address-book server (create,
// rename, delete, move friends), whose results change the map and reach the friend list window
// through the signals. One instance per process (GetInstance), never deleted; GUI thread only.
#pragma once

#include "client/services/CAB/CABRequests.h"
#include "client/services/CAB/CABResults.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

struct ContactSectionEntry
{
    QString id;
    QString name;
    QString note;
    QMap<QString, QString> members;  // user id -> system id
};

class CContactSectionMgr : public QObject
{
    Q_OBJECT

public:
    // Where the requests go: the address-book client's queue (0 when queued). Tests install their
    // own; an empty member restores the address-book client.
    struct Sender
    {
        std::function<int(int seq, const CreateContactList&)> create;
        std::function<int(int seq, const UpdateContactList&)> update;
        std::function<int(int seq, const DeleteContactList&)> remove;
        std::function<int(int seq, const Move2ContactList&)> move;
    };
    static void SetSender(const Sender& sender);

    static CContactSectionMgr* GetInstance();

    // Rebuilds the singleton's map from the database of the user's own system id.
    static void LoadFromDB();

    // A copy of the sections, by section id.
    QMap<QString, ContactSectionEntry> GetSections() const { return m_sections; }
    // -1 when a section with that id exists, else inserts it and gives 0.
    int AddSection(const ContactSectionEntry& entry);
    // Nothing when the section is unknown or already has the user.
    void AddFriendToSection(const QString& sectionId, const QString& userID, const QString& sysID);
    // From the named section, or from every section when none has that id.
    void RemoveFriendFromSection(const QString& sectionId, const QString& userID);
    void Clear() { m_sections.clear(); }

    // The requests: true when handed to the address-book worker; refused while the user is offline.
    bool requestCreateAGroup(const QString& name);
    bool requestAlterGroupName(const QString& sectionId, const QString& name);
    bool requestDeleteAGroup(const QString& sectionId);
    // friendIds: the friends' system ids.
    bool requestMoveFriendGroup(const QStringList& friendIds, const QString& destId, const QString& srcId);

    // The text shown for a create result's code (empty for 0).
    static QString ContactSectionResultText(qint32 resultCode);

signals:
    // ok tells success; text is a message for the user (create only) or empty.
    void signalCreateGroupSucceed(const Msg_CAB2APP_CreateContaceListRst& result, bool ok = false,
                                  const QString& text = QString());
    void signalDeleteGroupSucceed(const Msg_CAB2APP_DeleteContaceListRst& result, bool ok = false,
                                  const QString& text = QString());
    void signalUpdateGroupSucceed(const Msg_CAB2APP_UpdateContaceListRst& result, bool ok = false,
                                  const QString& text = QString());
    void signalMoveFriendGroupSucceed(const Msg_CAB2APP_Move2ContaceListRst& result, bool ok = false,
                                      const QString& text = QString());

protected:
    // The contact-list results 0x200B, 0x200C, 0x200D and 0x200F; every other event is ignored.
    void customEvent(QEvent* event) override;

private:
    CContactSectionMgr();
    ~CContactSectionMgr() override;

    void OnCreated(const Msg_CAB2APP_CreateContaceListRst& result, bool ok);
    void OnRenamed(const Msg_CAB2APP_UpdateContaceListRst& result);
    void OnDeleted(const Msg_CAB2APP_DeleteContaceListRst& result);
    void OnMoved(const Msg_CAB2APP_Move2ContaceListRst& result);

    QMap<QString, ContactSectionEntry> m_sections;
};
