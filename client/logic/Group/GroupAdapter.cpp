#include "client/logic/Group/GroupAdapter.h"

#include "client/api/XmppApi.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Group/GroupDocumentText.h"
#include "platform/compframe/XSFrame.h"

const char kGroupServiceId[] = XMPP_GROUP_ID;

QString GroupAdapter::UserJid(const QString& userId) const
{
    const QString jid = userId.isNull() ? QString() : ToUserJid(userId);
    if (!userId.isNull() && jid.isNull())
        Refuse();
    return jid;
}

QString GroupAdapter::GroupJid(const QString& groupId) const
{
    const QString jid = groupId.isNull() ? QString() : ToGroupJid(groupId);
    if (!groupId.isNull() && jid.isNull())
        Refuse();
    return jid;
}

QString GroupAdapter::AtDomain(const QString& userId) const
{
    const QString jid = userId.isNull() ? QString() : ToAtXmppDomain(userId);
    if (!userId.isNull() && jid.isNull())
        Refuse();
    return jid;
}

QString GroupAdapter::MemberJid(const QString& groupJid, const QString& userId) const
{
    if (!IsBareIdSafe(userId)) {
        Refuse();
        return QString();
    }
    return groupJid + QLatin1Char('/') + userId;
}

void GroupAdapter::ReadError(CXML& document)
{
    if (groupdoc::Find(document, "/group/error-code"))
        m_nErrorCode = groupdoc::Number(document.GetData());
    groupdoc::DataIf(document, "/group/error-reason", m_strErrorReason);
}

QString AppExtendToText(const QMap<QString, QString>& map)
{
    QStringList pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        for (const QString& part : {it.key(), it.value()})
            if (part.contains(QLatin1Char(',')) || part.contains(QLatin1Char('=')))
                return QString();
        pairs << it.key() + QLatin1Char('=') + it.value();
    }
    // An empty map is an empty text, not a refusal.
    const QString text = pairs.join(QLatin1Char(','));
    return text.isNull() ? QStringLiteral("") : text;
}

QMap<QString, QString> AppExtendFromText(const QString& text)
{
    QMap<QString, QString> map;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() == 2)
            map.insert(parts.at(0), parts.at(1));
    }
    return map;
}

int ExecuteGroupCommand(int commandId, const GroupAdapter& adapter)
{
    CXML input = adapter.coder();
    if (adapter.Refused()) {
        RCS_LOG(1, "ExecuteGroupCommand", "command %d not sent: an id is not a bare id", commandId);
        return GroupRequest_Failed;
    }
    CXML output;
    const int code = XSExecuteCommand(kGroupServiceId, commandId, &input, &output);
    if (code != 0) {
        RCS_LOG(1, "ExecuteGroupCommand", "command %d not handed over: %d", commandId, code);
        return GroupRequest_Failed;
    }
    return GroupRequest_Sent;
}
