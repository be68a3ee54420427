// mirel_feed_screenshots: the feed windows rendered offscreen with the style sheets into a folder
// (scripts/screenshots runs it after the other screenshot programs): a text feed, a picture feed
// and a repost in the feed item list, and a broadcast's detail view on its broadcast page (repost
// mode) and its comment page with three comments (comment mode); the broadcast window empty, with
// a list of feeds, and composing with each kind of attachment (picture, screenshot, voice clip,
// video clip).
#include "client/UI/Feed/BroadcastItem.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/SendBrodcast.h"
#include "client/UI/Feed/ViewBrodcast.h"
#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/UI/Feed/ui_SendBrodcastWidget.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/KovPathFunctions.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Login/CUser.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace {

// Builds a text feed, a picture feed and a repost of the picture feed, passes them through the
// feed widgets and saves a picture of each state. Main first sets the style, the data root, the
// user and the quiet services, because the feeds and windows made afterwards draw on them. The
// scenes then run in separate blocks, and server answers are imitated by emitting the feed
// manager's signal or calling the window's slots directly. Each Save that fails adds one to a
// counter, which decides the exit status.
QString g_dataRoot;

// Handed to SetUserDataRootSource as a plain function, which cannot carry a path of its own; that
// is why the path lives in g_dataRoot. The variable is read at each call, so it has to be assigned
// before a user data path is asked for.
QString DataRoot()
{
    return g_dataRoot;
}

// Nothing leaves the program.
class QuietServices : public FeedUiServices
{
public:
    void RepostFeed(const QString&, const QString&, const QString&) override {}
    // The requests return 0 and start nothing, so no answer follows by itself. Main supplies the
    // comments by emitting signalGetFeedCommentResponse.
    int CommentFeed(const QString&, const QString&, const QString&) override { return 0; }
    int GetFeedComment(const QString&, const QString&) override { return 0; }
    void DelFeedByID(const QString&) override {}
    void RequestGetVideoFile(const QString&) override {}
    bool OpenUrl(const QUrl&) override { return true; }
    void PublishFeed(const QString&, const CMultiMediaInfo&) override {}
    // Stands in for the file dialog and returns the one path held in picture. Until main fills
    // that member the list still has one entry, an empty string.
    QStringList ChoosePictures() override { return {picture}; }
    // Stands in for the interactive screen cut: it paints a fixed 200 x 120 image and reports
    // success, so the result does not depend on what is on the screen.
    bool CutScreen(QWidget*, QPixmap& cut) override
    {
        cut = QPixmap(QSize(200, 120));
        cut.fill(QColor("#d9e6f2"));
        QPainter painter(&cut);
        painter.fillRect(12, 12, 90, 50, QColor("#4a7ab5"));
        painter.fillRect(110, 12, 78, 96, QColor("#f2f2f2"));
        return true;
    }
    // Has to be set before on_toolButtonPicture_clicked runs in the compose scene; main points it
    // at the file PictureFeed wrote.
    QString picture;
};

