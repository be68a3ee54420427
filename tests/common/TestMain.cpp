// Shared main of every test executable: makes the Qt application object the code under test
// expects (a QCoreApplication, or an offscreen QApplication for widget suites), then runs GoogleTest.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#ifdef MIREL_TEST_GUI
#include <QtDBus/QDBusMetaType>
#include <QtWidgets/QApplication>
#endif

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>

#include <cstdarg>
#include <cstring>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

// Qt starts service threads of its own that run Qt's code alone: the D-Bus connection thread
// (started by the X11 plug-in's accessibility bridge in every program with windows, and by the
// tray), the bearer thread (started by the first network access manager, the web pages' among
// them), the network access managers' HTTP thread, the file dialogs' folder-listing thread and Qt
// Multimedia's sound-effect loading thread. They hand
// their texts, messages, events and queued signal arguments to the GUI thread through Qt's own locks and
// semaphores, futexes inside the uninstrumented libQt5Core that ThreadSanitizer cannot see, so every
// hand-over looked like a race. Their memory accesses are therefore not checked; what they synchronise still
// counts, and every thread of ours (the tests' own QThreads among them) is checked as before.
bool IsQtServiceThread(const char* name)
{
    // The names as Qt gives them to its threads (QThread's object name).
    static const char* const kNames[] = {"QDBusConnectionManager", "Qt bearer thread",
                                         "QNetworkAccessManager thread", "QFileInfoGatherer",
                                         "QSampleCache::LoadingThread"};
    // Compared as far as the kernel keeps a thread's name (15 characters), which is all a name
    // read back from the system still has.
    for (const char* known : kNames) {
        if (name && std::strncmp(name, known, 15) == 0)
            return true;
    }
    return false;
}

// A thread's keys are cleared in the order they were made, and ThreadSanitizer finishes a thread
// after every key. This key is made after Qt's own (Qt's thread data key exists before the first
// QThread starts), so its clean-up ends the ignore once Qt has freed the thread's data: what the
// thread frees at its end is not checked either, and no ignore outlives the thread.
pthread_key_t IgnoreKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t made;
        pthread_key_create(&made, [](void*) { __tsan_ignore_thread_end(); });
        return made;
    }();
    return key;
}

}  // namespace

// A QThread names itself with prctl(PR_SET_NAME) first thing on its own thread, before it runs any
// of its work; this is where the service threads above are told apart. The call is then
// passed on to the next prctl (ThreadSanitizer's, which keeps the name for its reports).
extern "C" int prctl(int option, ...)
{
    va_list args;
    va_start(args, option);
    const unsigned long a2 = va_arg(args, unsigned long);
    const unsigned long a3 = va_arg(args, unsigned long);
    const unsigned long a4 = va_arg(args, unsigned long);
    const unsigned long a5 = va_arg(args, unsigned long);
    va_end(args);
    if (option == PR_SET_NAME && IsQtServiceThread(reinterpret_cast<const char*>(a2))) {
        const pthread_key_t key = IgnoreKey();
        if (!pthread_getspecific(key)) {
            __tsan_ignore_thread_begin();
            pthread_setspecific(key, reinterpret_cast<void*>(1));
        }
    }
    using Prctl = int (*)(int, ...);
    static const Prctl next = reinterpret_cast<Prctl>(dlsym(RTLD_NEXT, "prctl"));
    return next(option, a2, a3, a4, a5);
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widget suites run offscreen unless a real (virtual) X server was given to them.
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt and the named mutexes want a runtime folder that only this user can enter (0700); without
    // one given, the suite makes its own, which the programs it starts inherit, and removes it at
    // the end.
    std::unique_ptr<QTemporaryDir> runtimeDir;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtimeDir.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mirel-runtime-XXXXXX")));
        if (runtimeDir->isValid()) {
            QFile::setPermissions(runtimeDir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()).constData(), 1);
        }
    }
    // Every network access manager (the web views' pages among them) starts Qt's bearer thread,
    // which by default polls the network configurations every 10 s and posts the results to the
    // managers' threads. No suite asks about network configurations, and a suite slowed down by a
    // loaded machine would see those polls at random times: the bearer thread looks once, when a
    // manager starts, and then no more.
    setenv("QT_BEARER_POLL_TIMEOUT", "2147483647", 0);
#ifdef MIREL_TEST_GUI
    QApplication app(argc, argv);
    // As the program's application object does (client/app/MyApp.cpp): Qt's D-Bus types are
    // registered by this thread before the accessibility bridge of the X11 plug-in starts Qt's
    // D-Bus thread, so the type registry is written by one thread only.
    QDBusMetaType::typeToSignature(QMetaType::User);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
