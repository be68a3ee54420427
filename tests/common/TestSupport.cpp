#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>

#include <cstdlib>

namespace mireltest {

static QString EnvDir(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return QString::fromLocal8Bit(v ? v : fallback);
}

QString SourcePath(const QString& relative)
{
    return QDir(EnvDir("MIREL_TEST_SOURCE_DIR", MIREL_SOURCE_DIR)).filePath(relative);
}

QString BinaryPath(const QString& relative)
{
    return QDir(EnvDir("MIREL_TEST_BINARY_DIR", MIREL_BINARY_DIR)).filePath(relative);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace mireltest
