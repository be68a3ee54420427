// A program with the application object that registers Control+Alt+K under id 42 and prints what
// the hot-key signal delivers, for the X server suite: "ready" once the key is grabbed, "refused"
// when the registration was refused (the event loop still runs then), "hotkey <id> <modifiers>
// <key>" for a press, after which it ends.
#include "client/app/MyApp.h"
#include "client/core/desktop/KovHotKey.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    MyApp app(argc, argv);
    QWidget window;
    QObject::connect(&app, &MyApp::hotkeyEvent, [&app](int id, uint modifiers, uint key) {
        std::printf("hotkey %d %u %u\n", id, modifiers, key);
        std::fflush(stdout);
        app.quit();
    });
    if (RegisterGlobalHotKey(&window, 42, 2 | 1, 'K')) {
        std::printf("ready\n");
    } else {
        std::printf("refused\n");
        QTimer::singleShot(0, &app, [&app] { app.exit(3); });
    }
    std::fflush(stdout);
    return app.exec();
}
