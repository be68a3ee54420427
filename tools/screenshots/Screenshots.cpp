// Renders the program's windows offscreen with the application style sheets applied, one PNG per
// window, into the folder given on the command line, so that the look can be judged without a
// display. Besides the windows it draws two sheets of its own: the standard widgets as the style
// sheets show them, and every picture of the skin at its normal size.
//
//   mirel_screenshots OUTPUT_DIR
//
// Each window is one entry of Shots() below; a window issue adds its windows there.
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/AboutMirelDlg.h"
#include "client/UI/Dialog/AddAppDlg.h"
#include "client/UI/Dialog/BindMobileDlg.h"
#include "client/UI/Dialog/IEBrowseDlg.h"
#include "client/UI/Dialog/InstructionForWin7.h"
#include "client/UI/Dialog/NewCharacteristicsDlg.h"
#include "client/UI/Dialog/NewEmailTipsDlg.h"
#include "client/UI/Dialog/OnlineTipsDlg.h"
#include "client/UI/Dialog/QuitOrMinDlg.h"
#include "client/UI/Dialog/UserHeadPicDlg.h"
#include "client/UI/Dialog/XInPutDlg.h"
#include "client/UI/Dialog/ui_UserHeadPicDlg.h"
#include "client/UI/MainWindow/KovLoginInPutLineEdit.h"
#include "client/UI/MainWindow/KovMainWindow.h"
#include "client/UI/MainWindow/LoginPageServices.h"
#include "client/UI/MainWindow/NoticeListWidget.h"
#include "client/UI/Widget/BChatDialog.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/UI/Widget/Input/MsgTextEdit.h"
#include "client/UI/Widget/Input/RichInputWidget.h"
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/LinkmanItemGroup.h"
#include "client/app/ProgramBindServices.h"
#include "client/app/ProgramSettingsMicroblog.h"
#include "client/app/ProgramWindowServices.h"
#include "client/app/StartupOptions.h"
#include "client/core/DirectoryLayout.h"
#include "client/core/desktop/KovFileDialog.h"
#include "tools/screenshots/LayoutCheck.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWebKitWidgets/QWebView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One picture to take. The name becomes the PNG's file name and the scene name the layout check
// prints and matches its exemptions against. The builder runs only when main reaches the entry, so
// a window is built after the one before it has been destroyed.
struct Shot
{
    const char* name;
    // The caller owns the returned window; main lets it go at the end of each turn of its loop.
    std::function<std::unique_ptr<QWidget>()> make;
};

// The path is relative to the current directory, so this works only after main has moved to the
// program folder.
QIcon Skin(const QString& path)
{
    return QIcon("../Resources/Skins_1/" + path);
}

// The standard widgets in their usual states, as the base style sheet draws them.
// The picture dialog as the input panel opens it, in the program's language and in the user's
// pictures folder: grabbed while it runs, then cancelled.
std::unique_ptr<QWidget> PictureDialog()
{
    QPixmap shot;
    // The timer has to be armed before the dialog opens, because the code below waits in
    // ShowFileDialog until the dialog ends. It fires from the dialog's own event loop, while the
    // captured pixmap is still alive on this stack frame.
    QTimer::singleShot(300, [&shot] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shot = dialog->grab();
            // Ends the dialog so that ShowFileDialog returns; there is no user here to close it.
            dialog->reject();
        }
    });
    ShowFileDialog(2, QString());
    // The dialog is gone by now, so its picture travels in a label of the same size, which main
    // can show and grab like a window. If no modal dialog was active when the timer fired, the
    // picture is empty.
    auto label = std::make_unique<QLabel>();
    label->setPixmap(shot);
    label->resize(shot.size());
    return label;
}

