// Picture format sniffing, suffix correction, base64 pictures, head pictures with their defaults
// and the composed pictures, on private files (offscreen GUI).
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "tests/client/core/ConfigFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

namespace {

QByteArray PngBytes(int w = 4, int h = 4, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The skin's default pictures below the installation root; written only where none exist.
void EnsureSkinPicture(const QString& path, QColor color)
{
    if (QFileInfo::exists(path))
        return;
    const QString temp = path + ".tmp" + QString::number(QCoreApplication::applicationPid());
    WriteFile(temp, PngBytes(8, 8, color));
    QFile::rename(temp, path);
}

class KovPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(m_previous); }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
    QString m_previous;
};

TEST_F(KovPictures, FormatFromFirstBytes)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* format;
        int memoryType;
    };
    const Case cases[] = {
        {"jpeg3", QByteArray("\xFF\xD8\xFF", 3), "JPG", 255},
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "JPG", 1},
        {"bmp", QByteArray("BM\x00\x00\x00\x00\x00\x00", 8), "BMP", 0},
        {"png", PngBytes(), "PNG", 3},
        {"gif89", QByteArray("GIF89a\x01\x00"), "GIF", 2},
        {"gif87", QByteArray("GIF87a\x01\x00"), "GIF", 2},
        {"gif8x", QByteArray("GIF8xyz0"), "", 2},
        {"pngshort", QByteArray("\x89PNG\r\n", 6), "", 255},
        {"text", QByteArray("hello world"), "", 255},
        {"empty", QByteArray(), "", 255},
    };
    for (const Case& c : cases) {
        WriteFile(Path(c.name), c.bytes);
        EXPECT_EQ(GetImageFormat(Path(c.name)), c.format) << c.name;
        EXPECT_EQ(GetImageTypeFromData(c.bytes), c.memoryType) << c.name;
    }
    EXPECT_EQ(GetImageFormat(Path("missing")), "");
    EXPECT_EQ(GetImageFormat(""), "");
    EXPECT_EQ(GetImageSuffixFromData(PngBytes()), ".PNG");
    EXPECT_EQ(GetImageSuffixFromData(QByteArray("nothing")), "");
}

TEST_F(KovPictures, SuffixIsCorrectedByRenaming)
{
    WriteFile(Path("a.jpg"), PngBytes());
    QString path = Path("a.jpg");
    EXPECT_EQ(IsImageSuffixRight(path), 0);
    EXPECT_EQ(path, Path("a.PNG"));
    EXPECT_TRUE(QFileInfo::exists(Path("a.PNG")));
    EXPECT_FALSE(QFileInfo::exists(Path("a.jpg")));

    WriteFile(Path("b.png"), PngBytes());
    path = Path("b.png");
    EXPECT_EQ(IsImageSuffixRight(path), 1);
    EXPECT_EQ(path, Path("b.png"));

    path = Path("none.jpg");
    EXPECT_EQ(IsImageSuffixRight(path), -1);

    // The rename is refused (a file of the new name exists): the caller's path stays valid.
    WriteFile(Path("c.gif"), PngBytes());
    WriteFile(Path("c.PNG"), "occupied");
    path = Path("c.gif");
    EXPECT_EQ(IsImageSuffixRight(path), 0);
    EXPECT_EQ(path, Path("c.gif"));
    EXPECT_TRUE(QFileInfo::exists(Path("c.gif")));
}

TEST_F(KovPictures, Base64PicturesGetTheirRealSuffix)
{
    const std::string png = PngBytes().toBase64().toStdString();
    const std::string written = SaveBase64Picture(png, Path("new/folder/face.jpg").toStdString());
    EXPECT_EQ(written, Path("new/folder/face.PNG").toStdString());
    QFile file(QString::fromStdString(written));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), PngBytes());

    const std::string unknown = QByteArray("not a picture").toBase64().toStdString();
    EXPECT_EQ(SaveBase64Picture(unknown, Path("x/face.jpg").toStdString()), Path("x/face").toStdString());

    WriteFile(Path("blocker"), "a file where a folder should be");
    EXPECT_EQ(SaveBase64Picture(png, Path("blocker/face.jpg").toStdString()), "");
}

