// The face manager: fetches other users' pictures for the windows and tells them where the file
// is. A photo of the address-book server goes through the address-book avatar request (the answer
// comes back as message 0x2018); any other web picture through the avatar download of the API.
// A picture already on its way is not asked for again, so repainting rows cannot flood the
// server. The pictures land in the current account's contact-picture folder, named by the user's
// account. GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class CFaceManager : public QObject
{
    Q_OBJECT
public:
    // Picture kinds of RequestFace.
    enum FaceKind { kPersonAvatar = 0 };

    static CFaceManager* GetInstance();

    // Starts fetching the picture of `faceId` from `url`; false when nothing was started (an id
    // that cannot name a file, an empty address, or the same request already on its way).
    bool RequestFace(const QString& faceId, const QString& url, int kind);
    // Requests on their way.
    int PendingCount() const { return m_pending.size(); }
    // Forgets the requests on their way (at logout).
    void Reset() { m_pending.clear(); }

signals:
    // Every fetched (or failed) picture.
    void SignalFacePath(const QString& faceId, bool success, const QString& path);
    // The same for pictures of the address-book server, which the stranger summaries follow.
    void SignalStrangerFacePath(const QString& faceId, bool success, const QString& path);

protected:
    void customEvent(QEvent* event) override;

private:
    CFaceManager();
    ~CFaceManager() override;

    QMap<QString, QString> m_pending;  // face id -> address asked for
};
