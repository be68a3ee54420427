// The friends tab's local search: the friends already in the tree found by show name, nickname,
// user id and the pinyin of the names, listed under the search edit; choosing one selects the
// friend in the tree and opens the chat. The add-friend button opens the server search.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/TipDlg.h"
#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/core/GbkText.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QHash>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtGui/QStandardItem>
#include <QtWidgets/QListWidget>

namespace KOVXU {

using namespace RCS;

namespace {

constexpr int kSearchRowType = QListWidgetItem::UserType;

// The 20 x 20 head pictures of the result rows, normal and grey, made once per picture file.
QPixmap SearchIcon(const QString& path, bool online)
{
    static QHash<QString, QPair<QPixmap, QPixmap>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        QPixmap head;
        LoadPixmapByFormat(path, head);
        const QIcon icon(head);
        if (cache.size() > 20000)
            cache.clear();
        it = cache.insert(
            path, {icon.pixmap(QSize(20, 20), QIcon::Normal), icon.pixmap(QSize(20, 20), QIcon::Disabled)});
    }
    return online ? it->first : it->second;
}

// The picture of a result row, made when the row is first painted: a key that matches thousands
// of friends loads only the pictures of the rows in view. It is the head picture's 20 x 20 normal
// or grey pixmap, as an icon made from that pixmap (so the view derives its selected look the
// same way).
class SearchIconEngine : public QIconEngine
{
public:
    SearchIconEngine(const QString& path, bool online) : m_path(path), m_online(online) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new SearchIconEngine(m_path, m_online); }

private:
    const QIcon& icon()
    {
        if (m_icon.isNull())
            m_icon = QIcon(SearchIcon(m_path, m_online));
        return m_icon;
    }
    QString m_path;
    bool m_online;
    QIcon m_icon;
};

// The search forms of a row: those kept with it, or computed for a row built without them.
QString Form(const QStandardItem* row, int role, const QString& text, bool initials)
{
    const QVariant kept = row->data(role);
    if (kept.isValid())
        return kept.toString();
    return GbkText::FromBytes(ToPinyin(GbkText::ToByteArray(text), initials)).toUpper();
}

}  // namespace

void FriendsListWidget::slotSearchLocalFriends(const QString& text)
{
    const QString key = text.trimmed();
    if (key.isEmpty()) {
        searchListWidget->hide();
        searchListWidget->releaseKeyboard();
        searchListWidget->clear();
        return;
    }
    searchListWidget->clear();
    searchListWidget->show();
    searchListWidget->raise();
    const QRect edit = searchLocalLineEdit->geometry();
    const QPoint at = searchLocalLineEdit->parentWidget()->mapTo(this, edit.topLeft());
    searchListWidget->setGeometry(at.x() + 1, at.y() + edit.height() + 1, edit.width() + 20, 2);
    const QString form = GbkText::FromBytes(ToPinyin(GbkText::ToByteArray(key), false)).toUpper();

    // A short key can match most of a large list: the rows are added with the list's updates
    // held, and the list grows to its height once, as it would grow row by row (25 more per row
    // while lower than 200).
    searchListWidget->setUpdatesEnabled(false);
    int height = searchListWidget->height();
    for (int g = 0; g < mContactTreeModel->rowCount(); ++g) {
        QStandardItem* group = mContactTreeModel->item(g);
        if (group == mStrangerGroupItem)
            continue;
        for (int r = 0; r < group->rowCount(); ++r) {
            const QStandardItem* row = group->child(r);
            const QString userID = row->data(kRoleId).toString();
            const QString showName = row->data(kRoleShowName).toString();
            const QString nickName = row->data(kRoleNickName).toString();
            const int code = row->data(kRoleStatus).toInt();
            const bool online = code != 0 && code != 6 && code != 8;
            const bool match =
                Form(row, kRoleSearchNickPinyin, nickName, false).contains(form, Qt::CaseInsensitive) ||
                nickName.contains(form, Qt::CaseInsensitive) ||
                showName.contains(form, Qt::CaseInsensitive) || userID.contains(form, Qt::CaseInsensitive) ||
                Form(row, kRoleSearchShowInitials, showName, true).contains(form, Qt::CaseInsensitive) ||
                Form(row, kRoleSearchShowPinyin, showName, false).contains(form, Qt::CaseInsensitive);
            if (!match)
                continue;
            auto* result = new QListWidgetItem(
                QIcon(new SearchIconEngine(row->data(kRoleFacePath).toString(), online)),
                QStringLiteral("%1(%2)").arg(IsolatePeerText(showName), userID), nullptr, kSearchRowType);
            searchListWidget->addItem(result);
            if (height < 200)
                height += 25;
        }
    }
    searchListWidget->resize(searchListWidget->width(), height);
    searchListWidget->setUpdatesEnabled(true);
    if (searchListWidget->count() == 0) {
        if (searchListWidget->isVisible()) {
            searchListWidget->hide();
            searchListWidget->releaseKeyboard();
        }
    } else {
        searchListWidget->setCurrentRow(0);
    }
}

void FriendsListWidget::slotOnSearchListWidgetClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString text = item->text();
    searchLocalLineEdit->clear();
    searchLocalLineEdit->clearFocus();
    const int open = text.lastIndexOf(QLatin1Char('('));
    const int close = text.lastIndexOf(QLatin1Char(')'));
    const QString userID = (open >= 0 && close > open) ? text.mid(open + 1, close - open - 1) : QString();
    const QList<QStandardItem*> found = findItemByFriendID(userID);
    if (found.first()) {
        const QModelIndex index = found.first()->index();
        mContactTreeView->setCurrentIndex(index);
        onDoubleClickedViewItem(index);
    }
    searchListWidget->hide();
}

void FriendsListWidget::slotSearchFriendsFinished()
{
    if (!searchListWidget || !searchListWidget->isVisible())
        return;
    if (searchLocalLineEdit->hasFocus())
        slotOnSearchListWidgetClicked(searchListWidget->currentItem());
    searchListWidget->hide();
    searchListWidget->releaseKeyboard();
    searchListWidget->clear();
}

void FriendsListWidget::on_findFriendButton_clicked()
{
    if (CUser::GetInstance()->IsOffline()) {
        TipDlg::showTip(this, tr("提示"), QString(),
                        tr("您已经处于离线状态，暂时无法添加好友，请上线后再次尝试！"), 2, false);
        return;
    }
    if (QWidget* dlg = FriendListWindows::instance()->ShowFindFriendDlg())
        connect(dlg, SIGNAL(sig_toInviteRegister(QString)), this, SIGNAL(sig_toInviteRegister(QString)),
                Qt::UniqueConnection);
}

}  // namespace KOVXU
