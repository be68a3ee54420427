// The local operator's version server: "POST /OUS/webService/checkVersion.action" with an XML
// document of rules (DeviceName, OSVersion, Version) answers whether a newer client exists, as a
// "root" document with "status" ("1" latest, "0" update available, "3" forced update) and one
// "component" (version, description, url, forcedupdate). Every check is recorded with its body so
// tests can see what a client sent. Other paths or methods get 404.
// The version check at login and the updater (client/logic/Login) speak to it.
//
// Installers: HEAD and GET below "/OUS/download/" serve the files of the download folder (the
// operator's data folder "installers"; a signed installer, a tampered copy, their ".sig" files, as
// the answer's url names them). accounts.json "version" "download" picks a misbehaviour on
// request: "head404" (HEAD answers 404), "oversize" (HEAD announces 1,048,576,001 bytes),
// "nolength" (no Content-Length) or "cut" (the body stops half-way).
//
// The answer comes from accounts.json "version" ({"status", "version", "description", "url",
// "forcedupdate"}); without it the installed client is the latest. The handler runs on the HTTP
// server's thread; the state sits behind one lock.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>

namespace mirelpeers {

class VersionServer
{
public:
    static constexpr const char* kCheckPath = "/OUS/webService/checkVersion.action";
    static constexpr const char* kDownloadPrefix = "/OUS/download/";

    // The folder whose files are served below kDownloadPrefix.
    void SetDownloadFolder(const QString& folder);

    void Load(const QJsonObject& config);
    HttpPeerAnswer Handle(const HttpPeerRequest& request);

    static constexpr int kMaxChecks = 100;
    static constexpr int kMaxCheckBytes = 1024 * 1024;

    // Bodies of the version checks received so far (the last kMaxChecks, and no more of them than
    // kMaxCheckBytes in all; the newest is kept whole), in arrival order.
    QList<QByteArray> Checks() const;

private:
    mutable std::mutex m_lock;
    QString m_status = QStringLiteral("1");
    QString m_version;
    QString m_description;
    QString m_url;
    QString m_forcedUpdate = QStringLiteral("0");
    QList<QByteArray> m_checks;
    int m_checkBytes = 0;
    QString m_downloadFolder;
    QString m_downloadMode;

    HttpPeerAnswer Download(const HttpPeerRequest& request);
};

}  // namespace mirelpeers
