// bin/upgrade/upgrade: the updater the main program runs at its start.
#include "updater/UpgradeLog.h"
#include "updater/wizard/UpgradeApp.h"

#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    OpenUpgradeLogs();
    UPGRADE_TRACE("CRenovaApp::InitInstance");
    QApplication app(argc, argv);
    const int code = GetUpgradeApp().Run(argc, argv);
    // The process ends here, as a run-time exit (the main program only waits for the code).
    std::exit(code);
}
