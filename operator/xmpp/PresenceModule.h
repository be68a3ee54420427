// Presence at the operator's XMPP server: subscriptions between accounts (a request, its answer
// and the two removals are passed to the other account, kept while it is away within its caps,
// one request of a contact at a time, and the sender's request is answered with a presence of type
// result, or error for an unknown account or a full queue; an
// approval is taken only as the answer to the other account's request), directed
// presences passed to a logged-in addressee, and an account's own presence passed to the friends
// who list it (the address book's friendships and the subscriptions made here). The first presence
// of a session is answered with the current presence of the account's friends that are online; an
// invisible account shows as unavailable to everyone, and an account whose link ends without an
// unavailable presence is reported unavailable to its friends. Presences to addressees of other
// domains are left to other modules. An iq request to another account's full address goes on only
// from one who gets that account's presence now; the rest are answered as for an absent account.
// Chatlink's presence service (components/chatlink/presence) speaks to it.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <memory>

namespace mirelpeers {

class PresenceModule : public XmppServerModule
{
public:
    // Told of every subscription presence between two accounts of the domain (sender's and
    // addressee's bare JIDs and the type), on the server's thread, before it is passed on. Set it
    // before the server runs.
    typedef std::function<void(const QString& from, const QString& to, const QString& type)>
        SubscriptionObserver;
    void SetSubscriptionObserver(SubscriptionObserver observer) { m_observer = std::move(observer); }
    // Whether `account` lists `contact` among its friends (bare JIDs), asked on the server's
    // thread; set it before the server runs. Without it only the subscriptions made here count.
    typedef std::function<bool(const QString& account, const QString& contact)> FriendshipSource;
    void SetFriendshipSource(FriendshipSource source) { m_friendships = std::move(source); }
    // Whether the friend request of `requester` to `addressee` (bare JIDs) waits for its answer,
    // asked on the server's thread; set it before the server runs. Beside it the requests passed
    // on here count. A "subscribed" counts only as the answer to such a request (or between
    // friends); any other is refused with "not-allowed" and passed to nobody.
    typedef std::function<bool(const QString& requester, const QString& addressee)> RequestSource;
    void SetRequestSource(RequestSource source) { m_pending = std::move(source); }

    // What an account's profile says of it (bare JID): its name, its head picture and its
    // signature, which its presences carry as their "person" element, whatever card the sender
    // wrote; false for an unknown account (its presences then carry no card). Asked on the
    // server's thread; set it before the server runs. Without it presences go on as sent.
    struct PersonCard
    {
        QString nick;
        QString logo;
        QString sign;
    };
    typedef std::function<bool(const QString& account, PersonCard* card)> PictureSource;
    void SetPictureSource(PictureSource source) { m_pictures = std::move(source); }
    // The account's head picture changed: the friends who see its presence get it again, naming
    // the new picture. Runs on the server's thread.
    void PictureChanged(XmppServerContext& server, const QString& account);

    // Whether the account published a visible presence this session and is still online (false
    // while it is invisible). Runs on the server's thread.
    bool ShowsOnline(const QString& account) const { return !m_current.value(account).isEmpty(); }

    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
    void Offline(XmppServerContext& server, const QString& account) override;

private:
    // Whether a friend request of `requester` to `addressee` waits for its answer.
    bool Asked(const QString& requester, const QString& addressee) const;
    // Whether `watcher` sees the presence of `account`.
    bool Sees(const QString& watcher, const QString& account) const;
    // Whether `watcher` gets the presence of `account` now: the account is online and visible, and
    // `watcher` is a friend he has not blocked.
    bool SeesNow(XmppServerContext& server, const QString& watcher, const QString& account) const;
    // An iq request to another account's full address goes on only where that account's presence
    // goes now; anyone else gets the answer for an absent account. True when it was taken.
    bool RouteRequest(XmppServerContext& server, XmppLink* link, const XmlNode& iq);
    // Sends raw to every logged-in account that sees `account`.
    void ToWatchers(XmppServerContext& server, const QString& account, const QByteArray& raw);
    void OwnPresence(XmppServerContext& server, XmppLink* link, const XmlNode& stanza);
    // The account's presence as its friends get it: the stanza with the card of its profile as
    // its "person" element, in place of any the sender wrote.
    QByteArray AsSeen(const QString& account, const XmlNode& stanza) const;
    // Puts the card of the account's profile in the presence in place of any it carries (none when
    // the account has no profile).
    void WithCard(const QString& account, XmlNode* presence) const;
    // A subscription presence as it is passed on: its type, sender, addressee and id, its status
    // and reason text within kMaxRequestText characters and the sender's card (WithCard; as sent
    // without a picture source).
    QByteArray Request(const QString& sender, const QString& addressee, const XmlNode& stanza) const;
    static constexpr int kMaxRequestText = 1024;

    SubscriptionObserver m_observer;
    FriendshipSource m_friendships;
    RequestSource m_pending;
    PictureSource m_pictures;
    // The last visible presence each account published, as it sent it.
    QHash<QString, std::shared_ptr<const XmlNode>> m_published;
    QHash<QString, QSet<QString>> m_contacts;  // bare JID -> bare JIDs it has a subscription with
    QHash<QString, QSet<QString>> m_requests;  // bare JID -> bare JIDs its requests passed here wait on
    // The last presence of each account that published one this session, as its friends get it;
    // empty while the account is invisible.
    QHash<QString, QByteArray> m_current;
};

}  // namespace mirelpeers
