#include "tests/client/UI/Widget/Video/VideoTestSupport.h"

#include "client/core/KovPathFunctions.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace {

QString g_root;

QString Root()
{
    return g_root;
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
}

void VideoFixture::TearDown()
{
    SetUserDataRootSource(nullptr);
    QDir::setCurrent(oldCurrent);
}

QString VideoFixture::Folder(const char* name) const
{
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