// Formats a moment the given number of seconds before now, so a feed has the same age in each run
// although the timestamp differs. Ago(600) at 12:00:00 gives 11:50:00 of the same day.
QString Ago(int seconds)
{
    return QDateTime::currentDateTime().addSecs(-seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Fills only the feed's own part; the caller adds media or an origin part where the scene needs
// one. The repost and comment counts are fixed at 2 and 3, and the 3 agrees with the three
// comments main later sends for feed 30003.
CFeed Feed(const QString& id, const QString& user, const QString& name, const QString& text, int ago)
{
    CFeed feed;
    CFeedData& own = feed.OwnPart();
    own.feedID = id;
    own.publishUserID = user;
    own.publishUserName = name;
    own.feedContent = text;
    own.feedTime = Ago(ago);
    own.fwdCount = 2;
    own.cmntCount = 3;
    return feed;
}

// A picture feed whose picture is on disk: a small landscape.
CFeed PictureFeed()
{
    CFeed feed = Feed("30002", "13900000002", QString::fromUtf8("张伟"),
                      QString::fromUtf8("周末去海边 [smile]"), 3600);
    // A reference into the feed, so the assignments below change the feed itself and not a copy.
    CMultiMediaInfo& media = feed.OwnPart().media;
    media.m_eType = MultiMedia_Image;
    media.m_strUrl = QStringLiteral("http://127.0.0.1/get?fileid=30002.png");
    media.m_strUUID = QStringLiteral("30002.png");
    // A new QImage has undefined pixels. The two bands below, 60 and 40 rows high, cover all 100
    // rows, so nothing undefined is left.
    QImage picture(150, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 150, 60, QColor("#7fb8e6"));
    painter.fillRect(0, 60, 150, 40, QColor("#e8d6a0"));
    painter.setBrush(QColor("#f6c343"));
    painter.drawEllipse(QPoint(115, 25), 12, 12);
    // The painter stays in scope until the function returns, so it is ended by hand to finish the
    // drawing before the image is saved.
    painter.end();
    // The target path comes from the feed and lies in the user's data, so main sets the data root
    // and the user before calling this function.
    picture.save(feed.OwnPart().GetFeedMediaFilePath(), "PNG");
    media.m_strSrcFile = feed.OwnPart().GetFeedMediaFilePath();
    return feed;
}

// Shows the widget, lets its layout settle, checks it and writes the grab. The check gets the file
// name without folder and extension, for example feed-items. False means only that the picture
// could not be written; the result of the layout check does not come back through this value.
bool Save(QWidget* widget, const QString& file)
{
    widget->show();
    // The text boxes fit their heights to the width they get, which moves the rows below them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    shots::CheckLayout(widget, QFileInfo(file).completeBaseName());
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "feed screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Makes a comment on feed 30003, the repost. The user's ID doubles as the comment ID, so two
// comments by one user would share an ID; main uses three different users.
CFeedCmnt Comment(const QString& user, const QString& name, const QString& text, int ago)
{
    CFeedCmnt c;
    c.feedID = QStringLiteral("30003");
    c.cmntID = user;
    c.cmntUsrID = user;
    c.cmntUserName = name;
    c.cmntDesc = text;
    c.cmntTime = Ago(ago);
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows ask the program's own services; the scenes install their stand-ins over them.
    ProgramWindowServices windowServices;
    // Made absolute before the working directory changes below; otherwise a relative argument
    // would be resolved against the program's folder instead of the caller's.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The style sheet paths below begin with ../Resources and are resolved from the program's
    // folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"}));
    if (!QDir().mkpath(output))
        return 1;
    QTemporaryDir data;
    // The user data goes into a temporary directory that is removed when main returns, so a run
    // leaves no feed media behind and does not touch a real profile.
    g_dataRoot = data.path();
    SetUserDataRootSource(&DataRoot);
    CUser::GetInstance()->Init(QStringLiteral("sys-shot"), QStringLiteral("13900000000"),
                               QStringLiteral("tok"), 7);
    QuietServices services;
    FeedUiServices::setInstance(&services);

    int failed = 0;
    const CFeed text =
        Feed("30001", "13900000001", QString::fromUtf8("李娜"),
             QString::fromUtf8("今天天气真好，和 @刘洋<13900000003> 一起去爬山 [grin] www.example.com"), 600);
    const CFeed picture = PictureFeed();
    CFeed repost =
        Feed("30003", "13900000004", QString::fromUtf8("陈静"), QString::fromUtf8("太美了！[laugh]"), 120);
    repost.OwnPart().feedType = 2;
    // The repost refers to its source twice: by the source's feed ID and by a copy of the source's
    // own part, picture and all.
    repost.OwnPart().originFeedID = picture.GetOwnPart().GetFeedID();
    repost.OriginPart() = picture.GetOwnPart();
    {
        CatLogListWidget list;
        list.resize(330, 560);
        for (const CFeed& feed : {repost, picture, text}) {
            auto* item = new BroadcastItem;
            item->setFeed(feed);
            list.addItem(item, 0);
        }
        failed += Save(&list, output + "/feed-items.png") ? 0 : 1;
    }
    {
        BroadcastItem item;
        item.setFeed(repost);
        item.resize(320, 240);
        item.show();
        item.sl_Forward();
        // The view belongs to the item and is used for both pictures: sl_Forward opened it for the
        // first, and sl_Comment switches the same view for the second.
        KOVXU::ViewBrodcast* view = item.viewDlg();
        failed += Save(view, output + "/feed-detail-broadcast.png") ? 0 : 1;
        item.sl_Comment();
        // Plays the server's answer. The ID has to be that of the repost shown in the view. The
        // ages of 30, 300 and 4000 seconds give comments from half a minute, five minutes and a
        // little over an hour ago.
        emit CFeedMgr::GetInstance()->signalGetFeedCommentResponse(
            0, QStringLiteral("30003"),
            {Comment("13900000001", QString::fromUtf8("李娜"), QString::fromUtf8("真好看 [smile]"), 30),
             Comment("13900000005", QString::fromUtf8("王磊"),
                     QString::fromUtf8("下次叫上我 @陈静<13900000004>"), 300),
             Comment("13900000006", QString::fromUtf8("赵敏"), QString::fromUtf8("这是哪里？"), 4000)});
        failed += Save(view, output + "/feed-detail-comments.png") ? 0 : 1;
    }
    {
        services.picture = picture.GetOwnPart().GetFeedMediaFilePath();
        KOVXU::SendBrodcast window;
        window.resize(373, 640);
        // The one window serves all remaining pictures, so the empty state has to be taken before
        // the feeds are added.
        failed += Save(&window, output + "/broadcast-window-empty.png") ? 0 : 1;
        for (const CFeed& feed : {text, picture, repost})
            window.broadcastList()->AddFeedItem(feed);
        failed += Save(&window, output + "/broadcast-window-feeds.png") ? 0 : 1;

        const QString folder = data.path() + QStringLiteral("/clips/");
        QDir().mkpath(folder);
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. The voice and video clips only need to exist; the frame below is a
        // real JPEG.
        QFile(folder + QStringLiteral("voice.amr")).open(QIODevice::WriteOnly);
        QImage frame(160, 120, QImage::Format_RGB32);
        frame.fill(QColor("#6b8e5a"));
        frame.save(folder + QStringLiteral("frame.jpg"), "JPG");
        QFile(folder + QStringLiteral("clip.mp4")).open(QIODevice::WriteOnly);
        // Pairs each picture's name with the call that attaches its file, so the voice entry ends
        // up in broadcast-compose-voice.png. The lambdas capture window and folder by reference
        // and must not outlive this block.
        const struct
        {
            const char* name;
            std::function<void()> attach;
        } attachments[] = {
            {"picture", [&] { window.on_toolButtonPicture_clicked(); }},
            {"screenshot", [&] { window.on_toolButtonScreenCut_clicked(); }},
            {"voice",
             [&] { window.slotGetRecordedAudioFile(folder + QStringLiteral("voice.amr"), QString()); }},
            {"video",
             [&] {
                 window.slotSendRecordedVideoFile(folder + QStringLiteral("frame.jpg"),
                                                  folder + QStringLiteral("clip.mp4"));
             }},
        };
        for (const auto& a : attachments) {
            // Drops the attachment of the previous round, so each picture shows one kind only. The
            // text is set again as well, which leaves the attachment as the only intended
            // difference between the four pictures.
            window.slot_deleteFile();
            window.form()->textEdit->setMsgText(
                QString::fromUtf8("周末一起去爬山吧 [smile] @刘洋<13900000003> "));
            a.attach();
            failed +=
                Save(&window, output + QStringLiteral("/broadcast-compose-%1.png").arg(QLatin1String(a.name)))
                    ? 0
                    : 1;
        }
    }
    // services is a local of main, so the pointer to it is withdrawn before the object is
    // destroyed.
    FeedUiServices::setInstance(nullptr);
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
