// The chat window's file transfers over scripted services and the file page's rows: the row
// numbers and texts, safe received names, the checks before an offer, five offers under way with a
// queue, the answer and close codes, resume records, numbered names and the checked rename, the
// save dialog meeting a close notice, and the network loss.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Chat/FileTsWidget.h"
#include "client/UI/Chat/KovChatDlg.h"
#include "tests/client/UI/Chat/ChatTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <memory>

using KOVXU::FileTsItem;
using KOVXU::FileTsWidget;
using KOVXU::KovChatDlg;
namespace ft = KOVXU::filetransfer;

namespace {

// The expected texts are narrow literals holding UTF-8 bytes. Read as Latin-1, each byte of a
// Chinese character would become a character of its own and no comparison would match.
QString FtU(const char* text)
{
    return QString::fromUtf8(text);
}

// Puts straight quotes around the text. Other notices use curly quotes, which their tests write
// out, and the comparisons are exact, so the two kinds cannot be swapped.
QString FtDq(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Opening for writing truncates, so a second call for the same path replaces the content; 0 bytes
// gives an empty file. The file closes on return, so its size on disk is settled when the caller
// goes on.
bool FtWrite(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray(static_cast<int>(bytes), 'x'));
    return true;
}

MessageFileInvite FtInvite(const QString& id, const QString& name,
                           const QString& size = QStringLiteral("1000"))
{
    MessageFileInvite invite;
    invite.m_strSessionId = id;
    invite.m_strFileName = name;
    invite.m_strFileSize = size;
    // The resume records in a later test carry this same date and the default size, because both
    // take part in the match. Change them together.
    invite.m_strFileDate = QStringLiteral("2026-12-01 10:00:00");
    invite.m_strFileHash = QStringLiteral("hash");
    invite.m_strFrom = QStringLiteral("bob@im.test/pc");
    return invite;
}

// Code "0" reports a finished transfer; the other codes used in these tests report an end without
// success.
MessageCloseFileTransNotify FtClosed(const QString& id, const QString& code)
{
    MessageCloseFileTransNotify notify;
    notify.m_strSessionId = id;
    notify.m_strStatusCode = code;
    return notify;
}

}  // namespace

// ---- The row's numbers and names ----------------------------------------------------------------

TEST(FileTransferRowTexts, SizesTimesAndSpeed)
{
    // Units are cut, not rounded: 1572864 bytes are 1.5 MB and show as "1MB", and 1048575 bytes,
    // one short of a megabyte, still show as "1023KB".
    const struct
    {
        quint32 size;
        const char* text;
    } sizes[] = {{1023, "1023B"}, {1048575, "1023KB"}, {1048576, "1MB"}, {1572864, "1MB"}, {0, "0B"}};
    for (const auto& c : sizes)
        EXPECT_EQ(ft::SizeText(c.size), FtU(c.text)) << c.size;
    // Parts that are zero are left out: 3605 seconds is one hour and 5 seconds with no minutes
    // between, and 0 gives an empty text.
    const struct
    {
        quint32 seconds;
        const char* text;
    } times[] = {{3605, "1小时5秒"}, {3600, "1小时"}, {59, "59秒"}, {0, ""}, {3661, "1小时1分1秒"}};
    for (const auto& c : times)
        EXPECT_EQ(ft::RemainingText(c.seconds), FtU(c.text)) << c.seconds;
    EXPECT_EQ(ft::TransferredText(1048575), FtU("1023KB"));
    EXPECT_EQ(ft::TransferredText(3 * 1048576), FtU("3MB"));
    // Zero elapsed seconds count as one, and the result does not drop below 1, so it can serve as
    // a divisor. 10240 bytes are 10 KB: 10 KB/s in the first second, 5 over two.
    EXPECT_EQ(ft::SpeedKps(0, 0), 1u);
    EXPECT_EQ(ft::SpeedKps(10240, 0), 10u);
    EXPECT_EQ(ft::SpeedKps(10240, 2), 5u);
    // A total of 0 gives 0 instead of a division by zero. 999 of 1000 is cut to 99, so the bar
    // does not look full before the last byte.
    EXPECT_EQ(ft::Percent(500, 0), 0);
    EXPECT_EQ(ft::Percent(999, 1000), 99);
    // 10240 bytes still to come at 1 KB/s take 10 seconds.
    EXPECT_EQ(ft::RemainingSeconds(10240, 0, 1), 10u);
}

