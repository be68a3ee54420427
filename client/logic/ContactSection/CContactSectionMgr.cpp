#include "client/logic/ContactSection/CContactSectionMgr.h"

#include "client/core/ClientConfig.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/MsgHeader.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBSection.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABMessageIds.h"

namespace {

const char kSectionFn[] = "CContactSectionMgr";
const char kDefaultSection[] = "0";

CContactSectionMgr::Sender& InstalledSender()
{
    static CContactSectionMgr::Sender sender;
    return sender;
}

template <typename T>
bool Decode(const QByteArray& body, T& record)
{
    if (body.isEmpty())
        return false;
    ObjectFromByteStream(body.constData(), body.size(), &record);
    return true;
}

bool RefusedOffline()
{
    if (!CUser::GetInstance()->IsOffline())
        return false;
    RCS_LOG(1, kSectionFn, "%s", "Offline can't Request!");
    return true;
}

}  // namespace

void CContactSectionMgr::SetSender(const Sender& sender)
{
    InstalledSender() = sender;
}

CContactSectionMgr* CContactSectionMgr::GetInstance()
{
    static CContactSectionMgr* instance = new CContactSectionMgr;
    return instance;
}

CContactSectionMgr::CContactSectionMgr()
{
    KovEventMgr::GetInstance()->Attach(this);
}