TEST_F(KovPictures, HeadPixmapFallsBackAndDeletesOnlyFilesWithoutPicture)
{
    const QString background = GetClientPath(kPathSkinBackground);
    EnsureSkinPicture(background + "PGroup_DefaultHead_0.png", Qt::blue);
    EnsureSkinPicture(background + "Friend_DefaultHead_0.png", Qt::green);
    // Compared as pixmaps: the installed picture has soft edges, which a pixmap keeps premultiplied.
    const QImage expected = QPixmap(background + "PGroup_DefaultHead_0.png").toImage();

    QPixmap pixmap;
    WriteFile(Path("good.jpg"), PngBytes(3, 5));
    EXPECT_TRUE(LoadHeadPixmap(Path("good.jpg"), pixmap, kHeadPublicGroup));
    EXPECT_EQ(pixmap.size(), QSize(3, 5));

    WriteFile(Path("zero.png"), QByteArray());
    EXPECT_TRUE(LoadHeadPixmap(Path("zero.png"), pixmap, kHeadPublicGroup));
    EXPECT_FALSE(QFileInfo::exists(Path("zero.png")));
    EXPECT_EQ(pixmap.toImage(), expected);

    WriteFile(Path("garbage.png"), "no picture here");
    EXPECT_FALSE(LoadHeadPixmap(Path("garbage.png"), pixmap, 7));
    EXPECT_FALSE(QFileInfo::exists(Path("garbage.png")));

    // A picture that does not decode (cut short) is not the user's loss: it stays.
    WriteFile(Path("cut.png"), PngBytes(64, 64).left(40));
    EXPECT_TRUE(LoadHeadPixmap(Path("cut.png"), pixmap, kHeadPublicGroup));
    EXPECT_TRUE(QFileInfo::exists(Path("cut.png")));

    EXPECT_FALSE(GetFriendHeadPixmap(Path("missing.png")).isNull());
}

// A checked picture is shown from its check only while the file is the one checked: a file
// written again since (another picture under the same name) is read afresh.
TEST_F(KovPictures, CheckedPictureIsShownAsTheFileIsNow)
{
    QPixmap pixmap;
    WriteFile(Path("face.png"), PngBytes(3, 5, Qt::red));
    ASSERT_TRUE(IsImageFileValid(Path("face.png")));
    ASSERT_TRUE(LoadPixmapByFormat(Path("face.png"), pixmap));
    EXPECT_EQ(pixmap.size(), QSize(3, 5));
    EXPECT_EQ(pixmap.toImage().pixelColor(0, 0), QColor(Qt::red));

    ASSERT_TRUE(IsImageFileValid(Path("face.png")));
    WriteFile(Path("face.png"), PngBytes(6, 2, Qt::blue));
    ASSERT_TRUE(LoadPixmapByFormat(Path("face.png"), pixmap));
    EXPECT_EQ(pixmap.size(), QSize(6, 2));
    EXPECT_EQ(pixmap.toImage().pixelColor(0, 0), QColor(Qt::blue));

    // Another file, and a checked file that is gone, are not taken from the check either.
    WriteFile(Path("other.png"), PngBytes(2, 2, Qt::green));
    ASSERT_TRUE(IsImageFileValid(Path("face.png")));
    ASSERT_TRUE(LoadPixmapByFormat(Path("other.png"), pixmap));
    EXPECT_EQ(pixmap.size(), QSize(2, 2));
    ASSERT_TRUE(IsImageFileValid(Path("other.png")));
    ASSERT_TRUE(QFile::remove(Path("other.png")));
    EXPECT_FALSE(LoadPixmapByFormat(Path("other.png"), pixmap));
}

TEST_F(KovPictures, DarkPixmapAlpha)
{
    QPixmap white(2, 2);
    white.fill(Qt::white);
    struct Case
    {
        int percent;
        int gray;
    };
    const Case cases[] = {{150, 0}, {100, 0}, {50, 128}, {0, 255}, {-5, 255}};
    for (const Case& c : cases) {
        const QRgb pixel = MakeDarkPixmap(white, c.percent).toImage().pixel(0, 0);
        EXPECT_NEAR(qRed(pixel), c.gray, 1) << c.percent;
    }
}

