// The message view: the page, the bridge object, root blocks and message divs, notices, history
// entries, the status of sent messages, the context and share menus. Media elements, progress,
// link clicks and received files are in MsgListWidgetMedia.cpp.
#include "client/UI/Base/MsgListWidget/MsgListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTemplates.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/MsgListWidget/MsgViewHtml.h"
#include "client/UI/Base/MsgListWidget/MsgViewPage.h"
#include "client/db/DBAPI.h"
#include "client/db/DBMessage.h"
#include "client/logic/Message/GroupMemberNames.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegExp>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWebKit/QWebSettings>
#include <QtWebKitWidgets/QWebFrame>

#include <algorithm>
#include <utility>

using msgview::EscapeAttribute;
using msgview::FillPlaceholders;

namespace KOVXU {

namespace {

const char kIndexPath[] = "../Resources/Template/index.html";
const char kNotifyPath[] = "../Resources/Template/Notify.html";
const char kHistoryPath[] = "../Resources/Template/msgHistory_1.html";
const char kNoticeHistoryPath[] = "../Resources/Template/NoticeHistory.html";
const char kNoticeNormalHistoryPath[] = "../Resources/Template/NoticeNormalHistory.html";
const char kInfoPicPath[] = "../Resources/Skins_1/Icon/icon_infoPic.png";
const int kMaxMessages = 110;
const int kCombineMs = 60000;
// Removed message blocks between two collections of the page's garbage, and the wait before one: a
// burst of messages is collected a few times a second, not at every twentieth of them.
const int kCollectEvery = 20;
const int kCollectMs = 250;
// The shortest time between two insertions of new messages into the page.
const int kInsertPeriodMs = 300;

int g_clearViewTimeoutMs = 10000;

// A group member's display name, or the member's user id when the group logic has none.
QString MemberName(const CMessage& message)
{
    const QString display = GroupMemberNames::DisplayName(message.GetPeerGroupID(), message.GetPeerUserID());
    return display.isEmpty() ? message.GetPeerUserID() : display;
}

// What a batch shows for the sender when its owner gives no name: the record's sender name, or the
// sender's id when the record has none.
QString SenderName(const CMessage& message)
{
    return message.m_strSenderName.isEmpty() ? message.m_fromMessagePartner.GetID() : message.m_strSenderName;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("MsgListWidget", text);
}

// A template read once per process.
const QString& CachedTemplate(const char* path)
{
    static QMap<QString, QString> cache;
    const QString key = QString::fromLatin1(path);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, readTemplateFile(key));
    return it.value();
}

// The index page: beside the working folder, else inside the program folder.
QString IndexFilePath()
{
    const QString relative = QString::fromLatin1(kIndexPath);
    if (QFile::exists(relative))
        return QFileInfo(relative).absoluteFilePath();
    return QDir::cleanPath(QCoreApplication::applicationFilePath() + QLatin1Char('/') + relative);
}

// The block of a message div, the name header of a batch.
QString RootDivOpen(int number)
{
    return QStringLiteral(
               "<div id=\"msg_root_%1\" style=\"margin:0px 0px 5px "
               "0px;overflow:auto;height:auto;width:100%\">")
        .arg(number);
}

// The header of a batch of messages: the sender's name, isolated from the time after it, and the time.
QString HeaderTitle(const QString& name, const QString& time)
{
    return name.isEmpty() ? QStringLiteral(" %1").arg(time) : IsolatePeerText(name) + QLatin1Char(' ') + time;
}

// Minutes of a display time "hh:mm"; the display texts of other days read as 0.
int DisplayMinutes(const QString& time)
{
    QString digits = time;
    digits.remove(QLatin1Char(':'));
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 0)
        return 0;
    return (n / 100) * 60 + n % 100;
}

}  // namespace

