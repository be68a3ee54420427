// The application object of the main program: a QApplication that turns the system's hot-key
// message (here: the press of a key combination grabbed on the X server) into the Qt signal
// hotkeyEvent, and that hands the session's end of the process (SIGTERM, SIGINT, SIGHUP) to
// terminationRequested (or ends its event loop when nothing receives it), so that the normal
// shut-down runs.
#pragma once

#include <QtWidgets/QApplication>

class QSocketNotifier;

class MyApp : public QApplication
{
    Q_OBJECT
public:
    // The system's hot-key message.
    static constexpr unsigned kHotKeyMessage = 0x0312;

    MyApp(int& argc, char** argv);
    ~MyApp() override;

    // Handles one system message: for the hot-key message emits hotkeyEvent(wParam, low 16 bits of
    // lParam, high 16 bits of lParam). Returns false for every message, so it is then processed as
    // usual; `result` is never touched.
    bool winEventFilter(unsigned message, quintptr wParam, qintptr lParam, long* result);

    // The hot-key fields of a system message; false when it is not the hot-key message.
    static bool TranslateHotKey(unsigned message, quintptr wParam, qintptr lParam, int* id, uint* modifiers,
                                uint* key);

signals:
    void hotkeyEvent(int id, uint modifiers, uint key);
    // The session asked the program to end; without a receiver the event loop ends at once.
    void terminationRequested();

private:
    void onTerminationSignal();

    QSocketNotifier* m_termination = nullptr;
};
