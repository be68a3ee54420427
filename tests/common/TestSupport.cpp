/*
 * Resolves paths in the source and build trees, lays out a private runnable copy of the built
 * program, and polls for conditions while the calling thread's Qt events keep running. The path
 * lookups share one rule, an environment variable before the compiled-in folder, and the program
 * copy takes its files through them. Failures surface as return values or as non-fatal GoogleTest
 * failures, so callers check results themselves.
 */
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace mireltest {

static QString EnvDir(const char* name, const char* fallback)
{
    // Only an unset variable falls back; one set to an empty string is used as it is.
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

QString MakeProgramFolder(const QString& root)
{
    const QDir top(root);
    const QString bin = top.filePath("bin");
    QDir().mkpath(bin + "/conf");
    QDir().mkpath(top.filePath("data/Log"));
    QDir().mkpath(top.filePath("run"));
    QFile::setPermissions(top.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir built(BinaryPath("bin"));
    // QFile::copy never overwrites, so a second call for the same root returns a null string here.
    if (!QFile::copy(built.filePath("Mirel"), bin + "/Mirel"))
        return QString();
    for (const QString& library : built.entryList({"lib*.so*"}, QDir::Files))
        if (!library.startsWith("libfake_") && !library.startsWith("libprobe_"))
            QFile::copy(built.filePath(library), bin + "/" + library);
    return bin;
}

// The condition is tested before the deadline: one that already holds succeeds even with a timeout
// of 0, and one that turns true during the last pause still counts.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The events that are there, then a short pause instead of spinning on a shared core.
        if (QAbstractEventDispatcher::instance() && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TempFolder::TempFolder() : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("mirel-test-XXXXXX")))
{
    EXPECT_TRUE(m_dir.isValid()) << "no temporary folder: " << m_dir.errorString().toStdString();
}

std::string TempFolder::File(const std::string& name) const
{
    return m_dir.filePath(QString::fromStdString(name)).toStdString();
}

QString ProgramStyleSheets()
{
    QString sheets;
    const QDir css(QCoreApplication::applicationDirPath() + "/../Resources/Css");
    // Joined in this order, a later sheet wins over an earlier one between equally specific rules.
    for (const char* name : {"DefaultSheet.css", "KovSheet_0.css", "KovSheet_1.css", "KovSheet_2.css"}) {
        QFile file(css.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
            continue;
        }
        sheets += QString::fromUtf8(file.readAll()) + "\n";
    }
    return sheets;
}

}  // namespace mireltest
