// The display helpers of a friend's summary: the shown name, the picture for each kind of face
// value (with the download of a missing one), the device kind, the status icon and the merge of a
// fresh summary into a stored one.
#include "client/core/UrlConfigMap.h"
#include "client/logic/Friend/FriendDisplay.h"
#include "client/services/CAB/CABApi.h"

#include "FriendMgrTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

CFriendSummary Summary(const QString& userID)
{
    CFriendSummary s;
    s.m_strUserID = userID;
    s.m_strSysID = QStringLiteral("sys-") + userID;
    s.m_strSectionID = QStringLiteral("0");
    return s;
}

TEST(FriendDisplay, ShownNameAndDeviceKind)
{
    CFriendSummary s = Summary("alice");
    EXPECT_EQ(s.GetShowName(), "alice");
    s.m_strNickName = "Al";
    EXPECT_EQ(s.GetShowName(), "Al");
    s.m_strMemoName = "Boss";
    EXPECT_EQ(s.GetShowName(), "Boss");
    EXPECT_EQ(s.GetNickOrUserID(), "Al");

    const struct
    {
        const char* device;
        int kind;
    } cases[] = {{"", -1},       {"PC", 0},     {"pc", 0},  {"Android", 1}, {"iphone", 1},
                 {"symbian", 1}, {"mobile", 1}, {"WEB", 2}, {"fridge", -1}};
    for (const auto& c : cases) {
        s.m_strDeviceType = QString::fromLatin1(c.device);
        EXPECT_EQ(s.GetClientType(), c.kind) << c.device;
    }
}

TEST(FriendDisplay, StatusIcons)
{
    const QString base = ":/Status/Skins_1/Icon/";
    const struct
    {
        int show, status;
        const char* device;
        bool blocked;
        const char* icon;
    } cases[] = {
        {7, 7, "iphone", false, "FriendStatus_Mobile.png"},
        {10, 10, "iphone", false, "FriendStatus_SMS.png"},
        {10, 7, "iphone", false, "FriendStatus_Online.png"},
        {7, 7, "pc", true, "FriendStatus_Offline.png"},
        {1, 1, "", false, "FriendStatus_Leave.png"},
        {3, 3, "", false, "FriendStatus_NoTrouble.png"},
        {4, 4, "", false, "FriendStatus_Busy.png"},
        {6, 6, "", false, "FriendStatus_Offline.png"},
        {11, 11, "", false, ""},
        {-3, -3, "", false, ""},
    };
    for (const auto& c : cases) {
        CFriendSummary s = Summary("alice");
        s.m_iPresenceShow = c.show;
        s.m_iStatus = c.status;
        s.m_strDeviceType = QString::fromLatin1(c.device);
        s.m_bBlocked = c.blocked;
        const QString expected = *c.icon ? base + QString::fromLatin1(c.icon) : QString();
        EXPECT_EQ(FriendStatusIcon(s), expected) << c.show << "/" << c.status << " " << c.device;
    }
    CFriendSummary waiting = Summary("carol");
    waiting.m_strSectionID = QStringLiteral("");
    waiting.SetPresence(7);
    EXPECT_EQ(FriendStatusIcon(waiting), base + "icon_Confirm.png");
}

TEST(FriendDisplay, MergeTakesOnlyFieldsThatCarryAValue)
{
    CFriendSummary stored = Summary("alice");
    stored.m_strNickName = "Al";
    stored.m_strFaceURL = "http://old";
    stored.m_iHomeLocation = 1;
    stored.SetPresence(7);

    CFriendSummary fresh;
    fresh.m_iPresenceShow = 0;
    stored.MergeFrom(fresh);
    EXPECT_EQ(stored.m_strNickName, "Al");
    EXPECT_EQ(stored.m_strFaceURL, "http://old");
    EXPECT_EQ(stored.GetStatus(), 7);
    EXPECT_EQ(stored.m_iHomeLocation, 1);

    fresh.SetPresence(8);
    fresh.m_strSignature = "";
    fresh.m_iHomeLocation = 2;
    fresh.m_iFaceErrFlag = 0;  // a known picture state carries its address, even a null one
    fresh.m_bBlocked = true;
    fresh.m_strUserID = "other";
    stored.MergeFrom(fresh);
    EXPECT_EQ(stored.GetStatus(), 8);
    EXPECT_TRUE(stored.m_strSignature.isEmpty() && !stored.m_strSignature.isNull());
    EXPECT_EQ(stored.m_iHomeLocation, 2);
    EXPECT_TRUE(stored.m_strFaceURL.isNull());
    EXPECT_FALSE(stored.m_bBlocked);
    EXPECT_EQ(stored.m_strUserID, "alice");
}

class FriendFaces : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        // The picture server the login answer names.
        UrlConfigMap::GetInstance().Replace({{"rifurl", "http://pics.example/"}});
        CAB_SetAvatarTransferHooks(nullptr,
                                   [this](qint32, const QString& url, const QString&, const RequestContext&) {
                                       downloads << url;
                                       return 0;
                                   });
    }
    void TearDown() override
    {
        CAB_SetAvatarTransferHooks(nullptr, nullptr);
        UrlConfigMap::GetInstance().Replace({});
        FriendFixture::TearDown();
    }
    QStringList downloads;
};