// Lays the widgets out in a grid of three rows: buttons across the top, inputs beside choices,
// then tabs beside tools. The page owns the layout and, through it, the widgets, so the plain new
// calls below need no delete.
std::unique_ptr<QWidget> WidgetSheet()
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName("widgetSheet");
    // The id selector keeps the white background on the page itself; a bare background rule would
    // spread to the children and hide what the application's sheets give them.
    page->setStyleSheet("#widgetSheet{background:#ffffff;}");
    auto* grid = new QGridLayout(page.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("确定");
    // Gives style rules that select by object name something to match; the other buttons stay
    // unnamed.
    ok->setObjectName("pushButtonOk");
    buttons->addWidget(ok);
    buttons->addWidget(new QPushButton("取消"));
    auto* checked = new QPushButton("已选中");
    // A button ignores setChecked until it is checkable, so the order of these two calls matters.
    checked->setCheckable(true);
    checked->setChecked(true);
    buttons->addWidget(checked);
    auto* off = new QPushButton("不可用");
    off->setEnabled(false);
    buttons->addWidget(off);
    auto* flat = new QPushButton(Skin("Icon/Chat_Picture.png"), "本地照片");
    flat->setFlat(true);
    buttons->addWidget(flat);
    grid->addLayout(buttons, 0, 0, 1, 2);

    auto* inputs = new QVBoxLayout;
    auto* line = new QLineEdit;
    line->setPlaceholderText("编辑个性签名");
    inputs->addWidget(line);
    auto* filled = new QLineEdit("mirel@example.org");
    inputs->addWidget(filled);
    auto* combo = new QComboBox;
    combo->addItems({"在线", "忙碌", "离开", "隐身"});
    // An icon can only be set on an entry that exists, so the texts go in first.
    combo->setItemIcon(0, Skin("Icon/FriendStatus_Online.png"));
    combo->setItemIcon(1, Skin("Icon/FriendStatus_Busy.png"));
    combo->setItemIcon(2, Skin("Icon/FriendStatus_Leave.png"));
    combo->setItemIcon(3, Skin("Icon/FriendStatus_Hide.png"));
    inputs->addWidget(combo);
    auto* text = new QTextEdit("消息内容：今天下午三点开会，请准时参加。");
    text->setFixedHeight(60);
    inputs->addWidget(text);
    grid->addLayout(inputs, 1, 0);

    auto* choices = new QVBoxLayout;
    auto* remember = new QCheckBox("记住密码");
    remember->setChecked(true);
    choices->addWidget(remember);
    choices->addWidget(new QCheckBox("自动登录"));
    auto* disabled = new QCheckBox("不可用");
    disabled->setEnabled(false);
    choices->addWidget(disabled);
    auto* radio = new QRadioButton("按 Enter 发送消息");
    radio->setChecked(true);
    choices->addWidget(radio);
    choices->addWidget(new QRadioButton("按 Ctrl+Enter 发送消息"));
    auto* progress = new QProgressBar;
    progress->setValue(64);
    choices->addWidget(progress);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    choices->addWidget(slider);
    // Takes up the spare height, so the choices stay together at the top of their cell.
    choices->addStretch();
    grid->addLayout(choices, 1, 1);

    auto* tabs = new QTabWidget;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(32, 32));
    auto* friends = new QTreeWidgetItem(tree, {"我的好友 (3/5)"});
    const char* const names[] = {"张伟", "李娜", "王芳", "刘洋", "陈静"};
    // These paths start at the Resources folder, not at the skin folder Skin() adds, because the
    // fourth portrait comes from the skin and the others do not.
    const char* const heads[] = {
        "Face/FriendPortrait/PortraitID_1.png", "Face/FriendPortrait/PortraitID_2.png",
        "Face/FriendPortrait/PortraitID_3.png", "Skins_1/Background/Friend_DefaultHead_0.png",
        "Face/FriendPortrait/PortraitID_5.png"};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QTreeWidgetItem(friends, {names[i]});
        item->setIcon(0, QIcon(QString("../Resources/") + heads[i]));
    }
    new QTreeWidgetItem(tree, {"同事 (0/2)"});
    // Expands only what is already in the tree, so it follows the last item.
    tree->expandAll();
    // Makes the second friend current, which puts the look of a selected row into the picture.
    tree->setCurrentItem(friends->child(1));
    tabs->addTab(tree, "好友列表");
    tabs->addTab(new QWidget, "群组");
    tabs->addTab(new QWidget, "最近联系");
    tabs->setFixedHeight(260);
    grid->addWidget(tabs, 2, 0);

    auto* tools = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    // Each name is completed to a file of the skin: "Chat_File" becomes "Icon/Chat_File.png".
    for (const char* icon : {"Chat_Emotion", "Chat_Picture", "Chat_File", "Chat_VoiceRecord", "Chat_Video",
                             "Chat_CutPic", "Chat_MsgHistory"}) {
        auto* tool = new QToolButton;
        tool->setIcon(Skin(QString("Icon/%1.png").arg(icon)));
        tool->setIconSize(QSize(22, 22));
        bar->addWidget(tool);
    }
    bar->addStretch();
    tools->addLayout(bar);
    auto* box = new QGroupBox("声音");
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QCheckBox("好友消息提示音"));
    boxLayout->addWidget(new QCheckBox("群消息提示音"));
    tools->addWidget(box);
    auto* menuLabel = new QLabel;
    // The menu is never popped up; it lives on the stack just long enough to be drawn into a
    // pixmap.
    QMenu menu;
    menu.addAction(Skin("Icon/icon_RightMenuChat.png"), "发送即时消息");
    menu.addAction(Skin("Icon/icon_RightMenuSMS.png"), "发送短信");
    menu.addSeparator();
    menu.addAction(Skin("Icon/icon_RightMenuEdit.png"), "修改备注名称");
    auto* disabledAction = menu.addAction(Skin("Icon/icon_RightMenuDeleteGroup.png"), "删除好友");
    disabledAction->setEnabled(false);
    // A widget that was not shown has neither its style nor its final size yet, so both are forced
    // before the grab. Without them the picture could have the wrong look or cut off entries.
    menu.ensurePolished();
    menu.adjustSize();
    // Highlights the first entry, as if the mouse were on it.
    menu.setActiveAction(menu.actions().first());
    // The label keeps the pixmap, so the menu may be destroyed when this function returns.
    menuLabel->setPixmap(menu.grab());
    tools->addWidget(menuLabel);
    tools->addStretch();
    grid->addLayout(tools, 2, 1);

    page->resize(720, 620);
    return page;
}

