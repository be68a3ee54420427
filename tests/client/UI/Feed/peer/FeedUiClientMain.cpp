// mirel_feed_ui_client: one account of the local operator with the program's login road, the
// friend and feed managers and the feed windows (offscreen), in a process of its own, driven over
// its standard streams by the two-account feed window tests. The desktop opening of files and web
// pages is recorded instead of done.
//
//   mirel_feed_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD
//
//   in:  "publish FILE TEXT" (a picture feed through the feed manager; its item is made from the
//        answer), "page" (the first page; one item per feed), "click FEEDID URL" (a link of the
//        item's text browser), "comment FEEDID TEXT" (the item's comment button, the text typed
//        into the detail view, its send button), "view FEEDID" (the detail view on the comment
//        page), "clickname FEEDID N" (the name of comment N of that view), "quit"
//   out: "login OK|FAILED text", "ready NAME EMOTIONS" (friend list and own profile in; the emotion table's
//   size), "published CODE ID", "item ID|NAME|FORMAT|TEXT|HTML"
//        for each item made, "download RESULT ID TYPE", "opened URL", "commented CODE ID",
//        "comments BUTTON" then "cmnt NAME|TIME" per comment line once a list is shown,
//        "stranger COUNT ID" after a name click (the number of stranger profiles and which one)
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedCommentItem.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Widget/ClickLabel.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/UI/Widget/TextLabel.h"
#include "client/app/ProgramWindowServices.h"
#include "client/core/RcsClientApp.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/logic/Login/LoginManager.h"
#include "client/logic/Login/LoginServices.h"
#include "tests/common/PeerClientSetup.h"
#include "tests/components/chatlink/remote/LocalChatlink.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class FeedUiClientServices : public DefaultLoginServices
{
public:
    void InitFriends(const QString& sysId) override { CFriendMgr::GetInstance()->Init(sysId); }
    void RequestFriendList() override { CFriendMgr::GetInstance()->ReqToGetFriendsList(); }
    bool ShutDownHost() override { return true; }
};

// The feed windows' services with the desktop opening recorded.
class RecordingOpen : public FeedUiServices
{
public:
    bool OpenUrl(const QUrl& url) override
    {
        Say(QStringLiteral("opened ") + url.toString());
        return true;
    }
};

CatLogListWidget* g_list = nullptr;
QMap<QString, QPointer<BroadcastItem>> g_items;

void AddItem(const CFeed& feed)
{
    const QString id = feed.GetOwnPart().GetFeedID();
    if (g_items.value(id))
        return;
    auto* item = new BroadcastItem;
    item->setFeed(feed);
    g_list->addItem(item, 0);
    g_items.insert(id, item);
    auto* name = item->findChild<QLabel*>(QStringLiteral("labelName"));
    auto* text = item->findChild<TextLabel*>(QStringLiteral("textBrowserContentEdit"));
    Say(QStringLiteral("item %1|%2|%3|%4|%5")
            .arg(id, name->text(), name->textFormat() == Qt::PlainText ? "plain" : "rich",
                 text->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 text->toHtml().simplified()));
}

// The comment lines of an open detail view, once its list is shown.
void SayComments(KOVXU::ViewBrodcast* view)
{
    Say(QStringLiteral("comments ") + view->findChild<QPushButton*>("pushButtonPinglun")->text().trimmed());
    for (QWidget* w : view->commentList()->getItems()) {
        auto* line = qobject_cast<FeedCommentItem*>(w);
        Say(QStringLiteral("cmnt %1|%2")
                .arg(line->findChild<QLabel*>("labelName")->text(),
                     line->findChild<QLabel*>("labelTime")->text()));
    }
}