TEST(FileTransferRowTexts, ReceivedNamesStayOneSafeNameAndExecutablesAreRenamed)
{
    // Only the part after the last slash or backslash survives, without leading dots, and a name
    // with nothing left becomes "file". Some literals are split because a hex escape takes in all
    // hex digits that follow: "\x85b" would be read as one escape, not as a byte and the letter b.
    const struct
    {
        const char* offered;
        const char* safe;
    } names[] = {{"report.doc", "report.doc"},
                 {"../../.bashrc", "bashrc"},
                 {"/etc/passwd", "passwd"},
                 {"a\\b\\c.txt", "c.txt"},
                 {"..", "file"},
                 {"", "file"},
                 {"x\ty\x01.txt", "xy.txt"},
                 // C1 controls and separators become blanks, format characters go.
                 {"a\xC2\x85"
                  "b\xC2\x9B"
                  "c\xE2\x80\xA8"
                  "d\xE2\x80\xA9"
                  "e.txt",
                  "a b c d e.txt"},
                 {"left\xE2\x80\xAE"
                  "evil\xE2\x80\x8B"
                  ".txt\xE2\x81\xA6",
                  "leftevil.txt"},
                 {"dir/", "file"}};
    for (const auto& c : names)
        EXPECT_EQ(ft::SafeFileName(FtU(c.offered)), FtU(c.safe)) << c.offered;

    // Names too long for the disk are shortened in the stem, keeping the extension and whole
    // characters; the partial file of the longest shortened, renamed name can be made.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Four bytes in UTF-8 and two QChars in UTF-16, so a cut by either unit could land in the
    // middle of it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The expected stems work out to a limit of 240 bytes, not characters. 236 letters and ".pdf"
    // make 240; 78 characters of 3 bytes and ".exe" make 238, as one more would pass 240; 100
    // letters and 35 emoji of 4 bytes make 240. In the last row the 40 letters after the dot are
    // too long to be kept as an extension, so the name is simply cut.
    struct Long
    {
        QString offered, stem, suffix;
    } longNames[] = {
        {QString(300, QLatin1Char('a')) + ".pdf", QString(236, QLatin1Char('a')), ".pdf"},
        {QString(200, QChar(0x4E2D)) + ".exe", QString(78, QChar(0x4E2D)), ".exe"},
        {QString(100, QLatin1Char('b')) + emoji.repeated(60),
         QString(100, QLatin1Char('b')) + emoji.repeated(35), ""},
        {QString(250, QLatin1Char('c')) + "." + QString(40, QLatin1Char('x')), QString(240, QLatin1Char('c')),
         ""},
    };
    for (const Long& c : longNames) {
        const QString safe = ft::SafeFileName(c.offered);
        EXPECT_EQ(safe, c.stem + c.suffix) << c.offered.size();
        EXPECT_LE(safe.toUtf8().size(), ft::kMaxSafeNameBytes);
        // The two suffixes come on top of the shortened name. For the ".exe" row that is 238 + 10
        // + 4 = 252 bytes, still within the 255 that common file systems allow for one name.
        QFile partial(folder.filePath(ft::GuardExecutable(safe) + ".tmp"));
        EXPECT_TRUE(partial.open(QIODevice::WriteOnly)) << partial.errorString().toStdString();
        partial.remove();
    }
    // The match ignores case and looks at the last extension only, so "notes.exe.txt" keeps its
    // name.
    EXPECT_EQ(ft::GuardExecutable(QStringLiteral("setup.exe")), FtU("setup.exe.重命名"));
    EXPECT_EQ(ft::GuardExecutable(QStringLiteral("SETUP.EXE")), FtU("SETUP.EXE.重命名"));
    EXPECT_EQ(ft::GuardExecutable(QStringLiteral("a.Lnk")), FtU("a.Lnk.重命名"));
    EXPECT_EQ(ft::GuardExecutable(QStringLiteral("notes.exe.txt")), FtU("notes.exe.txt"));
    // The separator added follows the style the path already uses, and a path that ends in one
    // gets no second.
    EXPECT_EQ(ft::WithSeparator(QStringLiteral("C:\\Recv")), QStringLiteral("C:\\Recv\\"));
    EXPECT_EQ(ft::WithSeparator(QStringLiteral("/home/u/recv")), QStringLiteral("/home/u/recv/"));
    EXPECT_EQ(ft::WithSeparator(QStringLiteral("/home/u/recv/")), QStringLiteral("/home/u/recv/"));
    // Both the folder and the trailing ".tmp" go, which turns a partial file's path back into the
    // name to show.
    EXPECT_EQ(FileTsItem::getFileName(QStringLiteral("/tmp/in/report.doc.tmp")),
              QStringLiteral("report.doc"));
}

// ---- The window ---------------------------------------------------------------------------------

class FileTransferTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // The fake answers the two status questions from separate maps, so both are set. With
        // status 7 and the default client type 0 the peer can be sent files; the refusal test
        // changes these values.
        services.summaryStatus.insert(QStringLiteral("bob"), 7);
        services.presence.insert(QStringLiteral("bob"), 7);
        files = dir.filePath(QStringLiteral("files"));
        QDir().mkpath(files);
        // Only the path is set. The folder is not made here, because the accept test expects it to
        // exist after a click on accept.
        services.receiveFolder = dir.filePath(QStringLiteral("recv"));
        window = new KovChatDlg(nullptr);
        window->setTitleData(
            {QStringLiteral("bob"), QString(), QStringLiteral("Bob"), QStringLiteral("sign")});
        // The spy is in place before the window is shown, so a page that finishes loading early is
        // still counted by the wait below.
        QSignalSpy loaded(window->msgWidget, &KOVXU::MsgChatWidget::signalLoadFinished);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(mireltest::WaitFor([&] { return loaded.count() > 0; }));
        // Notices are held back while the window is not active, so without this step Shows() would
        // miss texts in most tests.
        Activate();
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, so its destructor can still use
        // what the fixture provides. A window that is already gone leaves the QPointer null, and
        // deleting null does nothing.
        delete window.data();
        ChatFixture::TearDown();
    }
    void Activate()
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // Activation may arrive later through the event loop, hence the wait. A failed ASSERT in a
        // helper leaves only the helper: in SetUp it still keeps the test body from running, but a
        // test that calls Activate() itself goes on.
        ASSERT_TRUE(mireltest::WaitFor([&] { return window->isActiveWindow(); }));
    }
    // Another window of the program, made the active one; null when it did not become so.
    std::unique_ptr<QWidget> WindowInFront()
    {
        // The caller owns the window and has to keep it for as long as the chat window should stay
        // inactive.
        auto other = std::make_unique<QWidget>();
        other->show();
        if (!QTest::qWaitForWindowExposed(other.get()))
            return nullptr;
        other->activateWindow();
        QApplication::setActiveWindow(other.get());
        if (!mireltest::WaitFor([&] { return !window->isActiveWindow(); }))
            return nullptr;
        return other;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Calling it
    // again with the same name and size gives the same path and content, so a test may call it
    // just to name the path.
    QString File(const QString& name, qint64 bytes = 10)
    {
        const QString path = files + QLatin1Char('/') + name;
        EXPECT_TRUE(FtWrite(path, bytes));
        return path;
    }
    // The page's text holds the notice (markup characters as the page writes them).
    bool Shows(const QString& text)
    {
        QString html = text;
        // The ampersand has to be replaced first. Done last, it would also hit the ones just
        // written, and "<" would end up as "&amp;lt;".
        html.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        return Html(window->msgWidget->msgListWidget).contains(html);
    }
    FileTsWidget* panel() const { return window->fileTsTab; }

    QString files;
    // Becomes null if the window is deleted elsewhere, so TearDown cannot delete it twice.
    QPointer<KovChatDlg> window;
};

