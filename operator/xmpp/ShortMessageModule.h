// The operator's short-message gateway, a module of the XMPP server: it takes every message of
// type "sm" addressed to its multicast service ("multicast." followed by a domain), acknowledges
// it as the server acknowledges any message it takes, and writes one line per message to its log
// instead of a mobile network: nothing leaves the machine. Tests and the operator program read the
// log with ReadShortMessageLog.
// The message manager's short and multi-send messages (client/logic/Message) reach it
// through chatlink's message service.
//
// As the client sends it, a message goes to its first kMaxReceivers addresses (the rest are not
// written); a body past kMaxBodyChars is refused (not-acceptable) and not acknowledged. Log lines
// are JSON objects: {"time": UTC ISO time, "id": message id, "from": sender's bare JID, "to": the
// recipient addresses, "body": the text} (lines of earlier versions have one address as "to").
// Runs on the server's thread; the log is appended and flushed line by line, so a reader on
// another thread sees whole lines; once it passes its bound it keeps its newer half.
#pragma once

#include "operator/xmpp/XmppServerModule.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>

namespace mirelpeers {

struct ShortMessageRecord
{
    QString time;
    QString id;
    QString from;
    QString to;
    QString body;
};

class ShortMessageModule : public XmppServerModule
{
public:
    static constexpr int kMaxReceivers = 50;
    static constexpr int kMaxBodyChars = 2000;
    static constexpr qint64 kMaxLogBytes = 8 * 1024 * 1024;

    explicit ShortMessageModule(const QString& logPath, qint64 maxLogBytes = kMaxLogBytes)
        : m_logPath(logPath), m_maxLogBytes(maxLogBytes)
    {
    }
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
    QString LogPath() const { return m_logPath; }

private:
    // Keeps the newer half of the log's lines once it passes its bound (under m_mutex).
    void Trim();

    QString m_logPath;
    qint64 m_maxLogBytes;
    std::mutex m_mutex;
};

// The records of a log, in order; lines that are not whole records are skipped.
QList<ShortMessageRecord> ReadShortMessageLog(const QString& logPath);

}  // namespace mirelpeers
