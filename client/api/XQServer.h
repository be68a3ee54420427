// The XMPP and BOSH server lists of a login. The login answer names the servers the client may use
// as two texts of comma-separated host:port pieces ("xmppaddr" for direct connections, "boshurl"
// for connections over HTTP); each becomes an ordered list of addresses, read by index by the XMPP
// connection, which moves to the next entry after a failed login.
//
// Building a list (the same steps for both kinds, only key and default differ): every "http://" is
// removed, one trailing "/" dropped, the text split at ","; a piece that begins with "https://"
// loses it and names a server that speaks HTTPS; empty pieces and pieces without ":" are skipped;
// the host is the text before the first ":", the port all the rest. Duplicates and the order of
// the text stay. Ports stay text.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

// One server: host and port, both empty by default; secure when its address said "https://".
struct XQServerAddress
{
    QString host;
    QString port;
    bool secure = false;

    // True when neither host nor port is empty.
    bool IsValid() const { return !host.isEmpty() && !port.isEmpty(); }
    bool operator==(const XQServerAddress& other) const
    {
        return host == other.host && port == other.port && secure == other.secure;
    }
    bool operator!=(const XQServerAddress& other) const { return !(*this == other); }
};

// An ordered list of server addresses.
class XQServer
{
public:
    virtual ~XQServer();

    // The address at `index`; an empty address when the index is negative or not below the count.
    XQServerAddress GetAddress(int index) const;
    int GetCount() const;
    // Replaces the whole list.
    void SetAddresses(const QList<XQServerAddress>& addresses);

    // The addresses of a server text (the steps above).
    static QList<XQServerAddress> ParseAddresses(const QString& text);

protected:
    XQServer() = default;
    // Fills the list from the value of `key` in `servers`, or from `fallback` when the key is absent.
    void Build(const QMap<QString, QString>& servers, const QString& key, const QString& fallback);

private:
    QList<XQServerAddress> m_addresses;
};

class XQPushServer : public XQServer
{
public:
    ~XQPushServer() override;

protected:
    XQPushServer() = default;
};

// The direct XMPP servers: "xmppaddr", by default the installation's XMPP host with port "5222".
class XQXmppServer : public XQPushServer
{
public:
    explicit XQXmppServer(const QMap<QString, QString>& servers);
    ~XQXmppServer() override;
};

// The BOSH servers: "boshurl", by default host "bosh" and port "bosh".
class XQBoshServer : public XQServer
{
public:
    explicit XQBoshServer(const QMap<QString, QString>& servers);
    ~XQBoshServer() override;
};

// Base of the XMPP connection.
class XQServerConnection
{
public:
    virtual ~XQServerConnection();
};