TEST_F(FileTransferTest, CanSendFileRefusesInOrderWithItsTexts)
{
    // The rows break several rules at once to fix their order. The first is both offline and
    // facing the secretary, and the own status wins; in the second the secretary wins over the
    // peer's status 8. All rows have client type 1, yet its text appears only in the last, where
    // the status itself is acceptable.
    const struct
    {
        int myStatus;
        const char* peer;
        int summary;
        int client;
        const char* text;
    } cases[] = {
        {8, "10000", 7, 1, "您已经处于离线状态，暂时无法发送文件，请上线后再次尝试！"},
        {1, "10000", 8, 1, "请不要向小秘书发送文件哟！"},
        {1, "bob", 6, 1, "对方已经处于离线状态，暂时无法发送文件！"},
        {1, "bob", 8, 1, "对方已经处于离线状态，暂时无法发送文件！"},
        {1, "bob", 10, 1, "对方处于短信在线状态，无法发送文件！"},
        {1, "bob", 7, 1, "对方使用手机登录，无法发送文件！"},
    };
    for (const auto& c : cases) {
        services.myStatus = c.myStatus;
        // Changes the peer of the same window, so one window serves all the rows.
        window->setTitleData({FtU(c.peer), QString(), QStringLiteral("Peer"), QString()});
        services.summaryStatus[FtU(c.peer)] = c.summary;
        services.clientType[FtU(c.peer)] = c.client;
        EXPECT_FALSE(window->CanSendFile()) << c.text;
        EXPECT_TRUE(Shows(FtU(c.text))) << c.text;
    }
    // Only the client type differs from the last refused row, so it alone decided that refusal.
    services.clientType[QStringLiteral("bob")] = 0;
    EXPECT_TRUE(window->CanSendFile());
    // CanSendFile only checks and shows notices; asking it sends nothing.
    EXPECT_TRUE(services.offers.isEmpty());
}

TEST_F(FileTransferTest, EmptyTooLargeAndAlreadyOfferedFilesAreNotSent)
{
    window->onFileTsFileSelected(File(QStringLiteral("empty.txt"), 0));
    // The empty file is refused by a notice in the page, the oversized one below by a box, which
    // is why one check reads the page and the other the recorded tips.
    EXPECT_TRUE(Shows(FtDq(QStringLiteral("empty.txt")) + FtU("为空文件，无法发送，请您重新选择文件。")));
    services.maxFileMb = 1;
    window->onFileTsFileSelected(File(QStringLiteral("big.bin"), 2 * 1048576));
    ASSERT_EQ(services.tips.size(), 1);
    EXPECT_EQ(services.tips.first(),
              FtU("您选择的文件太大，超过限制！选择文件不能超过") + FtDq(QStringLiteral("1MB")));
    EXPECT_TRUE(services.offers.isEmpty());

    services.maxFileMb = 100;
    const QString path = File(QStringLiteral("a.txt"));
    window->onFileTsFileSelected(path);
    window->onFileTsFileSelected(path);
    // The second selection of the same path neither sends an offer nor adds a row. The notice
    // about it names the full path, not only the file name.
    EXPECT_EQ(services.offers, QStringList{path});
    EXPECT_TRUE(Shows(FtU("文件“") + path + FtU("”正在发送，不能重复发送。")));
    EXPECT_EQ(panel()->itemCount(), 1);
    // The first session id is "s1" because the two refused files never reached SendFileOffer,
    // which does the counting.
    EXPECT_EQ(services.ftSessions.value(QStringLiteral("s1")), QStringLiteral("bob"));
}

