// The picture manager: folders and file names from server-given keys and addresses, the callback
// registry, download requests with their contexts, and the results turned into signals with the
// extension of the picture's real format.
#include "client/core/KovAuthMgr.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/MsgHeader.h"
#include "client/core/UrlConfigMap.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/services/CAB/CABApi.h"
#include "client/services/CAB/CABRecords.h"
#include "client/services/CAB/FaceManager.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace facemanagertest {

QString g_root;
QString RootSource()
{
    return g_root;
}

struct Download
{
    qint32 kind;
    QString url;
    QString file;
    RequestContext context;
};
QList<Download> g_downloads;
int g_refuse = 0;

struct Heard
{
    void* owner;
    int eventId;
    bool success;
    QString path;
};
QList<Heard> g_heard;
void Callback(void* owner, int eventId, bool success, const QString& path)
{
    g_heard.append({owner, eventId, success, path});
}
void OtherCallback(void*, int, bool, const QString&) {}

class FaceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_root = folder.Path() + "/data/";
        SetUserDataRootSource(&RootSource);
        KovAuthMgr::GetInstance().SetAuthInfo("800000001", "alice", "tok", 30);
        // The picture servers the login answer names.
        UrlConfigMap::GetInstance().Replace(
            {{"rifurl", "http://pics.test/"}, {"cabgroupurl", "http://i.test"}});
        faces = CFaceManager::GetInstance();
        faces->Reset();
        g_downloads.clear();
        g_heard.clear();
        g_refuse = 0;
        CAB_SetAvatarTransferHooks(
            nullptr, [](qint32 kind, const QString& url, const QString& file, const RequestContext& context) {
                g_downloads.append(Download{kind, url, file, context});
                return g_refuse;
            });
        QObject::connect(faces, &CFaceManager::SignalFacePath, &receiver,
                         [this](const QString& key, bool ok, const QString& path) {
                             seen << Line("face", key, ok, path);
                         });
        QObject::connect(faces, &CFaceManager::SignalAppIcon, &receiver,
                         [this](const QString& key, bool ok, const QString& path) {
                             seen << Line("icon", key, ok, path);
                         });
        QObject::connect(faces, &CFaceManager::SignalStrangerFacePath, &receiver,
                         [this](const QString& key, bool ok, const QString& path) {
                             seen << Line("stranger", key, ok, path);
                         });
    }
    void TearDown() override
    {
        faces->UnRegisterLogoDownCallBackFun(&ownerA, &Callback);
        faces->UnRegisterLogoDownCallBackFun(&ownerB, &Callback);
        faces->Reset();
        CAB_SetAvatarTransferHooks(nullptr, nullptr);
        UrlConfigMap::GetInstance().Replace({});
        KovAuthMgr::GetInstance().SetAuthInfo(QString(), QString(), QString(), 0);
        SetUserDataRootSource(nullptr);
    }
    static QString Line(const char* what, const QString& key, bool ok, const QString& path)
    {
        return QStringLiteral("%1 %2 %3 %4").arg(what, key).arg(ok).arg(path);
    }
    static void WritePng(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "PNG"));
    }
    void DeliverDownload(const Download& request, DownloadFileResult result)
    {
        DownloadFileResultInfo info;
        info.m_strUrl = request.url;
        info.m_strLocalPath = request.file;
        info.m_context = TransferContext{request.context.type, request.context.value};
        info.m_result = result;
        info.m_iType = request.kind;
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(info, &bytes, &length);
        KovBaseEvent event(0x7009, 888, QByteArray(bytes, length), true);
        delete[] bytes;
        QCoreApplication::sendEvent(faces, &event);
    }

    mireltest::TempFolder folder;
    CFaceManager* faces = nullptr;
    QObject receiver;
    QStringList seen;
    int ownerA = 0, ownerB = 0;
};

