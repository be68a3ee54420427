// mirel_send_screenshots: the history and notice panels and the short-message and send-to-many
// dialogs rendered offscreen with the style sheets, one PNG per window, beside the main screenshot
// program's pictures (scripts/screenshots runs both). A program of its own: these windows sit on
// the friend logic, which the main window's program does not link.
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"
#include "client/UI/Dialog/FSendDlg/FSendSelectMemberDlg.h"
#include "client/UI/Dialog/FSendDlg/MessageReceiverForm.h"
#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Dialog/FSendIToIDlg/FSendIToIDlg.h"
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"
#include "client/UI/Widget/MsgNoticeListWidget/MsgNoticeListWidget.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/GbkText.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A signed-in user with a real-name number, two free numbers and a few friends.
class ShotSendServices : public KOVXU::SendDialogServices
{
public:
    bool IsOffline() const override { return false; }
    QString UserId() const override { return QStringLiteral("lina"); }
    QString ShowName() const override { return QStringLiteral("李娜"); }
    QString PrimaryMobile() const override { return QStringLiteral("13800138000"); }
    QString HomeLocation() const override { return QStringLiteral("1"); }
    bool IsMyNumRNSection() const override { return true; }
    // Registration is dropped, so this object never notifies a window of a network change; a scene
    // has to set up the state it wants to show by itself.
    void RegisterNetListener(NetObserver*) override {}
    void UnregisterNetListener(NetObserver*) override {}
    // Takes a user ID or a bare number, and answers true for one of each. Of the recipients in
    // SendToManyShot, "bob" and 13900000001 are free while "chen" and 13812345678 are not, so
    // changing these two values changes which kinds of recipient the pictures cover.
    bool IsFreeSM(const QString& id) override
    {
        return id == QLatin1String("bob") || id == QLatin1String("13900000001");
    }
    QString FriendBoundToNumber(const QString&) override { return QString(); }
    QMap<QString, FriendSectionInfo> FriendSections() override
    {
        // QMap iterates in key order, so section "0" comes before "1", and the members come out by
        // user ID (bob, chen, ivy) whatever the order of the table below. The second section is
        // left without members, which gives the empty case too.
        QMap<QString, FriendSectionInfo> sections;
        FriendSectionInfo mine;
        mine.m_strName = QStringLiteral("我的好友");
        const char* names[][2] = {{"bob", "Bob"}, {"chen", "陈晨"}, {"ivy", "Ivy"}};
        for (const auto& n : names) {
            CFriendSummary f;
            f.m_strUserID = QString::fromLatin1(n[0]);
            f.m_strNickName = QString::fromUtf8(n[1]);
            // Relative to the program's own directory, which main makes current before any scene
            // runs.
            f.m_strFacePath = QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_3.png");
            mine.m_mapMembers.insert(f.m_strUserID, f);
        }
        FriendSectionInfo work;
        work.m_strName = QStringLiteral("同事");
        sections.insert(QStringLiteral("0"), mine);
        sections.insert(QStringLiteral("1"), work);
        return sections;
    }
};

// Call this before constructing a window that asks for these services. The object is a function
// static, so it outlives each window a scene returns, and repeated calls just install the same
// object again.
ShotSendServices& SendServices()
{
    static ShotSendServices services;
    KOVXU::SendDialogServices::Install(&services);
    return services;
}