TEST_F(FileTransferTest, FiveOffersRunTheSixthQueuesAndStartsWhenOneEnds)
{
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << File(QStringLiteral("f%1.txt").arg(i));
    window->slotfileTransferRequested(paths);
    // The first five go out at once. The sixth waits in the queue but already has its row, so
    // there are six rows for five offers.
    EXPECT_EQ(services.offers.size(), 5);
    EXPECT_EQ(window->runningOffers(), 5);
    EXPECT_EQ(window->queuedOffers(), 1);
    EXPECT_EQ(panel()->itemCount(), 6);
    // A queued offer has no session id yet, so its row stands under a key of its own. The newest
    // row has the last key.
    const QString queuedKey = panel()->keys().last();
    EXPECT_EQ(panel()->item(queuedKey)->sendFileInfoLabel->text(), FtU("排队中......"));

    // The success of one offer frees its place, and the waiting one starts within the same call:
    // the offers sent go to 6 while the running ones stay at 5.
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("s2"), QStringLiteral("0")));
    EXPECT_TRUE(Shows(FtU("成功发送文件") + FtDq(QStringLiteral("f2.txt")) + QLatin1Char('.')));
    EXPECT_EQ(services.offers.size(), 6);
    EXPECT_EQ(services.offers.last(), paths.last());
    EXPECT_EQ(window->runningOffers(), 5);
    EXPECT_EQ(window->queuedOffers(), 0);
    // Once the offer has a session, the row under the queue key is gone and one under "s6", the
    // sixth id given out, stands in its place.
    EXPECT_EQ(panel()->item(queuedKey), nullptr);
    EXPECT_NE(panel()->item(QStringLiteral("s6")), nullptr);

    // A queued offer that is cancelled sends nothing.
    window->onFileTsFileSelected(File(QStringLiteral("f7.txt")));
    // Five offers are running again, so this file is queued, and its row is the last.
    const QString key = panel()->keys().last();
    panel()->item(key)->sendCancelButton->click();
    // Without a session there is nothing to cancel at the services; taking the offer off the queue
    // is enough.
    EXPECT_TRUE(services.cancelled.isEmpty());
    EXPECT_EQ(window->queuedOffers(), 0);
}

TEST_F(FileTransferTest, FailedOffersShowTheirCodeAndKeepNoPlace)
{
    services.offerAnswer = QStringLiteral("1003");
    for (int i = 1; i <= 6; ++i)
        window->onFileTsFileSelected(File(QStringLiteral("f%1.txt").arg(i)));
    // All six go out although five is the limit, because each refused offer gives its place back
    // before the next file is selected. A place kept after a refusal would stop the sixth.
    EXPECT_EQ(services.offers.size(), 6);
    EXPECT_EQ(window->runningOffers(), 0);
    EXPECT_EQ(window->queuedOffers(), 0);
    EXPECT_EQ(panel()->itemCount(), 0);
    EXPECT_TRUE(Shows(FtU("文件传输请求失败，服务器响应超时。")));
}

TEST_F(FileTransferTest, OfferAnswerCodes)
{
    // An empty or unknown code falls back to the general text. The comparison is exact,
    // punctuation included: code 1209 has a straight comma before "streamhost" here, while the
    // close notice of the same number has a full-width one.
    const struct
    {
        const char* code;
        const char* text;
    } cases[] = {
        {"100", "文件传输请求失败，服务器未知错误。"},
        {"1001", "文件传输请求失败。"},
        {"1002", "文件传输请求失败。"},
        {"1003", "文件传输请求失败，服务器响应超时。"},
        {"1004", "文件传输请求失败，因网络等原因发送错误。"},
        {"1010", "文件传输请求失败，网络异常。"},
        {"1101", "文件传输请求失败，鉴权失败。"},
        {"1102", "文件传输请求失败，帐号冲突。"},
        {"1103", "文件传输请求失败。"},
        {"1104", "文件传输请求失败，用户未登陆。"},
        {"1201", "文件传输请求失败。"},
        {"1202", "文件传输请求失败,文件不存在。"},
        {"1203", "文件传输请求失败,该文档或文件正在使用中。"},
        {"1209", "文件传输请求失败，服务器异常,streamhost为空。"},
        {"", "文件传输请求失败。"},
        {"4242", "文件传输请求失败。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KovChatDlg::OfferAnswerText(FtU(c.code)), FtU(c.text)) << c.code;
}

TEST_F(FileTransferTest, CloseCodesOfOffersAndReceives)
{
    // kind: 0 a receive that was accepted, 1 an offer.
    const struct
    {
        const char* code;
        int kind;
        // The %1 stands for the full path of the offered file. Receives show the bare name and
        // have it written out.
        const char* text;
        bool recorded;
    } cases[] = {
        {"1206", 0, "您拒绝接收\"a.txt\"，文件传输失败。", false},
        {"1206", 1, "对方拒绝接收\"%1\"，文件发送失败。", true},
        {"1204", 1, "%1传输失败", false},
        {"1204", 0, "接收文件“a.txt”失败，磁盘空间不足。", false},
        {"1205", 0, "对方取消了文件:\"a.txt\"的传送，文件传输失败。", true},
        {"1216", 1, "对方中断了\"%1\"的传送。", true},
        {"1209", 0, "文件传输请求失败，服务器异常，streamhost为空。", false},
        {"1207", 0, "文件传输请求失败，文件的保存路径为空。", false},
        {"1208", 0, "文件传输请求失败，传入的续传点值超过文件大小范围。", false},
        {"1101", 1, "文件传输请求失败，鉴权失败。", false},
        {"5000", 0, "传输文件\"a.txt\"失败，服务器异常。", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("r%1").arg(++n);
        QString name = QStringLiteral("a.txt");
        QString closeId = id;
        if (c.kind == 0) {
            window->appendFileTSWidget(FtInvite(id, name));
            // The receive is accepted first, so the close meets a transfer under way and not an
            // unanswered invitation.
            window->slotAcceptFile(id, services.receiveFolder + QStringLiteral("/a.txt"), 0);
        } else {
            name = File(QStringLiteral("o%1.txt").arg(n));
            window->onFileTsFileSelected(name);
            // The fake numbers sessions by the offers made so far, so right after the call this is
            // the id of the newest one.
            closeId = QStringLiteral("s%1").arg(services.offers.size());
        }
        // Counted after the transfer has been set up, so the comparison below sees only what the
        // close itself saved.
        const int notices = services.notices.size();
        services.cancelled.clear();
        window->RecvFtCloseNotify(FtClosed(closeId, FtU(c.code)));
        const QString text = FtU(c.text).replace(QStringLiteral("%1"), name);
        EXPECT_TRUE(Shows(text)) << c.code << " " << c.kind;
        EXPECT_EQ(services.notices.size() > notices, c.recorded) << c.code << " " << c.kind;
        // Whatever the code, both the row and the remembered name have to go.
        EXPECT_EQ(panel()->item(closeId), nullptr) << c.code;
        EXPECT_FALSE(window->ftNames().contains(closeId)) << c.code;
        // When the disk is full on the receiving side, the window itself has to cancel the
        // transfer at the services; the list was cleared above, so the entry comes from this
        // close.
        if (QLatin1String(c.code) == QLatin1String("1204") && c.kind == 0) {
            EXPECT_EQ(services.cancelled, QStringList{closeId});
        }
    }
    // A close with an unknown session removes nothing else.
    const auto names = window->ftNames();
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("nobody"), QStringLiteral("1206")));
    EXPECT_EQ(window->ftNames(), names);
}

TEST_F(FileTransferTest, NoticesHeldWhileInactiveShowAtTheNextShowInOrder)
{
    const QString path = File(QStringLiteral("held.txt"));
    window->onFileTsFileSelected(path);
    // This close arrives while the window is active and is shown at once, so it must not turn up
    // in the held list checked below.
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("s1"), QStringLiteral("1216")));
    window->onFileTsFileSelected(File(QStringLiteral("held2.txt")));
    const std::unique_ptr<QWidget> other = WindowInFront();
    ASSERT_TRUE(other);
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("s2"), QStringLiteral("0")));
    const QString text = FtU("成功发送文件") + FtDq(QStringLiteral("held2.txt")) + QLatin1Char('.');
    // A finished offer is named by its bare file name, while the refused and interrupted ones show
    // the full path.
    EXPECT_EQ(window->heldFtMessages(), QStringList{text});
    EXPECT_FALSE(Shows(text));
    other->hide();
    // Hiding and showing again triggers the release. The checks follow without a wait, so the
    // notices have to come out within show() itself.
    window->hide();
    window->show();
    EXPECT_TRUE(window->heldFtMessages().isEmpty());
    EXPECT_TRUE(Shows(text));
}

