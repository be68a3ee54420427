// The local operator's start-picture service: the document the client asks for at start-up
// (".../webportal/images/dynamic/ueStartInterfacePC.xml": root with resUrl, resLoginUrl,
// timestamp, validStart, validEnd) and the two pictures it names, "/webportal/startpics/<n>.png".
// The pair comes from accounts.json "startPictures" ({"timestamp", "validStart", "validEnd"};
// defaults "1", "20000101", "20991231"); the pictures are two small PNG images. The pictures' URLs
// use the base address set with SetPictureBase (the plain-HTTP address the client downloads
// from). The handler may run on any thread; the state sits behind one lock.
// The login page pictures' manager (StartPicMgr, client/logic/Login) speaks to it.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <mutex>

namespace mirelpeers {

class StartPictureServer
{
public:
    static constexpr const char* kQueryPath = "/webportal/images/dynamic/ueStartInterfacePC.xml";
    static constexpr const char* kPicturePrefix = "/webportal/startpics/";

    void Load(const QJsonObject& config);
    // "http://127.0.0.1:PORT" of the server that serves the pictures.
    void SetPictureBase(const QString& base);
    // Replaces the pair; the pictures keep their bytes.
    void SetPair(const QString& timestamp, const QString& validStart, const QString& validEnd);

    // True for the document's path (also after a doubled "/") and the pictures' paths.
    static bool Serves(const QByteArray& path);
    HttpPeerAnswer Handle(const HttpPeerRequest& request) const;

    // The bytes of picture 0 (the login page) and 1 (during a login).
    static QByteArray Picture(int index);

private:
    mutable std::mutex m_lock;
    QString m_base;
    QString m_timestamp = QStringLiteral("1");
    QString m_validStart = QStringLiteral("20000101");
    QString m_validEnd = QStringLiteral("20991231");
};

}  // namespace mirelpeers
