/*
 * Turns bare ids into XMPP addresses by appending a configured suffix, and cuts addresses back to
 * ids by searching for that suffix. Each builder passes the id through IsBareIdSafe before
 * joining, so callers have to test for a null result, which signals a refused id.
 */
#include "client/logic/Message/GroupAddress.h"

#include "client/core/ClientConfig.h"

bool IsBareIdSafe(const QString& id)
{
    for (const QChar c : id) {
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char(',') ||
            c == QLatin1Char('=') || c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// The id with `suffix` appended unless it already ends with it; the part in front of the suffix
// must be a safe bare id.
QString WithSuffix(const QString& id, const QString& suffix)
{
    const bool has = !suffix.isEmpty() && id.endsWith(suffix);
    const QString bare = has ? id.left(id.size() - suffix.size()) : id;
    if (!IsBareIdSafe(bare))
        return QString();
    return has ? id : id + suffix;
}

QString Before(const QString& jid, int position)
{
    // Position 0 would leave an empty id, so it gives the same null text as -1.
    return position > 0 ? jid.left(position) : QString();
}

}  // namespace

QString ToUserJid(QString userId)
{
    return WithSuffix(userId, GetZorvclientXmppDomain());
}

QString FromUserJid(QString jid)
{
    const QString suffix = GetZorvclientXmppDomain();
    // An empty suffix would match at index 0 and keep the fallback from running, hence the -1.
    int position = suffix.isEmpty() ? -1 : jid.indexOf(suffix);
    if (position < 0)
        position = jid.indexOf(GetAtXmppDomain());
    return Before(jid, position);
}

QString ToGroupJid(QString groupId)
{
    return WithSuffix(groupId, GetGroupXmppDomain());
}

QString FromGroupJid(QString jid)
{
    const QString suffix = GetGroupXmppDomain();
    return Before(jid, suffix.isEmpty() ? -1 : jid.indexOf(suffix));
}

QString ToAtXmppDomain(const QString& userId)
{
    return IsBareIdSafe(userId) ? userId + GetAtXmppDomain() : QString();
}

QString BareIdOf(const QString& jid)
{
    const int at = jid.indexOf(QLatin1Char('@'));
    return at < 0 ? jid : jid.left(at);
}
