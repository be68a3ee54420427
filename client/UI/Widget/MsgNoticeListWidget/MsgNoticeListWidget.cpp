/*
 * Shows the notices of one group page by page, from a list held in memory. loadNotices fills that
 * list when asked, derives the page count and page, has showCurrentPage render, and then sets the
 * scroll position. The paging buttons change currentPage and render again without reading the
 * store. Deletions ask first, then change both the store and the list, so that the two stay in
 * step. showBulletin goes another way: it puts a single text into the view and leaves the list
 * alone.
 */
#include "client/UI/Widget/MsgNoticeListWidget/MsgNoticeListWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/MsgHistoryListWidget/HistoryViewServices.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBGpNotes.h"
#include "client/logic/Message/HistoryMessageManager.h"

#include <QtCore/QCoreApplication>
#include <QtWebKitWidgets/QWebFrame>
#include <QtWebKitWidgets/QWebPage>

#include <algorithm>

namespace KOVXU {

namespace {

constexpr char kNoticeTagCounter[] = "aTagCounter";

// The trailing space belongs to the context and matches the one given to setupUi. Translations are
// looked up by the exact context, so both strings have to change together.
QString TrNotice(const char* text)
{
    return QCoreApplication::translate("MsgNoticeListWidget ", text);
}

}  // namespace

MsgNoticeListWidget::MsgNoticeListWidget(QWidget* parent) : QWidget(parent), ui(new Ui::MsgHistoryListWidget)
{
    ui->setupUi(this, "MsgNoticeListWidget_", "MsgNoticeListWidget ");
    // Replaces the default placement of the groups within hLayout_0, which setupUi must have
    // filled by now.
    ui->hLayout_0->setAlignment(ui->buttonGroup_0, Qt::AlignCenter);
    ui->hLayout_0->setAlignment(ui->buttonGroup_1, Qt::AlignCenter);
    ui->pushButtonClear->hide();
    connect(ui->buttonGroup_0, &Q3ButtonGroup::clicked, this,
            &MsgNoticeListWidget::onClickedButtonNoticeGroup_0);
    connect(ui->buttonGroup_1, &Q3ButtonGroup::clicked, this,
            &MsgNoticeListWidget::onClickedButtonNoticeGroup_1);
    setProperty(kNoticeTagCounter, 0);
}

MsgNoticeListWidget::~MsgNoticeListWidget()
{
    // Frees just the pointer holder; the widgets are children of this panel and are deleted by the
    // QWidget destructor.
    delete ui;
}

void MsgNoticeListWidget::showGroupNotices(const QString& id)
{
    groupId = id;
    currentPage = 1;
    loadNotices(-1, -1, true);
}

// Negative pages other than -1 turn into huge unsigned values and are cut to the last page as
// well.
void MsgNoticeListWidget::loadNotices(int scroll, int page, bool reload)
{
    if (reload) {
        notices.clear();
        HistoryMessageManager::GetInstance()->GetGroupNotes(groupId, notices);
    }
    recordCount = static_cast<unsigned int>(notices.size());
    // Rounds up: with a page size of 25, 51 notices give (51 + 24) / 25 = 3 pages. An empty list
    // gives 0 pages, and the paging buttons are then disabled.
    pageCount = (recordCount + kPageSize - 1) / kPageSize;
    currentPage = page == -1 ? pageCount : std::min(static_cast<unsigned int>(page), pageCount);
    const bool paging = pageCount >= 2;
    for (QPushButton* button : {ui->pushButton_2, ui->pushButton_3, ui->pushButton_5, ui->pushButton_4})
        button->setEnabled(paging);
    showCurrentPage();
    // Handles pending events before the scroll range is read, so that it can reflect the new
    // content. Other slots may run during this call.
    QCoreApplication::processEvents();
    QWebFrame* frame = webFrame();
    if (frame)
        frame->setScrollBarValue(Qt::Vertical, scroll == -1 ? frame->scrollBarMaximum(Qt::Vertical) : scroll);
}

void MsgNoticeListWidget::resetView()
{
    ui->msgHistoryRecord->clearView();
}

// May return null, so callers check the result before scrolling.
QWebFrame* MsgNoticeListWidget::webFrame() const
{
    QWebPage* page = ui->msgHistoryRecord->webView->page();
    return page ? page->mainFrame() : nullptr;
}

// Hides the whole bottom bar, since a single text has no pages. The view is not cleared first, and
// spaces and line breaks are not converted as they are for notices.
void MsgNoticeListWidget::showBulletin(const QString& text)
{
    ui->bottomWidget->hide();
    ui->msgHistoryRecord->appendNoticeNormalHistory(XmlEscape(text));
}

void MsgNoticeListWidget::showCurrentPage()
{
    MsgListWidget* view = ui->msgHistoryRecord;
    if (recordCount == 0) {
        view->clearView();
        setProperty(kNoticeTagCounter, 0);
        return;
    }
    // With at least one record pageCount is 1 or more, so after both checks currentPage lies
    // between 1 and pageCount and the subtraction below cannot wrap.
    if (currentPage > pageCount)
        currentPage = pageCount;
    if (currentPage == 0)
        currentPage = 1;
    const unsigned int first = (currentPage - 1) * kPageSize;
    view->clearView();
    setProperty(kNoticeTagCounter, 0);
    for (unsigned int j = first; j - first < kPageSize && j < recordCount; ++j) {
        // Counts back from the end of the list. With 30 notices and 25 a page, page 2 has first =
        // 25, so j runs from 25 to 29 and index from 4 down to 0.
        const int index = static_cast<int>(recordCount - 1 - j);
        // Clearing the view can let other slots run, so the list's real size is checked before
        // at() is called.
        if (index >= notices.size())
            break;
        const GroupMsgRecord& notice = notices.at(index);
        // Escaping comes first; done later, it would also escape the entities and line-break tags
        // inserted below. Emotion codes come last, so the space replacement cannot touch their
        // result.
        QString text = XmlEscape(notice.msgContent);
        text.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
        text.replace(QLatin1String("\n"), QLatin1String("<br>"));
        text = ReplaceEmotionCodes(text, true);
        // A skipped notice still counts in recordCount, so a page can show fewer entries than the
        // page size.
        if (text.isEmpty())
            continue;
        view->appendNoticeHistory(text, FormatChatTime(notice.msgTime), QString(), 0, notice.msgID);
    }
    updatePageLabel();
}

void MsgNoticeListWidget::updatePageLabel()
{
    ui->pageNumLabel->setText(QStringLiteral("%1/%2").arg(currentPage).arg(pageCount));
}

void MsgNoticeListWidget::onClickedButtonNoticeGroup_0(int id)
{
    // Page 1 has no earlier page; returning here also keeps the decrement from reaching 0.
    if (recordCount == 0 || currentPage == 1)
        return;
    if (id == 0)
        currentPage = 1;
    else if (id == 1)
        --currentPage;
    else
        return;
    showCurrentPage();
}

void MsgNoticeListWidget::onClickedButtonNoticeGroup_1(int id)
{
    // Stops at the last page, so the increment stays within pageCount.
    if (recordCount == 0 || currentPage == pageCount)
        return;
    if (id == 0)
        ++currentPage;
    else if (id == 1)
        currentPage = pageCount;
    else
        return;
    showCurrentPage();
}

void MsgNoticeListWidget::onClickedPushButtonNoticeClear()
{
    HistoryViewServices& services = HistoryViewServices::Get();
    QList<GroupMsgRecord> stored;
    // The stored rows serve to detect a failed read (result 0) and an empty store, so that no
    // question appears when there is nothing to delete.
    if (DBGpNotes::GetMulNotes(services.OwnUserId(), groupId, stored) == 0) {
        RCS_LOG(3, "KOVXU::MsgNoticeListWidget::onClickedPushButtonNoticeClear", "%s",
                "Get the group messages failed!");
        return;
    }
    if (stored.isEmpty())
        return;
    if (!services.Confirm(this, TrNotice("您确定删除所有的消息记录吗？")))
        return;
    HistoryMessageManager::GetInstance()->DeleteGroupNotes(groupId);
    ui->msgHistoryRecord->clearView();
    notices.clear();
    recordCount = 0;
    // An emptied panel counts as one page, so the label reads "1/1".
    pageCount = 1;
    currentPage = 1;
    updatePageLabel();
}

void MsgNoticeListWidget::clearFGroupNoticeByMsgID(const QString& msgId)
{
    HistoryViewServices& services = HistoryViewServices::Get();
    GroupMsgRecord row;
    // Looks the notice up first, so an id that cannot be read ends here without a question.
    if (DBMessage::DB_MSG_GetSingleGroupMsgRecord(services.OwnUserId(), groupId, msgId, row) == 0) {
        RCS_LOG(3, "KOVXU::MsgNoticeListWidget::clearFGroupNoticeByMsgID", "%s",
                "Get the group message failed!");
        return;
    }
    if (!services.Confirm(this, TrNotice("您确定删除选中的消息记录吗？")))
        return;
    HistoryMessageManager::GetInstance()->DeleteGroupMsgRecordWithMsgID(groupId, msgId);
    for (int i = 0; i < notices.size(); ++i) {
        if (notices.at(i).msgID == msgId) {
            // Leaving the loop right after the removal matters, because removeAt shifts the later
            // indexes.
            notices.removeAt(i);
            break;
        }
    }
    QWebFrame* frame = webFrame();
    // The scroll position is read before rendering clears the view. The page is cut to the new
    // count: with 25 a page, deleting one of 26 notices while on page 2 leads to page 1.
    loadNotices(frame ? frame->scrollBarValue(Qt::Vertical) : -1, static_cast<int>(currentPage), false);
}

}  // namespace KOVXU