MsgListWidget::MsgListWidget(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    page = new MsgViewPage(webView);
    webView->setPage(page);
    webView->setUrl(QUrl(QStringLiteral("about:blank")));
    connect(webView, &QWebView::loadFinished, this, &MsgListWidget::onLoadFinished);
    connect(webView, &QWebView::loadProgress, this, &MsgListWidget::onLoadProgress);
    connect(page->mainFrame(), &QWebFrame::contentsSizeChanged, this,
            &MsgListWidget::onWebFramecontentsSizeChanged);
    // The page reports double-clicks through the bridge, so it is there from the start of every
    // load, not only once the first history entry went in.
    connect(page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, [this] {
        page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("messageObject"), &messageObject);
    });
    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, &QWebPage::linkClicked, this, &MsgListWidget::onLinkClickedUrl);
    connect(this, &MsgListWidget::signalClickedLinkUrl, this, &MsgListWidget::onShareMenuShow);

    shareMenu = new QMenu(this);
    shareFriendAction = shareMenu->addAction(Tr("分享给好友"));
    shareBroadcastAction = shareMenu->addAction(Tr("分享给广播"));
    connect(shareMenu, &QMenu::triggered, this, &MsgListWidget::onEmitMenuSignal);

    webView->installEventFilter(this);
    webView->setAcceptDrops(false);
    connect(&messageObject, &MessageObject::signalDoubleMsgBody, this, &MsgListWidget::signalDoubleMsgBody);

    combineTimer = new QTimer(this);
    connect(combineTimer, &QTimer::timeout, this, &MsgListWidget::onStopCombine);
    collectTimer = new QTimer(this);
    collectTimer->setSingleShot(true);
    collectTimer->setInterval(kCollectMs);
    connect(collectTimer, &QTimer::timeout, this, [this] {
        removedSinceCollect = 0;
        QWebSettings::clearMemoryCaches();
    });
    // New messages reach the page together once the event loop comes round: a burst of them is
    // one insertion (and one layout) instead of one each.
    insertTimer = new QTimer(this);
    insertTimer->setSingleShot(true);
    connect(insertTimer, &QTimer::timeout, this, &MsgListWidget::flushInserts);
    loadTimer = new QTimer(this);
    loadTimer->setInterval(5);
    loadTimer->setSingleShot(true);
    connect(loadTimer, &QTimer::timeout, this, &MsgListWidget::signalLoadFinished);

    contextMenu = new QMenu();
    copyAction = contextMenu->addAction(Tr("复制"));
    selectAllAction = contextMenu->addAction(Tr("全选"));
    connect(contextMenu, &QMenu::triggered, this, &MsgListWidget::onPopMenu);
}

MsgListWidget::~MsgListWidget()
{
    delete loadTimer;
    loadTimer = nullptr;
    delete combineTimer;
    combineTimer = nullptr;
    delete contextMenu;
    contextMenu = nullptr;
    if (eventLoop.isRunning())
        eventLoop.quit();
    // The web view goes before the rest of the view: while it is torn down the engine still
    // reports size and focus changes, whose slots and the page's bridge live in this object.
    webView->removeEventFilter(this);
    disconnect(webView, nullptr, this, nullptr);
    disconnect(page, nullptr, this, nullptr);
    disconnect(page->mainFrame(), nullptr, this, nullptr);
    delete webView;
    webView = nullptr;
    page = nullptr;
    // What the closed page held lives on in the engine's heap until it is collected: once the
    // view is gone, the event loop collects it.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QWebSettings::clearMemoryCaches(); });
}

void MsgListWidget::SetClearViewTimeout(int ms)
{
    g_clearViewTimeoutMs = ms;
}

// ---- page ---------------------------------------------------------------------------------------

void MsgListWidget::loadPage()
{
    static const QUrl url = QUrl::fromLocalFile(IndexFilePath());
    indexUrl = url;
    pageReady = false;
    page->setAllowedPage(url);
    webView->load(url);
}

void MsgListWidget::clearView()
{
    // The reload drops what the page held, and with it what was still on its way to the page.
    pendingJoinTarget.clear();
    pendingJoins.clear();
    pendingBlocks.clear();
    pendingRemovals = 0;
    insertTimer->stop();
    waitingForLoad = true;
    loadPage();
    appendCount = 0;
    combineActive = false;
    cutTexts.clear();
    if (!waitingForLoad || eventLoop.isRunning())
        return;
    // The wait ends with the load, failed or not, and at the latest after the time-out, so a page
    // that cannot be loaded does not hold the window.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &eventLoop, &QEventLoop::quit);
    guard.start(g_clearViewTimeoutMs);
    eventLoop.exec();
    waitingForLoad = false;
}