TEST_F(FileTransferTest, NoticesHeldBehindAnotherWindowShowOnceTheWindowComesToTheFront)
{
    const std::unique_ptr<QWidget> other = WindowInFront();
    ASSERT_TRUE(other);
    // An inactive window still sends its offers; only the notices wait.
    window->onFileTsFileSelected(File(QStringLiteral("refused.txt")));
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("s1"), QStringLiteral("1206")));
    const QString text =
        FtU("对方拒绝接收") + FtDq(File(QStringLiteral("refused.txt"))) + FtU("，文件发送失败。");
    EXPECT_EQ(window->heldFtMessages(), QStringList{text});
    EXPECT_FALSE(Shows(text));
    // Still open, never hidden: a click on it makes it the active window.
    Activate();
    // The held notices may be released only when the activation is handled in the event loop, so
    // this waits, unlike the test with hide and show.
    EXPECT_TRUE(mireltest::WaitFor([&] { return window->heldFtMessages().isEmpty(); }));
    EXPECT_TRUE(Shows(text));
}

// The user's own cancel tells a receive from an offer, in the view and in the history.
TEST_F(FileTransferTest, TheOwnCancelTellsAReceiveFromAnOffer)
{
    // The offer's notice shows this full path, the receive's only the name from the invitation.
    const QString offered = File(QStringLiteral("mine.txt"));
    window->onFileTsFileSelected(offered);
    window->appendFileTSWidget(FtInvite(QStringLiteral("r1"), QStringLiteral("theirs.txt")));
    window->slotAcceptFile(QStringLiteral("r1"), services.receiveFolder + QStringLiteral("/theirs.txt"), 0);
    const struct
    {
        QString key, text;
    } cases[] = {
        {QStringLiteral("r1"),
         FtU("您取消了文件") + FtDq(QStringLiteral("theirs.txt")) + FtU("的传输，文件传输失败！")},
        {QStringLiteral("s1"), FtU("您取消了“") + offered + FtU("”的发送，文件传输失败。")},
    };
    for (const auto& c : cases) {
        // The same slot takes both kinds of session id, so the window itself has to know which
        // side of the transfer it is on.
        window->slotCancelFile(c.key);
        EXPECT_TRUE(Shows(c.text)) << c.key.toStdString();
        ASSERT_FALSE(services.notices.isEmpty());
        EXPECT_EQ(services.notices.last().last(), c.text) << c.key.toStdString();
    }
    // A receive must not also be reported with the wording for offers.
    EXPECT_FALSE(Shows(FtU("您取消了“theirs.txt”的发送")));
    // Each transfer is cancelled once at the services, in the order of the calls.
    EXPECT_EQ(services.cancelled, (QStringList{QStringLiteral("r1"), QStringLiteral("s1")}));
}

