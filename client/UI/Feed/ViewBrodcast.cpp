/*
 * Shows one broadcast with its comments and lets the user repost it or comment on it from a single
 * editor. One button group switches between the content page and the comment page, the other
 * between repost and comment mode, each mode keeping its own draft. setFeedData has to run before
 * initRepostText and selectMode, because the prefill, the comment request and the send targets are
 * all read from m_feed. Requests go out through FeedUiServices; comment answers come back as
 * CFeedMgr signals and are matched by feed ID. The text limit, pasting and send keys are left to
 * FeedEditing, with the current count held in m_iCharCount.
 */
#include "client/UI/Feed/ViewBrodcast.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/CatLogListWidget.h"
#include "client/UI/Feed/FeedCommentItem.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/FeedUiServices.h"
#include "client/UI/Feed/SendBrodcastEditing.h"
#include "client/UI/Feed/XBroadcastWidget.h"
#include "client/UI/Feed/ui_ViewBrodcast.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Feed/CFeedMgr.h"
#include "client/logic/Friend/CFriendMgr.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

}  // namespace

// The window deletes itself when closed, so it must be created with new and not be used after
// close(). initLayout needs the widgets made by setupUi, and RefreshButtonStatus sets the first
// state of the send buttons, which later follows NetStatusChange.
ViewBrodcast::ViewBrodcast(QWidget* parent) : BDialog(parent, true), ui(new Ui::ViewBrodcast)
{
    setStandaloneWindow(true);
    ui->setupUi(mWorkWidget);
    setTitle(QStringLiteral("广播"));
    setTitleIcon(QStringLiteral(":/MainWindow/Skins_1/Icon/Main_broadcast.png"));
    setMinButtonHidden(false);
    setAttribute(Qt::WA_DeleteOnClose);
    initLayout();
    setFixedSize(460, 485);
    CFeedMgr* feeds = CFeedMgr::GetInstance();
    connect(feeds, &CFeedMgr::signal_CommentResponse, this, &ViewBrodcast::slot_SendFeedCommentResponse);
    connect(feeds, &CFeedMgr::signalGetFeedCommentResponse, this, &ViewBrodcast::slot_GetFeedCommentResponse);
    RefreshButtonStatus();
    CUser::GetInstance()->RegisterNetStatusListener(this);
    m_pTimeTimer = new QTimer(this);
    m_pTimeTimer->setInterval(XBroadcastWidget::kRefreshTimeMs);
    connect(m_pTimeTimer, &QTimer::timeout, this, &ViewBrodcast::refreshTimes);
    m_pTimeTimer->start();
}

ViewBrodcast::~ViewBrodcast()
{
    // Unregistering comes before the ui object is deleted, because NetStatusChange reaches the
    // buttons through ui.
    CUser::GetInstance()->UnRegisterNetStatusListener(this);
    delete ui;
}

