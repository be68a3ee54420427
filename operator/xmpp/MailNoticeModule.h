// The operator's new-mail notices, a module of the XMPP server: when an account with unread mail
// sends the first available presence of its session, it gets one mail notice, a message of type
// "im-em" from the mail service ("mailservice" at the domain) whose body is the notice line of
// seven comma-separated fields the program reads (sender in field 1, subject in field 3, the
// reference to pass on in field 6). The presence itself goes on to the other modules; a session
// that ends (Offline) is told again at its next login. Runs on the server's thread.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace mirelpeers {

class MailNoticeModule : public XmppServerModule
{
public:
    // `unread`: the number of unread mails by bare JID (lower case); accounts not in it have none.
    explicit MailNoticeModule(QHash<QString, int> unread) : m_unread(std::move(unread)) {}

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
    void Offline(XmppServerContext& server, const QString& account) override;

    // The notice's body for `count` unread mails.
    static QString NoticeLine(int count);

private:
    QHash<QString, int> m_unread;
    QSet<QString> m_told;  // accounts told in their current session
};

}  // namespace mirelpeers
