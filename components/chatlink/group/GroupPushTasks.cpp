/*
 * Turns incoming group stanzas into signals in two steps: a WantsStanza override claims a stanza
 * by its name, its type or payload and its sender's domain, then ReceiveStanza picks the signal.
 * The tasks keep nothing between stanzas but the group domain they were built with, so each stanza
 * is judged alone. For the pushes, type and payload must agree, and a claimed stanza whose parts
 * disagree can end without a signal. The presence handler dereferences elements that its own
 * WantsStanza required, so those two methods must change together.
 */
#include "components/chatlink/group/GroupPushTasks.h"

#include "components/chatlink/core/ChatlinkLog.h"
#include "components/chatlink/engine/Constants.h"
#include "components/chatlink/engine/Jid.h"
#include "components/chatlink/engine/XmlElement.h"
#include "components/chatlink/group/GroupTasks.h"

namespace VELK_GROUP {

namespace {

// These names are built during static initialisation from NS_ constants defined in GroupTasks.cpp.
// That works whatever order the two files initialise in, because the constants are plain character
// arrays that exist before any constructor runs.
const buzz::QName kGroupX(NS_GROUP, "x");
const buzz::QName kUserX(NS_GROUP_USER, "x");
const buzz::QName kDataX(NS_XDATA, "x");
const buzz::QName kUserItem(NS_GROUP_USER, "item");
const buzz::QName kUserInvite(NS_GROUP_USER, "invite");
const buzz::QName kUserDecline(NS_GROUP_USER, "decline");
const buzz::QName kUserApply(NS_GROUP_USER, "apply");
const buzz::QName kUserActor(NS_GROUP_USER, "actor");
const buzz::QName kUserReason(NS_GROUP_USER, "reason");
const buzz::QName kUserDestroy(NS_GROUP_USER, "destroy");
const buzz::QName kUserStatus(NS_GROUP_USER, "status");
// Attributes without a prefix belong to no namespace in XML, so these names carry an empty one,
// unlike the element names above.
const buzz::QName kAction(std::string(), "action");
const buzz::QName kAffiliation(std::string(), "affiliation");
const buzz::QName kJid(std::string(), "jid");

bool OneOf(const std::string& value, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (value == word)
            return true;
    }
    return false;
}

}  // namespace

bool FromGroupDomain(const buzz::XmlElement* stanza, const std::string& groupDomain)
{
    // With no group domain configured nothing is accepted, so the push tasks claim no stanza at
    // all.
    if (groupDomain.empty())
        return false;
    const buzz::Jid from(stanza->Attr(buzz::QN_FROM));
    // The comparison is on the whole domain, so a subdomain of the group domain does not pass. A
    // missing or unparsable sender gives an empty JID and is refused.
    return !from.IsEmpty() && from.domain() == groupDomain;
}

CGroupPushMessageIMTask::CGroupPushMessageIMTask(buzz::XmppTaskParentInterface* parent,
                                                 const std::string& groupDomain)
    : buzz::ReceiveTask(parent), m_groupDomain(groupDomain)
{
}

bool CGroupPushMessageIMTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_MESSAGE)
        return false;
    // The type alone marks a chat message here; the payload is not inspected. Since "headline" is
    // an ordinary XMPP message type, the domain check below is what ties such a message to the
    // group service.
    if (!OneOf(stanza->Attr(buzz::QN_TYPE),
               {"im-gp-private", "im-gp-public", "im-gp-locshare", "headline", "im-gp-contact"}))
        return false;
    return FromGroupDomain(stanza, m_groupDomain);
}

void CGroupPushMessageIMTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    SignalGroupMessage(stanza);
}

CGroupPushMessageStanzaTask::CGroupPushMessageStanzaTask(buzz::XmppTaskParentInterface* parent,
                                                         const std::string& groupDomain)
    : buzz::ReceiveTask(parent), m_groupDomain(groupDomain)
{
}

bool CGroupPushMessageStanzaTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_MESSAGE)
        return false;
    // One of the three payloads is enough to go on. The type is not tested until ReceiveStanza, so
    // a stanza claimed here may still match no signal.
    if (!stanza->FirstNamed(kGroupX) && !stanza->FirstNamed(kUserX) && !stanza->FirstNamed(kDataX))
        return false;
    if (!FromGroupDomain(stanza, m_groupDomain))
        return false;
    // Logged after the last test, so the log shows claimed stanzas and not every message that
    // passes by.
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CGroupPushMessageStanzaTask : %s", stanza->Str().c_str());
    return true;
}

void CGroupPushMessageStanzaTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    const std::string& to = stanza->Attr(buzz::QN_TO);
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    const buzz::XmlElement* group = stanza->FirstNamed(kGroupX);
    const buzz::XmlElement* user = stanza->FirstNamed(kUserX);
    if (user) {
        // An invite with another type does not end the search: control falls through to the
        // decline and apply checks below.
        if (const buzz::XmlElement* invite = user->FirstNamed(kUserInvite)) {
            if (type == "gp-invite") {
                SignalInvite(from, to, invite);
                return;
            }
        }
        if (const buzz::XmlElement* decline = user->FirstNamed(kUserDecline)) {
            // The action says what was refused and has to fit the type. For example, action
            // "apply" with type "gp-reject-apply" raises SignalApplyDeclined, while action "apply"
            // with "gp-reject-inv" raises nothing.
            if (decline->HasAttr(kAction)) {
                const std::string& action = decline->Attr(kAction);
                if (action == "invite" && type == "gp-reject-inv")
                    SignalInviteDeclined(from, decline);
                if (action == "apply" && type == "gp-reject-apply")
                    SignalApplyDeclined(from, to, decline);
            }
            // A decline element ends the handling even when no signal was raised, so an apply
            // element beside it is not looked at.
            return;
        }
        if (const buzz::XmlElement* apply = user->FirstNamed(kUserApply)) {
            if (type == "gp-apply")
                SignalApply(from, to, apply);
        }
        return;
    }
    // A data form counts only when neither the user nor the group element is present. With a group
    // element alongside, even "gp-config-notify" raises no signal.
    if (!group) {
        const buzz::XmlElement* form = stanza->FirstNamed(kDataX);
        if (form && type == "gp-config-notify")
            SignalConfigNotify(from, to, form);
    }
}

CGroupPushPresenceStanzaTask::CGroupPushPresenceStanzaTask(buzz::XmppTaskParentInterface* parent,
                                                           const std::string& groupDomain)
    : buzz::ReceiveTask(parent), m_groupDomain(groupDomain)
{
}

bool CGroupPushPresenceStanzaTask::WantsStanza(const buzz::XmlElement* stanza)
{
    if (stanza->Name() != buzz::QN_PRESENCE)
        return false;
    const buzz::XmlElement* x = stanza->FirstNamed(kUserX);
    // ReceiveStanza uses both elements without a null check, so this test must stay at least this
    // strict.
    if (!x || !x->FirstNamed(kUserItem))
        return false;
    if (!OneOf(stanza->Attr(buzz::QN_TYPE), {"gp-removed", "gp-destroyed", "gp-quit-notify", "gp-join-notify",
                                             "gp-admin-notify", "gp-owner-notify", "gp-profile-notify"}))
        return false;
    if (!FromGroupDomain(stanza, m_groupDomain))
        return false;
    CHATLINK_LOG(CHATLINK::LOG_INFO, "CGroupPushPresenceStanzaTask : %s", stanza->Str().c_str());
    return true;
}

void CGroupPushPresenceStanzaTask::ReceiveStanza(const buzz::XmlElement* stanza)
{
    const std::string& from = stanza->Attr(buzz::QN_FROM);
    const std::string& to = stanza->Attr(buzz::QN_TO);
    const std::string& type = stanza->Attr(buzz::QN_TYPE);
    const buzz::XmlElement* x = stanza->FirstNamed(kUserX);
    const buzz::XmlElement* item = x->FirstNamed(kUserItem);
    std::string code;
    // Kicks, destruction and quits are recognised only when the item's affiliation is "none". The
    // same types with another affiliation reach the end of the method without a signal.
    if (item->Attr(kAffiliation) == "none") {
        if (const buzz::XmlElement* actor = item->FirstNamed(kUserActor)) {
            if (type == "gp-removed") {
                SignalMemberKicked(from, to, actor->Attr(kJid), item->TextNamed(kUserReason));
                return;
            }
        }
        // The destroy element sits beside the item under x, whereas the actor is inside the item.
        if (const buzz::XmlElement* destroy = x->FirstNamed(kUserDestroy)) {
            if (type == "gp-destroyed") {
                SignalGroupDestroyed(from, to, destroy->TextNamed(kUserReason));
                return;
            }
        }
        // The code stays an empty string when there is no status element, and SignalMemberQuit is
        // then raised with that empty code.
        if (const buzz::XmlElement* status = x->FirstNamed(kUserStatus))
            code = status->Attr(buzz::QN_CODE);
        if (type == "gp-quit-notify") {
            SignalMemberQuit(from, to, item, code);
            return;
        }
    }
    if (const buzz::XmlElement* status = x->FirstNamed(kUserStatus))
        code = status->Attr(buzz::QN_CODE);
    // Both conditions are needed: "gp-profile-notify" with code "303" raises SignalNickChanged,
    // while the same type with another code, or "gp-join-notify" with "303", raises
    // SignalMemberNotice.
    if (code == "303" && type == "gp-profile-notify")
        SignalNickChanged(from, to, x);
    else if (OneOf(type, {"gp-join-notify", "gp-admin-notify", "gp-owner-notify", "gp-profile-notify"}))
        SignalMemberNotice(from, to, x);
}

}  // namespace VELK_GROUP
