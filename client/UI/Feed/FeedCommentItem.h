// One line of a broadcast's comment list: the commenter's name as a link, the time of the comment
// relative to now, and the text with its mention links and emotions. It only shows; every link
// the user activates leaves it as sig_lookFriendPro, which the detail view forwards to the feed
// item's link handler.
#pragma once

#include "client/logic/Feed/CFeedCmnt.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

namespace Ui {
class FeedCommentItem;
}

class FeedCommentItem : public QWidget
{
    Q_OBJECT
public:
    explicit FeedCommentItem(QWidget* parent = nullptr);
    ~FeedCommentItem() override;

    // Stores a copy and shows "name:", the relative time and the linked text.
    void setComment(const CFeedCmnt& comment);
    CFeedCmnt comment() const { return m_comment; }
    // Rewrites the relative time from the comment's time.
    void updateTime();

signals:
    // A link to open: "mirel:" + a user id, or a web address of the text.
    void sig_lookFriendPro(QString url);

private slots:
    void on_labelName_clicked();
    void on_textBrowser_anchorClicked(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::FeedCommentItem* ui;
    CFeedCmnt m_comment;
};