// Every 1x picture of the skin, in rows, each with its file name under it.
std::unique_ptr<QWidget> PictureSheet()
{
    QStringList files;
    // The folders keep this order on the sheet; sorting happens within each one. Subfolders are
    // not entered, since the iterator gets no flag for that.
    for (const char* folder :
         {"Skins_1/Icon", "Skins_1/Background", "Emotion", "Chartlet/001", "Chartlet/002",
          "Face/FriendPortrait", "Face/GrpPortrait", "Image", "Skins_1/gif"}) {
        QDirIterator it(QString("../Resources/") + folder, {"*.png", "*.gif"}, QDir::Files);
        QStringList here;
        while (it.hasNext()) {
            const QString file = it.next();
            // Leaves out the double-size variants, which would repeat the same pictures.
            if (!file.contains("@2x"))
                here << file;
        }
        // The directory iterator promises no order; sorting makes two runs over the same files
        // give the same sheet.
        here.sort();
        files << here;
    }
    const int cell = 96, columns = 12;
    // Rounds up so that a part-filled last row still gets its height: 25 files give (25 + 11) / 12
    // = 3 rows.
    const int rows = (files.size() + columns - 1) / columns;
    QPixmap sheet(columns * cell, rows * cell);
    sheet.fill(QColor("#f5f7fa"));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < files.size(); ++i) {
        // Fills row by row: file 14 lands in column 2 of row 1, at x 192 and y 96.
        const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
        p.fillRect(box.adjusted(2, 2, -2, -2), Qt::white);
        QPixmap pic(files[i]);
        // Shrinks only what exceeds 88 by 72, keeping the proportions: 200 by 100 becomes 88 by
        // 44. Smaller pictures stay at their own size.
        if (pic.width() > cell - 8 || pic.height() > cell - 24)
            pic = pic.scaled(cell - 8, cell - 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Centres the picture in the 72 pixels above the name. A 32 by 32 picture is drawn 32
        // pixels from the cell's left edge and 4 + 20 = 24 from its top.
        p.drawPixmap(box.x() + (cell - pic.width()) / 2, box.y() + 4 + (cell - 24 - pic.height()) / 2, pic);
        p.setPen(QColor("#66788a"));
        // The name gets a strip 16 pixels high, from 78 to 94 in the 96-pixel cell. It may break
        // anywhere, because file names often have no spaces to wrap at.
        p.drawText(box.adjusted(2, cell - 18, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere,
                   QFileInfo(files[i]).completeBaseName());
    }
    // Painting has to be finished before the pixmap is handed on.
    p.end();
    auto label = std::make_unique<QLabel>();
    label->setPixmap(sheet);
    label->resize(sheet.size());
    return label;
}

// A conversation in the message view: received and own texts with emotions and a link, a
// picture, a voice clip, a notice, a location and a received file.
std::unique_ptr<QWidget> MessageView()
{
    GetEmotionTable();
    auto view = std::make_unique<KOVXU::MsgListWidget>();
    view->resize(480, 560);
    view->clearView();
    // Ends in a space, so that adding a time such as "09:12:00" gives a full date and time. The
    // pictures therefore carry the date of the run.
    const QString today = QDateTime::currentDateTime().toString("yyyy-MM-dd ");
    QList<CMessage> batch;
    // Builds the common part of a message: id, body, time and content type. The picture, voice and
    // location messages start from it and then fill in their media fields.
    const auto text = [&](const char* id, const char* body, const char* time) {
        CMessage m;
        m.m_strMsgID = id;
        m.m_strBody = QString::fromUtf8(body);
        m.m_strTime = today + time;
        m.m_iMsgContentType = 1;
        return m;
    };
    // The body holds an emotion code and a web address, and the next one angle brackets and an
    // ampersand, so the view has to deal with characters that mean something in HTML.
    batch << text("h1", "早上好[smile]，今天下午三点开会，资料在 www.example.com/agenda", "09:12:00")
          << text("h2", "记得带上笔记本 <电脑> & 充电器", "09:13:10");
    CMessage picture = text("h3", "会议室白板", "09:20:00");
    picture.m_multiMediaInfo.m_eType = 1;
    picture.m_multiMediaInfo.m_strSrcFile = "../Resources/Face/FriendPortrait/PortraitID_2.png";
    CMessage voice = text("h4", "", "09:25:00");
    voice.m_multiMediaInfo.m_eType = 2;
    voice.m_multiMediaInfo.m_iPlayTime = 12;
    CMessage location = text("h5", "", "09:30:00");
    location.m_multiMediaInfo.m_eType = 5;
    location.m_multiMediaInfo.m_strRemark = "科技园 B 座";
    location.m_multiMediaInfo.m_strContent = "https://maps.example/?q=22.54,113.95";
    // The list stores copies, so the three messages must be complete before they are added.
    batch << picture << voice << location;
    view->appendMessageList(batch, "李娜", false);
    // An own message is appended singly, with its emotion codes replaced beforehand. Its id "o1"
    // is what the status call below refers to.
    view->appendMsgContent(true, "09:31", ReplaceEmotionCodes("好的，马上到[ok]", true), "我", 0, "o1", true);
    view->setMessageStatus("重发！", "o1");
    view->appendNotify("李娜 已接受您的文件", "09:32", "n1");
    view->appendReceivedFile("李娜", "09:33", {QString(), "/home/user/接收的文件/议程.doc"});
    return std::unique_ptr<QWidget>(std::move(view));
}

// A conversation longer than the view, scrolled to its end: the view's scroll bar.
std::unique_ptr<QWidget> LongMessageView()
{
    GetEmotionTable();
    auto view = std::make_unique<KOVXU::MsgListWidget>();
    view->resize(480, 360);
    view->clearView();
    const QString today = QDateTime::currentDateTime().toString("yyyy-MM-dd ");
    QList<CMessage> batch;
    // Thirty messages also keep the minute field below 60, since the index is used as the minute.
    for (int i = 0; i < 30; ++i) {
        CMessage m;
        m.m_strMsgID = QStringLiteral("l%1").arg(i);
        m.m_strBody = QStringLiteral("第 %1 条消息：明天的评审资料已经放在群文件里了").arg(i + 1);
        // Pads the minute to two digits: message 7 is stamped 10:07:00.
        m.m_strTime = today + QStringLiteral("10:%1:00").arg(i, 2, 10, QLatin1Char('0'));
        m.m_iMsgContentType = 1;
        batch << m;
    }
    view->appendMessageList(batch, "李娜", false);
    return std::unique_ptr<QWidget>(std::move(view));
}

// The desktop the screen capture freezes: a gradient with a few panes, so dimmed and bright parts
// tell apart.
QImage CaptureDesktop()
{
    // Covers the whole virtual desktop. A new QImage holds undefined pixels, so the gradient has
    // to fill all of it.
    QImage image(QApplication::desktop()->geometry().size(), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, image.width(), image.height());
    g.setColorAt(0, QColor(70, 130, 200));
    g.setColorAt(1, QColor(240, 200, 120));
    p.fillRect(image.rect(), g);
    p.fillRect(80, 60, 300, 200, QColor(255, 255, 255));
    p.setPen(Qt::black);
    p.drawText(QRect(80, 60, 300, 200), Qt::AlignCenter, "会议纪要 2026-12-17");
    return image;
}

// Opens the picker on one page. The number serves both as the button's id in the group and as the
// index in the stack, so the two must keep the same order; the scenes use 0 to 2.
std::unique_ptr<QWidget> FacePage(int page)
{
    auto w = std::make_unique<KOVXU::MsgFaceWidget>(nullptr, 3);
    // Turns transparency off so that the grabbed picture has a solid background.
    w->setAttribute(Qt::WA_TranslucentBackground, false);
    w->buttonGroup->find(page)->setChecked(true);
    // setChecked on a button does not emit clicked, so the page is switched here explicitly.
    w->stackedWidget->setCurrentIndex(page);
    return std::unique_ptr<QWidget>(std::move(w));
}

#include "client/UI/Dialog/AboutMirelDlg.h"
#include "client/UI/Dialog/AddAppDlg.h"
// The small dialogs of the toolkit and the contact picker rows.
std::unique_ptr<QWidget> InputDialog()
{
    // The source of section names belongs to the class, not to one dialog. It is in place before
    // the dialog is built and its type set, and it is emptied below so that later scenes do not
    // meet it.
    KOVXU::XInPutDlg::setSectionNameSource([] { return QStringList{"同事", "家人"}; });
    auto d = std::make_unique<KOVXU::XInPutDlg>(nullptr);
    d->setInputType(QString(), KOVXU::XInPutDlg::kNewSection, QString());
    // The typed name is one of the two the source supplied, so the scene shows a name that already
    // exists.
    d->lineEdit->setText("同事");
    KOVXU::XInPutDlg::setSectionNameSource({});
    return std::unique_ptr<QWidget>(std::move(d));
}

// A contact reduced to a name and a portrait path, with the getters by which a picker row can read
// them; PickerRows hands it to setFriendSummary.
struct ShotSummary
{
    QString name;
    QString face;
    QString GetShowName() const { return name; }
    QString GetFacePath() const { return face; }
};

// Puts two trees side by side: on the left two groups with contacts to tick, on the right the
// contacts already chosen. The rows are widgets placed on tree items, and the trees own them.
std::unique_ptr<QWidget> PickerRows()
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName("pickerPage");
    page->setStyleSheet("#pickerPage{background:#ffffff;}");
    auto* layout = new QHBoxLayout(page.get());
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    // Rows draw their own content, so the tree's indent is taken away and they begin at the left
    // edge.
    tree->setIndentation(0);
    const char* const groups[] = {"我的好友", "同事"};
    const char* const names[] = {"张伟", "李娜", "王芳", "一个名字很长很长很长很长的联系人"};
    for (int g = 0; g < 2; ++g) {
        auto* item = new QTreeWidgetItem(tree);
        auto* header = new LinkmanItemGroup(item);
        header->setText(QString::fromUtf8(groups[g]));
        // The counts are fixed texts and have to be kept in step by hand with the rows made below,
        // four and two.
        header->numberLabel()->setText(g == 0 ? "(2/4)" : "(0/2)");
        tree->setItemWidget(item, 0, header);
        const int count = g == 0 ? 4 : 2;
        for (int i = 0; i < count; ++i) {
            auto* child = new QTreeWidgetItem(item);
            auto* row = new LinkmanCarItem(child);
            tree->setItemWidget(child, 0, row);
            row->resize(200, 32);
            row->setFriendSummary(
                ShotSummary{QString::fromUtf8(names[i]),
                            QString("../Resources/Face/FriendPortrait/PortraitID_%1.png").arg(i + 1)});
            // Ticks the first two rows of the first group, the same two contacts the right-hand
            // tree lists.
            row->setChecked(g == 0 && i < 2);
        }
        if (g == 0) {
            header->setCheckState(1);
            // Calls the header's click handler directly, once its rows exist; the second group is
            // left as it was built.
            header->sl_clicked();
        }
    }
    layout->addWidget(tree);
    auto* chosen = new QTreeWidget;
    chosen->setHeaderHidden(true);
    chosen->setIndentation(0);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QTreeWidgetItem(chosen);
        auto* row = new LinkmanCarItem(item);
        row->resize(160, 32);
        row->setItemInfo(QPixmap(QString("../Resources/Face/FriendPortrait/PortraitID_%1.png").arg(i + 1)),
                         QString::fromUtf8(names[i]));
        chosen->setItemWidget(item, 0, row);
        if (i == 0) {
            // No mouse moves in an offscreen run, so an enter event is sent by hand to put the
            // first row into its hover state. sendEvent delivers at once, so the event can live on
            // the stack.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(row, &enter);
        }
    }
    layout->addWidget(chosen);
    page->resize(480, 300);
    return page;
}