TEST_F(FaceManagerTest, ExtensionsComeFromTheFileIdAndAWhitelist)
{
    const struct
    {
        const char* address;
        const char* extension;
    } cases[] = {
        {"http://i.test/get?fileid=abc.png&size=2", "png"},
        {"http://i.test/x.gif?fileid=dir/a.b.JPEG", "jpeg"},
        {"http://i.test/get?fileid=abc.exe", "jpg"},
        {"http://i.test/get?fileid=abc.png/../../x", "jpg"},
        {"http://i.test/get?fileid=abc&name=x.png", "jpg"},
        {"http://i.test/pic.bmp", "bmp"},
        {"", "jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFaceManager::ExtensionFromAddress(c.address), c.extension) << c.address;
}

TEST_F(FaceManagerTest, FoldersAndFileNames)
{
    EXPECT_EQ(CFaceManager::GetFaceFolder(0), g_root + "Users/alice/Image/ContactFace/");
    EXPECT_EQ(CFaceManager::GetFaceFolder(1), g_root + "Users/alice/Image/GroupFace/");
    EXPECT_EQ(CFaceManager::GetFaceFolder(2), g_root + "Public/App/");
    EXPECT_TRUE(CFaceManager::GetFaceFolder(3).isEmpty());
    EXPECT_EQ(CFaceManager::GetFaceFileName("bob", 0), g_root + "Users/alice/Image/ContactFace/bob.jpg");
    for (const char* key : {"", "..", "../x", "a/b", ".hidden"})
        EXPECT_TRUE(CFaceManager::GetFaceFileName(key, 0).isEmpty()) << key;

    WritePng(g_root + "Public/App/icon1.png");
    EXPECT_TRUE(CFaceManager::IsAppIconExist("icon1.png"));
    EXPECT_FALSE(CFaceManager::IsAppIconExist("icon2.png"));
    EXPECT_FALSE(CFaceManager::IsAppIconExist("../App/icon1.png"));
    EXPECT_FALSE(CFaceManager::IsAppIconExist(""));
}

TEST_F(FaceManagerTest, CallbackRegistry)
{
    EXPECT_EQ(faces->RegisterLogoDownCallBackFun(nullptr, &Callback), 5);
    EXPECT_EQ(faces->RegisterLogoDownCallBackFun(&ownerA, nullptr), 5);
    EXPECT_EQ(faces->RegisterLogoDownCallBackFun(&ownerA, &Callback), 2);
    EXPECT_EQ(faces->RegisterLogoDownCallBackFun(&ownerA, &OtherCallback), 10);
    EXPECT_EQ(faces->RegisterLogoDownCallBackFun(&ownerB, &Callback), 2);
    faces->NotifyLogoDownCallBacks(0x7009, true, "p");
    ASSERT_EQ(g_heard.size(), 2);  // the first callback of A stayed
    EXPECT_TRUE(faces->UnRegisterLogoDownCallBackFun(&ownerA, &Callback));
    EXPECT_FALSE(faces->UnRegisterLogoDownCallBackFun(&ownerA, &Callback));
    faces->NotifyLogoDownCallBacks(0x7009, false, "q");
    ASSERT_EQ(g_heard.size(), 3);
    EXPECT_EQ(g_heard.last().owner, &ownerB);
    EXPECT_FALSE(g_heard.last().success);
}

TEST_F(FaceManagerTest, DownloadsCarryTheirContextAndResultsGetTheRealExtension)
{
    ASSERT_EQ(faces->RegisterLogoDownCallBackFun(&ownerA, &Callback), 2);
    QMap<QString, QString> icons{{"app1", "http://i.test/get?fileid=a.jpg"}, {"app2", "http://i.test/b.png"}};
    faces->RequestFaceList(icons, 2);
    EXPECT_TRUE(faces->RequestFace("bob", "http://pics.test/bob.gif", 0));
    EXPECT_FALSE(faces->RequestFace("bob", "http://pics.test/bob.gif", 1));  // other kinds fetch nothing
    EXPECT_FALSE(faces->RequestFace("../../x", "http://pics.test/x.png", 0));
    ASSERT_EQ(g_downloads.size(), 3);
    EXPECT_EQ(g_downloads[0].kind, 2);
    EXPECT_EQ(g_downloads[0].file, g_root + "Public/App/app1.jpg");
    EXPECT_EQ(g_downloads[0].context.type, 17);
    EXPECT_EQ(g_downloads[1].file, g_root + "Public/App/app2.png");
    EXPECT_EQ(g_downloads[2].kind, 1);
    EXPECT_EQ(g_downloads[2].file, g_root + "Users/alice/Image/ContactFace/bob.gif");
    EXPECT_EQ(g_downloads[2].context.type, 18);

    // app1 arrives as a PNG under ".jpg"; app2 fails; bob is fine.
    WritePng(g_downloads[0].file);
    DeliverDownload(g_downloads[0], DownloadFileResult_Success);
    DeliverDownload(g_downloads[1], DownloadFileResult_Failure);
    QFile::remove(g_downloads[2].file);
    WritePng(g_root + "Users/alice/Image/ContactFace/bob.gif");
    DeliverDownload(g_downloads[2], DownloadFileResult_Success);
    // A result nobody asked for (or asked twice) is not reported.
    DeliverDownload(g_downloads[2], DownloadFileResult_Success);
    EXPECT_EQ(seen,
              (QStringList{Line("icon", "app1", true, g_root + "Public/App/app1.PNG"),
                           Line("icon", "app2", false, g_root + "Public/App/app2.png"),
                           Line("face", "bob", true, g_root + "Users/alice/Image/ContactFace/bob.PNG")}));
    ASSERT_EQ(g_heard.size(), 1);
    EXPECT_EQ(g_heard[0].eventId, 0x7009);
    EXPECT_TRUE(g_heard[0].success);

    g_refuse = -1;
    EXPECT_FALSE(faces->RequestFace("carol", "http://pics.test/c.png", 0));
}

TEST_F(FaceManagerTest, PicturesComeOnlyFromTheOperatorsServers)
{
    struct Case
    {
        const char* url;
        bool asked;
    } cases[] = {
        {"http://pics.test/a.png", true},
        {"http://PICS.test:80/b.png", true},
        {"https://i.test:80/get?fileid=c.jpg", true},
        {"http://pics.test:8080/d.png", false},
        {"http://127.0.0.1:18081/e.png", false},
        {"http://pics.test.evil.example/f.png", false},
        {"ftp://pics.test/g.png", false},
        {"file:///etc/h.png", false},
        {"pics.test/i.png", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const int before = g_downloads.size();
        const QString key = QStringLiteral("user%1").arg(++n);
        EXPECT_EQ(faces->RequestFace(key, c.url, 0), c.asked) << c.url;
        EXPECT_EQ(g_downloads.size(), before + (c.asked ? 1 : 0)) << c.url;
    }
}

TEST_F(FaceManagerTest, AddressBookPicturesAnswerWithTheirKind)
{
    const QString path = g_root + "Users/alice/Image/ContactFace/dave.jpg";
    WritePng(path);  // a PNG under ".jpg"
    CAB_GetFaceResult own;
    own.friendUserID = "alice";
    own.isSuccess = true;
    own.facePath = path;
    own.faceType = 1;  // the own avatar is the current user's business
    KovBaseEvent ownEvent(0x2018, 1001, own.ToXml().toUtf8(), true);
    QCoreApplication::sendEvent(faces, &ownEvent);
    EXPECT_TRUE(seen.isEmpty());

    CAB_GetFaceResult result = own;
    result.friendUserID = "dave";
    result.faceType = 0;
    KovBaseEvent event(0x2018, 1001, result.ToXml().toUtf8(), true);
    QCoreApplication::sendEvent(faces, &event);
    const QString fixed = g_root + "Users/alice/Image/ContactFace/dave.PNG";
    EXPECT_EQ(seen, (QStringList{Line("face", "dave", true, fixed), Line("stranger", "dave", true, fixed)}));

    seen.clear();
    result.isSuccess = false;
    KovBaseEvent failed(0x2018, 1001, result.ToXml().toUtf8(), true);
    QCoreApplication::sendEvent(faces, &failed);
    EXPECT_EQ(seen, (QStringList{Line("face", "dave", false, QString()),
                                 Line("stranger", "dave", false, QString())}));
}

}  // namespace facemanagertest
