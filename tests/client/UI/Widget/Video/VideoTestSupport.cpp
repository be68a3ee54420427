/*
 * Points the program's data root and current user at the running test. Both sources are plain
 * functions, so SetUp passes them the fixture's values through file-level variables. TearDown has
 * to undo this for each SetUp.
 */
#include "tests/client/UI/Widget/Video/VideoTestSupport.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace {

QString g_root;
FakeVideoServices* g_services = nullptr;

QString Root()
{
    return g_root;
}

// The picture folder's owner: the fake's current user.
QString CurrentUser()
{
    return g_services ? g_services->userId : QString();
}

}  // namespace

void VideoFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mireltest::BinaryPath(QStringLiteral("bin"))));
    g_root = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(g_root);
    SetUserDataRootSource(&Root);
    g_services = &services;
    SetCurrentUserIdSource(&CurrentUser);
}

void VideoFixture::TearDown()
{
    // The sources go before the fixture does, because CurrentUser reads its services member.
    SetCurrentUserIdSource(nullptr);
    g_services = nullptr;
    SetUserDataRootSource(nullptr);
    QDir::setCurrent(oldCurrent);
}

QString VideoFixture::Folder(const char* name) const
{
    // The user is fixed here, so after a change of userId this is no longer the current user's
    // folder.
    const QString folder = g_root + QStringLiteral("Users/alice/") + QLatin1String(name) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

bool VideoFixture::WritePicture(const QString& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    return picture.save(path, "JPG");
}