void MsgListWidget::onLoadFinished(bool ok)
{
    waitingForLoad = false;
    if (eventLoop.isRunning())
        eventLoop.quit();
    // Entries that came while the index page was still loading (a slow load outlasts the wait of
    // clearView, and some windows do not wait) go in now, in their order. A load that ends on
    // another page (the blank page the view starts with) keeps them for the index.
    if (!pageReady && !indexUrl.isEmpty() && page && page->mainFrame()->url() == indexUrl) {
        pageReady = true;
        const QStringList held = std::exchange(pendingHtml, QStringList());
        for (const QString& html : held)
            appendHtml(html);
    }
    if (ok && loadTimer)
        loadTimer->start();
}

void MsgListWidget::onLoadProgress(int) {}

void MsgListWidget::appendHtml(const QString& html)
{
    flushInserts();
    QWebFrame* frame = page ? page->currentFrame() : nullptr;
    if (!frame)
        return;
    if (!indexUrl.isEmpty() && !pageReady) {
        pendingHtml.append(html);
        return;
    }
    if (appendCount == 0)
        frame->addToJavaScriptWindowObject(QStringLiteral("messageObject"), &messageObject);
    messageObject.setStrNewLine(html);
    frame->evaluateJavaScript(QStringLiteral("fnAppendMessage()"));
    ++appendCount;
    frame->setScrollBarValue(Qt::Vertical, frame->scrollBarMaximum(Qt::Vertical));
}

QWebElement MsgListWidget::rootElement() const
{
    for (QWebElement e = page->mainFrame()->documentElement().firstChild(); !e.isNull();
         e = e.nextSibling()) {
        if (e.tagName().compare(QLatin1String("body"), Qt::CaseInsensitive) == 0)
            return e.firstChild();
    }
    return QWebElement();
}

QList<QWebElement> MsgListWidget::allDivs() const
{
    const QWebElement root = rootElement();
    if (root.isNull())
        return {};
    return root.findAll(QStringLiteral("div")).toList();
}

bool MsgListWidget::GetElementByMessageID(const QString& id, const QString& suffix, QWebElement& element)
{
    const QString key = id + suffix;
    if (key.isEmpty())
        return false;
    flushInserts();
    const QWebElement root = rootElement();
    if (root.isNull())
        return false;
    // The engine's id index gives the first element with the id; when that is a div below the
    // page's root it is the first such div, and when there is none no div has the id. Otherwise
    // (the first one is elsewhere) the divs below the root are searched.
    QWebElement found =
        page->mainFrame()->findFirstElement(QLatin1Char('#') + msgview::EscapeCssIdentifier(key));
    if (found.isNull())
        return false;
    bool inside = false;
    if (!found.isNull() && found.tagName().compare(QLatin1String("div"), Qt::CaseInsensitive) == 0) {
        for (QWebElement up = found.parent(); !up.isNull(); up = up.parent()) {
            if (up == root) {
                inside = true;
                break;
            }
        }
    }
    if (!inside)
        found = root.findFirst(QStringLiteral("div[id=\"%1\"]").arg(msgview::EscapeCssString(key)));
    if (found.isNull())
        return false;
    element = found;
    return true;
}

// ---- blocks -------------------------------------------------------------------------------------

QString MsgListWidget::informationTitleHtml(const QString& title) const
{
    return QStringLiteral(
               "<img align=\"left\" src=\"%1\"/>"
               "<div id=\"title\" style=\"margin:3px 0px 2px 20px;color:#505050;font-size:9pt;"
               "font-style:normal\">%2</div>")
        .arg(msgview::FileUrlAttribute(QString::fromLatin1(kInfoPicPath)), title.toHtmlEscaped());
}

