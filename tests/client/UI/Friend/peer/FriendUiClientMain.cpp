// mirel_friend_ui_client: one account of the local operator with the program's login road, the
// current user, the friend manager and the friend windows (offscreen), in a process of its own,
// driven over its standard streams by the two-account friend-window tests.
//
//   mirel_friend_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "find ACCOUNT" (the find dialog's account search), "add USER TEXT" ("加为好友" in the
//        find dialog with that verification text), "accept USER" (the add-friend dialog's accept),
//        "friends", "quit"
//   out: "login OK|FAILED text", "found A,B" for each search answer, "request USER TEXT" when an
//        add-friend dialog shows another user's request, "friends A,B", "signal NAME ARGS".
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/Friend/AddFriendDlg.h"
#include "client/UI/Friend/FindFriendDlg.h"
#include "client/app/ProgramWindowServices.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/KovBaseEvent.h"
#include "client/core/KovEventMgr.h"
#include "client/core/RcsClientApp.h"
#include "client/db/DBContactInfo.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "platform/win/Registry.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The program's services, with the friend manager that the program's start-up wires in.
class FriendClientServices : public DefaultLoginServices
{
public:
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

// Prints the friend notifications and friend-list answers as the bus delivers them.
class BusWatch : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        auto* base = dynamic_cast<KovBaseEvent*>(event);
        if (!base)
            return;
        const qint32 id = base->GetMsgId();
        if ((id >= 0x3007 && id <= 0x300C) || id == 0x2001)
            Say(QStringLiteral("event 0x%1").arg(id, 0, 16) +
                (qgetenv("FRIEND_DEBUG").isEmpty()
                     ? QString()
                     : QString::fromUtf8(base->GetBody()).replace(QLatin1Char(10), QLatin1Char(32))));
    }
};

QString Ids(const QStringList& ids)
{
    QStringList shown;
    for (const QString& id : ids)
        if (id != CFriendMgr::SecretaryAccount())
            shown << id;
    return shown.join(QLatin1Char(','));
}

template <typename T>
T* Child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

void Run(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    const QString command = words.value(0);
    const QString user = words.value(1);
    if (command == QLatin1String("find")) {
        KOVXU::FriendListWindows::instance()->ShowFindFriendDlg();
        KOVXU::FindFriendDlg* dlg = KOVXU::FindFriendDlg::GetInstance();
        Child<QComboBox>(dlg, "personMode")->setCurrentIndex(KOVXU::FindFriendDlg::kByAccount);
        Child<QLineEdit>(dlg, "personKeyword")->setText(user);
        Child<QPushButton>(dlg, "personSearch")->click();
    } else if (command == QLatin1String("add")) {
        KOVXU::FindFriendDlg* dlg = KOVXU::FindFriendDlg::GetInstance();
        auto* list = Child<QListWidget>(dlg, "personResults");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == user)
                list->setCurrentRow(i);
        Child<QLineEdit>(dlg, "verifyText")->setText(words.mid(2).join(QLatin1Char(' ')));
        Child<QPushButton>(dlg, "addFriend")->click();
        Say(QStringLiteral("status ") + Child<QLabel>(dlg, "personStatus")->text());
    } else if (command == QLatin1String("accept")) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* add = qobject_cast<KOVXU::AddFriendDlg*>(w))
                if (add->userID() == user && add->isVisible())
                    Child<QPushButton>(add, "accept")->click();
        Say(QStringLiteral("accepted ") + user);
    } else if (command == QLatin1String("friends")) {
        Say(QStringLiteral("friends ") + Ids(friends->GetFriendList()));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_friend_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    // The program's own services for every window, once the client's parts are up as the
    // program's are when it wires them; this client installs its doubles over some.
    ProgramWindowServices programServices;

    BusWatch watch;
    KovEventMgr::GetInstance()->Attach(&watch);
    CFriendMgr* friends = CFriendMgr::GetInstance();
    QObject::connect(friends, &CFriendMgr::signalFriendListChanged, [] { Say("signal FriendListChanged"); });
    QObject::connect(friends, &CFriendMgr::signalSearchUsersResult, [](const CFriendMap& users, int) {
        Say(QStringLiteral("found ") + QStringList(users.keys()).join(QLatin1Char(',')));
    });
    // Another user's request opens the add-friend dialog, as the friends tab does.
    QObject::connect(friends, &CFriendMgr::signalAddFriendRst, [](const PSAddFriendRequest& request) {
        KOVXU::FriendListWindows* windows = KOVXU::FriendListWindows::instance();
        QWidget* dlg = windows->CreateEmptyAddFriendDlg();
        windows->FillAddFriendDlg(dlg, request);
        dlg->show();
        Say(QStringLiteral("request ") + request.m_strFrom + QLatin1Char(' ') + request.m_strReason);
    });
    QObject::connect(friends, &CFriendMgr::signalNewFriendAdded, [](const CFriendSummary& s) {
        Say(QStringLiteral("signal NewFriendAdded ") + s.m_strUserID);
    });

    FriendClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);

    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    // The address-book worker may still be answering (a profile list, a picture): it is stopped
    // before the application object and the program's statics go, as the program does.
    manager.StopClients();
    chatlink.Stop();
    return code;
}
