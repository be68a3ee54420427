// What the windows show of a person who is not a friend: names, status and the avatar. From the
// picture address of an answer it decides whether the picture is a built-in portrait, a photo of
// the address-book server or another web picture, where its local file is, and whether the face
// manager must fetch it (only when the address changed or the file is missing). GUI thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace eLum {

class Person;

class PersonSummary : public QObject
{
    Q_OBJECT
public:
    // Picture kinds.
    enum LogoKindValue { kLogoBuiltIn = 0, kLogoServerPhoto = 1, kLogoWebPicture = 2 };

    explicit PersonSummary(Person* owner);
    ~PersonSummary() override;

    const QString& DisplayName() const { return m_displayName; }
    const QString& MemoName() const { return m_memoName; }
    const QString& NickName() const { return m_nickName; }
    const QString& LogoUrl() const { return m_logoUrl; }
    const QString& LogoPath() const { return m_logoPath; }
    qint32 LogoKind() const { return m_logoKind; }
    qint32 Status() const { return m_status; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    void SetMemoName(const QString& name) { m_memoName = name; }
    void SetNickName(const QString& name) { m_nickName = name; }
    void SetStatus(qint32 status) { m_status = status; }
    void SetLogoPath(const QString& path) { m_logoPath = path; }

    // The memo name, else the display name, else the owner's account.
    QString GetShowName() const;
    // 2 when nothing is to be fetched, 12 when a download was started.
    int SetLogoUrl(const QString& url);
    // Asks the face manager for the picture; 2.
    int StartDownLogo();

    // The default head picture and the folder of the built-in portraits.
    static QString DefaultLogoPath();
    static QString PortraitFolder();
    // The current account's folder of downloaded contact pictures.
    static QString ContactFaceFolder();

public slots:
    void OnDownFacePath(const QString& faceId, bool success, const QString& path);

private:
    Person* m_owner;
    QString m_displayName;
    QString m_memoName;
    QString m_logoUrl;
    qint32 m_logoKind = kLogoBuiltIn;
    QString m_logoPath;
    QString m_nickName;
    qint32 m_status = 0;
};

}  // namespace eLum
