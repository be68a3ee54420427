// Helpers shared by the test suites: source-tree data paths, the one bounded wait for a condition
// that another thread or the event loop makes true, and the one private temporary folder.
#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <string>

namespace mireltest {

// Absolute path of a file below the source root (tests' own data files).
QString SourcePath(const QString& relative);

// Absolute path of the build tree (programs and libraries live in bin/).
QString BinaryPath(const QString& relative);

// The longest one wait of a test case may be: well inside the case's CTest time limit (120 s, three
// times that in instrumented builds), so that a wait that fails still ends the case itself and
// prints what it waited for, and the case's other steps have time left.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kLongestWaitMs = 240000;
#else
constexpr int kLongestWaitMs = 80000;
#endif

// How much slower than a plain build the programs run: a sanitizer build takes several times longer
// for everything, so the suites that wait on other processes (the program-level suite, the peer
// suites) multiply every bound of theirs by this.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 6;
#else
constexpr int kSlowdown = 1;
#endif

// Waits until `done` returns true or `timeoutMs` passes; true when done. On a thread with a Qt event
// loop (the test's main thread) the loop runs meanwhile, so posted events and queued signals are
// delivered; on other threads the condition is checked between pauses of a fraction of a
// millisecond. The time-out only bounds a broken build; it is never a measure of the code under test.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// A private copy of the built program folder below `root`, laid out as the install tree has it:
// bin/ with the program and the built libraries (not the suites' fakes and probes), bin/conf/,
// data/Log/ and a runtime folder run/ of this user's own (0700). The path of bin/, or an empty
// text when the program could not be copied.
QString MakeProgramFolder(const QString& root);

// The program's four style sheets, beside the test program as beside an installed one
// (bin/../Resources/Css), joined in the order the program applies them. A sheet that cannot be
// read fails the test.
QString ProgramStyleSheets();

// A fresh folder below the system's temporary folder, removed with everything in it when the
// object goes. A folder that cannot be made fails the test that asks for a path in it.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a trailing slash.
    QString Path() const { return m_dir.path(); }
    std::string PathString() const { return m_dir.path().toStdString(); }
    // A path of `name` in the folder (nothing is created).
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    std::string File(const std::string& name) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace mireltest