QString MsgListWidget::rootBlockHead(const QString& title, const QString& colour, int kind)
{
    QString block = RootDivOpen(blockCount);
    if (title.isEmpty()) {
        block += QStringLiteral("<div id=\"title\" style=\"margin:0px 0px 5px 0px;\"></div>");
    } else if (kind == -1) {
        block += informationTitleHtml(title);
    } else {
        block += QStringLiteral(
                     "<div id=\"title\" style=\"margin:0px 0px 5px 0px;color:%2;font-size:9pt;"
                     "font-style:normal\">%1</div>")
                     .arg(title.toHtmlEscaped(), colour);
    }
    return block;
}

void MsgListWidget::insertNewMsgHtml(const QString& html, const QString& title, bool self, int kind)
{
    if (!(kind == 0 && combineActive && combineSelf == self)) {
        const QString colour = self ? QStringLiteral("#62a703") : QStringLiteral("#a76d11");
        ++blockCount;
        pendingBlocks.append({rootBlockHead(title, colour, kind), QStringList(html)});
        if (kind != 0) {
            combineActive = false;
            combineTimer->stop();
        } else {
            combineSelf = self;
            combineActive = true;
            combineTimer->start(kCombineMs);
        }
    } else if (!pendingBlocks.isEmpty()) {
        pendingBlocks.last().messages.append(html);
    } else {
        // Joins the block the page shows last.
        pendingJoinTarget = QStringLiteral("msg_root_") + QString::number(blockCount);
        pendingJoins.append(html);
    }
    if (messageCount >= kMaxMessages)
        ++pendingRemovals;
    if (!insertTimer->isActive()) {
        // The first after a quiet while goes in at once, the rest of a burst a few times a second.
        const qint64 since = sinceInsert.isValid() ? sinceInsert.elapsed() : kInsertPeriodMs;
        insertTimer->start(static_cast<int>(std::max<qint64>(0, kInsertPeriodMs - since)));
    }
}

int MsgListWidget::removableOnPage()
{
    QWebElement root;
    if (!GetElementByMessageID(QStringLiteral("msg_root"), QString(), root))
        return 0;
    // As removeOldestMessage takes them: a block's messages one at a time, its last with the block.
    int count = 0;
    for (QWebElement block = root.firstChild(); !block.isNull(); block = block.nextSibling()) {
        int children = 0;
        for (QWebElement child = block.firstChild(); !child.isNull(); child = child.nextSibling())
            ++children;
        count += std::max(1, children - 1);
    }
    return count;
}

void MsgListWidget::flushInserts()
{
    if (pendingJoins.isEmpty() && pendingBlocks.isEmpty() && pendingRemovals == 0)
        return;
    insertTimer->stop();
    sinceInsert.start();
    // Taken first: the look-ups below come back here.
    const QString joinTarget = std::exchange(pendingJoinTarget, QString());
    QStringList joins = std::exchange(pendingJoins, QStringList());
    QList<PendingBlock> blocks = std::exchange(pendingBlocks, QList<PendingBlock>());
    int removals = std::exchange(pendingRemovals, 0);
    // Each message past the page's bound took the oldest one with it. What is on the page goes
    // first; the rest of them would take new ones again at once, which therefore never go in.
    int fromNew = removals > 0 ? std::max(0, removals - removableOnPage()) : 0;
    removals -= fromNew;
    while (fromNew > 0 && !joins.isEmpty()) {
        joins.removeFirst();
        --fromNew;
    }
    while (fromNew > 0 && !blocks.isEmpty()) {
        QStringList& messages = blocks.first().messages;
        const int dropped = std::min(fromNew, static_cast<int>(messages.size()));
        messages.erase(messages.begin(), messages.begin() + dropped);
        fromNew -= dropped;
        if (messages.isEmpty())
            blocks.removeFirst();
    }
    QWebElement element;
    if (!joins.isEmpty() && GetElementByMessageID(joinTarget, QString(), element))
        element.appendInside(joins.join(QString()));
    if (!blocks.isEmpty() && GetElementByMessageID(QStringLiteral("msg_root"), QString(), element)) {
        QString markup;
        for (const PendingBlock& block : blocks)
            markup += block.head + block.messages.join(QString()) + QStringLiteral("</div>");
        element.appendInside(markup);
    }
    for (; removals > 0; --removals)
        removeOldestMessage();
    page->findText(QString());
}

