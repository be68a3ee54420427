// The bridge object the message page's script sees as "messageObject": it carries the HTML that
// the page's fnAppendMessage() appends, and reports double-clicks on message bodies.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace KOVXU {

class MessageObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString strNewLine READ strNewLine)
public:
    explicit MessageObject(QObject* parent = nullptr) : QObject(parent) {}

    QString strNewLine() const { return m_strNewLine; }
    void setStrNewLine(const QString& html) { m_strNewLine = html; }
    QString messageId() const { return m_messageId; }

public slots:
    void slotGetMessageId(const QString& id) { m_messageId = id; }

signals:
    void signalDoubleMsgBody(const QString& id);

private:
    QString m_strNewLine;
    QString m_messageId;
};

}  // namespace KOVXU