TEST_F(FileTransferTest, AcceptReceivesOneSafeNameInsideTheFolderWithAResumeRecord)
{
    window->appendFileTSWidget(FtInvite(QStringLiteral("i1"), QStringLiteral("../../evil.exe")));
    FileTsItem* row = panel()->item(QStringLiteral("i1"));
    ASSERT_NE(row, nullptr);
    // Before the transfer is accepted this button refuses it, and its text says so. The button for
    // continuing stays hidden because no resume record matches.
    EXPECT_EQ(row->bt_cancel->text(), FtU("拒绝"));
    EXPECT_TRUE(row->bt_continuetrans->isHidden());
    row->bt_accept->click();
    const QString folder = services.receiveFolder + QLatin1Char('/');
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_EQ(services.accepted.size(), 1);
    // The offered name loses its folders, gets the suffix for executables and then ".tmp" for the
    // unfinished file. The offset "0" asks for the whole file.
    EXPECT_EQ(services.accepted[0],
              (QStringList{QStringLiteral("i1"), folder + FtU("evil.exe.重命名.tmp"), QStringLiteral("0")}));
    ASSERT_EQ(services.transports.size(), 1);
    // The record keeps the offered name unchanged, because a later invitation is matched against
    // that one. The name used on disk is stored beside it.
    EXPECT_EQ(services.transports[0].sendName, QStringLiteral("../../evil.exe"));
    EXPECT_EQ(services.transports[0].localName, FtU("evil.exe.重命名.tmp"));
    EXPECT_EQ(services.transports[0].recvFileSize, QStringLiteral("0"));

    // Cancel before accepting rejects; after accepting it cancels.
    window->appendFileTSWidget(FtInvite(QStringLiteral("i2"), QStringLiteral("b.txt")));
    // The same button rejects here and cancels for "i1" below; what differs is whether the
    // transfer was accepted before.
    panel()->item(QStringLiteral("i2"))->bt_cancel->click();
    EXPECT_EQ(services.rejected, QStringList{QStringLiteral("i2")});
    EXPECT_TRUE(Shows(FtU("您拒绝接收“b.txt”，文件传输失败。")));
    panel()->item(QStringLiteral("i1"))->bt_cancel->click();
    EXPECT_EQ(services.cancelled, QStringList{QStringLiteral("i1")});
}