// Runs the event loop until the view has loaded its page (at most two seconds).
void WaitForPage(KOVXU::MsgListWidget* view)
{
    bool loaded = false;
    QObject::connect(view, &KOVXU::MsgListWidget::signalLoadFinished, [&loaded] { loaded = true; });
    QElapsedTimer timer;
    timer.start();
    // Gives up silently after the limit, so the caller cannot tell a loaded page from a timeout. A
    // page that finished loading before the connect above is not noticed, and the full two seconds
    // pass. Each pass handles pending events for about 50 ms at most before the clock is checked
    // again.
    while (!loaded && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::unique_ptr<QWidget> HistoryPanelShot()
{
    auto panel = std::make_unique<KOVXU::MsgHistoryListWidget>();
    panel->resize(397, 410);
    KOVXU::MsgListWidget* view = panel->msgListWidget();
    view->clearView();
    const char* entries[][3] = {
        {"Bob", "2026-12-16 09:12:40", "早上好！今天下午三点开会 [微笑]"},
        {"李娜", "2026-12-16 09:13:05", "好的，我会准时到。会议室在 3 楼吗？"},
        {"Bob", "2026-12-16 09:15:22", "是的，3 楼东侧。资料在 http://example.com/agenda"},
    };
    int i = 0;
    for (const auto& e : entries) {
        // Escaping has to come first: toHtmlEscaped turns "&" into "&amp;", so an earlier "&nbsp;"
        // would show up as literal text. Here "在 3 楼" becomes "在&nbsp;3&nbsp;楼". The emotion codes
        // are replaced last, so whatever that step inserts is neither escaped nor has its spaces
        // changed.
        QString text = QString::fromUtf8(e[2]).toHtmlEscaped();
        text.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
        view->appendHistoryMessage(ReplaceEmotionCodes(text, true), QString::fromLatin1(e[1]),
                                   QString::fromUtf8(e[0]), true, QStringLiteral("h%1").arg(i++), true);
    }
    panel->form()->pageNumLabel->setText(QStringLiteral("4/4"));
    return panel;
}

std::unique_ptr<QWidget> NoticePanelShot()
{
    auto panel = std::make_unique<KOVXU::MsgNoticeListWidget>();
    panel->resize(397, 300);
    panel->resetView();
    panel->showBulletin(QStringLiteral("本群用于项目沟通，请勿发送广告。\n每周五 17:00 例会。"));
    return panel;
}

std::unique_ptr<QWidget> SendToManyShot()
{
    SendServices();
    auto* dialog = new KOVXU::FSendDlg();
    // The returned unique_ptr owns the dialog. With the attribute on, closing the window would
    // delete it as well, and the pointer would then delete it a second time.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    dialog->addReceiver(QStringLiteral("Bob"), QStringLiteral("bob"));
    dialog->addReceiver(QStringLiteral("陈晨"), QStringLiteral("chen"));
    // One paste carries three comma-separated entries: a number IsFreeSM accepts, one it rejects,
    // and a five-digit one. The clipboard must be filled before the paste call below.
    QApplication::clipboard()->setText(QStringLiteral("13900000001,13812345678,12345"));
    dialog->form()->scrollAreaWidgetContents->PasteFromClipBoard();
    dialog->form()->inputWidget->setMsgText(QStringLiteral("今晚七点老地方聚餐，收到请回复。"));
    return std::unique_ptr<QWidget>(dialog);
}

// The send-to-many window with a number typed key by key into the empty recipient box.
std::unique_ptr<QWidget> TypedNumberShot()
{
    SendServices();
    auto* dialog = new KOVXU::FSendDlg();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    QWidget* box = dialog->form()->scrollAreaWidgetContents;
    for (const QChar digit : QStringLiteral("13800001111")) {
        // Qt numbers Key_0 to Key_9 consecutively, so adding the digit's value gives its key: "8"
        // becomes Key_8. The character is passed as the event text too, for handlers that read
        // text() instead of the key code. sendEvent delivers synchronously, which is why the
        // events can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
        QApplication::sendEvent(box, &release);
    }
    return std::unique_ptr<QWidget>(dialog);
}

std::unique_ptr<QWidget> SendWarningShot()
{
    auto dialog = std::make_unique<KOVXU::KovWarningDlg>();
    dialog->setAccounts({QStringLiteral("12345"), QStringLiteral("010-8888")});
    return dialog;
}

std::unique_ptr<QWidget> OwnMobileShot()
{
    SendServices();
    auto* dialog = new KOVXU::FSendIToIDlg();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setSMSMode();
    // The same ID as UserId() returns, so the signed-in user is both the target of the dialog and
    // the sender of the message below.
    dialog->setTargetAccount(QStringLiteral("lina"));
    CMessage message;
    message.m_strMsgID = QStringLiteral("r1");
    message.m_strBody = QStringLiteral("到家了，手机快没电了");
    message.m_strTime = QStringLiteral("2026-12-17 18:02:11");
    message.m_fromMessagePartner = CMessagePartner(QStringLiteral("lina"), Partner_User);
    message.m_iMsgContentType = 1;
    dialog->setPendingMessages({message});
    // Shown here because the wait that follows runs the event loop on this window; the later
    // show() in main does nothing to a window already visible.
    dialog->show();
    WaitForPage(dialog->form()->MsgShowWidget);
    return std::unique_ptr<QWidget>(dialog);
}

std::unique_ptr<QWidget> GroupNoticeShot()
{
    auto dialog = std::make_unique<KOVXU::FSendNoticeDlg>();
    dialog->setGroupType(1);
    dialog->textEdit->setPlainText(QStringLiteral("下周一起全员使用新的报销流程，详情见群文件。"));
    return dialog;
}

std::unique_ptr<QWidget> RecipientPickerShot()
{
    SendServices();
    auto* dialog = new KOVXU::FSendSelectMemberDlg();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QStandardItemModel* left = dialog->leftItems();
    // item(0) and child(0) return null when there is no such row, so both levels are checked
    // first. With no friends the picker is still returned, just with nothing chosen.
    if (left->rowCount() > 0 && left->item(0)->rowCount() > 0) {
        dialog->form()->leftTreeView->setCurrentIndex(left->item(0)->child(0)->index());
        dialog->onClickedSelectButtonGroup(0);
    }
    return std::unique_ptr<QWidget>(dialog);
}

std::unique_ptr<QWidget> RecipientFormShot()
{
    SendServices();
    auto form = std::make_unique<KOVXU::MessageReceiverForm>();
    form->resize(360, 80);
    form->addReceiver(QStringLiteral("13900000001"), QStringLiteral("13900000001"));
    form->addReceiver(QStringLiteral("13812345678"), QStringLiteral("13812345678"));
    // The ID selector limits the background to the widget with that object name; a bare
    // declaration would also reach its child widgets.
    form->setStyleSheet(QStringLiteral("#MessageReceiverForm{background:#ffffff;}"));
    return form;
}

// The four style sheets of the program, joined as the program joins them (GBK text).
QString StyleSheet()
{
    QStringList sheets;
    // Order matters: between rules of equal specificity, the later sheet wins. A sheet that cannot
    // be opened is skipped without a message, so a wrong current directory shows only as unstyled
    // pictures.
    for (const char* name : {"DefaultSheet.css", "KovSheet_0.css", "KovSheet_1.css", "KovSheet_2.css"}) {
        QFile file(QStringLiteral("../Resources/Css/") + QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&file);
        // The codec must be set before readAll, which decodes the whole file. Without a GBK codec
        // the stream keeps its default one.
        if (QTextCodec* gbk = GbkText::Codec())
            stream.setCodec(gbk);
        sheets << stream.readAll();
    }
    return sheets.join(QLatin1Char('\n'));
}

struct Shot
{
    // Serves as both the PNG's base name and the label for the layout check, so it must be unique:
    // a duplicate would overwrite the earlier picture.
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    // Must precede the QApplication constructor, which picks the platform plugin. It replaces any
    // value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows ask the program's own services; the scenes install their stand-ins over them.
    ProgramWindowServices windowServices;
    // Resolved before the current directory changes: "out" given from /work stays /work/out
    // instead of landing beside the program. The change below is what makes the "../Resources"
    // paths work, and applicationDirPath needs the application object to exist.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    InstallApplicationFont();
    app.setStyleSheet(StyleSheet());
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(output));
        return 1;
    }
    const std::vector<Shot> shots = {
        {"history-panel", HistoryPanelShot},
        {"notice-panel-bulletin", NoticePanelShot},
        {"send-to-many-short-message", SendToManyShot},
        {"send-to-many-typed-number", TypedNumberShot},
        {"send-to-many-warning", SendWarningShot},
        {"own-mobile-short-messages", OwnMobileShot},
        {"group-notice", GroupNoticeShot},
        {"recipient-picker", RecipientPickerShot},
        {"recipient-entry-box", RecipientFormShot},
    };
    int failed = 0;
    for (const Shot& shot : shots) {
        // The window is destroyed at the end of each pass, so scenes do not pile up on one
        // another.
        std::unique_ptr<QWidget> widget = shot.make();
        widget->show();
        // Lets the pending layout and paint events run, so that the check and the grab below see
        // the window as laid out.
        QCoreApplication::processEvents();
        const QString file = output + "/" + shot.name + ".png";
        shots::CheckLayout(widget.get(), QString::fromLatin1(shot.name));
        // The ".png" suffix selects the image format. A failed save is counted and the loop goes
        // on, so one bad file does not cost the remaining pictures.
        if (widget->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
            ++failed;
        }
    }
    // The loop has already destroyed its windows by now, so none of them is left to use the
    // services being withdrawn.
    KOVXU::SendDialogServices::Install(nullptr);
    // However many saves failed, the count is reduced to a plain 1 before it is passed on.
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