void MsgListWidget::removeOldestMessage()
{
    QWebElement root;
    if (!GetElementByMessageID(QStringLiteral("msg_root"), QString(), root))
        return;
    QWebElement oldest = root.firstChild();
    if (oldest.isNull())
        return;
    QWebElement second = oldest.firstChild().nextSibling();
    if (second.isNull() || second == oldest.lastChild())
        oldest.removeFromDocument();
    else
        second.removeFromDocument();
    // A removed block, its decoded pictures with it, lives on in the page's script heap until that
    // is collected, which under steady use comes late or never: after every few removals the
    // caches are emptied and the heap collected (the pictures still shown stay).
    if (++removedSinceCollect >= kCollectEvery && !collectTimer->isActive())
        collectTimer->start();
}

QString MsgListWidget::shareLink(const QString& messageId, bool self, const char* align) const
{
    const QString picture = align
                                ? QStringLiteral("<img align=\"%1\" src=\"images/icon_BroadcastShare.png\"/>")
                                      .arg(QString::fromLatin1(align))
                                : QStringLiteral("<img src=\"images/icon_BroadcastShare.png\"/>");
    return QStringLiteral("<a onfocus=\"this.blur()\" href=\"ShareUrl://URLLINK//%1;;;%2\">%3</a>")
        .arg(EscapeAttribute(messageId), self ? QStringLiteral("1") : QStringLiteral("0"), picture);
}

QString MsgListWidget::messageBlockHtml(bool self, const QString& content, const QString& messageId,
                                        bool share)
{
    static const QString shareDiv = QStringLiteral(
        "<div style=\"margin:5px 5px 5px 5px;height:auto;float:left;-webkit-user-select:none\">"
        "@SHARE@</div>");
    static const QString textTail = QStringLiteral(
        "font-size: 12px; line-height: 18px;position:relative;word-wrap:break-word;\">@TEXT@</div>");
    const QString id = EscapeAttribute(messageId);
    QString html;
    if (!self) {
        html =
            QStringLiteral("<div id=\"msg_%1\" style=\"margin:0px 0px 0px 0px;overflow:auto;height:auto\">")
                .arg(id) +
            shareDiv +
            QStringLiteral(
                "<div style=\"margin:2px 0px 0px 0px;width:75%;float:left;min-width: 20px;max-width:75%;") +
            textTail + QStringLiteral("</div>");
    } else {
        int width = QFontMetrics(webView->font()).horizontalAdvance(content);
        const double limit = 0.75 * webView->width();
        if (width > limit)
            width = static_cast<int>(limit);
        html = QStringLiteral(
                   "<div id=\"msg_%1\" style=\"margin:0px 0px 0px 0px;overflow:auto;height:auto;"
                   "min-height:34px\">")
                   .arg(id) +
               shareDiv +
               QStringLiteral(
                   "<div style=\"margin:2px 0px 0px 0px;width:%1;float:left;min-width: 20px;max-width:75%;")
                   .arg(width) +
               textTail +
               QStringLiteral(
                   "<div style=\"float:left;margin:1px 0px 5px 5px;width:50px;height:20px;"
                   "background-image:url(images/Send_Status_Background.png);background-repeat:no-repeat;\">"
                   "<div id=\"Status_%1\" style=\"margin:3px 0px 0px 3px;float:left;font-size:12px;"
                   "text-align:center;\">%2</div></div>")
                   .arg(id, Tr("发送中")) +
               QStringLiteral("</div>");
    }
    ++messageCount;
    const QString link = (messageId.isEmpty() || !share) ? QString() : shareLink(messageId, self, nullptr);
    return FillPlaceholders(html, {{QStringLiteral("@SHARE@"), link}, {QStringLiteral("@TEXT@"), content}});
}

void MsgListWidget::appendMsgContent(bool self, const QString& time, const QString& content,
                                     const QString& name, int kind, const QString& messageId, bool share)
{
    const QString html = messageBlockHtml(self, content, messageId, share);
    if (lastSenderName != name) {
        combineActive = false;
        lastSenderName = name;
    }
    insertNewMsgHtml(html, HeaderTitle(name, time), self, kind);
}