TEST_F(FileTransferTest, ResumeRecordsMatchByNameSizeDateAndStaleOnesAreDeleted)
{
    // The size matters: these 100 bytes are the offset at which the transfer is expected to
    // continue.
    const QString partial = File(QStringLiteral("movie.avi.tmp"), 100);
    FileTransportRecord stale;
    stale.friendUserID = QStringLiteral("bob");
    stale.sendName = QStringLiteral("movie.avi");
    stale.fileSize = QStringLiteral("1000");
    stale.fileDate = QStringLiteral("2026-12-01 10:00:00");
    // No file is made at this path, which is what makes the record stale.
    stale.localPath = files + QStringLiteral("/gone.avi.tmp");
    FileTransportRecord otherDate = stale;
    // Name and size match but the date does not, so this record belongs to a different file: it is
    // neither used nor deleted, although its partial file exists.
    otherDate.fileDate = QStringLiteral("2025-01-01 00:00:00");
    otherDate.localPath = File(QStringLiteral("old.avi.tmp"), 50);
    FileTransportRecord live = stale;
    live.localPath = partial;
    // The stale record comes first, so a search that gave up at the first match would miss the
    // live one.
    services.transports = {stale, otherDate, live};

    window->appendFileTSWidget(FtInvite(QStringLiteral("i1"), QStringLiteral("movie.avi")));
    // The stale record is deleted when the invitation arrives, which moves the one with the other
    // date to the front.
    EXPECT_EQ(services.transports.size(), 2);
    EXPECT_EQ(services.transports[0].fileDate, otherDate.fileDate);
    FileTsItem* row = panel()->item(QStringLiteral("i1"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bt_accept->text(), FtU("重传"));
    EXPECT_FALSE(row->bt_continuetrans->isHidden());
    EXPECT_EQ(row->fileNameLabel->text(), QStringLiteral("movie.avi"));
    row->bt_continuetrans->click();
    ASSERT_EQ(services.accepted.size(), 1);
    // The offset is the size of the partial file on disk; the record's own count of received bytes
    // was never set here.
    EXPECT_EQ(services.accepted[0], (QStringList{QStringLiteral("i1"), partial, QStringLiteral("100")}));
    // A resume writes no second record.
    EXPECT_EQ(services.transports.size(), 2);

    // Without its partial file the record is dropped and a plain row comes.
    QFile::remove(partial);
    window->appendFileTSWidget(FtInvite(QStringLiteral("i2"), QStringLiteral("movie.avi")));
    // Only the record with the other date is left.
    EXPECT_EQ(services.transports.size(), 1);
    EXPECT_EQ(panel()->item(QStringLiteral("i2"))->bt_accept->text(), FtU("接收"));
}

TEST_F(FileTransferTest, AReceiveThatEndsWithoutBytesLeavesNoPartialFileOneWithBytesStaysToResume)
{
    // The component creates the partial file at the accept; what arrived before the end stays in
    // it. The ends: the peer's cancel, a server failure, a cut, the own cancel.
    const struct
    {
        const char* code;  // empty: the own cancel
        qint64 bytes;
        bool kept;
    } cases[] = {
        {"1205", 0, false}, {"5000", 0, false},  {"1216", 0, false},
        {"", 0, false},     {"1216", 300, true}, {"", 300, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("e%1").arg(++n);
        const QString name = QStringLiteral("part%1.bin").arg(n);
        window->appendFileTSWidget(FtInvite(id, name));
        window->slotAcceptFile(id, services.receiveFolder + QLatin1Char('/') + name, 0);
        ASSERT_EQ(services.accepted.size(), n);
        // The second entry is the path handed to the services, with the ".tmp" that the window
        // added.
        const QString partial = services.accepted.last().at(1);
        QDir().mkpath(services.receiveFolder);
        // The fake only records the accept and creates nothing, so the test writes the partial
        // file itself.
        ASSERT_TRUE(FtWrite(partial, c.bytes));
        // Counted after the accept, so this transfer's own record is included.
        const int records = services.transports.size();
        // An empty code starts with the terminating zero and so takes the branch of the own
        // cancel.
        if (*c.code)
            window->RecvFtCloseNotify(FtClosed(id, FtU(c.code)));
        else
            window->slotCancelFile(id);
        EXPECT_EQ(QFile::exists(partial), c.kept) << c.code << " " << c.bytes;
        // Partial file and record go or stay together; a record without its file would offer a
        // resume that cannot happen.
        EXPECT_EQ(services.transports.size(), c.kept ? records : records - 1) << c.code << " " << c.bytes;
    }
}

TEST_F(FileTransferTest, NumberedNamesAndTheCheckedRenameOfAFinishedReceive)
{
    const QString folder = services.receiveFolder;
    QDir().mkpath(folder);
    // A free name comes back unchanged.
    EXPECT_EQ(KovChatDlg::GetFileName(folder + QStringLiteral("/new.doc")),
              folder + QStringLiteral("/new.doc"));
    ASSERT_TRUE(FtWrite(folder + QStringLiteral("/report.doc"), 1));
    ASSERT_TRUE(FtWrite(folder + QStringLiteral("/README"), 1));
    // The number goes before the extension, or to the end when there is none, as for README below.
    EXPECT_EQ(KovChatDlg::GetFileName(folder + QStringLiteral("/report.doc")),
              folder + QStringLiteral("/report(1).doc"));
    EXPECT_EQ(KovChatDlg::GetFileName(folder + QStringLiteral("/README")),
              folder + QStringLiteral("/README(1)"));

    window->appendFileTSWidget(FtInvite(QStringLiteral("i1"), QStringLiteral("report.doc")));
    panel()->item(QStringLiteral("i1"))->bt_accept->click();
    ASSERT_EQ(services.accepted.size(), 1);
    const QString tmp = folder + QStringLiteral("/report(1).doc.tmp");
    // report.doc is taken, so the number is chosen at the accept, before any byte arrives.
    EXPECT_EQ(services.accepted[0][1], tmp);
    // Exactly the size the invitation gives, so the partial file counts as complete.
    ASSERT_TRUE(FtWrite(tmp, 1000));
    // Meanwhile another file took the finished name: the receive gets the next number.
    ASSERT_TRUE(FtWrite(folder + QStringLiteral("/report(1).doc"), 1));
    window->RecvFtCloseNotify(FtClosed(QStringLiteral("i1"), QStringLiteral("0")));
    // The name chosen at the accept is numbered again, which is why this is "report(1)(1)" and not
    // "report(2)".
    const QString finished = folder + QStringLiteral("/report(1)(1).doc");
    EXPECT_TRUE(QFile::exists(finished));
    EXPECT_FALSE(QFile::exists(tmp));
    ASSERT_FALSE(services.notices.isEmpty());
    // The notice gives the name as offered together with the path where the file really ended up.
    EXPECT_EQ(services.notices.last()[1], FtU("成功接收文件:") + FtDq(QStringLiteral("report.doc")) +
                                              FtU("，存储路径：") + FtDq(finished) + QLatin1Char('.'));
    // A finished receive needs no resume, so its record goes.
    EXPECT_TRUE(services.transports.isEmpty());
    EXPECT_EQ(panel()->itemCount(), 0);
    // The view's notice names the sender as the window does, not in a markup form of the name.
    const QString page = Html(window->msgWidget->msgListWidget);
    EXPECT_TRUE(page.contains(FtU("成功接收文件"))) << page.toStdString();
    EXPECT_TRUE(page.contains(FtU("（") + IsolatePeerText(QStringLiteral("Bob")) + QLatin1Char(' ')))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("&lt;p&gt;"))) << page.toStdString();
}