// Shows the portrait dialog either after a picture file was chosen or, with portraits set, after
// one of the built-in portraits was picked.
std::unique_ptr<QWidget> AvatarChooser(bool portraits)
{
    const QString picture = QDir::tempPath() + "/mirel-screenshot-avatar.png";
    // The picture to choose is made on the spot and saved in the temporary folder. scaled() with
    // no mode ignores the proportions, so it is exactly 800 by 500.
    CaptureDesktop().scaled(800, 500).save(picture);
    // Replaces the file dialog, which would wait for a user. The path is captured by value because
    // the class keeps the function after this statement.
    KOVXU::UserHeadPicDlg::setPictureChooser([picture] { return QStringList{picture}; });
    auto* d = new KOVXU::UserHeadPicDlg(nullptr, false);
    // The returned unique_ptr owns the dialog; if closing also deleted it, it would be deleted
    // twice.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->setCurrentHeadPic("../Resources/Face/FriendPortrait/PortraitID_2.png", true);
    d->show();
    // Lets the dialog handle its show and layout events before it is operated below.
    QCoreApplication::processEvents();
    if (portraits) {
        d->form()->tabWidget->setCurrentIndex(1);
        // Picks the fourth portrait of the first row by calling the handler with its table item.
        d->onSetSysHeadPic(d->form()->tableWidget->item(0, 3));
    } else {
        // A real click on the button, which is why the chooser had to be installed first.
        d->form()->localPicButton->click();
    }
    // The chooser is shared by all dialogs of the class, so it is cleared again for later ones.
    KOVXU::UserHeadPicDlg::setPictureChooser({});
    return std::unique_ptr<QWidget>(d);
}

