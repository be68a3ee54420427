// The notice panel of the group details window: the stored notices of one group, 25 a page in the
// history panel's form (without its clear button), or the group's bulletin text as one entry.
// Notices carry no media, names or links, and the panel emits no signals. The paging buttons are
// disabled while there is at most one page. GUI thread only.
#pragma once

#include "client/UI/Widget/MsgHistoryListWidget/ui_MsgHistoryListWidget.h"
#include "client/db/DBMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QWebFrame;

namespace KOVXU {

class MsgNoticeListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit MsgNoticeListWidget(QWidget* parent = nullptr);
    ~MsgNoticeListWidget() override;

    void showGroupNotices(const QString& groupId);
    // scroll -1: to the bottom; page -1: the last page; reload: read the notices again first.
    void loadNotices(int scroll, int page, bool reload);
    void resetView();
    QWebFrame* webFrame() const;
    // Hides the paging bar for good and shows the escaped text as the one entry.
    void showBulletin(const QString& text);
    void clearFGroupNoticeByMsgID(const QString& msgId);

    int currentPageNumber() const { return static_cast<int>(currentPage); }
    int pageCountNumber() const { return static_cast<int>(pageCount); }
    Ui::MsgHistoryListWidget* form() const { return ui; }

public slots:
    void onClickedPushButtonNoticeClear();
    void onClickedButtonNoticeGroup_0(int id);
    void onClickedButtonNoticeGroup_1(int id);

private:
    void showCurrentPage();
    void updatePageLabel();

    Ui::MsgHistoryListWidget* ui;
    QString groupId;
    QList<GroupMsgRecord> notices;
    unsigned int recordCount = 0;
    unsigned int pageCount = 1;
    unsigned int currentPage = 1;
};

}  // namespace KOVXU