TEST_F(FileTransferTest, ACloseNoticeDuringTheSaveDialogRemovesTheRowAfterIt)
{
    // The folder part must not reach the dialog, which suggests only "b.txt".
    window->appendFileTSWidget(FtInvite(QStringLiteral("i1"), QStringLiteral("a/b.txt")));
    services.savePath = services.receiveFolder + QStringLiteral("/chosen.txt");
    // The callback runs inside the button's click handler, which is still waiting for the path.
    services.duringSaveDialog = [&] {
        window->RecvFtCloseNotify(FtClosed(QStringLiteral("i1"), QStringLiteral("1205")));
        // The row has to outlive the dialog, because its own button's handler has not returned
        // yet; deleting it here would leave the handler with a dead object.
        EXPECT_NE(panel()->item(QStringLiteral("i1")), nullptr);
    };
    panel()->item(QStringLiteral("i1"))->bt_savewithpath->click();
    EXPECT_EQ(services.saveDialogNames, QStringList{QStringLiteral("b.txt")});
    EXPECT_EQ(panel()->item(QStringLiteral("i1")), nullptr);
    // The dialog did return a path, but the transfer had ended meanwhile, so nothing may be
    // accepted.
    EXPECT_TRUE(services.accepted.isEmpty());

    // Without a close the chosen path is taken (and an existing file replaced after the question).
    services.duringSaveDialog = nullptr;
    ASSERT_TRUE(QDir().mkpath(services.receiveFolder));
    ASSERT_TRUE(FtWrite(services.savePath, 3));
    window->appendFileTSWidget(FtInvite(QStringLiteral("i2"), QStringLiteral("c.txt")));
    panel()->item(QStringLiteral("i2"))->bt_savewithpath->click();
    // The fake answers yes by default, so the chosen name is used as it is and gets no number.
    EXPECT_EQ(services.questions.last(), FtU("已存在文件，确定覆盖吗？"));
    ASSERT_EQ(services.accepted.size(), 1);
    EXPECT_EQ(services.accepted[0][1], services.savePath + QStringLiteral(".tmp"));
}

TEST_F(FileTransferTest, ProgressShowsEveryThirdReport)
{
    // 10240 bytes make the total exactly 10KB in the texts below.
    window->appendFileTSWidget(
        FtInvite(QStringLiteral("i1"), QStringLiteral("a.txt"), QStringLiteral("10240")));
    FileTsItem* row = panel()->item(QStringLiteral("i1"));
    MessageFileState state;
    state.m_strSessionId = QStringLiteral("i1");
    state.m_strBytes = QStringLiteral("0");
    window->RecvFtStateNotify(state);
    window->RecvFtStateNotify(state);
    // Two reports leave the row's starting text, with its small k, in place; the third writes the
    // capital K.
    EXPECT_EQ(row->labelspeedrecv->text(), FtU("0k/秒"));
    window->RecvFtStateNotify(state);
    EXPECT_EQ(row->progressBar->value(), 0);
    EXPECT_EQ(row->labelspeedrecv->text(), FtU("1K/秒"));
    // Nothing has moved: the speed shows its floor, and no remaining time is guessed from it.
    EXPECT_EQ(row->labelRemainTimerecv->text(), QString());
    EXPECT_EQ(row->labelfilesizerecv->text(), FtU("0KB/10KB"));
    // Progress means that the transfer is under way, so the button now cancels instead of
    // refusing.
    EXPECT_EQ(row->bt_cancel->text(), FtU("取消"));
    // Once bytes move, the remaining time is estimated from them.
    state.m_strBytes = QStringLiteral("5120");
    // Three reports, so that one of them is shown whatever the others do.
    for (int i = 0; i < 3; ++i)
        window->RecvFtStateNotify(state);
    // The value depends on the real time that has passed, so only its presence is checked.
    EXPECT_FALSE(row->labelRemainTimerecv->text().isEmpty());
    EXPECT_EQ(row->labelfilesizerecv->text(), FtU("5KB/10KB"));
    // A count that cannot be read must not change the row. Three reports again, so the unchanged
    // text cannot come from the ones that are skipped anyway.
    state.m_strBytes = QStringLiteral("not a number");
    for (int i = 0; i < 3; ++i)
        window->RecvFtStateNotify(state);
    EXPECT_EQ(row->labelfilesizerecv->text(), FtU("5KB/10KB"));
}

TEST_F(FileTransferTest, NetworkLossEndsEveryTransferOnce)
{
    window->onFileTsFileSelected(File(QStringLiteral("a.txt")));
    window->appendFileTSWidget(FtInvite(QStringLiteral("i1"), QStringLiteral("b.txt")));
    window->NetStatusChange(-1);
    // Both kinds are cancelled, each once; the receive comes first although the offer was made
    // earlier.
    EXPECT_EQ(services.cancelled, (QStringList{QStringLiteral("i1"), QStringLiteral("s1")}));
    EXPECT_EQ(panel()->itemCount(), 0);
    EXPECT_TRUE(window->ftNames().isEmpty());
    EXPECT_TRUE(Shows(FtU("网络连接中断，文件") + FtDq(QStringLiteral("b.txt")) + FtU("传输失败！")));
    EXPECT_TRUE(
        Shows(FtU("网络连接中断，文件") + FtDq(files + QStringLiteral("/a.txt")) + FtU("传输失败！")));
    // The offer's place is given back too; otherwise it would count against the limit of five
    // after the network returns.
    EXPECT_EQ(window->runningOffers(), 0);
}

TEST_F(FileTransferTest, OffersMadeWhileTheNetworkIsDownGoOutInOrderWhenItReturns)
{
    // 0 reports the network as down and 1, further below, as back.
    window->slot_RealNetStatus(0);
    const QString a = File(QStringLiteral("a.txt"));
    const QString b = File(QStringLiteral("b.txt"));
    window->onFileTsFileSelected(a);
    window->onFileTsFileSelected(b);
    EXPECT_TRUE(services.offers.isEmpty());
    // An offer that waits for the network holds none of the five places.
    EXPECT_EQ(window->runningOffers(), 0);
    window->slot_RealNetStatus(1);
    // Both go out within the call that reports the network as back, in the order they were
    // selected.
    EXPECT_EQ(services.offers, (QStringList{a, b}));
    EXPECT_EQ(window->runningOffers(), 2);
}
