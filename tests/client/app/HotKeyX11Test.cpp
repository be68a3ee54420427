// Global hot keys through the application object under a private X server: a key press sent to
// the server with the XTEST extension reaches the program's hot-key signal with the registered id,
// modifier flags and virtual-key code; without an X server the registration is refused.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace {

QString Probe()
{
    return mireltest::BinaryPath("testbin/hotkey_probe");
}

// Presses and releases the keys in order (releases in reverse) as a keyboard would.
void Type(const std::initializer_list<xcb_keysym_t>& keys)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    std::vector<xcb_keycode_t> codes;
    for (xcb_keysym_t sym : keys) {
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, sym);
        ASSERT_TRUE(found && *found);
        codes.push_back(*found);
        std::free(found);
    }
    xcb_key_symbols_free(symbols);
    for (xcb_keycode_t code : codes)
        xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, root, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip
    xcb_disconnect(c);
}

bool ReadLine(QProcess& probe, QByteArray* line)
{
    const bool got = mireltest::WaitFor(
        [&] {
            probe.waitForReadyRead(20);
            return probe.canReadLine();
        },
        60000);  // a bound for a broken build: an instrumented probe on a loaded machine is slow
    *line = got ? probe.readLine().trimmed() : QByteArray();
    return got;
}

TEST(HotKeyX11, GrabbedKeyPressReachesTheHotKeySignal)
{
    QProcess probe;
    // The probe's own complaints (a sanitizer's report among them) reach the test's log.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(__SANITIZE_THREAD__)
    // Qt's service threads hand their data over inside the uninstrumented Qt libraries: the probe's
    // own code stays checked, accesses from inside those libraries are not.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TSAN_OPTIONS", env.value("TSAN_OPTIONS") + ":ignore_noninstrumented_modules=1");
    probe.setProcessEnvironment(env);
#endif
    probe.start(Probe(), QStringList());
    ASSERT_TRUE(probe.waitForStarted());
    QByteArray line;
    ASSERT_TRUE(ReadLine(probe, &line));
    ASSERT_EQ(line, "ready");

    Type({XK_Control_L, XK_Shift_L, XK_k});  // another combination: not delivered
    Type({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(ReadLine(probe, &line));
    EXPECT_EQ(line, "hotkey 42 3 75");  // Control|Alt, 'K'
    // The probe ends right after its line and may be gone already: wait on its state, since
    // waitForFinished is false for a process that has finished.
    EXPECT_TRUE(mireltest::WaitFor(
        [&] {
            if (probe.state() != QProcess::NotRunning)
                probe.waitForFinished(20);
            return probe.state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
}

TEST(HotKeyX11, WithoutAnXServerTheRegistrationIsRefused)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(Probe(), QStringList());
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "refused");
    EXPECT_EQ(probe.exitCode(), 3);
}

}  // namespace