void MsgListWidget::appendMsgContentByUsedGroupChat(bool self, const QString& time, const QString& content,
                                                    const QString& name, const int& kind,
                                                    const QString& messageId, bool share)
{
    const QString html =
        QStringLiteral(
            "<div id=\"msg_%1\" style=\"margin:0px 0px 0px 0px;overflow:auto;height:auto\">"
            "<div style=\"margin:5px 5px 5px "
            "5px;height:auto;float:left;-webkit-user-select:none\">@SHARE@</div>"
            "<div style=\"margin:2px 0px 0px 0px;width:75%;float:left;min-width: 20px;max-width:75%; "
            "position:relative;word-wrap:break-word;\">@TEXT@</div></div>")
            .arg(EscapeAttribute(messageId));
    const QString link = (messageId.isEmpty() || !share) ? QString() : shareLink(messageId, self, "right");
    insertNewMsgHtml(
        FillPlaceholders(html, {{QStringLiteral("@SHARE@"), link}, {QStringLiteral("@TEXT@"), content}}),
        HeaderTitle(name, time), self, kind);
}

void MsgListWidget::appendRecvTelMessage(const CMessage& message, const QString& name)
{
    QString content;
    QString time;
    int kind = 0;
    QString id;
    bool share = true;
    buildMessageContent(message, content, time, kind, id, share);
    if (content.isEmpty())
        return;
    appendMsgContent(false, time, content, name, kind, id, false);
    // A fetched clip's row is on the page now: it takes its link.
    if (kind == 2 && batchShown && pendingAudio.contains(id))
        updateAudioElement(id, pendingAudio.value(id), false);
}

bool MsgListWidget::isCloseInTime(const QString& newer, const QString& older)
{
    // Display times "hh:mm" of today; the texts of other days read as 0 and count as close.
    const int difference = DisplayMinutes(newer) - DisplayMinutes(older);
    return difference >= 0 && difference < 60;
}

bool MsgListWidget::appendMessageList(const QList<CMessage>& messages, const QString& name, bool group)
{
    buildingBatch = true;
    if (!messages.isEmpty()) {
        const auto nameHeader = [&](const QString& who, const QString& when) {
            ++blockCount;
            return RootDivOpen(blockCount) +
                   QStringLiteral(
                       "<div id=\"title\" style=\"margin:0px 0px 5px 0px;color:#a76d11;"
                       "font-size:9pt;font-style:normal\">%1</div>")
                       .arg(HeaderTitle(who, when).toHtmlEscaped());
        };
        const auto infoHeader = [&](const QString& when) {
            ++blockCount;
            return RootDivOpen(blockCount) + informationTitleHtml(when);
        };

        const CMessage& first = messages.first();
        QString w = group ? MemberName(first) : (name.isEmpty() ? SenderName(first) : name);
        QString v = FormatChatTime(first.m_strTime);
        bool pending = true;
        QString f;
        if (first.m_iMsgContentType == 4)
            pending = false;
        else if (first.m_multiMediaInfo.m_eType == -1)
            f += infoHeader(v);
        else
            f += nameHeader(w, v);
        lastSenderName = w;
        bool close = true;
        for (const CMessage& g : messages) {
            const QString t = v;
            QString e;
            int kind = 0;
            QString d;
            bool share = true;
            buildMessageContent(g, e, v, kind, d, share);
            w = name.isEmpty() ? SenderName(g) : name;
            if (e.isEmpty())
                continue;
            const int q = g.m_multiMediaInfo.m_eType;
            if (group)
                w = MemberName(g);
            else if (q == -1) {
                w.clear();
                close = false;
            }
            if (close) {
                if (!group) {
                    close = isCloseInTime(v, t);
                } else {
                    close = isCloseInTime(v, t) && lastSenderName == w;
                    lastSenderName = w;
                }
            }
            if ((q != 0 && q != 1) || !close) {
                if (!pending) {
                    f += QStringLiteral("</div>");
                    if (q != -1 && g.m_iMsgContentType != 4)
                        f += nameHeader(w, v);
                    else if (q == -1)
                        f += infoHeader(v);
                }
                close = (q == 0 || q == 1);
            }
            if (g.m_iMsgContentType == 4)
                f += notifyHtml(g.m_strBody, v, d);
            else
                f += messageBlockHtml(false, e, d, share);
            pending = false;
        }
        f += QStringLiteral("</div>");
        QWebElement root;
        if (GetElementByMessageID(QStringLiteral("msg_root"), QString(), root))
            root.appendInside(f);
    }
    buildingBatch = false;
    applyPendingMedia();
    batchPlaceholders.clear();
    batchShown = true;
    return true;
}

