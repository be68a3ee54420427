#include "operator/common/OperatorData.h"

#include "operator/common/LocalCertificate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

namespace mirelpeers {

namespace {

// The demo accounts a new data folder starts with; scripts/run prints them to log in with. Their
// enterprise tree (whose groups are also groups of the group server): bob may join "Sales" at once,
// carol, a member of "Sales", applies to join the top group.
const char kDefaultAccounts[] = R"({
  "domain": "mirel.test",
  "accounts": [
    {"jid": "alice@mirel.test", "password": "alice-password", "token": "alice-token",
     "displayName": "Alice", "mobile": "+8613800000001", "unread": 2, "friends": ["bob"],
     "addressBook": [{"name": "Bob Mobile", "mobile": "+8613800000002"},
                     {"name": "Carol", "mobile": "+8613800000003", "email": "carol@mirel.test"}]},
    {"jid": "bob@mirel.test", "password": "bob-password", "token": "bob-token",
     "displayName": "Bob", "mobile": "+8613800000002", "friends": ["alice"]},
    {"jid": "carol@mirel.test", "password": "carol-password", "token": "carol-token",
     "displayName": "Carol", "mobile": "+8613800000003", "email": "carol@mirel.test", "friends": []}
  ],
  "treeGroups": [
    {"groupid": "100", "grouprelationid": "r100", "groupname": "Mirel Test", "ownerid": "alice",
     "orgname": "Mirel Test Org", "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"},
                                              {"id": "bob", "affiliation": "MEMBER", "nick": "Bob"}]},
    {"groupid": "100.1", "grouprelationid": "r101", "groupname": "Development", "ownerid": "alice",
     "orgname": "Mirel Test Org", "fatherid": "100",
     "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"},
                 {"id": "bob", "affiliation": "ADMIN", "nick": "Bob"}]},
    {"groupid": "100.2", "grouprelationid": "r102", "groupname": "Sales", "ownerid": "alice",
     "orgname": "Mirel Test Org", "fatherid": "100",
     "members": [{"id": "alice", "affiliation": "OWNER", "nick": "Alice"},
                 {"id": "carol", "affiliation": "MEMBER", "nick": "Carol"}]}
  ],
  "sections": [{"prefix": "138", "province": "北京", "city": "北京"},
               {"prefix": "139", "province": "广东", "city": "深圳"}]
}
)";

// Everything in the data folder is the operator's alone: the folders 0700, the files 0600.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;

// Writes the file whole (replacing it at once), readable by the owner only.
bool WritePrivate(const QString& path, const QByteArray& text, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFile) ||
        file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

bool WriteAccounts(const QString& path, const QJsonObject& config, QString* error)
{
    return WritePrivate(path, QJsonDocument(config).toJson(), error);
}

// Makes the folder (and its parents) when missing and makes it the owner's alone, also one that an
// earlier version left open to everyone.
bool MakePrivateFolder(const QString& dir)
{
    return QDir().mkpath(dir) && QFile::setPermissions(dir, kPrivateFolder);
}

}  // namespace

QList<OperatorAccount> AccountsOf(const QJsonObject& config)
{
    QList<OperatorAccount> accounts;
    for (const QJsonValue& value : config.value(QStringLiteral("accounts")).toArray()) {
        OperatorAccount account;
        account.entry = value.toObject();
        account.jid = account.entry.value(QStringLiteral("jid")).toString();
        account.password = account.entry.value(QStringLiteral("password")).toString();
        account.name = account.entry.value(QStringLiteral("account")).toString();
        if (account.name.isEmpty())
            account.name = account.jid.section(QLatin1Char('@'), 0, 0);
        accounts.append(account);
    }
    return accounts;
}

