// One mirel_group_client process of the group peer suites: its start with an account of the local
// operator, its commands and the fields of the lines it prints.
#pragma once

#include "tests/common/ClientProcess.h"

#include <QtCore/QRegularExpression>

namespace grouppeer {

class Client : public mireltest::ClientProcess
{
public:
    bool Start(const QString& root, const QString& auth, const QString& ca, const QString& account)
    {
        return ClientProcess::Start(QStringLiteral("bin/mirel_group_client"),
                                    {root, auth, ca, account, account + "-password"}, account, "GROUP_DEBUG",
                                    root + QStringLiteral("/home"));
    }
    void Stop() { ClientProcess::Stop(10000, true); }
    // Sends a command and gives its result code.
    QString Command(const QString& line)
    {
        Send(line);
        return Next(QStringLiteral("ret "));
    }
    // The value of `key` in a printed line ("key=value", up to the next " key=" or the end).
    static QString Field(const QString& line, const QString& key)
    {
        const QRegularExpression re(QStringLiteral(" %1=(.*?)(?= [a-z]+=|$)").arg(key));
        return re.match(line).captured(1);
    }
};

}  // namespace grouppeer