CContactSectionMgr::~CContactSectionMgr()
{
    KovEventMgr::GetInstance()->Detach(this);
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
    if (it != m_sections.end() && !it->members.contains(userID))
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

bool CContactSectionMgr::requestCreateAGroup(const QString& name)
{
    if (RefusedOffline())
        return false;
    CreateContactList request;
    request.Name = name;
    const Sender& sender = InstalledSender();
    return (sender.create ? sender.create(0, request) : CAB_CreateContactList(0, request)) == 0;
}

bool CContactSectionMgr::requestAlterGroupName(const QString& sectionId, const QString& name)
{
    if (RefusedOffline())
        return false;
    UpdateContactList request;
    request.ContactListID = sectionId;
    request.Name = name;
    const Sender& sender = InstalledSender();
    return (sender.update ? sender.update(0, request) : CAB_UpdateContactList(0, request)) == 0;
}

bool CContactSectionMgr::requestDeleteAGroup(const QString& sectionId)
{
    if (RefusedOffline())
        return false;
    DeleteContactList request;
    request.ContactListID = sectionId;
    request.DelMode = 0;
    const Sender& sender = InstalledSender();
    return (sender.remove ? sender.remove(0, request) : CAB_DeleteContactList(0, request)) == 0;
}

bool CContactSectionMgr::requestMoveFriendGroup(const QStringList& friendIds, const QString& destId,
                                                const QString& srcId)
{
    if (RefusedOffline())
        return false;
    Move2ContactList request;
    request.SrcListID = srcId;
    request.DestListID = destId;
    request.FriendIDs = friendIds;
    const Sender& sender = InstalledSender();
    return (sender.move ? sender.move(0, request) : CAB_Movo2ContactList(0, request)) == 0;
}

QString CContactSectionMgr::ContactSectionResultText(qint32 resultCode)
{
    switch (resultCode) {
        case 0:
            return QString();
        case 401:
        case 202010007:
        case 202010008:
            return QStringLiteral("客户端异常，请稍后重试！");
        case 404:
        case 500:
        case 202010001:
        case 202010015:
        case 202010019:
            return QStringLiteral("系统忙，请稍后重试！");
        case 409:
        case 202010016:
            return QStringLiteral("与已有分组名重复");
        case 202010014:
            return QStringLiteral("您的好友分组个数已达到最大限制！");
        default:
            break;
    }
    if (resultCode < 0)
        return QStringLiteral("网络异常，请稍后重试！");
    const QString support = ReadConfigString(QStringLiteral("Friend"), QStringLiteral("SupportMail"),
                                             QStringLiteral("support@norvane.example"));
    return QStringLiteral(
               "亲，非常抱歉，您的客户端出现异常，请尝试重新启动程序登录使用，并可将相关问题反馈至") +
           support + QStringLiteral("。");
}

void CContactSectionMgr::customEvent(QEvent* event)
{
    // The bus also carries events that are not plain application events (the address-book
    // results of the person objects, the feed server's upload query): those are not ours.
    auto* base = dynamic_cast<KovBaseEvent*>(event);
    if (!base)
        return;
    const QByteArray body = base->GetBody();
    const bool ok = base->GetResult();
    switch (base->GetMsgId()) {
        case kMsgCABCreateContactList: {
            Msg_CAB2APP_CreateContaceListRst result;
            if (!ok || !Decode(body, result))
                result.resultCode = -1;
            OnCreated(result, ok);
            break;
        }
        case kMsgCABUpdateContactList: {
            Msg_CAB2APP_UpdateContaceListRst result;
            if (ok && Decode(body, result)) {
                OnRenamed(result);
                emit signalUpdateGroupSucceed(result, true, QString());
            } else {
                emit signalUpdateGroupSucceed(Msg_CAB2APP_UpdateContaceListRst(), false, QString());
            }
            break;
        }
        case kMsgCABDeleteContactList: {
            Msg_CAB2APP_DeleteContaceListRst result;
            if (ok && Decode(body, result)) {
                OnDeleted(result);
                emit signalDeleteGroupSucceed(result, true, QString());
            } else {
                emit signalDeleteGroupSucceed(Msg_CAB2APP_DeleteContaceListRst(), false, QString());
            }
            break;
        }
        case kMsgCABMove2ContactList: {
            Msg_CAB2APP_Move2ContaceListRst result;
            if (ok && Decode(body, result)) {
                OnMoved(result);
                emit signalMoveFriendGroupSucceed(result, true, QString());
            } else {
                emit signalMoveFriendGroupSucceed(Msg_CAB2APP_Move2ContaceListRst(), false, QString());
            }
            break;
        }
        default:
            break;
    }
}

void CContactSectionMgr::OnCreated(const Msg_CAB2APP_CreateContaceListRst& result, bool ok)
{
    // A section the server reports as failed is not added, whatever id the answer carries.
    if (ok && result.resultCode == 0 && !result.ContactListID.isEmpty()) {
        ContactSectionEntry entry;
        entry.id = result.ContactListID;
        entry.name = result.Request.Name;
        entry.note = result.Request.Note;
        m_sections.insert(entry.id, entry);
    }
    if (result.resultCode != 0)
        emit signalCreateGroupSucceed(result, false, ContactSectionResultText(result.resultCode));
    else
        emit signalCreateGroupSucceed(result, true, QString());
}

void CContactSectionMgr::OnRenamed(const Msg_CAB2APP_UpdateContaceListRst& result)
{
    if (result.ContactListsVersion.isEmpty())
        return;
    auto it = m_sections.find(result.Request.ContactListID);
    if (it != m_sections.end())
        it->name = result.Request.Name;
}

void CContactSectionMgr::OnDeleted(const Msg_CAB2APP_DeleteContaceListRst& result)
{
    if (result.ContactListsVersion.isEmpty())
        return;
    auto it = m_sections.find(result.Request.ContactListID);
    if (it == m_sections.end())
        return;
    const QMap<QString, QString> members = it->members;
    const QString defaultId = QString::fromLatin1(kDefaultSection);
    if (it.key() == defaultId) {
        m_sections.erase(it);
        return;
    }
    m_sections.erase(it);
    auto home = m_sections.find(defaultId);
    if (home == m_sections.end()) {
        ContactSectionEntry entry;
        entry.id = defaultId;
        home = m_sections.insert(defaultId, entry);
    }
    for (auto m = members.constBegin(); m != members.constEnd(); ++m)
        home->members.insert(m.key(), m.value());
}

void CContactSectionMgr::OnMoved(const Msg_CAB2APP_Move2ContaceListRst& result)
{
    if (result.ContactListsVersion.isEmpty())
        return;
    auto src = m_sections.find(result.Request.SrcListID);
    auto dest = m_sections.find(result.Request.DestListID);
    if (src == m_sections.end() || dest == m_sections.end() || src == dest)
        return;
    for (const QString& sysID : result.Request.FriendIDs) {
        for (auto m = src->members.begin(); m != src->members.end();) {
            if (m.value() == sysID) {
                dest->members.insert(m.key(), m.value());
                m = src->members.erase(m);
            } else {
                ++m;
            }
        }
    }
}