QString MsgListWidget::notifyHtml(const QString& body, const QString& time, const QString& messageId)
{
    const QString html = readTemplateFile(QString::fromLatin1(kNotifyPath));
    // The notice's text comes from outside: it goes in as text, never as markup, and no longer than
    // a view lays out of a message.
    // The part first: the mark of what is left out depends on what it cut.
    int leftOut = 0;
    const QString part = ShownTextPart(body, &leftOut);
    const QString shown = BreakLongRuns(IsolatePeerText(part).toHtmlEscaped()) +
                          (leftOut > 0 ? QStringLiteral("……") : QString());
    const QString filled = QStringLiteral("%1----%2").arg(shown, time.toHtmlEscaped());
    QRegExp rx(QStringLiteral("@BODY@.*@TIME@"));
    QString out;
    int from = 0;
    int pos;
    while ((pos = rx.indexIn(html, from)) != -1 && rx.matchedLength() > 0) {
        out += html.midRef(from, pos - from);
        out += filled;
        from = pos + rx.matchedLength();
    }
    out += html.midRef(from);
    return FillPlaceholders(out, {{QStringLiteral("@MSGID@"), EscapeAttribute(messageId)}});
}

void MsgListWidget::appendNotify(const QString& body, const QString& time, const QString& messageId)
{
    insertNewMsgHtml(notifyHtml(body, time, messageId), QString(), false, 0);
}

void MsgListWidget::appendHistoryMessage(const QString& text, const QString& time, const QString& name,
                                         bool self, const QString& historyMessageId, bool share)
{
    const QString shown = time.size() >= 20 ? time.left(19) : time;
    appendHtml(FillPlaceholders(
        CachedTemplate(kHistoryPath),
        {{QStringLiteral("@SHARE@"), share ? shareLink(historyMessageId, self, "left") : QString()},
         {QStringLiteral("@NAME@"), (name.isEmpty() ? name : IsolatePeerText(name)).toHtmlEscaped()},
         {QStringLiteral("@TIME@"), shown.toHtmlEscaped()},
         {QStringLiteral("@TEXT@"), text},
         {QStringLiteral("@HISTORYMSGID@"), EscapeAttribute(historyMessageId)}}));
}

void MsgListWidget::appendNoticeHistory(const QString& text, const QString& time, const QString&, int,
                                        const QString& historyMessageId)
{
    appendHtml(FillPlaceholders(CachedTemplate(kNoticeHistoryPath),
                                {{QStringLiteral("@TIME@"), time.toHtmlEscaped()},
                                 {QStringLiteral("@TEXT@"), text},
                                 {QStringLiteral("@HISTORYMSGID@"), EscapeAttribute(historyMessageId)}}));
}

void MsgListWidget::appendNoticeNormalHistory(const QString& text)
{
    appendHtml(
        FillPlaceholders(CachedTemplate(kNoticeNormalHistoryPath),
                         {{QStringLiteral("@TIME@"), Tr("群公告内容")}, {QStringLiteral("@TEXT@"), text}}));
}

void MsgListWidget::setMessageStatus(const QString& status, const QString& messageId)
{
    const QString markup = status.contains(QStringLiteral("重发！"))
                               ? QStringLiteral(
                                     "<a href=\"ReSendUrl://URLLINK//%1\" target=\"ReceivechatA\" "
                                     "style=\"text-decoration: NONE\">%2</a>")
                                     .arg(EscapeAttribute(messageId), status.toHtmlEscaped())
                               : status.toHtmlEscaped();
    flushInserts();
    for (QWebElement div : allDivs()) {
        QString id = div.attribute(QStringLiteral("id"));
        if (!id.contains(QLatin1String("Status_"), Qt::CaseInsensitive))
            continue;
        id.remove(QStringLiteral("Status_"), Qt::CaseInsensitive);
        if (id.compare(messageId, Qt::CaseInsensitive) == 0)
            div.setInnerXml(markup);
    }
}

