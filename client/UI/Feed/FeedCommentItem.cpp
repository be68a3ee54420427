/*
 * Fills a name link, a time label and linked text from one comment record, and passes activated
 * links on as sig_lookFriendPro instead of opening them; the on_ slots rely on setupUi connecting
 * them by name, so slot and widget names have to match.
 */
#include "client/UI/Feed/FeedCommentItem.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Feed/FeedHtml.h"
#include "client/UI/Feed/ui_FeedCommentItem.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

FeedCommentItem::FeedCommentItem(QWidget* parent) : QWidget(parent), ui(new Ui::FeedCommentItem)
{
    ui->setupUi(this);
    ui->textBrowser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    ui->textBrowser->setOpenExternalLinks(false);
    // Were the browser to follow links itself, a click would load the address in place of the
    // comment's text.
    ui->textBrowser->setOpenLinks(false);
}

FeedCommentItem::~FeedCommentItem()
{
    delete ui;
}

void FeedCommentItem::setComment(const CFeedCmnt& comment)
{
    m_comment = comment;
    ui->labelName->setText(IsolatePeerText(comment.GetCmntUserName()) + QLatin1Char(':'));
    ui->labelTime->setText(FormatRelativeTime(comment.GetCmntTime()));
    QString plain;
    ui->textBrowser->setText(FeedHtml::TextHtml(comment.GetCmntDesc(), plain));
}

void FeedCommentItem::updateTime()
{
    ui->labelTime->setText(FormatRelativeTime(m_comment.GetCmntTime()));
}

void FeedCommentItem::on_labelName_clicked()
{
    emit sig_lookFriendPro(QStringLiteral("mirel:") + m_comment.GetCmntUsrID());
}

void FeedCommentItem::on_textBrowser_anchorClicked(const QUrl& url)
{
    emit sig_lookFriendPro(url.toString());
}

void FeedCommentItem::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass shows its style sheet's background and border only when it draws
    // PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
