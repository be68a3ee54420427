// The XMPP addresses of users and groups that the group documents carry, made from bare ids and the
// [Domain] settings of conf/config.ini (read on every call; the ini reader parses the file again
// only when its stamp changes, so the calls in a parse loop cost a look-up).
//
// A bare id goes into an address only when it holds none of "@", "/", ",", "=", white space or a
// control character: such a character would change whom the address names, or how an app-extend
// text splits. The address builders give a null text for such an id; the group documents then
// refuse to be sent.
#pragma once

#include <QtCore/QString>

// True when `id` may stand in an address or an app-extend text (an empty id may).
bool IsBareIdSafe(const QString& id);

// The user's client address: the id followed by the ZorvclientXmppDomain suffix ("@", domain and
// resource), or the id unchanged when it already ends with the suffix; null for an unsafe id.
QString ToUserJid(QString userId);
// The text before the client suffix, else before "@" and the XmppDomain; null when neither is
// found or the address starts with it.
QString FromUserJid(QString jid);
// The group's address: the id followed by the GroupXmppDomain setting ("@" and the group service
// domain), or unchanged when it already ends with it; null for an unsafe id.
QString ToGroupJid(QString groupId);
// The text before the GroupXmppDomain setting; null when it is not found or starts the address.
QString FromGroupJid(QString jid);
// Another user named inside a command: the id, "@" and the XmppDomain; null for an unsafe id.
QString ToAtXmppDomain(const QString& userId);
// The text before the first "@" (the whole text when there is none).
QString BareIdOf(const QString& jid);