void ViewBrodcast::initLayout()
{
    m_pFaceWidget = new MsgFaceWidget(this, 0);
    m_pFaceWidget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_pFaceWidget->hide();
    connect(m_pFaceWidget, &MsgFaceWidget::signalSelectedFaceFile, this, &ViewBrodcast::onInsertFace);

    m_pCommentList = new CatLogListWidget(ui->page_2);
    m_pCommentList->setObjectName(QStringLiteral("currentCatWidget"));
    m_pCommentList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->verticalLayoutComment->addWidget(m_pCommentList);

    // Buttons added without an ID get -2, -3 and so on in the order they are added. The click
    // handlers compare against these numbers, so in both groups the first button must stay first:
    // content and repost are -2, comments and reply are -3.
    m_pPageGroup = new QButtonGroup(this);
    ui->pushButtonContent->setCheckable(true);
    ui->pushButtonPinglun->setCheckable(true);
    m_pPageGroup->addButton(ui->pushButtonContent);
    m_pPageGroup->addButton(ui->pushButtonPinglun);
    // setChecked does not emit idClicked, so this starting state runs no handler and asks for no
    // comments.
    ui->pushButtonContent->setChecked(true);
    m_pModeGroup = new QButtonGroup(this);
    ui->toolButtonForward->setCheckable(true);
    ui->toolButtonReplay->setCheckable(true);
    m_pModeGroup->addButton(ui->toolButtonForward);
    m_pModeGroup->addButton(ui->toolButtonReplay);
    ui->toolButtonForward->setChecked(true);

    // With openLinks on, QTextBrowser would follow a clicked link itself and replace the shown
    // text. Switched off, a click only emits anchorClicked, which the slots below pass on.
    for (TextLabel* box : {ui->textBrowserContent, ui->textBrowserFrom}) {
        box->setOpenLinks(false);
        box->setOpenExternalLinks(false);
    }
    ui->textBrowserContent->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                                    Qt::LinksAccessibleByKeyboard);
    ui->textBrowserFrom->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);

    m_pSendWayMenu = new QMenu(this);
    m_pCtrlEnterAction = m_pSendWayMenu->addAction(QStringLiteral("按Ctrl+Enter键发送消息"));
    m_pEnterAction = m_pSendWayMenu->addAction(QStringLiteral("按Enter键发送消息"));
    // The button has no menu of its own; on_toolButtonWay_clicked opens it, so that the hook can
    // be brought up to date first.
    ui->toolButtonWay->setMenu(nullptr);

    connect(m_pPageGroup, &QButtonGroup::idClicked, this, &ViewBrodcast::buttonGroupClicked);
    connect(m_pModeGroup, &QButtonGroup::idClicked, this, &ViewBrodcast::buttonGroup1Clicked);
    connect(m_pSendWayMenu, &QMenu::triggered, this, &ViewBrodcast::sl_sendWayMenuTriggered);
    connect(ui->toolButtonExpression, &QToolButton::clicked, this,
            &ViewBrodcast::on_toolButtonExpression_clicked);
    connect(ui->toolButtonToFriend, &QToolButton::clicked, this,
            &ViewBrodcast::on_toolButtonToFriend_clicked);
    connect(ui->toolButtonSend, &QToolButton::clicked, this, &ViewBrodcast::on_toolButtonSend_clicked);
    connect(ui->toolButtonWay, &QToolButton::clicked, this, &ViewBrodcast::on_toolButtonWay_clicked);
    connect(ui->textBrowserContent, &QTextBrowser::anchorClicked, this,
            &ViewBrodcast::on_textBrowserContent_anchorClicked);
    connect(ui->textBrowserFrom, &QTextBrowser::anchorClicked, this,
            &ViewBrodcast::on_textBrowserFrom_anchorClicked);
    connect(ui->textEdit, &QTextEdit::textChanged, this, &ViewBrodcast::on_textEdit_textChanged);
    connect(ui->textEdit, &MsgTextEdit::signalTextEditPressed, this, &ViewBrodcast::hideFaceWidget);

    // Stays hidden until setFeedData finds an origin feed ID.
    ui->textBrowserFrom->hide();
    // The filter sits on the boxes, buttons and lists as well as the editor, so the send keys also
    // work while one of those has the keyboard focus.
    for (QWidget* w : QList<QWidget*>{ui->pushButtonContent, ui->pushButtonPinglun, ui->groupBox,
                                      ui->groupBoxCenter, ui->groupBox_3, ui->textEdit, ui->stackedWidget,
                                      ui->textBrowserContent, ui->textBrowserFrom, ui->toolButtonForward,
                                      ui->toolButtonReplay, ui->toolButtonToFriend, m_pCommentList})
        w->installEventFilter(this);
    markSendWay(sendKeySetting() == 1);
}

int ViewBrodcast::sendKeySetting() const
{
    return FeedEditing::SendKeySetting();
}

void ViewBrodcast::markSendWay(bool ctrlEnter)
{
    FeedEditing::MarkSendWay(m_pCtrlEnterAction, m_pEnterAction, ctrlEnter);
}