// Fills the binding dialog for a mode: 0 gets a phone number and a numeric code, another mode an
// account name and a password.
std::unique_ptr<QWidget> BindDialog(int mode)
{
    auto d = std::make_unique<KOVXU::BindMobileDlg>(nullptr);
    d->setBindType(mode, QString());
    if (mode == 0)
        d->lineEditMobile->setText("13800001111");
    else
        d->lineEditMobile->setText("lina_weibo");
    d->lineEditAuthCode->setText(mode == 0 ? "4321" : "secret");
    return std::unique_ptr<QWidget>(std::move(d));
}

std::unique_ptr<QWidget> WebPageDialog()
{
    auto d = std::make_unique<KOVXU::IEBrowseDlg>(nullptr);
    d->setDlgTitle("绑定微博");
    // The page is given as text, so no server or network is needed and the picture does not depend
    // on a site. The address only serves as the base for relative links.
    d->browser()->setHtml(
        QString::fromUtf8("<html><body style='font-family:sans-serif;margin:40px;color:#1f2933'>"
                          "<h2>授权登录</h2><p>登录您的微博帐号，允许 Mirel 分享广播。</p>"
                          "<form><p>帐号 <input size='28'></p><p>密码 <input type='password' size='28'></p>"
                          "<p><input type='submit' value='授权并登录'></p></form></body></html>"),
        QUrl("http://127.0.0.1/"));
    return std::unique_ptr<QWidget>(std::move(d));
}

// Application records with the given names, in that order.
AppInfoMap SampleApps(const QStringList& names)
{
    // The key is the index padded to two digits, so sorting by key keeps the order of the names;
    // without padding "10" would come before "2". That holds for up to 100 names. The ids count up
    // from 100.
    AppInfoMap apps;
    for (int i = 0; i < names.size(); ++i) {
        AppInfo info;
        info.appID = QString::number(100 + i);
        info.Name = names.at(i);
        apps.insert(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), info);
    }
    return apps;
}

// The session of the login pictures: a login that runs until its result is given, and the
// demo user Alice.
class ShotLogin : public KOVXU::LoginPageServices
{
public:
    ShotLogin() { setInstance(this); }
    ~ShotLogin() override { setInstance(nullptr); }
    // Accepts the login without reporting a result, which leaves the page in its waiting state
    // until a scene supplies one.
    int Login(const QString&, const QString&, const int*, const QString&) override { return 0; }
    void CancleLogin() override {}
    QString GetUserID() override { return QStringLiteral("alice"); }
    QString GetShowName() override { return QStringLiteral("Alice"); }
    QString GetDisplayName() override { return QStringLiteral("Alice"); }
    QString GetSignature() override { return QStringLiteral("今天也要加油！"); }
    QString GetFacePath() override
    {
        return QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_2.png");
    }
    void RequestGetSelfInfo() override {}
    // Agrees with AccountCount below: there are no remembered accounts, so the login page does not
    // depend on what is stored on the machine.
    QList<KOVXU::LoginAccountRecord> GetAccountList() override { return {}; }
    int AccountCount() override { return 0; }
    // Reports success without storing anything, so a run leaves no account behind.
    bool SaveAccount(const KOVXU::LoginAccountRecord&) override { return true; }
    void ReadUserSetting2DB() override {}
    void RequestUnReadEmailNum() override {}
    int NewRecommendedContactCount() override { return 0; }
};

