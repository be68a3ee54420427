// The manager of downloaded pictures: contacts' avatars (kind 0, the current account's
// "Image/ContactFace/" folder), group pictures (kind 1, "Image/GroupFace/") and application icons
// (kind 2, "Public/App/"). It picks the folder and file name, starts the fetch (the address-book
// server's own avatar request for its "/v1/photos/profiles" addresses, the download service for
// any other address), turns the results into signals, and keeps a registry of plain callbacks that
// hear of avatar downloads.
//
// Names of files come from the server (user ids, application ids, extensions of addresses): a key
// is used only when it is one plain file name, and the extension is one of the known picture
// types, so no answer can make a path outside the folder. GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class CFaceManager : public QObject
{
    Q_OBJECT
public:
    // Picture kinds of RequestFace and GetFaceFolder.
    enum FaceKind { kPersonAvatar = 0, kGroupFace = 1, kAppIcon = 2 };
    // Context kinds of the downloads, as the download service hands them back.
    enum { kAppIconContext = 17, kContactFaceContext = 18 };
    // Results of RegisterLogoDownCallBackFun.
    enum { kCallbackRegistered = 2, kCallbackNull = 5, kCallbackExists = 10 };

    // Told of each contact avatar download: the owner it was registered with, the event id
    // (0x7009), success and the file path.
    typedef void (*LogoDownCallBack)(void* owner, int eventId, bool success, const QString& path);

    static CFaceManager* GetInstance();

    // 5 when owner or callback is null, 10 when the owner has a callback already (the first one
    // stays), else 2.
    int RegisterLogoDownCallBackFun(void* owner, LogoDownCallBack callback);
    // Removes the owner's entry; true when there was one.
    bool UnRegisterLogoDownCallBackFun(void* owner, LogoDownCallBack callback);
    // Calls every registered callback (on a copy of the registry, so a callback may unregister).
    void NotifyLogoDownCallBacks(int eventId, bool success, const QString& path);

    // RequestFace for each entry (key -> address) in key order.
    void RequestFaceList(const QMap<QString, QString>& faces, int kind);
    // Starts fetching the picture of `key` (a user id for kind 0, an application id for kind 2)
    // from `url`; false when nothing was started (another kind, a key that cannot name a file, an
    // empty address, the same address already on its way, an address on a server the operator did
    // not name, or a refused download).
    bool RequestFace(const QString& key, const QString& url, int kind);

    // The folder of a kind with a final "/"; empty for other kinds or without a current account.
    static QString GetFaceFolder(int kind);
    static QString GetFaceDir(int kind) { return GetFaceFolder(kind); }
    // Whether the application icon folder holds a file of that name (one plain file name).
    static bool IsAppIconExist(const QString& fileName);
    // Whether the folder of the kind holds a file of that name.
    static bool IsFaceExist(const QString& fileName, int kind);
    // The kind's folder and "<key>.jpg"; empty for an empty key or one that cannot name a file.
    static QString GetFaceFileName(const QString& key, int kind);
    // The picture extension of a download address: the text from the first "fileid" on, cut
    // before the first "&", and of that the part after the last "."; one of png, jpg, jpeg, gif
    // and bmp (in lower case), "jpg" for anything else.
    static QString ExtensionFromAddress(const QString& address);
    // True for a server-given name that may stand as one file name in a picture folder: not empty,
    // at most 128 characters, no separators, control characters or leading ".".
    static bool IsSafeFaceKey(const QString& key);
    // Gives the file the extension of its real picture format (IsImageSuffixRight), in lower case
    // so that the look-ups by extension (FindImageFile) find it on a case-sensitive file system;
    // updates the path. The own avatar needs it; contacts' pictures are found without regard to case.
    static void CorrectSuffix(QString& path);

    // Address-book requests on their way.
    int PendingCount() const { return m_pending.size(); }
    // Forgets the requests on their way (at logout).
    void Reset()
    {
        m_pending.clear();
        m_downloads.clear();
    }

signals:
    // Every fetched (or failed) contact avatar: key, success, file path.
    void SignalFacePath(const QString& faceId, bool success, const QString& path);
    // Every fetched (or failed) application icon.
    void SignalAppIcon(const QString& appId, bool success, const QString& path);
    // The address-book server's avatars again, which the stranger summaries follow.
    void SignalStrangerFacePath(const QString& faceId, bool success, const QString& path);

protected:
    void customEvent(QEvent* event) override;

private:
    CFaceManager();
    ~CFaceManager() override;
    void OnOthersFace(const QByteArray& body);
    void OnDownloadResult(const QByteArray& body);

    QMap<QString, QString> m_pending;                   // face id -> address asked of the server
    QMap<qint32, QPair<QString, QString>> m_downloads;  // context value -> (key, address)
    qint32 m_nextDownload = 1;
    QMap<void*, LogoDownCallBack> m_callbacks;
};