void Run(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    const auto rest = [&](int from) { return words.mid(from).join(QLatin1Char(' ')); };
    BroadcastItem* item = g_items.value(words.value(1));
    if (command == QLatin1String("publish")) {
        CMultiMediaInfo media;
        media.m_eType = MultiMedia_Image;
        media.m_strSrcFile = words.value(1);
        CFeedMgr::GetInstance()->PublishFeed(rest(2), media);
    } else if (command == QLatin1String("page")) {
        CFeedMgr::GetInstance()->GetAllFeed(QString(), true);
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (!item) {
        Say(QStringLiteral("noitem ") + words.value(1));
    } else if (command == QLatin1String("click")) {
        emit item->findChild<TextLabel*>(QStringLiteral("textBrowserContentEdit"))
            ->anchorClicked(QUrl(words.value(2)));
    } else if (command == QLatin1String("comment")) {
        item->sl_Comment();
        KOVXU::ViewBrodcast* view = item->viewDlg();
        view->findChild<KOVXU::MsgTextEdit*>(QStringLiteral("textEdit"))->setPlainText(rest(2));
        view->findChild<QToolButton*>(QStringLiteral("toolButtonSend"))->click();
    } else if (command == QLatin1String("view")) {
        item->sl_Comment();
        KOVXU::ViewBrodcast* view = item->viewDlg();
        QObject::connect(CFeedMgr::GetInstance(), &CFeedMgr::signalGetFeedCommentResponse, view,
                         [view] { QTimer::singleShot(0, view, [view] { SayComments(view); }); });
    } else if (command == QLatin1String("clickname")) {
        KOVXU::ViewBrodcast* view = item->viewDlg();
        QWidget* comment = view ? view->commentList()->getItems().value(words.value(2).toInt()) : nullptr;
        if (!comment) {
            Say(QStringLiteral("nocomment"));
            return;
        }
        QTest::mouseClick(comment->findChild<KOVXU::ClickLabel*>(QStringLiteral("labelName")),
                          Qt::LeftButton);
        Say(QStringLiteral("stranger %1 %2")
                .arg(item->strangerDlgCount())
                .arg(reinterpret_cast<quintptr>(item->strangerDlg(
                         qobject_cast<FeedCommentItem*>(comment)->comment().GetCmntUsrID())),
                     0, 16));
    } else {
        Say(QStringLiteral("unknown ") + command);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mirel_feed_ui_client ROOT AUTH_ADDRESS CA_FILE ACCOUNT PASSWORD\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!mireltest::PreparePeerClientFolder(root, argv[2], argv[3], "@mirel.test/pc"))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The emotion pictures and skin pictures of the build, as beside the installed program.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Rcs::RcsClientApp::GetInstance()->MarkRunning();
    mireltest::LocalChatlink chatlink;
    if (!chatlink.Start())
        return 1;
    // The program's own services for every window, once the client's parts are up as the
    // program's are when it wires them; this client installs its doubles over some.
    ProgramWindowServices programServices;
    RecordingOpen open;
    FeedUiServices::setInstance(&open);
    CatLogListWidget list;
    list.resize(320, 600);
    list.show();
    g_list = &list;

    FeedUiClientServices services;
    LoginManager manager(&services);
    QObject::connect(&manager, &LoginManager::SigLoginResult, [](E_Login_Result result, const QString& text) {
        Say(QStringLiteral("login %1 %2").arg(result == E_LOGIN_SUCCESS ? "OK" : "FAILED", text));
        if (result == E_LOGIN_SUCCESS)
            CUser::GetInstance()->RequestGetSelfInfo();
    });
    // Ready once the friend list and the own profile (the name the feed requests carry) are in.
    static bool friendsIn = false;
    static bool profileIn = false;
    const auto ready = [] {
        if (friendsIn && profileIn)
            Say(QStringLiteral("ready %1 %2")
                    .arg(CUser::GetInstance()->GetShowName(), QString::number(GetEmotionTable().size())));
    };
    QObject::connect(CFriendMgr::GetInstance(), &CFriendMgr::signalFriendListChanged, [ready] {
        if (!friendsIn) {
            friendsIn = true;
            ready();
        }
    });
    QObject::connect(CUser::GetInstance(), &CUser::SigGetMyDetailInfoResult, [ready] {
        if (!profileIn) {
            profileIn = true;
            ready();
        }
    });
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    QObject::connect(feeds, &CFeedMgr::signalPublishFeedResponse, [](int code, const CFeed& feed) {
        Say(QStringLiteral("published %1 %2").arg(code).arg(feed.GetOwnPart().GetFeedID()));
        if (code == 0)
            AddItem(feed);
    });
    QObject::connect(feeds, &CFeedMgr::signalGetRecvFeedListResponse, [](int, const CFeedList& page) {
        for (const CFeed& feed : page)
            AddItem(feed);
    });
    QObject::connect(feeds, &CFeedMgr::signalFeedDownloadEvent,
                     [](const DownloadFileResult& result, const QString& id, const qint32& type) {
                         Say(QStringLiteral("download %1 %2 %3").arg(result).arg(id).arg(type));
                     });
    QObject::connect(feeds, &CFeedMgr::signal_CommentResponse, [](int code, const CFeedCmnt& comment) {
        Say(QStringLiteral("commented %1 %2").arg(code).arg(comment.GetCmntID()));
    });
    const qint32 show = 7;
    manager.Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), &show);
    const mireltest::CommandReader commands([](const QString& line) { Run(line); });
    const int code = app.exec();
    for (const QPointer<BroadcastItem>& item : g_items)
        delete item.data();
    manager.StopClients();
    chatlink.Stop();
    FeedUiServices::setInstance(nullptr);
    return code;
}