// Keeps a copy of the feed for the later requests and fills the window from it. The two HTML
// strings come ready-made from the caller, while names, time and comment count are taken from the
// feed's own part.
void ViewBrodcast::setFeedData(const CFeed& feed, const QString& contentHtml, const QString& fromHtml)
{
    m_feed = feed;
    const CFeedData& own = m_feed.GetOwnPart();
    CUser* user = CUser::GetInstance();
    // The user's own picture comes from CUser, anybody else's from the friend summary looked up by
    // the publisher's ID.
    if (own.GetPublishUserID() == user->GetUserID()) {
        ui->labelHeadPicture->setPixmap(
            FeedHtml::HeadPicture(user->GetFacePath(), 40, Qt::IgnoreAspectRatio));
    } else {
        CFriendSummary summary = CFriendMgr::GetInstance()->GetFriendSummaryInfo(own.GetPublishUserID());
        ui->labelHeadPicture->setPixmap(
            FeedHtml::HeadPicture(summary.GetFacePath(), 37, Qt::IgnoreAspectRatio));
    }
    ui->labelName->setText(own.GetPublishUserName());
    ui->labelTime->setText(FormatRelativeTime(own.GetFeedTime()));
    // As HTML, with the box's height fitted to it (the same HTML as setContentHtml sets).
    QString content = contentHtml;
    // Line breaks that arrive escaped would show up as literal text: "a&lt;br/&gt;b" is turned
    // into "a<br/>b".
    content.replace(QStringLiteral("&lt;br/&gt;"), QStringLiteral("<br/>"));
    ui->textBrowserContent->setText(content);
    if (contentHtml.isEmpty())
        ui->textBrowserContent->hide();
    ui->textBrowserFrom->setText(fromHtml);
    if (!own.GetOriginFeedID().isEmpty())
        ui->textBrowserFrom->show();
    // This is the count stored in the feed; once the comments have been loaded, the length of
    // their list takes its place.
    ui->pushButtonPinglun->setText(QStringLiteral(" 全部评论(%1) ").arg(own.GetCmntCount()));
}

// Prepares the editor for passing on a broadcast that is itself a repost. For publisher A with ID
// 7 and the text "hi" the prefill reads "//@A<7>: hi". For a broadcast without an origin only the
// stored prefill is cleared and the editor is left alone.
void ViewBrodcast::initRepostText()
{
    const CFeedData& own = m_feed.GetOwnPart();
    if (own.GetOriginFeedID().isEmpty()) {
        m_strRepostPrefill.clear();
        return;
    }
    // The content is escaped before its emotion codes are replaced; the other way round, the
    // picture markup would be escaped too and appear as text.
    m_strRepostPrefill =
        FeedHtml::Escape(QStringLiteral("//@") + own.GetPublishUserName() + QLatin1Char('<') +
                         own.GetPublishUserID() + QStringLiteral(">: ")) +
        ReplaceEmotionCodes(FeedHtml::Escape(ShownTextPart(own.GetFeedContent(), nullptr)), true);
    ui->textEdit->clear();
    // The empty first line, with the cursor moved back to the start, lets the user type above the
    // quoted text.
    ui->textEdit->insertPlainText(QStringLiteral("\n"));
    ui->textEdit->insertHtml(m_strRepostPrefill);
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    ui->textEdit->setTextCursor(cursor);
}

// Goes through click() so that the same handlers run as for a user's click. The first click swaps
// the drafts and the page if the mode changes; the second makes sure of the page even when the
// mode was already the wanted one.
void ViewBrodcast::selectMode(bool comment)
{
    if (comment) {
        ui->toolButtonReplay->click();
        ui->pushButtonPinglun->click();
    } else {
        ui->toolButtonForward->click();
        ui->pushButtonContent->click();
    }
}

// toHtml writes out the browser's document anew, so the result is not the string that was set but
// Qt's full HTML for it.
QString ViewBrodcast::getContentHtml() const
{
    return FeedHtml::SpanFix(ui->textBrowserContent->toHtml());
}

QString ViewBrodcast::getFromHtml() const
{
    return FeedHtml::SpanFix(ui->textBrowserFrom->toHtml());
}

// Restores escaped line breaks as setFeedData does, but leaves m_feed and the visibility of the
// box as they are.
void ViewBrodcast::setContentHtml(const QString& html)
{
    QString fixed = html;
    fixed.replace(QStringLiteral("&lt;br/&gt;"), QStringLiteral("<br/>"));
    ui->textBrowserContent->setHtml(fixed);
}

void ViewBrodcast::setFromHtml(const QString& html)
{
    ui->textBrowserFrom->setHtml(html);
}