TEST_F(KovPictures, ThumbnailAndPublicGroupPictureWithSigns)
{
    QDir().mkpath(Path("bin"));
    ASSERT_TRUE(QDir::setCurrent(Path("bin")));
    WriteFile(Path("frame.jpg"), PngBytes(120, 90, Qt::white));

    EXPECT_EQ(GetVideoThumbnailPath(Path("frame.jpg"), 120, false), "");  // no play sign yet
    WriteFile(Path("Resources/Skins_1/Icon/come_on.png"), PngBytes(30, 30, Qt::black));
    const QString thumbnail = GetVideoThumbnailPath(Path("frame.jpg"), 120, true);
    ASSERT_EQ(thumbnail, Path("frame.jpg.120.png"));
    const QImage composed(thumbnail);
    EXPECT_EQ(composed.size(), QSize(120, 90));
    EXPECT_EQ(qRed(composed.pixel(60, 45)), 0);  // the sign, 40 pixels wide, in the middle
    EXPECT_EQ(qRed(composed.pixel(5, 5)), 255);  // the frame around it
    // The program's own camera background gets it in the user's folder, never beside itself in
    // the program's resource tree.
    WriteFile(Path("Resources/Skins_1/Background/Camera_Bg.png"), PngBytes(120, 90, Qt::white));
    const QString outside =
        GetVideoThumbnailPath(Path("Resources/Skins_1/Background/Camera_Bg.png"), 120, true);
    EXPECT_EQ(outside, GetSnapShootConvertPath() + "Camera_Bg.png.120.png");
    EXPECT_FALSE(QFileInfo::exists(Path("Resources/Skins_1/Background/Camera_Bg.png.120.png")));
    QFile::remove(outside);
    QFile::remove(Path("Resources/Skins_1/Icon/come_on.png"));
    EXPECT_EQ(GetVideoThumbnailPath(Path("frame.jpg"), 120, true), thumbnail);  // composed once

    WriteFile(Path("group.jpg"), PngBytes(10, 10, Qt::white));
    EXPECT_EQ(MakePublicGroupHeadPic(Path("group.jpg"), "pub"), "");  // no sign
    WriteFile(Path("Resources/Skins_1/Background/PGroup_Default_Sign.png"), PngBytes(4, 4, Qt::black));
    const QString pub = MakePublicGroupHeadPic(Path("group.jpg"), "pub");
    ASSERT_EQ(pub, Path("group.jpg.pub.PNG"));
    const QImage signedPicture(pub);
    EXPECT_EQ(qRed(signedPicture.pixel(1, 1)), 0);
    EXPECT_EQ(qRed(signedPicture.pixel(8, 8)), 255);
}

QString g_userId;
QString CurrentUserId()
{
    return g_userId;
}

// A new user's first snapshot: nothing below the user data root exists yet, and the snapshot
// folder is made with all its parents (before, only its last level was tried, and the first video
// thumbnail was lost).
class KovPicturesNewUser : public ConfigFixture
{
};

TEST_F(KovPicturesNewUser, SnapshotFolderIsMadeWithItsParents)
{
    for (const QString user : {QString(), QStringLiteral("1001")}) {
        SCOPED_TRACE(user.toStdString());
        ASSERT_TRUE(QDir(home).removeRecursively() && QDir().mkpath(home));
        ResetUserDataRoot();
        g_userId = user;
        SetCurrentUserIdSource(&CurrentUserId);
        const QString folder = GetSnapShootConvertPath();
        EXPECT_TRUE(folder.startsWith(home + "/")) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        QFile frame(GetVideoFramePath(QStringLiteral("frame")));
        EXPECT_TRUE(frame.open(QIODevice::WriteOnly)) << frame.fileName().toStdString();
        SetCurrentUserIdSource(nullptr);
    }
}

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG bytes whose header declares width x height pixels, followed by only a few rows of data: what
// a peer sends to make a reader allocate the whole declared picture.
QByteArray DeclaredPng(quint32 width, quint32 height)
{
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << quint32(data.size());
        stream.writeRawData(type.constData(), type.size());
        stream.writeRawData(data.constData(), data.size());
        stream << Crc32(type + data);
        return out;
    };
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    stream << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", qCompress(QByteArray(3 * 1024, '\0')).mid(4)) + chunk("IEND", QByteArray());
}

QByteArray JpegBytes(int w, int h, bool progressive)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A peer's picture is measured from its header and decoded within the pixel bound: a huge PNG not
// at all (its head picture is the default one, its file kept), a huge baseline JPEG scaled in the
// decoder, a huge progressive one not at all; a view shows a large picture from a scaled copy.
class KovPicturesBounded : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        g_userId = QStringLiteral("1001");
        SetCurrentUserIdSource(&CurrentUserId);
    }
    void TearDown() override
    {
        SetCurrentUserIdSource(nullptr);
        ConfigFixture::TearDown();
    }
    QString Path(const QString& name) const { return home + "/" + name; }
};

