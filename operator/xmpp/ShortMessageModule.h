// The operator's short-message gateway, a module of the XMPP server: it takes every message of
// type "sm" addressed to its multicast service ("multicast." followed by a domain), acknowledges
// it as the server acknowledges any message it takes, and writes one line per recipient address
// to its log instead of a mobile network: nothing leaves the machine. Tests and the operator
// program read the log with ReadShortMessageLog.
// The message manager's short and multi-send messages (client/logic/Message) reach it
// through chatlink's message service.
//
// Log lines are JSON objects: {"time": UTC ISO time, "id": message id, "from": sender's bare JID,
// "to": the recipient address, "body": the text}. Runs on the server's thread; the log is appended
// and flushed line by line, so a reader on another thread sees whole lines.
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
    explicit ShortMessageModule(const QString& logPath) : m_logPath(logPath) {}
    bool Route(XmppServerContext& server, XmppLink* from, const XmlNode& stanza) override;
    QString LogPath() const { return m_logPath; }

private:
    QString m_logPath;
    std::mutex m_mutex;
};

// The records of a log, in order; lines that are not whole records are skipped.
QList<ShortMessageRecord> ReadShortMessageLog(const QString& logPath);

}  // namespace mirelpeers