void ViewBrodcast::buttonGroupClicked(int id)
{
    if (id == -2) {
        ui->stackedWidget->setCurrentIndex(0);
    } else if (id == -3) {
        ui->stackedWidget->setCurrentIndex(1);
        // Comments are asked for when the page is first opened. The first flag stops a second
        // request while an answer is pending, the other one after the comments have arrived.
        if (!m_bCommentsRequested && !m_bCommentsLoaded) {
            const CFeedData& own = m_feed.GetOwnPart();
            FeedUiServices::instance()->GetFeedComment(own.GetFeedID(), own.GetPublishUserID());
            m_bCommentsRequested = true;
        }
    }
}

// Switches between repost and comment mode, saving the editor's content as the draft of the mode
// being left and inserting that of the mode being entered. The drafts are kept as HTML so that
// emotion pictures survive the switch.
void ViewBrodcast::buttonGroup1Clicked(int id)
{
    ui->textEdit->setFocus();
    // Clicking the active button again still emits idClicked. Without the mode check, a second
    // click on reply would store the comment draft over the repost draft; as it is, the click only
    // moves the focus to the editor.
    if (id == -3 && !m_bCommentMode) {
        // Called directly because the setChecked calls that follow move the marking of the page
        // buttons without emitting idClicked.
        buttonGroupClicked(-3);
        ui->pushButtonContent->setChecked(false);
        ui->pushButtonPinglun->setChecked(true);
        m_strRepostText = ui->textEdit->toHtml();
        ui->textEdit->clear();
        ui->textEdit->insertHtml(m_strCommentText);
        m_bCommentMode = true;
    } else if (id == -2 && m_bCommentMode) {
        buttonGroupClicked(-2);
        ui->pushButtonContent->setChecked(true);
        ui->pushButtonPinglun->setChecked(false);
        m_strCommentText = ui->textEdit->toHtml();
        ui->textEdit->clear();
        ui->textEdit->insertHtml(m_strRepostText);
        m_bCommentMode = false;
    }
}

void ViewBrodcast::on_textEdit_textChanged()
{
    // The returned count is kept because the emotion and mention handlers work out the remaining
    // room from it.
    m_iCharCount = FeedEditing::Recount(ui->textEdit, ui->labelWordNum, kMaxUnits, m_iCharCount, m_bCounting);
}

void ViewBrodcast::on_toolButtonExpression_clicked()
{
    if (m_pFaceWidget->isVisible()) {
        m_pFaceWidget->hide();
        return;
    }
    // The panel opens upward: with the row's bottom at 380 and a panel height of 200 its top goes
    // to y 180, so it ends at the row's lower edge.
    m_pFaceWidget->move(
        mapToGlobal(QPoint(0, ui->groupBoxCenter->geometry().bottom() - m_pFaceWidget->height())));
    m_pFaceWidget->show();
}

// A file ending in "_smile.png" gives "[smile]", 7 characters, so it is inserted with exactly 7
// left and refused with 6. The tool tip then belongs to the face panel the user has just clicked
// in.
void ViewBrodcast::onInsertFace(QString path)
{
    // Here the code's characters count, not its units.
    FeedEditing::InsertEmotion(
        ui->textEdit, path, kMaxUnits - m_iCharCount >= FeedEditing::EmotionCode(path).size(), m_pFaceWidget);
}

void ViewBrodcast::on_toolButtonToFriend_clicked()
{
    FeedEditing::InsertMentions(this, ui->textEdit, kMaxUnits - m_iCharCount,
                                "KOVXU::ViewBrodcast::on_toolButtonToFriend_clicked");
}

void ViewBrodcast::on_toolButtonSend_clicked()
{
    // The disabled button alone does not stop sending, since the send key calls this slot directly
    // from eventFilter.
    if (CUser::GetInstance()->IsOffline())
        return;
    const QString text = EmotionImgToCode(ui->textEdit->getMsgText().trimmed());
    FeedUiServices* services = FeedUiServices::instance();
    if (ui->toolButtonForward->isChecked()) {
        // For feed type 2 the repost is addressed to the origin part's feed and publisher; for
        // other types, to the broadcast shown.
        const CFeedData& target =
            m_feed.GetOwnPart().GetFeedType() == 2 ? m_feed.GetOriginPart() : m_feed.GetOwnPart();
        // A repost may go out without words and then carries a default text, whereas an empty
        // comment is refused below and the window stays open.
        services->RepostFeed(target.GetFeedID(), target.GetPublishUserID(),
                             text.isEmpty() ? QStringLiteral("转发") : text);
    } else {
        if (text.isEmpty()) {
            ui->textEdit->setFocus();
            const QRect view = geometry();
            // The tip is placed 85 pixels above the window's bottom edge: with the top at 100 and
            // the fixed height of 485 it appears at y 500.
            QToolTip::showText(QPoint(view.left() + ui->toolButtonSend->x(), view.top() + view.height() - 85),
                               QStringLiteral("发送内容不能为空，\n请重新输入！"), this);
            return;
        }
        const CFeedData& own = m_feed.GetOwnPart();
        services->CommentFeed(own.GetFeedID(), own.GetPublishUserID(), text);
    }
    ui->textEdit->clear();
    // The window does not wait for the server's answer. Closing schedules its deletion, which
    // happens only after control is back in the event loop, so the event filter that may have
    // called this slot can still return normally.
    close();
}