TEST_F(KovPicturesBounded, PicturesPastTheBoundAreScaledInTheDecoderOrNotDecoded)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        QSize header;
        QSize decoded;  // invalid: not decoded
    } cases[] = {
        {"small.png", PngBytes(40, 30), {40, 30}, {40, 30}},
        {"huge.png", DeclaredPng(16000, 16000), {16000, 16000}, {}},
        {"baseline.jpg", JpegBytes(6000, 3000, false), {6000, 3000}, {3000, 1500}},
        {"progressive.jpg", JpegBytes(6000, 3000, true), {6000, 3000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        EXPECT_EQ(PictureHeaderSize(Path(c.name)), c.header);
        QImage image;
        EXPECT_EQ(LoadImageByFormat(Path(c.name), image), c.decoded.isValid());
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.decoded);
        QPixmap pixmap;
        EXPECT_EQ(LoadPixmapByFormat(Path(c.name), pixmap), c.decoded.isValid());
        EXPECT_EQ(IsImageFileValid(Path(c.name)), c.decoded.isValid());
    }
    EXPECT_EQ(JpegFrameMarker(JpegBytes(8, 8, false)), 0xC0);
    EXPECT_EQ(JpegFrameMarker(JpegBytes(8, 8, true)), 0xC2);
    EXPECT_EQ(JpegFrameMarker(PngBytes()), 0);

    // A head picture past the bound: the kind's default shows, and the file (a picture) stays.
    const QString background = GetClientPath(kPathSkinBackground);
    EnsureSkinPicture(background + "Friend_DefaultHead_0.png", Qt::green);
    QPixmap head;
    EXPECT_TRUE(LoadHeadPixmap(Path("huge.png"), head, kHeadFriend));
    EXPECT_EQ(head.toImage(), QPixmap(background + "Friend_DefaultHead_0.png").toImage());
    EXPECT_TRUE(QFileInfo::exists(Path("huge.png")));
}

TEST_F(KovPicturesBounded, AViewShowsALargePictureFromAScaledCopyMadeOnce)
{
    WriteFile(Path("small.png"), PngBytes(40, 30));
    EXPECT_EQ(ShownPicturePath(Path("small.png")), Path("small.png"));
    WriteFile(Path("huge.png"), DeclaredPng(16000, 16000));
    EXPECT_EQ(ShownPicturePath(Path("huge.png")), QString());
    WriteFile(Path("broken.png"), "no picture");
    EXPECT_EQ(ShownPicturePath(Path("broken.png")), QString());

    WriteFile(Path("large.jpg"), JpegBytes(3000, 2000, false));
    const QString copy = ShownPicturePath(Path("large.jpg"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(GetSnapShootConvertPath())) << copy.toStdString();
    EXPECT_EQ(QImageReader(copy).size(), QSize(1024, 682));
    const QDateTime made = QFileInfo(copy).lastModified();
    EXPECT_EQ(ShownPicturePath(Path("large.jpg")), copy);
    EXPECT_EQ(QFileInfo(copy).lastModified(), made);
    // Another picture under the same name gets a copy of its own.
    WriteFile(Path("large.jpg"), JpegBytes(2000, 3000, false));
    const QString second = ShownPicturePath(Path("large.jpg"));
    EXPECT_NE(second, copy);
    EXPECT_EQ(QImageReader(second).size(), QSize(682, 1024));
}

QList<SavedAccountRecord> g_accounts;
bool ReadAccounts(QList<SavedAccountRecord>& accounts)
{
    accounts = g_accounts;
    return true;
}

TEST_F(KovPictures, AccountPortraits)
{
    QString path = "unchanged";
    SetSavedAccountReader(nullptr);
    EXPECT_FALSE(GetAccountPortraitPath("alice", path));
    EXPECT_EQ(path, "unchanged");

    SavedAccountRecord builtIn;
    builtIn.loginAccount = "alice";
    builtIn.userId = "1001";
    builtIn.face = "PortraitID_3.png";
    g_accounts = {builtIn};
    SetSavedAccountReader(&ReadAccounts);
    ASSERT_TRUE(GetAccountPortraitPath("alice", path));
    EXPECT_EQ(path, GetClientPath(kPathFriendPortrait) + "PortraitID_3.png");
    ASSERT_TRUE(GetAccountPortraitPath("bob", path));
    EXPECT_EQ(path, GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png");

    // A stored face or user id with folders in it names no file outside the picture folders (the
    // page would remove such a file when it holds no picture).
    SavedAccountRecord climbing;
    climbing.loginAccount = "mallory";
    climbing.userId = "..";
    climbing.face = "PortraitID_/../../../victim.txt";
    g_accounts = {climbing};
    ASSERT_TRUE(GetAccountPortraitPath("mallory", path));
    EXPECT_EQ(path, GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png");
    SetSavedAccountReader(nullptr);
}

}  // namespace