void MsgListWidget::removeMessage(const QString& messageId)
{
    const QString key = QStringLiteral("msg_") + messageId;
    flushInserts();
    for (QWebElement div : allDivs()) {
        if (div.attribute(QStringLiteral("id")).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QWebElement parent = div.parent();
        if (!parent.isNull() && parent.firstChild().nextSibling() == parent.lastChild()) {
            parent.removeFromDocument();
            combineActive = false;
        } else {
            div.removeFromDocument();
        }
        return;
    }
}

// ---- menus, scrolling, saving -------------------------------------------------------------------

bool MsgListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == webView) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QWebHitTestResult hit = page->mainFrame()->hitTestContent(mouse->pos());
                imagePressed = !hit.imageUrl().isEmpty() || !hit.pixmap().isNull();
                if (mouse->button() == Qt::RightButton) {
                    copyAction->setEnabled(page->action(QWebPage::Copy)->isEnabled() ||
                                           !page->selectedText().isEmpty());
                    contextMenu->popup(mouse->globalPos());
                }
                break;
            }
            case QEvent::MouseMove:
                if (imagePressed)
                    return true;
                break;
            case QEvent::MouseButtonRelease:
                imagePressed = false;
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
                    onWebViewCopy();
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MsgListWidget::onWebViewCopy()
{
    flushInserts();
    page->triggerAction(QWebPage::Copy);
    QAction* copy = page->action(QWebPage::Copy);
    if (copy->isEnabled())
        copy->setEnabled(false);
}

void MsgListWidget::onPopMenu(QAction* action)
{
    flushInserts();  // what is copied or selected is all that came
    if (action == copyAction)
        onWebViewCopy();
    else if (action == selectAllAction)
        page->triggerAction(QWebPage::SelectAll);
}

void MsgListWidget::onShareMenuShow(const QString& scheme, const QString& data)
{
    if (scheme != QLatin1String("ShareUrl"))
        return;
    const QStringList parts = data.split(QLatin1Char(';'));
    if (!parts.isEmpty()) {
        const QString id = parts.first();
        bool broadcast = true;
        // The stores record their first argument as the current account; the current one is passed.
        if (!groupId.isEmpty()) {
            GroupMsgRecord record;
            DBMessage::DB_MSG_GetSingleGroupMsgRecord(dbAccount, groupId, id, record);
            if (record.msgType == 2 && !record.mediaList.isEmpty() && record.mediaList.first().mediaType == 5)
                broadcast = false;
        } else if (!friendSysId.isEmpty()) {
            MediaIndexRow row;
            DBMessage::DB_MSG_GetMsgMediaRecord(dbAccount, id, row);
            if (row.mediaType == 5)
                broadcast = false;
        }
        shareBroadcastAction->setVisible(broadcast);
    }
    shareMenu->popup(QCursor::pos());
}

void MsgListWidget::onEmitMenuSignal(QAction* action)
{
    const QString u = shareMenu->property("urlData").toString();
    if (u.trimmed().isEmpty())
        return;
    if (action == shareBroadcastAction)
        emit signalShareWeibo(u);
    else if (action == shareFriendAction)
        emit signalShareFriend(u);
}

void MsgListWidget::onStopCombine()
{
    combineActive = false;
}

void MsgListWidget::onWebFramecontentsSizeChanged(const QSize&)
{
    QWebFrame* frame = page->mainFrame();
    frame->setScrollPosition(QPoint(0, frame->scrollBarMaximum(Qt::Vertical)));
}

void MsgListWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWebFrame* frame = page->currentFrame())
        frame->evaluateJavaScript(QStringLiteral("fnScaleImg()"));
}

void MsgListWidget::onSaveHtml(const QString& path)
{
    flushInserts();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream << page->currentFrame()->toHtml();
}

}  // namespace KOVXU