void ViewBrodcast::on_toolButtonWay_clicked()
{
    // The setting is shared with other inputs and may have changed since this window was opened,
    // so it is read again before the menu appears.
    markSendWay(sendKeySetting() != 0);
    m_pSendWayMenu->popup(QCursor::pos());
}

void ViewBrodcast::sl_sendWayMenuTriggered(QAction* action)
{
    FeedEditing::ChooseSendWay(action, m_pCtrlEnterAction, m_pEnterAction);
}

void ViewBrodcast::on_textBrowserContent_anchorClicked(const QUrl& url)
{
    // The window opens nothing itself; whoever listens to the signal decides what the link means.
    emit sig_openFileInFeed(url.toString());
}

void ViewBrodcast::on_textBrowserFrom_anchorClicked(const QUrl& url)
{
    emit sig_openFileInFeed(url.toString());
}

void ViewBrodcast::hideFaceWidget()
{
    if (m_pFaceWidget->isVisible())
        m_pFaceWidget->hide();
}

// Builds the row both for a loaded list and for a single new comment. The row's profile signal is
// forwarded as sig_openFileInFeed, the same signal that clicked links use.
QWidget* ViewBrodcast::makeCommentItem(const CFeedCmnt& comment)
{
    auto* item = new FeedCommentItem(this);
    connect(item, &FeedCommentItem::sig_lookFriendPro, this, &ViewBrodcast::sig_openFileInFeed);
    item->setComment(comment);
    return item;
}

void ViewBrodcast::slot_GetFeedCommentResponse(int result, const QString& feedId, const CFeedCmntList& list)
{
    // The signal reaches every open window, so answers for other feeds are dropped here. A failed
    // or empty answer leaves the rows and the count as they are.
    if (result != 0 || list.isEmpty() || feedId != m_feed.GetOwnPart().GetFeedID())
        return;
    // The list asks its user's broadcasts' comments again every few seconds: an answer with the
    // comments shown keeps their rows (and where the user scrolled to) rather than making them anew.
    const QList<QWidget*> rows = m_pCommentList->getItems();
    // Rows count as the same only if number, order and comment IDs agree. Shown 3, 2, 1 against an
    // answer of 4, 3, 2, 1 differs in size and is rebuilt at once; the size test also keeps
    // list[i] within range.
    bool same = rows.size() == list.size();
    for (int i = 0; same && i < rows.size(); ++i) {
        auto* row = qobject_cast<FeedCommentItem*>(rows[i]);
        same = row && row->comment().GetCmntID() == list[i].GetCmntID();
    }
    if (!same) {
        m_pCommentList->clear();
        for (const CFeedCmnt& comment : list)
            m_pCommentList->addItem(makeCommentItem(comment), 4);
    }
    ui->pushButtonPinglun->setText(QStringLiteral(" 全部评论(%1) ").arg(list.size()));
    m_bCommentsRequested = false;
    m_bCommentsLoaded = true;
}

// Relative times grow old while the window stays open, so the timer rewrites the broadcast's own
// time and that of each comment row.
void ViewBrodcast::refreshTimes()
{
    ui->labelTime->setText(FormatRelativeTime(m_feed.GetOwnPart().GetFeedTime()));
    for (QWidget* row : m_pCommentList->getItems())
        if (auto* comment = qobject_cast<FeedCommentItem*>(row))
            comment->updateTime();
}