TEST_F(FriendFaces, PictureOfEachKindOfFaceValue)
{
    CFriendSummary secretary = Summary("90001");
    secretary.m_strFace = "PortraitID_1";
    EXPECT_EQ(secretary.GetFacePath(), SecretaryFacePath());

    CFriendSummary none = Summary("alice");
    EXPECT_EQ(none.GetFacePath(), DefaultFriendFacePath());

    // A built-in portrait: ".jpg" becomes ".png"; a portrait that does not load gives the default.
    ASSERT_TRUE(QDir().mkpath(FriendPortraitFolder()));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(FriendPortraitFolder() + "PortraitID_5.png", "PNG"));
    CFriendSummary portrait = Summary("bob");
    portrait.m_strFace = "PortraitID_5.jpg";
    EXPECT_EQ(portrait.GetFacePath(), FriendPortraitFolder() + "PortraitID_5.png");
    EXPECT_EQ(portrait.m_strFace, "PortraitID_5.png");
    portrait.m_strFace = "PortraitID_6";
    EXPECT_EQ(portrait.GetFacePath(), DefaultFriendFacePath());
    EXPECT_EQ(portrait.m_strFace, "PortraitID_6.png");

    // A downloaded picture is found by the user id.
    ASSERT_TRUE(QDir().mkpath(ContactFaceFolder()));
    QFile file(ContactFaceFolder() + "carol.gif");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CFriendSummary downloaded = Summary("carol");
    downloaded.m_strFaceURL = "http://pics.example/c.gif";
    EXPECT_EQ(downloaded.GetFacePath(), ContactFaceFolder() + "carol.gif");
    EXPECT_EQ(downloaded.m_strFace, "carol.gif");
    EXPECT_TRUE(downloads.isEmpty());

    // A picture that is not there yet: the default for now, and a download.
    CFriendSummary missing = Summary("dave");
    missing.m_strFaceURL = "http://pics.example/d.png";
    EXPECT_EQ(missing.GetFacePath(), DefaultFriendFacePath());
    EXPECT_EQ(missing.m_iFaceErrFlag, 1);
    EXPECT_EQ(downloads, QStringList{"http://pics.example/d.png"});

    // The photo service's address gets the system id once, however often it is asked.
    CFriendSummary photo = Summary("erin");
    photo.m_strFaceURL = "/v1/photos/profiles/erin?x=1";
    photo.GetFacePath();
    photo.GetFacePath();
    EXPECT_EQ(photo.m_strFaceURL, "/v1/photos/profiles/erin?x=1&DorvexUserID=sys-erin");

    // A user id that cannot name a file never reaches outside the picture folder.
    CFriendSummary odd = Summary("../me");
    odd.m_strFace = "x";
    EXPECT_EQ(odd.GetFacePath(), DefaultFriendFacePath());
}

// Within a look-up scope the pictures are those of the folder at the first look-up, each user
// answered once; what was saved meanwhile is seen once the outermost scope has ended, and without
// a scope every call looks again.
TEST_F(FriendFaces, LookUpScopeAnswersFromTheFolderAsItsFirstLookFoundIt)
{
    ASSERT_TRUE(QDir().mkpath(ContactFaceFolder()));
    const auto save = [](const QString& name) {
        QFile file(ContactFaceFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    QString path;
    {
        const FaceLookupScope scope;
        save("gina.jpg");
        EXPECT_FALSE(FindContactFace("frank", path));
        save("frank.PNG");
        save("hugo.gif");
        EXPECT_FALSE(FindContactFace("frank", path));
        EXPECT_FALSE(FindContactFace("hugo", path));
        ASSERT_TRUE(FindContactFace("gina", path));
        EXPECT_EQ(path, ContactFaceFolder() + "gina.jpg");
        {
            const FaceLookupScope inner;
        }
        ASSERT_TRUE(QFile::remove(ContactFaceFolder() + "gina.jpg"));
        path.clear();
        EXPECT_TRUE(FindContactFace("gina", path));
        EXPECT_EQ(path, ContactFaceFolder() + "gina.jpg");
        EXPECT_FALSE(FindContactFace("../hugo", path));
    }
    ASSERT_TRUE(FindContactFace("frank", path));
    EXPECT_EQ(path, ContactFaceFolder() + "frank.PNG");
    EXPECT_TRUE(FindContactFace("hugo", path));
    EXPECT_FALSE(FindContactFace("gina", path));
    ASSERT_TRUE(QFile::remove(ContactFaceFolder() + "frank.PNG"));
    EXPECT_FALSE(FindContactFace("frank", path));
}

TEST_F(FriendFaces, FaceOfAUserAndTheAddFriendRecords)
{
    EXPECT_EQ(GetFriendFacePath("alice", "PortraitID_9"), FriendPortraitFolder() + "PortraitID_9.png");
    EXPECT_EQ(GetFriendFacePath("alice", "http://x"), DefaultFriendFacePath());

    Msg_CAB2APP_GetFriendDetails profile;
    profile.UserID = "s1";
    profile.Account = "alice";
    profile.DisplayName = "Al";
    profile.FriendPrivacy = 3;
    AddingFriendInfo info;
    info.BL = 1;
    FillAddingFriendInfo(profile, info);
    EXPECT_EQ(info.ID, "s1");
    EXPECT_EQ(info.A, "alice");
    EXPECT_EQ(info.FP, 3);
    EXPECT_EQ(info.BL, 1);

    CFriendSummary s = Summary("bob");
    s.m_strFacePath = "/p.png";
    AddFriendRequestInfo request;
    FillAddFriendRequestInfo(s, request);
    EXPECT_EQ(request.A, "bob");
    EXPECT_EQ(request.ID, "sys-bob");
    EXPECT_EQ(request.m_strFacePath, "/p.png");
}

}  // namespace
