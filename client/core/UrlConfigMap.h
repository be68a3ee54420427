// The server information of the latest successful login (server addresses and a few account
// values as name-value pairs), with fallbacks to "conf/config.ini" and built-in defaults.
//
// The login logic replaces the whole map on the GUI thread while the worker threads read it, so the
// map is an immutable snapshot swapped in whole under a lock; a reader always sees one complete
// answer. Names are stored and looked up in lower case (ASCII letters), so a server that spells a
// name in mixed case is still found. Values may be secrets (imspwd): nothing here logs them.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <mutex>

class UrlConfigMap
{
public:
    static UrlConfigMap& GetInstance();

    // Replaces every entry with the given pairs (names lowered).
    void Replace(const QMap<QString, QString>& pairs);
    // The value stored under the lowered key, or `defaultValue` when there is none.
    QString GetValue(const QString& key, const QString& defaultValue) const;
    // All entries (names in lower case).
    QMap<QString, QString> GetAll() const;

    static QString GetAASUrl();
    static QString GetMapUrl();
    // The map link of a shared location: the map address with the latitude and longitude a peer
    // gave, or an empty text unless both are decimal degrees within range, so that nothing a peer
    // sends adds to the link's own parameters.
    static QString MapLink(const QString& latitude, const QString& longitude);
    static QString GetPortalURL();
    static QString GetRegisterUrl();
    static QString GetForgetPasswordUrl();
    static QString GetEmailUrl();
    static QString GetEmailPcWebUrl();
    static QString GetAccusationEmail();
    static QString GetOUSUrl();
    static QString GetImsPwd();
    static QString GetVoipAddr();
    static QString GetMbPlatUrl();

    // Whether url is an http or https address on one of the operator's servers: the host and
    // port of a web address the login answer names, or of the configured authentication and
    // portal addresses. Addresses that peers name (media, pictures) are fetched only from these.
    static bool IsOperatorServerUrl(const QString& url);

private:
    UrlConfigMap();

    std::shared_ptr<const QMap<QString, QString>> Snapshot() const;

    mutable std::mutex m_lock;
    std::shared_ptr<const QMap<QString, QString>> m_map;
};