namespace {

// Gives every account without a "sipPassword" a fresh random one (the password of the SIP
// registrar, which the login answer hands out as "imspwd") and writes accounts.json back once.
bool EnsureSipPasswords(const QString& path, QJsonObject* config, QString* error)
{
    QJsonArray accounts = config->value(QStringLiteral("accounts")).toArray();
    bool changed = false;
    for (int i = 0; i < accounts.size(); ++i) {
        QJsonObject entry = accounts[i].toObject();
        if (!entry.value(QStringLiteral("sipPassword")).toString().isEmpty())
            continue;
        QByteArray random(12, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        entry.insert(QStringLiteral("sipPassword"), QString::fromLatin1(random.toHex()));
        accounts[i] = entry;
        changed = true;
    }
    if (!changed)
        return true;
    config->insert(QStringLiteral("accounts"), accounts);
    return WriteAccounts(path, *config, error);
}

}  // namespace

bool OperatorData::Open(const QString& dir, QString* error)
{
    if (!MakePrivateFolder(dir)) {
        *error = QStringLiteral("cannot make ") + dir;
        return false;
    }
    m_dir = QDir(dir).absolutePath();
    if (!m_store.Open(m_dir + QStringLiteral("/operator.db"), error))
        return false;
    const QString accountsPath = m_dir + QStringLiteral("/accounts.json");
    if (!QFile::exists(accountsPath)) {
        // The demo accounts are written on the folder's first start only; later, a missing file
        // is made again from the accounts the database knows.
        const QJsonArray known =
            m_store.Get(QStringLiteral("accounts")).value(QStringLiteral("entries")).toArray();
        if (m_store.IsNew() || known.isEmpty()) {
            if (!WritePrivate(accountsPath, kDefaultAccounts, error))
                return false;
        } else if (!WriteAccounts(
                       accountsPath,
                       QJsonObject{{QStringLiteral("domain"),
                                    m_store.Get(QStringLiteral("accounts")).value(QStringLiteral("domain"))},
                                   {QStringLiteral("accounts"), known}},
                       error)) {
            return false;
        }
    }
    QFile file(accountsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + accountsPath;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = accountsPath + QStringLiteral(": ") +
                 (parseError.error == QJsonParseError::NoError ? QStringLiteral("not a JSON object")
                                                               : parseError.errorString());
        return false;
    }
    m_config = doc.object();
    if (!EnsureSipPasswords(accountsPath, &m_config, error) || !KeepAccounts(error))
        return false;

    // A folder where one of the files went missing gets a new CA and certificate together: a
    // certificate without its key (or the CA that signed it) serves nobody.
    const QString tlsDir = m_dir + QStringLiteral("/tls");
    if (!QFile::exists(CaFile()) || !QFile::exists(CertFile()) || !QFile::exists(KeyFile())) {
        LocalCertificate cert;
        if (!MakePrivateFolder(tlsDir) || !cert.Make(tlsDir, {Domain()})) {
            *error = QStringLiteral("cannot make the certificate in ") + tlsDir +
                     QStringLiteral(" (is openssl installed?)");
            return false;
        }
    }
    // The keys above all; the CA's certificate too, which the program reads as the same user.
    if (!MakePrivateFolder(tlsDir)) {
        *error = QStringLiteral("cannot make ") + tlsDir + QStringLiteral(" private");
        return false;
    }
    for (const QFileInfo& file : QDir(tlsDir).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(file.absoluteFilePath(), kPrivateFile);
    return true;
}

bool OperatorData::KeepAccounts(QString* error)
{
    // The system ids the database gave accounts before, by account name.
    QMap<QString, QString> stored;
    const QJsonObject known = m_store.Get(QStringLiteral("accounts"));
    for (const QJsonValue& v : known.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QString name =
            AccountsOf(QJsonObject{{QStringLiteral("accounts"), QJsonArray{entry}}}).value(0).name;
        const QString id = entry.value(QStringLiteral("userid")).toString();
        if (!name.isEmpty() && !id.isEmpty())
            stored.insert(name, id);
    }
    QJsonArray accounts = m_config.value(QStringLiteral("accounts")).toArray();
    const QList<OperatorAccount> listed = AccountsOf(m_config);
    // Every id given before stays taken, also that of an account the file no longer lists.
    QSet<QString> taken;
    for (const QString& id : stored)
        taken.insert(id);
    for (const OperatorAccount& account : listed) {
        const QString own = account.entry.value(QStringLiteral("userid")).toString();
        if (!own.isEmpty())
            taken.insert(own);
        else if (stored.contains(account.name))
            taken.insert(stored.value(account.name));
    }
    // A new account gets the id its place gives it (as the authentication server numbers the
    // accounts that can log in), unless another account holds that one already.
    qint64 next = 8000000001;
    for (const QString& id : taken)
        if (id.size() == 10 && id.startsWith(QLatin1Char('8')))
            next = qMax(next, id.toLongLong() + 1);
    int place = 0;
    QMap<QString, QJsonObject> kept;
    for (int i = 0; i < accounts.size() && i < listed.size(); ++i) {
        const OperatorAccount& account = listed[i];
        if (account.name.isEmpty() || account.password.isEmpty())
            continue;
        ++place;
        QJsonObject entry = accounts[i].toObject();
        QString id = entry.value(QStringLiteral("userid")).toString();
        if (id.isEmpty())
            id = stored.value(account.name);
        if (id.isEmpty()) {
            id = QStringLiteral("8%1").arg(place, 9, 10, QLatin1Char('0'));
            while (taken.contains(id))
                id = QString::number(next++);
            taken.insert(id);
        }
        entry.insert(QStringLiteral("userid"), id);
        accounts[i] = entry;
        kept.insert(account.name, entry);
    }
    m_config.insert(QStringLiteral("accounts"), accounts);
    // Accounts the file no longer lists keep their entry (and so their id) in the database.
    QJsonArray entries;
    for (const QJsonValue& v : accounts)
        if (kept.values().contains(v.toObject()))
            entries.append(v);
    for (const QJsonValue& v : known.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QString name =
            AccountsOf(QJsonObject{{QStringLiteral("accounts"), QJsonArray{entry}}}).value(0).name;
        if (!name.isEmpty() && !kept.contains(name))
            entries.append(entry);
    }
    if (!m_store.Put(QStringLiteral("accounts"), QJsonObject{{QStringLiteral("domain"), Domain()},
                                                             {QStringLiteral("entries"), entries}})) {
        *error = QStringLiteral("cannot write the accounts to ") + m_dir + QStringLiteral("/operator.db");
        return false;
    }
    return true;
}

QString OperatorData::Domain() const
{
    return m_config.value(QStringLiteral("domain")).toString(QStringLiteral("mirel.test"));
}

QMap<QString, int> OperatorData::StoredPorts() const
{
    QMap<QString, int> ports;
    QFile file(m_dir + QStringLiteral("/ports.json"));
    if (!file.open(QIODevice::ReadOnly))
        return ports;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const int port = it.value().toInt();
        if (port > 0 && port <= 65535)
            ports.insert(it.key(), port);
    }
    return ports;
}

bool OperatorData::StorePorts(const QMap<QString, int>& ports) const
{
    QJsonObject stored;
    for (auto it = ports.begin(); it != ports.end(); ++it)
        stored.insert(it.key(), it.value());
    return WritePrivate(m_dir + QStringLiteral("/ports.json"), QJsonDocument(stored).toJson(), nullptr);
}

}  // namespace mirelpeers
