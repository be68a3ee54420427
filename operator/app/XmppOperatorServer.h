// The operator's XMPP server in the operator program, with the accounts of accounts.json, and its
// HTTP binding in front of it (the same streams over HTTP at /bosh).
#pragma once

#include "operator/app/OperatorServer.h"
#include "operator/xmpp/BoshGateway.h"
#include "operator/xmpp/GroupProtocol.h"
#include "operator/xmpp/PresenceModule.h"
#include "operator/xmpp/XmppServer.h"

namespace mireloperator {

class XmppOperatorServer : public OperatorServer
{
public:
    QString Name() const override { return QStringLiteral("xmpp"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return m_server.Port(); }
    void Stop() override { m_server.Stop(); }

    // Told of the subscription presences between accounts (the address book follows them); set
    // before Start.
    void SetSubscriptionObserver(mirelpeers::PresenceModule::SubscriptionObserver observer)
    {
        m_subscriptions = std::move(observer);
    }

    // Asked whose presence an account sees (the address book's friend lists); set before Start.
    void SetFriendshipSource(mirelpeers::PresenceModule::FriendshipSource source)
    {
        m_friendships = std::move(source);
    }

    // Asked whether an account's friend request waits for another's answer (the address book's
    // pending requests); set before Start.
    void SetRequestSource(mirelpeers::PresenceModule::RequestSource source)
    {
        m_requests = std::move(source);
    }

    // Asked whether a receiver has a sender on his black list (both bare JIDs); set before Start.
    void SetBlockCheck(std::function<bool(const QString& receiver, const QString& sender)> check)
    {
        m_blocks = std::move(check);
    }

    // Asked whether a token is live for an account (by its login name): a TOKEN login takes the
    // authentication server's live tokens; set before Start.
    void SetTokenCheck(std::function<bool(const QString& account, const QString& token)> check)
    {
        m_tokenCheck = std::move(check);
    }

    // Asked for the name an account's profile has (by user id), which the group server gives a
    // member without a nick of its own; set before Start.
    void SetNameSource(mirelpeers::GroupProtocol::NameSource source) { m_names = std::move(source); }

    // Asked for the head picture an account's profile names (by bare JID), which its presences
    // carry; set before Start.
    void SetPictureSource(mirelpeers::PresenceModule::PictureSource source)
    {
        m_pictures = std::move(source);
    }
    // An account's head picture changed: its friends who are online get its presence again, with
    // the new picture. Account = user id.
    void PictureChanged(const QString& account);
    // The portal made an account a member of an enterprise group: the group server follows.
    void JoinTreeGroup(const QString& groupId, const QString& account, const QString& nick);
    // The portal took an application to an enterprise group: the group's owner and administrators
    // get it from the group server and answer it there.
    void ApplyTreeGroup(const QString& groupId, const QString& account, const QString& nick,
                        const QString& reason);
    // Told of an account that became a member of an enterprise group at the group server; set
    // before Start.
    void SetTreeJoinObserver(mirelpeers::GroupProtocol::JoinObserver observer)
    {
        m_treeJoins = std::move(observer);
    }
    // The portal took a notice for an enterprise group: the group server hands it to the members.
    void PostTreeGroupNotice(const QString& groupId, const QString& account, const QString& text);
    // A friend's new feed reached these accounts' received lists: each gets the new-feed message
    // (type "im-fndbrdcst") from the publisher, kept while the account is away. Account = user id.
    void PostFeedNotice(const QStringList& accounts, const QString& publisher);

private:
    mirelpeers::XmppServer m_server;
    QString m_domain;
    int m_feedNotices = 0;  // ids of the new-feed messages
    std::shared_ptr<mirelpeers::GroupProtocol> m_groups;
    mirelpeers::PresenceModule::SubscriptionObserver m_subscriptions;
    mirelpeers::PresenceModule::FriendshipSource m_friendships;
    mirelpeers::PresenceModule::RequestSource m_requests;
    std::function<bool(const QString& receiver, const QString& sender)> m_blocks;
    std::function<bool(const QString& account, const QString& token)> m_tokenCheck;
    mirelpeers::GroupProtocol::NameSource m_names;
    mirelpeers::GroupProtocol::JoinObserver m_treeJoins;
    mirelpeers::PresenceModule::PictureSource m_pictures;
    std::shared_ptr<mirelpeers::PresenceModule> m_presence;
};

class BoshOperatorServer : public OperatorServer
{
public:
    explicit BoshOperatorServer(const XmppOperatorServer* xmpp) : m_xmpp(xmpp) {}
    QString Name() const override { return QStringLiteral("bosh"); }
    bool Start(const OperatorContext& context, QString* error) override;
    quint16 Port() const override { return m_gateway.Port(); }
    void Stop() override { m_gateway.Stop(); }
    // "https://127.0.0.1:PORT" with the operator's certificate, else "127.0.0.1:PORT".
    QString Address() const;

private:
    const XmppOperatorServer* m_xmpp;
    mirelpeers::BoshGateway m_gateway;
};

}  // namespace mireloperator