void ViewBrodcast::slot_SendFeedCommentResponse(int, const CFeedCmnt& comment)
{
    // The empty test keeps a comment without a feed ID from matching a window whose feed has no ID
    // either.
    if (comment.GetFeedID().isEmpty() || comment.GetFeedID() != m_feed.GetOwnPart().GetFeedID())
        return;
    m_pCommentList->insertItem(makeCommentItem(comment), 4, 0);
    // The count is raised in the stored feed as well, so the label is right without another
    // request: 4 comments become 5.
    m_feed.OwnPart().cmntCount += 1;
    ui->pushButtonPinglun->setText(QStringLiteral(" 全部评论(%1) ").arg(m_feed.GetOwnPart().GetCmntCount()));
}

void ViewBrodcast::pasteClipboard()
{
    const QString text = FeedEditing::PastedText(QApplication::clipboard()->mimeData());
    // An empty result is not inserted, so a clipboard without usable text leaves the editor
    // untouched. Anything else triggers textChanged, which cuts it to the remaining units.
    if (!text.isEmpty())
        FeedEditing::InsertPlainText(ui->textEdit, text);
}

bool ViewBrodcast::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a watched widget closes the face panel but is not consumed, so the widget still
    // reacts to it.
    if (event->type() == QEvent::MouseButtonPress) {
        hideFaceWidget();
        return BDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return BDialog::eventFilter(watched, event);
    // The cast is valid because only key presses get this far. Returning true keeps a handled key
    // from the widget, which would otherwise add its own line break or paste after the action.
    if (FeedEditing::HandleEditorKey(
            static_cast<QKeyEvent*>(event), ui->textEdit, [this] { on_toolButtonSend_clicked(); },
            [this] { pasteClipboard(); }))
        return true;
    return BDialog::eventFilter(watched, event);
}

void ViewBrodcast::moveEvent(QMoveEvent* event)
{
    BDialog::moveEvent(event);
    // The face panel is a popup with its own screen position and would stay behind when the window
    // moves.
    hideFaceWidget();
}

void ViewBrodcast::showEvent(QShowEvent* event)
{
    // A group box takes its frame margins from the style when it is polished. Under a window
    // with a style sheet of its own that happens while the application's group box rule (title
    // margin, padding and border) still holds for the rows, and the fixed-height rows would then
    // push their buttons below the window's edge; their own plain rule is applied again here.
    for (QGroupBox* row : {ui->groupBox, ui->groupBoxCenter, ui->groupBox_3}) {
        // Saved before clearing, because styleSheet() would return an empty string afterwards.
        const QString sheet = row->styleSheet();
        row->setStyleSheet(QString());
        row->setStyleSheet(sheet);
    }
    BDialog::showEvent(event);
    // Lets the user type at once, without clicking into the editor first.
    ui->textEdit->setFocus();
}

void ViewBrodcast::RefreshButtonStatus()
{
    RCS_FUNC_TRACE("KOVXU::ViewBrodcast::RefreshButtonStatus");
    const bool online = !CUser::GetInstance()->IsOffline();
    // The four rules without a stray ";" after the last one, which would make Qt drop the sheet.
    ui->toolButtonSend->setEnabled(online);
    ui->toolButtonWay->setEnabled(online);
    // This replaces the dialog's whole style sheet on each network change, so a rule set on the
    // dialog elsewhere would be lost here. The object names limit the four rules to the two send
    // buttons.
    setStyleSheet(QStringList{
        QStringLiteral("#toolButtonSend:!enabled{color:gray;background:url(:/Broadcast/Skins_1/Icon/"
                       "btn_SendLeftBgNEnabled.png)}"),
        QStringLiteral(
            "#toolButtonSend:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendLeftBgNormal.png)}"),
        QStringLiteral(
            "#toolButtonWay:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendRightBgNormal.png)}"),
        QStringLiteral("#toolButtonWay:!enabled{background:url(:/Broadcast/Skins_1/Icon/"
                       "btn_SendRightBgNEnabled.png)}")}
                      .join(QStringLiteral("\t\t\t\t  ")));
}

// The status value is only logged; RefreshButtonStatus asks CUser again whether the user is
// offline.
void ViewBrodcast::NetStatusChange(int status)
{
    RCS_LOG(3, "KOVXU::ViewBrodcast::NetStatusChange", "NetStatus:%d", status);
    RefreshButtonStatus();
}

}  // namespace KOVXU
