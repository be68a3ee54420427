// Entry of the main program: installs the crash handler and runs the start-up body, which holds
// the start-up guard while the updater runs, starts the component host and loads the components,
// sets up the Qt application and shows the main window on its login page until the event loop
// ends. Exit code: -1 for a refused or failed start, otherwise 1 when the loop ended with a
// non-zero code and 0 when it ended with 0.
#include "client/UI/Base/VideoWindowSurface.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/app/MyApp.h"
#include "client/app/ProgramWiring.h"
#include "client/app/StartupOptions.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/ExceptionReporter.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/DBMisc.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/StartPicMgr.h"
#include "client/logic/Login/UpgradeProgram.h"
#include "client/logic/Message/CMessage.h"
#include "client/logic/Message/ChatFileTransferManager.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Message/TransferRecords.h"
#include "client/logic/Settings/CSettings.h"
#include "platform/win/NamedMutex.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTranslator>

#include <memory>

namespace {

const char* const kStartupGuard = "__MIREL_SORVEL__0F564D7D_A38E_39D1_C9DC_777B98E0C30F__";

const char* const kStyleSheets[] = {"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                                    "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"};

}  // namespace

int application(int argc, char** argv)
{
    // 1-3: the guard is held while the updater runs, so a second copy started meanwhile ends.
    {
        win::NamedMutex guard;
        if (guard.Create(kStartupGuard) && guard.AlreadyExists()) {
            guard.Release();
            return -1;
        }
        StartUpgradeProgram(1);
    }

    Rcs::RcsClientApp* client = Rcs::RcsClientApp::GetInstance();
    if (!client->Init()) {
        // Whatever was loaded before the failure is unloaded again, so no component keeps running
        // into the exit of a start that never happened.
        client->RollBackInit();
        return -1;
    }
    client->MarkRunning();

    KovEventMgr::GetInstance();
    // Before any queued connection can carry a message.
    RegisterMessageMetaTypes();
    RegisterTransferMetaTypes();
    CMessageMgr::GetInstance();
    // The file transfer and mail notices of the bus reach the windows through this manager.
    MessageManager::GetInstance();

    RCS_LOG(2, "application", "the Codenum is %d", argc);
    if (SuppressesAutoLogin(argc, argv))
        LoginManager::SetAutoLoginSuppressed(true);

    RCS_LOG(2, "application", "mirel app add library begin...");
    MyApp app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    app.setQuitOnLastWindowClosed(false);
    // The media players' pictures are painted in the program's widgets.
    KOVXU::VideoWindowSurface videoWindows;
    videoWindows.Install();
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const char* plugins : {"/codecs", "/imageformats", "/sqldrivers"})
        QCoreApplication::addLibraryPath(programFolder + plugins);
    RCS_LOG(2, "application", "mirel app add library end...");

    RCS_LOG(2, "application", "mirel app set codec begin...");
    // Qt 5 on Linux encodes file names with the locale codec, so the locale codec stays as the
    // system sets it; texts stored in GBK are converted explicitly where they are read.
    RCS_LOG(2, "application", "mirel app set codec end...");

    const QString translationFile = programFolder + "/qt_es.qm";
    if (QFile::exists(translationFile)) {
        auto* translator = new QTranslator;  // installed until the process ends
        if (translator->load(translationFile))
            QCoreApplication::installTranslator(translator);
    }

    // Qt's own dialogs and buttons in the program's language.
    InstallQtTranslations();
    InstallApplicationFont();

    RCS_LOG(2, "application", "mirel app load css begin...");
    const QString sheet =
        JoinStyleSheets({kStyleSheets[0], kStyleSheets[1], kStyleSheets[2], kStyleSheets[3]});
    if (!sheet.isEmpty())
        app.setStyleSheet(sheet);
    RCS_LOG(2, "application", "mirel app load css end...");

    RCS_LOG(2, "application", "mirel app show window begin...");
    // The parts' hooks into one another, and the start pictures chosen before the window's login
    // background; the picture query follows once the window is made.
    ProgramWiring wiring;
    auto window = std::make_unique<KOVXU::KovMainWindow>(nullptr);
    wiring.MainWindowMade();
    // A cancelled mobile binding restarts the program.
    QObject::connect(CSettings::instance(), &CSettings::SigCancelBindOk, window.get(),
                     &KOVXU::KovMainWindow::OnUnBindPhoneOk);
    window->show();
    window->activateWindow();
    QObject::connect(&app, &MyApp::hotkeyEvent, window.get(), &KOVXU::KovMainWindow::slot_HotKeytoggle,
                     Qt::AutoConnection);
    // The session's end of the program ends it as a quit from the window does.
    QObject::connect(&app, &MyApp::terminationRequested, window.get(),
                     &KOVXU::KovMainWindow::EndOnTermination);
    RCS_LOG(2, "application", "mirel app show window end...");

    const int result = app.exec() != 0 ? 1 : 0;
    // No service worker may post into the program or use the TLS library once they are torn down;
    // the start-picture query goes first, before the window and the settings it reads.
    StartPicMgr::GetInstance()->StopQuery();
    LoginManager::GetInstance()->StopClients();
    client->MarkStopped();
    window.reset();
    // The components go while the application object, the bus and the managers their last
    // callbacks reach are still there, and before this thread's thread-local objects, which the
    // components' unload uses on this thread, are destroyed at exit.
    LoginManager::GetInstance()->ShutDown();
    // Nothing writes to the databases any more: closing them folds their write-ahead logs back
    // into the files, so that each file holds every stored row by itself.
    DBAPI::closeUserDatabase();
    DBMisc::close();
    DBAccount::close();
    return result;
}

int main(int argc, char** argv)
{
    // The program's version is the record the build stamped into its file; the application
    // object carries it for the about box and the login requests.
    QCoreApplication::setApplicationVersion(GetProgramVersion());
    RCS_LOG(2, "main", "main begin...");
    // The program folder comes from the directory layout: it needs no application object yet. A
    // program folder the user cannot write leaves the report in the user's own log folder.
    ExceptionReporter::Instance().Install(GetProgramDir().toLocal8Bit().constData(),
                                          GetLogDir().toLocal8Bit().constData());
    const int result = application(argc, argv);
    RCS_LOG(2, "main", "main end...");
    return result;
}
