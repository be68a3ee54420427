/*
 * Shows the stored messages of one friend or one group in a web view, at most kPageSize entries at
 * a time. showHistory picks the conversation, a loader fills personRecords or groupRecords,
 * loadHistory settles page and scroll position, and showCurrentPage turns rows into markup with
 * recordHtml and appends them. Paging and deleting one message redraw from these lists without
 * fetching them again, so recordCount, pageCount and currentPage must stay in step with them.
 * Clicked links come back as a scheme and data, and each handler acts on its own schemes.
 */
#include "client/UI/Widget/MsgHistoryListWidget/MsgHistoryListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTemplates.h"
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/MsgListWidget/MsgViewHtml.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Message/HistoryMessageManager.h"
#include "client/logic/Message/MessageManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>

#include <algorithm>

namespace KOVXU {

namespace {

// Name of the dynamic property holding the number for the next voice entry. showCurrentPage sets
// it back to 0 whenever it clears the view, so numbers are unique within a page and not across
// pages.
constexpr char kTagCounter[] = "aTagCounter";

QString TrHistory(const char* text)
{
    return QCoreApplication::translate("MsgHistoryListWidget", text);
}

// The stored text as it shows: escaped, blanks kept, line breaks as breaks.
QString ShownText(const QString& content)
{
    // Escaping has to come first: done after the replacements, it would escape the markup they
    // insert. "a b" becomes "a&nbsp;b".
    QString text = XmlEscape(content);
    text.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
    text.replace(QLatin1String("\n"), QLatin1String("</br>"));
    return text;
}

bool IsWebAddress(const QString& text)
{
    // Anything without one of these two schemes, such as a bare path or a file address, is refused
    // and stays plain text.
    const QString scheme = QUrl(text.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The store hands the conversation newest first; the panel keeps it oldest first.
template <typename Row>
void Ascending(QList<Row>& rows)
{
    std::reverse(rows.begin(), rows.end());
}

// A text inside a single-quoted script string.
QString ScriptString(const QString& text)
{
    QString quoted = text;
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash put
    // before a quote would be doubled too, and the quote would end the script string early.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("'"), QLatin1String("\\'"));
    return quoted;
}

}  // namespace

MsgHistoryListWidget::MsgHistoryListWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::MsgHistoryListWidget)
{
    ui->setupUi(this);
    ui->hLayout_0->setAlignment(ui->buttonGroup_0, Qt::AlignCenter);
    ui->hLayout_0->setAlignment(ui->buttonGroup_1, Qt::AlignCenter);
    // A link click goes to three receivers: it is passed on as this widget's own signal, and
    // onOpenLocalImage and onClickedMutiMediaFile also see it. Both of these must ignore schemes
    // that are not theirs.
    connect(ui->msgHistoryRecord, &MsgListWidget::signalClickedLinkUrl, this,
            &MsgHistoryListWidget::signalClickedLinkUrl_toDelete_aMsgHistory);
    connect(ui->pushButtonClear, &QPushButton::clicked, this,
            &MsgHistoryListWidget::onClickedPushButtonClear);
    connect(ui->buttonGroup_0, &Q3ButtonGroup::clicked, this, &MsgHistoryListWidget::onClickedButtonGroup_0);
    connect(ui->buttonGroup_1, &Q3ButtonGroup::clicked, this, &MsgHistoryListWidget::onClickedButtonGroup_1);
    connect(ui->msgHistoryRecord, &MsgListWidget::signalClickedLinkUrl, this,
            &MsgHistoryListWidget::onOpenLocalImage);
    connect(ui->msgHistoryRecord, &MsgListWidget::signalClickedLinkUrl, this,
            &MsgHistoryListWidget::onClickedMutiMediaFile);
    connect(ui->msgHistoryRecord, &MsgListWidget::signalShareFriend, this,
            &MsgHistoryListWidget::signalShareHistoryFriendChatWidget);
    connect(ui->msgHistoryRecord, &MsgListWidget::signalShareWeibo, this,
            &MsgHistoryListWidget::signalShareHistoryBroadcast);
    connect(ui->msgHistoryRecord, &MsgListWidget::signalDoubleMsgBody, this,
            &MsgHistoryListWidget::signalDoubleMsgBody);
    setProperty(kTagCounter, 0);
}

MsgHistoryListWidget::~MsgHistoryListWidget()
{
    // The generated Ui object is a plain structure without a parent, so it is deleted by hand; the
    // widgets it points to are children of this one and go with it.
    delete ui;
}

void MsgHistoryListWidget::showHistory(const QString& id, int kind)
{
    // The loaders read peerId, so it is set before them. Kind 0 is a friend and 1 a group; another
    // value is stored but loads nothing. The two -1 arguments ask for the last page and the bottom
    // of its scroll range.
    peerId = id;
    currentPage = 1;
    historyKind = kind;
    if (kind == 0)
        loadPersonHistory(-1, -1, true);
    else if (kind == 1)
        loadGroupHistory(-1, -1, true);
}

void MsgHistoryListWidget::loadPersonHistory(int scroll, int page, bool reload)
{
    // With reload false the list in memory is used as it stands, which suits a caller that has
    // already taken the deleted row out of it.
    if (reload) {
        personRecords.clear();
        HistoryMessageManager::GetInstance()->GetMsgRecordList(peerId, personRecords);
        Ascending(personRecords);
    }
    recordCount = static_cast<unsigned int>(personRecords.size());
    loadHistory(scroll, page, reload);
}

void MsgHistoryListWidget::loadGroupHistory(int scroll, int page, bool reload)
{
    if (reload) {
        groupRecords.clear();
        HistoryMessageManager::GetInstance()->GetGroupMsgRecordList(peerId, groupRecords);
        Ascending(groupRecords);
    }
    recordCount = static_cast<unsigned int>(groupRecords.size());
    loadHistory(scroll, page, reload);
}

void MsgHistoryListWidget::loadHistory(int scroll, int page, bool)
{
    // Rounds up: with a page size of 10, 21 records give (21 + 9) / 10 = 3 pages. No records give
    // 0 pages, a case showCurrentPage handles.
    pageCount = (recordCount + kPageSize - 1) / kPageSize;
    // A page past the end falls back to the last one, which happens when the sole entry of the
    // last page is deleted.
    currentPage = page == -1 ? pageCount : std::min(static_cast<unsigned int>(page), pageCount);
    showCurrentPage();
    // Lets the view work through the new content before its scroll range is read; otherwise the
    // maximum could still be that of the old content. Other events run here too, so slots of this
    // panel may be entered during the call.
    QCoreApplication::processEvents();
    QWebFrame* frame = webFrame();
    if (frame)
        frame->setScrollBarValue(Qt::Vertical, scroll == -1 ? frame->scrollBarMaximum(Qt::Vertical) : scroll);
}

void MsgHistoryListWidget::resetView()
{
    // Empties the view alone; the loaded records and the page numbers stay, so showCurrentPage can
    // fill it again.
    ui->msgHistoryRecord->clearView();
    setProperty(kTagCounter, 0);
}

QWebFrame* MsgHistoryListWidget::webFrame() const
{
    QWebPage* page = ui->msgHistoryRecord->webView->page();
    return page ? page->mainFrame() : nullptr;
}

MsgListWidget* MsgHistoryListWidget::msgListWidget() const
{
    return ui->msgHistoryRecord;
}

void MsgHistoryListWidget::setFriendSysID(const QString& id)
{
    ui->msgHistoryRecord->setFriendSysID(id);
}

void MsgHistoryListWidget::setGroupID(const QString& id)
{
    ui->msgHistoryRecord->setGroupID(id);
}

QString MsgHistoryListWidget::recordName(const MessageRecordRow& row, const QString& own) const
{
    // 1 marks a message sent by the user and -1 an entry shown without a name; other values are
    // taken as received from the friend.
    if (row.msgSendOrRecv == 1)
        return own;
    if (row.msgSendOrRecv == -1)
        return QString();
    return HistoryViewServices::Get().FriendShowName(row.friendUserID);
}

QString MsgHistoryListWidget::recordName(const GroupMsgRecord& row, const QString& own) const
{
    // The current member name wins even for the user's own messages. The name stored with the row
    // is the last resort, for received messages whose sender the group no longer resolves.
    const QString member = HistoryViewServices::Get().GroupMemberName(row.groupID, row.memberUserID);
    if (!member.isEmpty())
        return member;
    if (row.msgSendOrRecv == 1)
        return own;
    if (row.msgSendOrRecv == -1)
        return QString();
    return row.memberName;
}

// Builds the markup of one entry, or an empty string when there is nothing to show, which the
// caller skips. The first media row alone decides the form. share is an output, false for a
// chartlet. Each voice entry also advances the tag counter, so calls are made in the order the
// entries are appended.
QString MsgHistoryListWidget::recordHtml(const QString& msgId, const QString& peer, int msgType,
                                         const QString& content, const QList<MediaIndexRow>& mediaList,
                                         bool group, bool& share)
{
    // One-to-one texts are stored with their blanks and line breaks already as markup: back to
    // the typed text first, so that they show as blanks and breaks and not as "&nbsp;".
    // What the view lays out of a long text is cut; the notice's link copies the whole text.
    const QString whole = group ? content : CMessageMgr::SentBodyFromStored(content);
    int leftOut = 0;
    const QString part = ShownTextPart(whole, &leftOut);
    const QString shown = ShownText(part);
    QString text = shown;
    QString media;  // markup in front of the text
    bool location = false;
    bool audio = false;
    int anchor = 0;
    QString audioPath;
    share = true;
    if (msgType == 2 && !mediaList.isEmpty()) {
        const MediaIndexRow& m = mediaList.first();
        if (m.mediaType == 4) {
            media = msgview::ChartletMarkup(m.mediacontent);
            text.clear();
            share = false;
        } else if (m.mediaType == 5) {
            // The text built here is finished markup. The flag keeps it away from the emotion and
            // line-break steps below, which are meant for message text.
            location = true;
            const QString label =
                msgview::EscapeAttribute(m.mediaremark.isEmpty() ? TrHistory("位置分享") : m.mediaremark);
            const QString picture = QStringLiteral("<img src=\"%1\">")
                                        .arg(msgview::FileUrlAttribute(msgview::AbsolutePath(
                                            QStringLiteral("../Resources/Skins_1/Background/gps.png"))));
            // Only a web address becomes a link.
            text = IsWebAddress(m.mediacontent)
                       ? picture + QStringLiteral("<a href=\"%1\">%2</a>")
                                       .arg(msgview::EscapeAttribute(m.mediacontent), label)
                       : picture + label;
        }
        if (!m.mediaFilepath.isEmpty()) {
            const QString path = QFileInfo(m.mediaFilepath).absoluteFilePath();
            if (m.mediaType == 1) {
                // Pictures get at most 60 percent of the panel's width, measured now; a later
                // resize does not change entries already shown.
                const int limit = static_cast<int>(0.6 * width());
                QImageReader reader(path);
                QSize size = reader.size();
                // A picture whose size cannot be read gets a square of the limit, so that the
                // entry still has a defined area.
                int w = limit;
                int h = limit;
                if (size.isValid() && reader.canRead()) {
                    w = size.width();
                    h = size.height();
                    if (w > limit) {
                        // The height is scaled before the width is overwritten, as it needs the
                        // old width. With a limit of 600, a 1200 x 800 picture becomes 600 x 400.
                        h = h * limit / w;
                        w = limit;
                    }
                }
                // A large picture shows from its scaled copy, one past the bounds as the default
                // picture; the link opens the file itself.
                QString shown = ShownPicturePath(path);
                if (shown.isEmpty())
                    shown =
                        msgview::AbsolutePath(QStringLiteral("../Resources/Skins_1/Icon/btn_DefaultPic.png"));
                // All four values go in with one arg call, which replaces the markers in a single
                // pass. With chained calls, a "%2" inside a file path would be taken for a marker.
                media = QStringLiteral(
                            "<a onfocus=\"this.blur()\" href=\"ChatImageFileUrl://URLLINK//%1\" >"
                            "<img width=\"%3\"  height=\"%4\" src=\"%2\"> </a>")
                            .arg(msgview::EscapeAttribute(msgview::LinkData(path)),
                                 msgview::FileUrlAttribute(shown), QString::number(w), QString::number(h));
            } else if (m.mediaType == 2) {
                audio = true;
                audioPath = path;
                // The number names this voice entry in the template and again at the end of its
                // link, so both must use the value read here, before the counter moves on.
                anchor = property(kTagCounter).toInt();
                text = VoiceTemplateArgs(QString::fromLatin1(kVoiceTemplatePath))
                           .FillVoiceTemplate(QString::number(m.playTime), msgId, anchor, true, true);
                setProperty(kTagCounter, anchor + 1);
            } else if (m.mediaType == 3) {
                const QString camera =
                    msgview::AbsolutePath(QStringLiteral("../Resources/Skins_1/Background/Camera_Bg.png"));
                QString frame = GetVideoFramePath(msgId);
                // The frame is looked up by message ID, then in one-to-one chats by message ID
                // plus friend ID, and at last the camera picture stands in.
                if (!QFileInfo::exists(frame)) {
                    const QString second = group ? QString() : GetVideoFramePath(msgId + peer);
                    frame = !second.isEmpty() && QFileInfo::exists(second) ? second : camera;
                }
                // An empty result means there is no thumbnail, and the frame picture itself is
                // then shown at the same width.
                const QString thumbnail = GetVideoThumbnailPath(frame, 150, true);
                media = QStringLiteral(
                            "<a onfocus=\"this.blur()\" href=\"ChatVideoFileUrl://URLLINK//%1\" >"
                            "<img width=\"150px\" src = \"%2\" /> </a>")
                            .arg(msgview::EscapeAttribute(msgview::LinkData(path)),
                                 msgview::FileUrlAttribute(thumbnail.isEmpty() ? frame : thumbnail));
                text = shown;
            }
        }
    }
    if (!location && !audio) {
        // The media markup is joined on after these steps, so its tags and file paths are not
        // searched for emotion codes or broken up.
        text = media + BreakLongRuns(ReplaceEmotionCodes(text, true));
        // The notice is added last for the same reason. It receives the whole text, as the shown
        // part no longer holds what was cut.
        if (leftOut > 0)
            text += ui->msgHistoryRecord->cutNotice(msgId, whole, part.size());
    }
    if (text.isEmpty())
        return QString();
    if (audio) {
        // The template's anchor takes the link as its address, with the history entry's handlers.
        text.replace(
            QLatin1String("@audio_Href@"),
            msgview::EscapeAttribute(QStringLiteral("ChatAudioFileUrl://URLLINK//%1____audioHistory_%2")
                                         .arg(msgview::LinkData(audioPath), QString::number(anchor))));
        text.replace(
            QLatin1String("<a class=\"audio\""),
            QLatin1String("<a onfocus=\"this.blur()\" class=\"audio\" onmouseover=\"PlayReady(this)\""));
        // These replacements go by the exact picture names in the voice template; after a renaming
        // there they would silently do nothing.
        text.replace(QLatin1String("images/Broadcastplay_00.png"),
                     QLatin1String("images/Broadcastplay_01.png"));
        text.replace(QLatin1String("images/Schedule_BG_c.png"), QLatin1String("images/Schedule_BG_d.png"));
    }
    return text;
}

void MsgHistoryListWidget::showCurrentPage()
{
    MsgListWidget* view = ui->msgHistoryRecord;
    if (recordCount == 0) {
        view->clearView();
        setProperty(kTagCounter, 0);
        return;
    }
    // Both bounds are enforced before the offset is computed: currentPage is unsigned, so with
    // page 0 the subtraction below would wrap around to a huge number.
    if (currentPage > pageCount)
        currentPage = pageCount;
    if (currentPage == 0)
        currentPage = 1;
    const unsigned int first = (currentPage - 1) * kPageSize;
    view->clearView();
    setProperty(kTagCounter, 0);
    const QString own = HistoryViewServices::Get().OwnShowName();
    for (unsigned int j = first; j - first < kPageSize && j < recordCount; ++j) {
        // Counts back from the end of the list, which undoes the reversal made on loading, so
        // entries are appended in the order the store gave them. With 25 records and a page size
        // of 10, page 2 runs from index 14 down to 5.
        const int index = static_cast<int>(recordCount - 1 - j);
        bool share = true;
        if (historyKind == 1) {
            // recordCount is kept apart from the list, so the index is checked against the list's
            // real size before use.
            if (index >= groupRecords.size())
                break;
            const GroupMsgRecord& row = groupRecords.at(index);
            // Runs as a statement of its own because it also sets share, which the append call
            // then reads.
            const QString html =
                recordHtml(row.msgID, row.groupID, row.msgType, row.msgContent, row.mediaList, true, share);
            if (!html.isEmpty())
                view->appendHistoryMessage(html, row.msgTime, recordName(row, own), true, row.msgID, share);
        } else {
            if (index >= personRecords.size())
                break;
            const MessageRecordRow& row = personRecords.at(index);
            const QString html = recordHtml(row.msgID, row.friendUserID, row.msgType, row.msgContent,
                                            row.mediaList, false, share);
            if (!html.isEmpty())
                view->appendHistoryMessage(html, row.msgTime, recordName(row, own), true, row.msgID, share);
        }
    }
    updatePageLabel();
    QString playing;
    // Rebuilding the view discarded the running state of its entries, so the script is started
    // again for an audio that is still playing.
    if (HistoryViewServices::Get().PlayingAudioFile(playing) && !playingAudioTag.isEmpty() && webFrame())
        webFrame()->evaluateJavaScript(
            QStringLiteral("fnStartAudioOne('%1')").arg(ScriptString(playingAudioTag)));
}

void MsgHistoryListWidget::updatePageLabel()
{
    ui->pageNumLabel->setText(QStringLiteral("%1/%2").arg(currentPage).arg(pageCount));
}

void MsgHistoryListWidget::showFirstPage()
{
    // The paging methods redraw from memory, and just when the page really changes.
    if (currentPage != 1) {
        currentPage = 1;
        showCurrentPage();
    }
}

void MsgHistoryListWidget::showPreviousPage()
{
    if (currentPage != 1) {
        --currentPage;
        showCurrentPage();
    }
}

void MsgHistoryListWidget::showNextPage()
{
    if (currentPage != pageCount) {
        ++currentPage;
        showCurrentPage();
    }
}

void MsgHistoryListWidget::showLastPage()
{
    if (currentPage != pageCount) {
        currentPage = pageCount;
        showCurrentPage();
    }
}

void MsgHistoryListWidget::onClickedButtonGroup_0(int id)
{
    // An empty history can leave currentPage at 0, where stepping back would wrap the unsigned
    // value, so the buttons do nothing then. In this group 0 is the first page and 1 the previous
    // one.
    if (recordCount == 0)
        return;
    if (id == 0)
        showFirstPage();
    else if (id == 1)
        showPreviousPage();
}

void MsgHistoryListWidget::onClickedButtonGroup_1(int id)
{
    if (recordCount == 0)
        return;
    // The IDs count within their own group: here 0 is the next page and 1 the last.
    if (id == 0)
        showNextPage();
    else if (id == 1)
        showLastPage();
}

// Returns whether the deletion may go on. Without a file question the plain question is asked;
// with one, a file absent from disk needs no question, a file being played gets a question that
// says so, and other files get the plain one.
bool MsgHistoryListWidget::confirmDelete(bool fileQuestion, const QString& file)
{
    HistoryViewServices& services = HistoryViewServices::Get();
    const QString plain = TrHistory("您确定删除选中的消息记录吗？");
    if (!fileQuestion)
        return services.Confirm(this, plain);
    if (!QFileInfo::exists(file))
        return true;
    if (services.IsPlaying(file)) {
        if (!services.Confirm(this,
                              TrHistory("您正在播放该记录中的音频(视频)。您确定删除选中的消息记录吗？")))
            return false;
        // Playing stops after consent and before the caller deletes the record, so a refusal
        // leaves it running.
        services.StopPlaying();
        return true;
    }
    return services.Confirm(this, plain);
}

void MsgHistoryListWidget::clearSignleMsgByMsgID(const QString& msgId)
{
    MessageRecordRow row;
    // The record is read from the store, not from the list, and 0 means it was not found; then
    // nothing is asked or removed.
    if (HistoryMessageManager::GetInstance()->GetSingleMsgRecord(peerId, msgId, row) == 0) {
        RCS_LOG(3, "KOVXU::MsgHistoryListWidget::clearSignleMsgByMsgID", "%s", "The message is not exist!");
        return;
    }
    // Types 2 and 3 are the audio and video forms, the ones that may be playing at this moment.
    const bool fileQuestion = !row.mediaList.isEmpty() &&
                              (row.mediaList.first().mediaType == 2 || row.mediaList.first().mediaType == 3);
    if (!confirmDelete(fileQuestion, fileQuestion ? row.mediaList.first().mediaFilepath : QString()))
        return;
    HistoryMessageManager::GetInstance()->DeleteMsgRecord(peerId, msgId);
    // The row is taken out of the list as well, which is what allows the redraw below to pass
    // reload as false.
    for (int i = 0; i < personRecords.size(); ++i) {
        if (personRecords.at(i).msgID == msgId) {
            personRecords.removeAt(i);
            break;
        }
    }
    QWebFrame* frame = webFrame();
    // The scroll position is read before the redraw clears the view, so the user stays at the same
    // place; without a frame, -1 asks for the bottom.
    loadPersonHistory(frame ? frame->scrollBarValue(Qt::Vertical) : -1, static_cast<int>(currentPage), false);
    emit signalHistoryDeleted(msgId);
}

void MsgHistoryListWidget::clearFGeoupMsgByMsgID(const QString& msgId)
{
    GroupMsgRecord row;
    // Unlike the friend's lookup, this one also takes the user's own ID. The steps after it are
    // the same, on groupRecords.
    if (HistoryMessageManager::GetInstance()->GetSingleGroupMsgRecord(HistoryViewServices::Get().OwnUserId(),
                                                                      peerId, msgId, row) == 0) {
        RCS_LOG(3, "KOVXU::MsgHistoryListWidget::clearFGeoupMsgByMsgID", "%s",
                "Get the group message failed!");
        return;
    }
    const bool fileQuestion = !row.mediaList.isEmpty() && row.mediaList.first().mediaType != 1;
    if (!confirmDelete(fileQuestion, fileQuestion ? row.mediaList.first().mediaFilepath : QString()))
        return;
    HistoryMessageManager::GetInstance()->DeleteGroupMsgRecordWithMsgID(peerId, msgId);
    for (int i = 0; i < groupRecords.size(); ++i) {
        if (groupRecords.at(i).msgID == msgId) {
            groupRecords.removeAt(i);
            break;
        }
    }
    QWebFrame* frame = webFrame();
    loadGroupHistory(frame ? frame->scrollBarValue(Qt::Vertical) : -1, static_cast<int>(currentPage), false);
    emit signalHistoryDeleted(msgId);
}

void MsgHistoryListWidget::onClickedPushButtonClear()
{
    HistoryViewServices& services = HistoryViewServices::Get();
    const QString own = services.OwnUserId();
    // Collected before anything is deleted, since the media paths come from the records
    // themselves.
    QList<MediaIndexRow> media;
    if (historyKind == 0) {
        // Every record is checked for media being played, not only the oldest ones.
        QList<MessageRecordRow> rows;
        if (DBMessage::DB_MSG_GetMsgRecord(own, peerId, rows, -1, 0) == 0) {
            RCS_LOG(3, "KOVXU::MsgHistoryListWidget::onClickedPushButtonClear", "%s",
                    "Get the message records failed!");
            return;
        }
        // With nothing stored there is nothing to confirm, so no question appears.
        if (rows.isEmpty())
            return;
        for (const MessageRecordRow& row : rows) {
            if (!row.mediaList.isEmpty())
                media.append(row.mediaList.first());
        }
    } else if (historyKind == 1) {
        QList<GroupMsgRecord> rows;
        if (DBMessage::DB_MSG_GetGroupMsgRecord(own, peerId, rows, 50, 0) == 0) {
            RCS_LOG(3, "KOVXU::MsgHistoryListWidget::onClickedPushButtonClear", "%s",
                    "Get the group messages failed!");
            return;
        }
        if (rows.isEmpty())
            return;
        for (const GroupMsgRecord& row : rows) {
            if (!row.mediaList.isEmpty())
                media.append(row.mediaList.first());
        }
    } else {
        return;
    }
    if (!services.Confirm(this, TrHistory("您确定删除所有的消息记录吗？")))
        return;
    // Comes after consent, so that a refused clearing interrupts nothing. Pictures, type 1, are
    // passed over because they do not play.
    for (const MediaIndexRow& item : media) {
        if (item.mediaType != 1 && !item.mediaFilepath.isEmpty() && QFileInfo::exists(item.mediaFilepath) &&
            services.IsPlaying(item.mediaFilepath))
            services.StopPlaying();
    }
    if (historyKind == 0) {
        HistoryMessageManager::GetInstance()->DeleteOneFriendMsgsRecord(peerId);
        ui->msgHistoryRecord->clearView();
        emit signalHistoryClear();
        personRecords.clear();
    } else {
        HistoryMessageManager::GetInstance()->DeleteGroupMsgRecordList(peerId);
        ui->msgHistoryRecord->clearView();
        emit signalGrupHistoryClear();
        groupRecords.clear();
    }
    // Set directly, without a redraw, as the view is already empty. The label reads "1/1", and the
    // zero count keeps the paging buttons idle.
    recordCount = 0;
    pageCount = 1;
    currentPage = 1;
    updatePageLabel();
}

void MsgHistoryListWidget::onOpenLocalImage(QString scheme, QString data)
{
    if (scheme != QLatin1String("ChatImageFileUrl"))
        return;
    // The link data may be a file address or a plain local path; both end up as a URL whose local
    // path can be checked.
    const QUrl url = data.contains(QLatin1String("file:///")) ? QUrl(data) : QUrl::fromLocalFile(data);
    // Only a real picture goes to the desktop's handler, which could run other kinds of files.
    const QString local = url.toLocalFile();
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("bmp")};
    // The suffix and the content must both fit: imageFormat looks into the file, so a text file
    // renamed to end in ".png" passes the first test and fails the second.
    if (local.isEmpty() || !suffixes.contains(QFileInfo(local).suffix().toLower()) ||
        QImageReader::imageFormat(local).isEmpty()) {
        RCS_LOG(1, "KOVXU::MsgHistoryListWidget::onOpenLocalImage", "%s", "not a picture, not opened");
        return;
    }
    HistoryViewServices::Get().OpenUrl(url);
}

void MsgHistoryListWidget::onClickedMutiMediaFile(QString scheme, QString data)
{
    // Playing is left to the receivers of these signals. Picture links and other schemes fall
    // through without effect, as onOpenLocalImage sees the same click.
    if (scheme == QLatin1String("ChatAudioFileUrl"))
        emit signalClickedAudioFileFromMsgHistory(scheme, data);
    else if (scheme == QLatin1String("ChatVideoFileUrl"))
        emit signalClickedVidoFileFromMsgHistory(scheme, data);
}

}  // namespace KOVXU
