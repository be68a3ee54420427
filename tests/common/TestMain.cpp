// Shared main of every test executable: makes the Qt application object the code under test
// expects (a QCoreApplication, or an offscreen QApplication for widget suites), then runs GoogleTest.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#ifdef MIREL_TEST_GUI
#include <QtDBus/QDBusMetaType>
#include <QtWidgets/QApplication>
#endif

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widget suites run offscreen unless a real (virtual) X server was given to them.
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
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