// Creates the session on the first call and returns the same one afterwards. As a static it
// outlives the windows that main builds.
ShotLogin& LoginSession()
{
    static ShotLogin session;
    return session;
}

// The login page with the demo account and its password typed, as a user fills it in.
std::unique_ptr<KOVXU::KovMainWindow> TypedLogin()
{
    // The session must be registered before the window is built, as the window may ask for it from
    // then on.
    LoginSession();
    auto w = std::make_unique<KOVXU::KovMainWindow>(nullptr);
    w->accountEditor->setText(QStringLiteral("alice"));
    w->PasswordlineEdit->setEditText(QStringLiteral("alice-password"));
    return w;
}

// The pictures are made in the order of this list, and each name has to be unique, since a second
// entry of the same name would overwrite the first one's PNG. Only the list is built here; no
// window exists until main calls a builder.
std::vector<Shot> Shots()
{
    LoginSession();
    return {
        {"main-window-login", [] { return std::unique_ptr<QWidget>(new KOVXU::KovMainWindow(nullptr)); }},
        {"login-1-typed", [] { return std::unique_ptr<QWidget>(TypedLogin()); }},
        {"login-2-logging-in",
         [] {
             auto w = TypedLogin();
             // Presses the login button through its handler. ShotLogin gives no result, so the
             // picture shows the login under way.
             w->on_buttonGroupLogin_clicked(0);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"login-3-wrong-password",
         [] {
             auto w = TypedLogin();
             w->on_buttonGroupLogin_clicked(0);
             // The failure is delivered after the click, in the order a real login would bring it.
             w->onLoginResult(E_LOGIN_FAILED, QString::fromUtf8("您输入的密码错误！"));
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"login-4-main-panel",
         [] {
             auto w = TypedLogin();
             w->on_buttonGroupLogin_clicked(0);
             w->onLoginResult(E_LOGIN_SUCCESS, QString());
             // Keeps the timer from firing while main processes events for this picture.
             w->miniWebTimer->stop();
             // The tip is a window of its own that a successful login may have opened; it is
             // hidden if it exists, since only the main window is wanted.
             if (w->onlineTipsDlg)
                 w->onlineTipsDlg->hide();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"login-5-connection-lost",
         [] {
             auto* tips = new KOVXU::OnlineTipsDlg(nullptr);
             tips->setTipInfo(QString(), QString(),
                              QString::fromUtf8("与服务器连接中断，在10秒后重试尝试建立连接"),
                              QStringLiteral(":/Other/Skins_1/Icon/icon_Failure.png"));
             tips->setTitle(QStringLiteral("提示"));
             return std::unique_ptr<QWidget>(tips);
         }},
        {"chat-window-base",
         [] {
             auto* d = new KOVXU::BChatDialog(nullptr);
             // Closing must not delete the dialog, because the returned unique_ptr does.
             d->setAttribute(Qt::WA_DeleteOnClose, false);
             d->setChatIdAndType(QStringLiteral("bob"), KOVXU::BChatDialog::kFriend);
             d->setDisplayName(QStringLiteral("Bob"));
             d->setSignature(QStringLiteral("周末去爬山"));
             d->setHeadIcon(QStringLiteral("../Resources/Face/FriendPortrait/PortraitID_3.png"), 0, 1);
             d->resize(587, 500);
             return std::unique_ptr<QWidget>(d);
         }},
        {"main-window-panel",
         [] {
             auto w = std::make_unique<KOVXU::KovMainWindow>(nullptr);
             // Goes straight to the main panel without a login, so the name, signature, status and
             // portrait have to be set by hand below.
             w->outStackedWidget->setCurrentIndex(KOVXU::KovMainWindow::kMainPanel);
             w->resize(293, 600);
             w->displayNameLabel->setText("李娜");
             w->lineEditAutograph->setText("今天也要加油！");
             w->SlotSetCustomStatus(true, "开会中");
             w->labelTitleHead->setPixmap(QPixmap("../Resources/Face/FriendPortrait/PortraitID_2.png")
                                              .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"main-window-apps",
         [] {
             auto w = std::make_unique<KOVXU::KovMainWindow>(nullptr);
             w->outStackedWidget->setCurrentIndex(KOVXU::KovMainWindow::kMainPanel);
             w->resize(293, 600);
             w->displayNameLabel->setText("李娜");
             // Opens the page through the button's handler; the lists that follow are passed to
             // the result handlers directly, as if the answers had arrived.
             w->on_bottomButtonGroup_clicked(3);
             w->applicationLaunchBox(true, QString(), SampleApps({"天气", "地图", "音乐", "阅读", "彩票"}),
                                     4);
             w->onGetMyApplicationResult(true, QString(), SampleApps({"邮箱", "网盘"}));
             w->onChangePsStatus(5);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"about", [] { return std::unique_ptr<QWidget>(new KOVXU::AboutMirelDlg(nullptr)); }},
        // What the user is told as he reaches for a device that is not there, or for the mini
        // portal without its program, and the update item's tip for a check without an answer.
        {"no-sound-device",
         [] {
             // This box and the next two differ only in their text. None is run modally: a builder
             // only prepares the box, and main shows it, so nothing waits for an answer.
             auto box = std::make_unique<KOVXU::XMessageBox>(nullptr);
             box->setTitle("提示");
             box->setText("请检测您的音频设备是否可用！");
             box->setSingleButton();
             box->setIconType(2);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"no-video-device",
         [] {
             auto box = std::make_unique<KOVXU::XMessageBox>(nullptr);
             box->setTitle("提示");
             box->setText("请检测您的视频设备是否可用！");
             box->setSingleButton();
             box->setIconType(2);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"mini-portal-missing",
         [] {
             auto box = std::make_unique<KOVXU::XMessageBox>(nullptr);
             box->setTitle("提示");
             box->setText("无法打开微门户：没有找到 Mirel 的微门户程序，请重新安装 Mirel 后再试！");
             box->setSingleButton();
             box->setIconType(2);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"update-check-failed",
         [] {
             auto tip = std::make_unique<KOVXU::TipDlg>(nullptr);
             tip->setTipInfo("在线升级", QString(), "检测升级失败，请检查您的网络连接后再试！", 2);
             tip->setCancelButtonHidden(true);
             return std::unique_ptr<QWidget>(std::move(tip));
         }},
        {"new-mail",
         [] {
             auto popup = std::make_unique<KOVXU::NewEmailTipsDlg>(nullptr);
             popup->setEmailInfo("周五项目例会安排", "wang.fang@example.com", "ref");
             return std::unique_ptr<QWidget>(std::move(popup));
         }},
        {"application-centre",
         [] {
             auto centre = std::make_unique<KOVXU::AddAppDlg>(nullptr);
             // Hands over nine applications as a successful answer, so the centre is filled
             // without asking a server.
             centre->SlotGetAllApplicationResult(
                 true, QString(),
                 SampleApps({"天气", "地图", "音乐", "阅读", "彩票", "邮箱", "网盘", "游戏", "新闻"}), 0);
             return std::unique_ptr<QWidget>(std::move(centre));
         }},
        {"message-box",
         [] {
             auto box = std::make_unique<KOVXU::XMessageBox>(nullptr);
             box->setTitle("提示");
             box->setText("确定要删除该好友吗？删除后将同时清除与该好友的聊天记录。");
             box->setIconType(1);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"tip-dialog",
         [] {
             auto tip = std::make_unique<KOVXU::TipDlg>(nullptr);
             tip->setTipInfo("添加好友", QString(), "<b>李娜</b> 已同意您的好友请求，现在可以开始聊天了。",
                             0);
             return std::unique_ptr<QWidget>(std::move(tip));
         }},
        {"quit-or-minimise", [] { return std::unique_ptr<QWidget>(new KOVXU::QuitOrMinDlg(nullptr)); }},
        {"whats-new", [] { return std::unique_ptr<QWidget>(new KOVXU::NewCharacteristicsDlg(nullptr)); }},
        {"online-tip",
         [] {
             auto tip = std::make_unique<KOVXU::OnlineTipsDlg>(nullptr);
             tip->setTipInfo("1001", "lina", "李娜 上线了",
                             "../Resources/Face/FriendPortrait/PortraitID_2.png");
             return std::unique_ptr<QWidget>(std::move(tip));
         }},
        {"assistant", [] { return std::unique_ptr<QWidget>(new eLum::InstructionForWin7(nullptr)); }},
        {"notice-list",
         [] {
             auto box = std::make_unique<KOVXU::NoticeListWidget>(nullptr);
             box->InsertNoticeItem(
                 {"g1", "产品讨论组", "../Resources/Skins_1/Background/FGroup_DefaultHead_0.png", "1", 1});
             // The id and the last number repeat those of the entry inserted just before, whose
             // count is changed here.
             box->SetMsgNum("g1", "12", 1);
             box->InsertNoticeItem(
                 {"g1&wang", "申请加入群通知", ":/MainWindow/Skins_1/Icon/system_notice01.png", "1", 6});
             box->InsertNoticeItem(
                 {"lina", "李娜", "../Resources/Face/FriendPortrait/PortraitID_2.png", "1", 0});
             box->SetMsgNum("lina", "3", 0);
             return std::unique_ptr<QWidget>(std::move(box));
         }},
        {"message-view", MessageView},
        {"message-view-long", LongMessageView},
        {"rich-input",
         [] {
             auto w = std::make_unique<KOVXU::RichInputWidget>(nullptr);
             w->resize(513, 234);
             w->setSendEnabled(true);
             w->setMsgText("晚上七点在老地方见 [smile]\n记得带上资料[grin]");
             // The path is resolved against the program folder, the current directory at this
             // point, and inserted in absolute form.
             w->insertPicture(QFileInfo("../Resources/Chartlet/001/03.png").absoluteFilePath());
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"emotion-picker", [] { return FacePage(0); }},
        {"emotion-picker-chartlets", [] { return FacePage(1); }},
        {"emotion-picker-symbols", [] { return FacePage(2); }},
        {"message-text-edit",
         [] {
             auto w = std::make_unique<KOVXU::MsgTextEdit>(nullptr);
             w->resize(300, 90);
             w->setMsgText("你好，我是李娜，想加你为好友 [wink]");
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"screen-capture",
         [] {
             // The grab source is set only while the dialog is constructed and is cleared again
             // before it is shown, so the frozen picture is the drawn desktop and not the real
             // screen.
             ScreenCutDialog::setGrabSource(&CaptureDesktop);
             auto w = std::make_unique<ScreenCutDialog>(nullptr);
             ScreenCutDialog::setGrabSource(nullptr);
             // The dialog is shown before the mouse events are sent, so that it has its place and
             // size when they arrive.
             w->show();
             // Drags out a selection from 60,40 to 420,300, which is 360 by 260 and encloses the
             // white pane of CaptureDesktop, at 80,60 and 300 by 200.
             QMouseEvent press(QEvent::MouseButtonPress, QPoint(60, 40), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(w.get(), &press);
             // By Qt's convention a move names no button of its own and lists the held one; the
             // release below does the reverse.
             QMouseEvent move(QEvent::MouseMove, QPoint(420, 300), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(w.get(), &move);
             QMouseEvent release(QEvent::MouseButtonRelease, QPoint(420, 300), Qt::LeftButton, Qt::NoButton,
                                 Qt::NoModifier);
             QApplication::sendEvent(w.get(), &release);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"input-dialog", InputDialog},
        {"picker-rows", PickerRows},
        {"avatar-chooser", [] { return AvatarChooser(false); }},
        {"avatar-chooser-portraits", [] { return AvatarChooser(true); }},
        {"bind-mobile", [] { return BindDialog(0); }},
        {"bind-microblog", [] { return BindDialog(4); }},
        {"web-page-dialog", WebPageDialog},
        {"picture-dialog", PictureDialog},
        {"widgets", WidgetSheet},
        {"pictures", PictureSheet},
    };
}

}  // namespace

// Sets up the application as the real program would, then builds, checks and saves one window
// after another. Returns 2 for a wrong call and 1 if the folder cannot be made, a picture cannot
// be written or the layout check found something.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    // The platform plugin is chosen while QApplication is constructed, so this must come first. It
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The version the build stamped into this program, as the about box shows it.
    QCoreApplication::setApplicationVersion(GetProgramVersion());
    QApplication app(argc, argv);
    // The windows ask the program's own services; the scenes install their stand-ins over them.
    ProgramWindowServices windowServices;
    // The services are locals of main, declared before the loop, so they outlive every window that
    // may call them through the registered pointers.
    ProgramBindServices bindServices;
    KOVXU::BindServices::setInstance(&bindServices);
    ProgramSettingsMicroblog settingsMicroblog;
    KOVXU::SettingsMicroblog::setInstance(&settingsMicroblog);
    InstallQtTranslations();
    // Made absolute before the current directory changes below. Otherwise "out" given in one
    // folder would be created relative to the program's folder instead.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The program folder is the current directory of the program, so "../Resources/" resolves.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString sheet =
        JoinStyleSheets({"../Resources/Css/DefaultSheet.css", "../Resources/Css/KovSheet_0.css",
                         "../Resources/Css/KovSheet_1.css", "../Resources/Css/KovSheet_2.css"});
    // Only a warning: the pictures are still made, without the application's styling.
    if (sheet.isEmpty())
        std::fprintf(stderr, "screenshots: no style sheet found below ../Resources/Css\n");
    InstallApplicationFont();
    app.setStyleSheet(sheet);
    // mkpath also succeeds when the folder already exists, so a repeated run writes over the
    // earlier pictures.
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(output));
        return 1;
    }
    int failed = 0;
    for (const Shot& shot : Shots()) {
        std::unique_ptr<QWidget> widget = shot.make();
        // Showing the window and handling its events applies style and layout, so both the check
        // and the grab see it in its final form. Some builders have shown theirs already, which
        // does no harm.
        widget->show();
        QCoreApplication::processEvents();
        // MIREL_SCREENSHOTS_GEOMETRY=1 lists every child widget's place, to find what the sheets squeeze.
        if (qEnvironmentVariableIsSet("MIREL_SCREENSHOTS_GEOMETRY")) {
            for (QWidget* child : widget->findChildren<QWidget*>()) {
                // Places are given in the window's coordinates, whatever the depth of the child.
                const QRect r(child->mapTo(widget.get(), QPoint(0, 0)), child->size());
                std::printf("%s %s %s %d,%d %dx%d\n", shot.name, child->metaObject()->className(),
                            qPrintable(child->objectName()), r.x(), r.y(), r.width(), r.height());
            }
        }
        const QString file = output + "/" + shot.name + ".png";
        // The result can be dropped, because the findings stay in the total that ExitCode reads at
        // the end. A finding does not keep the picture from being saved.
        shots::CheckLayout(widget.get(), QString::fromLatin1(shot.name));
        if (widget->grab().save(file)) {
            std::printf("%s\n", qPrintable(file));
        } else {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
            // Goes on with the next window, so one failed file does not cost the rest of the
            // pictures.
            ++failed;
        }
    }
    // Unwritten pictures give 1 whatever the layout; with all pictures written, a single layout
    // finding still turns 0 into 1.
    return shots::ExitCode(failed == 0 ? 0 : 1);
}
