// The local operator's data folder, which every server of the operator reads: accounts.json (the
// domain, the accounts and what the servers hold for them), ports.json (each server's port of the
// last start, so the addresses a client knows stay valid across a restart) and tls/ (the private CA
// and the certificate of the servers that speak TLS, made on the first start and kept) and
// operator.db (the database of what the users change, operator/common/OperatorStore.h).
#pragma once

#include "operator/common/OperatorStore.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

namespace mirelpeers {

// One entry of accounts.json "accounts".
struct OperatorAccount
{
    QString name;       // the login name: "account", else the local part of "jid"; may be empty
    QString jid;        // "jid"
    QString password;   // "password"
    QJsonObject entry;  // the whole entry, for the keys that one server alone reads
};

// The entries of config "accounts", in their order, including those without a name (each server
// leaves out what it cannot serve).
QList<OperatorAccount> AccountsOf(const QJsonObject& config);

class OperatorData
{
public:
    // Opens the folder (made when missing; it and tls/ are made the owner's alone, 0700, and every
    // file written here is 0600, as nobody but the operator reads them) and its database: reads
    // accounts.json, writing the
    // demo accounts first when there is none on the folder's first start (readable by the owner
    // only: it holds passwords), or, on a later start, the accounts the database knows; and makes
    // the certificate when one of its files is missing. Every account keeps the system id
    // ("userid") it had at its first start, whatever its place in accounts.json now: what the
    // servers keep for it is filed under that id. False with the reason in *error.
    bool Open(const QString& dir, QString* error);

    // The folder as an absolute path.
    QString Dir() const { return m_dir; }
    // The whole of accounts.json.
    const QJsonObject& Config() const { return m_config; }
    QList<OperatorAccount> Accounts() const { return AccountsOf(m_config); }
    // The XMPP domain ("domain", by default mirel.test).
    QString Domain() const;
    QString CaFile() const { return m_dir + QStringLiteral("/tls/ca.pem"); }
    QString CertFile() const { return m_dir + QStringLiteral("/tls/server.pem"); }
    QString KeyFile() const { return m_dir + QStringLiteral("/tls/server.key"); }

    // The ports of the last start by server name (entries that are no port are left out).
    QMap<QString, int> StoredPorts() const;
    bool StorePorts(const QMap<QString, int>& ports) const;

    // The database of the folder (open after Open).
    OperatorStore& Store() { return m_store; }

private:
    bool KeepAccounts(QString* error);

    QString m_dir;
    OperatorStore m_store;
    QJsonObject m_config;
};

}  // namespace mirelpeers
