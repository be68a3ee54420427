// The own avatar: taken from a profile (server address, built-in portrait, picture data), its
// download and upload results, and a new avatar set by portrait or by upload.
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/db/DBAccount.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/CABResults.h"

#include "CurrentUserFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace avatartest {

// One call of the upload hook, kept whole so that a test can compare the operation, the file and
// the request context the user object asked with.
struct Upload
{
    qint32 operation;
    QString file;
    RequestContext context;
};
// Lives outside the fixture because the hook lambda captures nothing; SetUp empties it, so a test
// sees its own uploads and none of an earlier test.
QList<Upload> g_uploads;

// Encodes a real image in memory rather than returning dummy bytes, since the tests give this
// content a ".jpg" name and expect the user object to recognise it as PNG.
QByteArray PngBytes()
{
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The folder is made first because QFile does not create missing parents. A failed open records a
// test failure but leaves just this helper: the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class CUserAvatarTest : public logintest::CurrentUserFixture
{
protected:
    void SetUp() override
    {
        CurrentUserFixture::SetUp();
        // Has to precede the insert below, because SignIn opens the account database. The row
        // gives the user a place to save the face name that SavedFace reads back.
        SignIn();
        AccountSetting account;
        account.loginAccount = "alice";
        account.userSysID = "800000001";
        account.userID = "alice";
        account.password = "0";
        ASSERT_EQ(DBAccount::DB_Account_SaveAccountSetting(account, DBAccount::kInsert), 1);
        faceFolder = GetClientPath(kPathUserContactFace, "alice");
        g_uploads.clear();
        CAB_SetAvatarTransferHooks(
            [](qint32 operation, const QString& file, const RequestContext& context) {
                g_uploads.append(Upload{operation, file, context});
                return 0;
            },
            nullptr);
        // The text is reduced to "null" or "empty" because QString compares a null and an empty
        // string as equal, while these tests tell the two kinds of result apart.
        QObject::connect(user.get(), &CUser::SigGetMyAvatarResult, [this](bool ok, const QString& text) {
            results << QStringLiteral("%1 %2").arg(ok).arg(text.isNull() ? "null" : "empty");
        });
    }
    void TearDown() override
    {
        // The hooks are set by a free function and outlive the fixture, so they are taken out here
        // before the user object goes.
        CAB_SetAvatarTransferHooks(nullptr, nullptr);
        CurrentUserFixture::TearDown();
    }
    // Applies a profile in which nothing but the picture fields is set; the three -1 values keep
    // the other settings. Without the second argument PhotoData is null, not empty.
    void ApplyPhoto(const QString& url, const QString& data = QString())
    {
        CABProfile profile;
        profile.PhotoURL = url;
        profile.PhotoData = data;
        user->setUserInfo(profile, -1, -1, -1);
    }
    static QString SavedFace()
    {
        QList<AccountSetting> rows;
        DBAccount::DB_Account_GetAccountSetting(rows, false, kTableNewAccount, "NewAccount");
        // value(0) gives a default-constructed setting when the table has no row, so a missing row
        // fails the comparison instead of reading past the list.
        return rows.value(0).userFace;
    }
    // For results that travel as XML text, where the fixture's Deliver would send the byte form of
    // a record. sendEvent runs the handler before it returns, so the outcome can be checked on the
    // next line.
    void DeliverXml(int msgId, const QString& xml)
    {
        KovBaseEvent event(msgId, 1001, xml.toUtf8(), true);
        QCoreApplication::sendEvent(user.get(), &event);
    }

    QString faceFolder;
    QStringList results;
};

TEST_F(CUserAvatarTest, ProfileAddressIsKeptFromThePhotoPathAndFindsTheFileOnDisk)
{
    EXPECT_EQ(user->GetFacePath(), CUser::DefaultFacePath());
    // The picture must be on disk before the profile is applied: the address gives the name
    // "alice", and the file found in the face folder supplies the path.
    WriteFile(faceFolder + "alice.png", PngBytes());
    ApplyPhoto("http://cab.test:8080/v1/photos/profiles/alice?x=1");
    EXPECT_EQ(user->GetPhotoUrl(), "/v1/photos/profiles/alice?x=1");
    EXPECT_EQ(user->GetFacePath(), faceFolder + "alice.png");
    EXPECT_EQ(user->GetFaceName(), "alice.png");
    EXPECT_EQ(results, QStringList{"1 null"});
    EXPECT_EQ(SavedFace(), "alice.png");  // the login page shows it

    // An https address (the upload server speaking TLS) names the server's picture the same way.
    ApplyPhoto("https://cab.test:8443/v1/photos/profiles/alice?x=2");
    EXPECT_EQ(user->GetPhotoUrl(), "/v1/photos/profiles/alice?x=2");
    EXPECT_EQ(user->GetFacePath(), faceFolder + "alice.png");

    // Asking for the picture twice names the system id once.
    EXPECT_TRUE(user->RequestMyFace());
    EXPECT_TRUE(user->RequestMyFace());
    EXPECT_EQ(user->GetPhotoUrl(), "/v1/photos/profiles/alice?x=2&DorvexUserID=800000001");
}

// The address-book server may name its picture by its path alone, as it does the friends': the
// own picture is then fetched after the profile answer and shown once it has arrived.
TEST_F(CUserAvatarTest, ServerPathWithoutHostIsFetchedAndShown)
{
    Msg_CAB2APP_GetSelfInfoRst self;
    self.Profile.PhotoURL = "/v1/photos/profiles?PhotoID=800000001";
    self.Profile.HomeLocation = "0";
    Deliver(0x200A, self);
    // Asked for: the request names the system id.
    EXPECT_EQ(user->GetPhotoUrl(), "/v1/photos/profiles?PhotoID=800000001&DorvexUserID=800000001");
    EXPECT_EQ(user->GetFacePath(), CUser::DefaultFacePath());

    // Drops what the profile answer itself reported, so that the check below sees the download's
    // signal alone.
    results.clear();
    WriteFile(faceFolder + "alice.jpg", PngBytes());
    CAB_GetFaceResult result;
    result.friendUserID = "alice";
    result.facePath = faceFolder + "alice.jpg";
    result.isSuccess = true;
    // Kind 1 is taken as the user's own picture; DownloadAndServerPictureResults shows that kind 0
    // with the same user name is ignored.
    result.faceType = 1;
    DeliverXml(0x2018, result.ToXml());
    EXPECT_EQ(results, QStringList{"1 empty"});
    EXPECT_EQ(user->GetFacePath(), faceFolder + "alice.png");

    // The next login finds it on disk.
    CUser again(manager.get());
    again.Init("800000001", "alice", "tok", 7);
    EXPECT_EQ(again.GetFacePath(), faceFolder + "alice.png");
}

TEST_F(CUserAvatarTest, PortraitAndPictureDataInTheProfile)
{
    WriteFile(GetClientPath(kPathFriendPortrait) + "PortraitID_3.png", PngBytes());
    ApplyPhoto("PortraitID_3");
    // A built-in portrait is a local file, so no server address is kept for it.
    EXPECT_TRUE(user->GetPhotoUrl().isEmpty());
    EXPECT_EQ(user->GetFacePath(), GetClientPath(kPathFriendPortrait) + "PortraitID_3.png");
    EXPECT_EQ(user->GetFaceName(), "PortraitID_3.png");

    ApplyPhoto("", QString::fromLatin1(PngBytes().toBase64()));
    // Picture data without an address makes the user object build one from the account and the
    // system id. There is no query yet, so the id is joined with "?"; an address that already has
    // one, such as "?x=2", gets "&".
    EXPECT_EQ(user->GetPhotoUrl(), "/v1/photos/profiles/alice?DorvexUserID=800000001");
    EXPECT_EQ(user->GetFacePath(), faceFolder + "alice.png");  // the real format's extension
    EXPECT_TRUE(QFile::exists(faceFolder + "alice.png"));
}

TEST_F(CUserAvatarTest, DownloadAndServerPictureResults)
{
    // Another user's picture, or one of a contact's kind, changes nothing here.
    WriteFile(faceFolder + "alice.jpg", PngBytes());
    CAB_GetFaceResult result;
    result.friendUserID = "alice";
    result.facePath = faceFolder + "alice.jpg";
    result.isSuccess = true;
    result.faceType = 0;
    DeliverXml(0x2018, result.ToXml());
    EXPECT_TRUE(results.isEmpty());
    result.faceType = 1;
    DeliverXml(0x2018, result.ToXml());
    EXPECT_EQ(results, QStringList{"1 empty"});
    EXPECT_EQ(user->GetFacePath(), faceFolder + "alice.png");  // a PNG under ".jpg" is renamed

    results.clear();
    DownloadFileResultInfo download;
    download.m_context = TransferContext{8, 0};
    download.m_result = DownloadFileResult_Failure;
    Deliver(0x7009, download);
    download.m_context = TransferContext{18, 5};  // a contact's avatar: not the user's
    Deliver(0x7009, download);
    download.m_context = TransferContext{8, 0};
    download.m_result = DownloadFileResult_Success;
    Deliver(0x7009, download);
    // Three downloads were delivered but two results are expected: the one with context 18 is
    // passed over, and the failure and the success with context 8 each report once.
    EXPECT_EQ(results, (QStringList{"0 null", "1 null"}));
    EXPECT_EQ(user->GetFaceName(), "alice.jpg");
}

TEST_F(CUserAvatarTest, NewAvatarByPortraitOrUpload)
{
    // This test writes no such portrait file: the path inside the portrait folder is enough for
    // the call to succeed.
    EXPECT_TRUE(user->SetPersonalAvatar(GetClientPath(kPathFriendPortrait) + "PortraitID_5.png", QString()));
    EXPECT_TRUE(g_uploads.isEmpty());  // a portrait is not uploaded

    const QString picture = tmp.path() + "/mine.png";
    WriteFile(picture, PngBytes());
    EXPECT_TRUE(user->SetPersonalAvatar(picture, QString()));
    ASSERT_EQ(g_uploads.size(), 1);
    EXPECT_EQ(g_uploads[0].operation, 1);
    EXPECT_EQ(g_uploads[0].file, picture);
    EXPECT_EQ(g_uploads[0].context, (RequestContext{7, 0}));

    // An attachment's failed upload is not the avatar's.
    UploadFileResultInfo upload;
    upload.m_context = TransferContext{10, 0};
    upload.m_result = UploadFileResult_Failure;
    Deliver(0x7006, upload);
    EXPECT_TRUE(results.isEmpty());
    // The same failed record as before with another context, which shows that the context alone
    // decides whether the result is the avatar's.
    upload.m_context = TransferContext{7, 0};
    Deliver(0x7006, upload);
    EXPECT_EQ(results, QStringList{"0 null"});

    upload.m_result = UploadFileResult_Success;
    upload.m_strLocalPath = picture;
    upload.m_strDownloadUrl = "http://cab.test/v1/photos/profiles/alice";
    Deliver(0x7006, upload);
    // The uploaded file was "mine.png" in the temporary folder; after the success a picture under
    // the account's name is in the face folder.
    EXPECT_TRUE(QFile::exists(faceFolder + "alice.png"));
}

}  // namespace avatartest
