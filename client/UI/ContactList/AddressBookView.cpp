/*
 * Keeps the address-book rows in a flat list model, paints them with a delegate and turns mouse
 * and key input into actions. The delegate and the view read a row through the model's roles, so
 * they work on a filter proxy as well. Painting and hit testing share ButtonRect, which keeps the
 * drawn button and its clickable area together. A button press leaves as sig_OnClicked for the
 * owner to handle, while a press in the short-message zone goes straight to FriendsListWidget.
 */
#include "client/UI/ContactList/AddressBookView.h"

#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/ContactTreeView.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/core/KovPictureFunctions.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

// paint() draws the add and invite buttons only for a delegate with this object name. The view's
// constructor names its own delegate; one without the name, such as that of the search popup,
// paints the same rows with no button.
const QString kDelegateName = QStringLiteral("AddressBookViewDelegate");

}  // namespace

AddressBookItemModel::AddressBookItemModel(QObject* parent) : QAbstractListModel(parent) {}

int AddressBookItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mItems.size();
}

QVariant AddressBookItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mItems.size())
        return QVariant();
    const AddressBookItem& item = mItems.at(index.row());
    const AddrBookContact& c = item.contact.m_contact;
    switch (role) {
        case Qt::DisplayRole:
            return CABProfileShowName(c);
        case Qt::DecorationRole:
            return item.icon;
        case kAddrRoleUserId:
            return c.Account;
        case kAddrRoleContactId:
            return c.ContactID;
        case kAddrRoleMobile:
            return c.PrimaryMobile;
        case kAddrRoleKind:
            return item.kind;
        case kAddrRoleSysId:
            return c.UserID;
        case kAddrRoleHeadPath:
            return item.contact.m_strHeadPath;
        case kAddrRoleCanSms:
            return c.FriendMark;
        default:
            return QVariant();
    }
}

bool AddressBookItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mItems.size())
        return false;
    AddressBookItem& item = mItems[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            item.contact.m_contact.FirstName = value.toString();
            break;
        case Qt::DecorationRole:
            item.icon = value.value<QIcon>();
            break;
        case kAddrRoleContactId:
            item.contact.m_contact.ContactID = value.toString();
            break;
        case kAddrRoleMobile:
            item.contact.m_contact.PrimaryMobile = value.toString();
            break;
        case kAddrRoleKind:
            item.kind = value.toInt();
            break;
        default:
            break;
    }
    emit dataChanged(index, index);
    return true;
}

// row may equal the size, which appends. New rows are default items with kind 0, which matches
// none of the three kinds, so they get no button until setData sets a kind.
bool AddressBookItemModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (row < 0 || count < 1 || parent.isValid() || row > mItems.size())
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        mItems.insert(row, AddressBookItem());
    endInsertRows();
    return true;
}

// rowCount(parent) is 0 for a valid parent, so such a call is refused. Later rows slide into the
// gap, hence removeAt with the same row: removing 2 rows at 1 from A B C D takes B, then C, and
// leaves A D.
bool AddressBookItemModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (row < 0 || count < 1 || row + count > rowCount(parent))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        mItems.removeAt(row);
    endRemoveRows();
    return true;
}

Qt::ItemFlags AddressBookItemModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

void AddressBookItemModel::appendItem(const AddressBookItem& item)
{
    beginInsertRows(QModelIndex(), mItems.size(), mItems.size());
    mItems.append(item);
    endInsertRows();
}

void AddressBookItemModel::clearItems()
{
    beginResetModel();
    mItems.clear();
    endResetModel();
}

void AddressBookItemModel::updateFace(const QString& userId, const QString& nickName, const QString& facePath)
{
    Q_UNUSED(nickName);
    // The loop goes on after a match, because the same account can stand in several rows.
    for (int r = 0; r < mItems.size(); ++r) {
        if (mItems.at(r).contact.m_contact.Account == userId)
            setData(index(r), QIcon(GetFriendHeadPixmap(facePath)), Qt::DecorationRole);
    }
}

// firstFriendRow must equal the number of rows ahead of the friends. With strangers A B C, friend
// X and a count of 3, marking B moves it from row 1 to row 2, giving A C B X and a count of 2. The
// loop meets B again at row 2, now the first friend row, and leaves it there.
void AddressBookItemModel::markAsFriend(const QString& userId, int kind, int& firstFriendRow)
{
    // An empty id would match the rows whose Account is empty and turn them into friends.
    if (userId.isEmpty())
        return;
    for (int r = 0; r < mItems.size(); ++r) {
        if (mItems.at(r).contact.m_contact.Account != userId)
            continue;
        mItems[r].kind = kind;
        emit dataChanged(index(r), index(r));
        // A row before the friends ends just before them; a row after them at their start. The
        // last stranger row is in place already and only joins the friends; the first friend row
        // stays where it is.
        if (r == firstFriendRow - 1) {
            --firstFriendRow;
            continue;
        }
        if (r == firstFriendRow)
            continue;
        // beginMoveRows counts the destination before the row is taken out, QList::move after it:
        // moving row 1 before row 3 is move(1, 2). Qt refuses a destination of r or r + 1, and
        // those are the two cases handled above.
        if (!beginMoveRows(QModelIndex(), r, r, QModelIndex(), firstFriendRow))
            return;
        if (r < firstFriendRow) {
            mItems.move(r, firstFriendRow - 1);
            endMoveRows();
            --firstFriendRow;
            --r;  // the row that moved into this place is examined next
        } else {
            mItems.move(r, firstFriendRow);
            endMoveRows();
        }
    }
}

AddressBookStyledItemDelegate::AddressBookStyledItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The main list sets a height of 58 and the search popup 34; -1 keeps the height that came in with
// the option.
QSize AddressBookStyledItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    Q_UNUSED(index);
    QSize size = option.rect.size();
    if (mItemHeight != -1)
        size.setHeight(mItemHeight);
    return size;
}

void AddressBookStyledItemDelegate::drawCenteredText(QPainter* painter, const QString& text,
                                                     const QFont& font, const QRect& rect)
{
    // Centred in the button by the painter's own text layout (a base line placed a whole text
    // height below the top put the word below the button's lower edge).
    painter->save();
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// Draws from back to front: highlight, head picture, name, button, badge, short-message icon.
// Later steps paint over earlier ones, so the badge has to follow the picture it overlaps.
void AddressBookStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    const bool lit = opt.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    if (lit)
        painter->fillRect(opt.rect.adjusted(0, 0, 0, -1),
                          QColor(RCS::kTintRed, RCS::kTintGreen, RCS::kTintBlue, RCS::kTintAlpha));
    QIcon::Mode mode = QIcon::Normal;
    if (opt.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    else if (!(opt.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
    const QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    opt.icon.paint(painter, decoration.translated(8, 0), opt.decorationAlignment, mode, state);

    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Starts the name 15 pixels further right and gives up 60 pixels at the right end, the strip
    // that ButtonRect uses. A text rectangle 200 wide leaves 200 - 15 - 60 = 125 for the name.
    QRect nameRect = text.adjusted(15, 0, 0, 0);
    nameRect.setWidth(nameRect.width() - 60);
    painter->setPen(opt.palette.color(QPalette::Text));
    RCS::DrawItemViewText(painter, opt, nameRect, opt.text);

    const int kind = index.data(kAddrRoleKind).toInt();
    const bool buttons = objectName() == kDelegateName;
    if (buttons && (kind == kAddrBookUser || kind == kAddrBookNonUser)) {
        // Has to match the rectangle the view tests with the row's real height. In a row 300 wide
        // and 58 high the button spans x 240 to 289 and starts (58 - 20) / 2 = 19 pixels below the
        // top.
        const QRect button = AddressBookView::ButtonRect(opt.rect, sizeHint(opt, index).height());
        painter->fillRect(button, QColor(220, 235, 254));
        drawCenteredText(painter, kind == kAddrBookUser ? tr("添加") : tr("邀请"), opt.font, button);
    }
    if (kind != kAddrBookNonUser) {
        static const QIcon badge(QStringLiteral(":/Icon/Skins_1/Icon/mirel.png"));
        // The badge covers the lower right corner of this 40-pixel square: adjusted(27, 27, 2, 2)
        // leaves 40 - 27 + 2 = 15 pixels a side, starting at x 35.
        const QRect square(8, decoration.top() - 2, 40, 40);
        badge.paint(painter, square.adjusted(27, 27, 2, 2), opt.decorationAlignment, mode, state);
    }
    if (lit && index.data(kAddrRoleCanSms).toBool()) {
        static const QPixmap icon = QPixmap(QStringLiteral("../Resources/Skins_1/Icon/sendMessage.png"))
                                        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Puts the icon in the lower third of the text area. With a text rectangle 58 high, 4
        // pixels come off the top and then 2 * (54 / 3) = 36 more, so the icon starts 40 pixels
        // down and is 18 high.
        QRect tool = text.adjusted(8, 4, 0, 0);
        tool = tool.adjusted(10, 2 * (tool.height() / 3), 0, 0);
        painter->drawPixmap(QRect(tool.left(), tool.top(), 16, tool.height()), icon);
    }
    painter->restore();
}

AddressBookView::AddressBookView(QWidget* parent) : QListView(parent)
{
    mDelegate = new AddressBookStyledItemDelegate(this);
    mDelegate->setItemHeight(58);
    mDelegate->setObjectName(tr("AddressBookViewDelegate"));
    setItemDelegate(mDelegate);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setCursor(Qt::ArrowCursor);
}

// The x position counts from 0 and not from r.left(), so rows must begin at the viewport's left
// edge.
QRect AddressBookView::ButtonRect(const QRect& r, int height)
{
    return QRect(r.width() - 60, r.top() + (height - 20) / 2, 50, 20);
}

QRect AddressBookView::ShortMessageZone(const QRect& r)
{
    return RCS::ContactTreeView::ShortMessageZone(r);
}

// Friends are addressed by account, the other two kinds by mobile number. An unknown kind passes
// an empty number on, and without a FriendsListWidget nothing happens.
void AddressBookView::openShortMessage(const QModelIndex& index)
{
    const int kind = index.data(kAddrRoleKind).toInt();
    QString number;
    if (kind == kAddrBookNonUser || kind == kAddrBookUser)
        number = index.data(kAddrRoleMobile).toString();
    else if (kind == kAddrBookFriend)
        number = index.data(kAddrRoleUserId).toString();
    if (FriendsListWidget::s_instance)
        FriendsListWidget::s_instance->openShortMessageForAddrBook(
            number, index.data(Qt::DisplayRole).toString(), kind);
}

// Tests the short-message zone first, then the button, and leaves the rest to the base class. A
// press that hits either one skips the base class, so it does not select the row. A non-user
// without a mobile number cannot be invited, so a press on that button is swallowed without a
// signal.
void AddressBookView::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            const QRect r = visualRect(index);
            if (index.data(kAddrRoleCanSms).toBool() && ShortMessageZone(r).contains(event->pos())) {
                openShortMessage(index);
                return;
            }
            const int kind = index.data(kAddrRoleKind).toInt();
            if ((kind == kAddrBookNonUser || kind == kAddrBookUser) &&
                ButtonRect(r, r.height()).contains(event->pos())) {
                if (!(kind == kAddrBookNonUser && index.data(kAddrRoleMobile).toString().isEmpty())) {
                    emit sig_OnClicked(index);
                    event->accept();
                }
                return;
            }
        }
    }
    QListView::mousePressEvent(event);
}

// Relies on mouse tracking, which the owner turns on; without it, moves arrive only while a button
// is held.
void AddressBookView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    Qt::CursorShape shape = Qt::ArrowCursor;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        const QRect r = visualRect(index);
        const int kind = index.data(kAddrRoleKind).toInt();
        if (kind == kAddrBookNonUser || kind == kAddrBookUser) {
            if (kind == kAddrBookNonUser && index.data(kAddrRoleMobile).toString().isEmpty())
                return;
            if (ButtonRect(r, r.height()).contains(event->pos()))
                shape = Qt::PointingHandCursor;
        }
        if (index.data(kAddrRoleCanSms).toBool() && ShortMessageZone(r).contains(event->pos())) {
            shape = Qt::PointingHandCursor;
            QToolTip::hideText();
            QToolTip::showText(event->globalPos(), tr("发送短信"), this);
        }
    }
    setCursor(shape);
}

void AddressBookView::keyPressEvent(QKeyEvent* event)
{
    // Up and Down move the current row and the selection by one row; the standard handling would
    // move them a second time.
    const QModelIndex current = currentIndex();
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step != 0 && model() && current.isValid()) {
        const int row = current.row() + step;
        // At the first or last row the key is consumed and nothing moves; there is no wrap-around.
        if (row >= 0 && row < model()->rowCount()) {
            const QModelIndex next = current.sibling(row, current.column());
            setSelection(visualRect(current), QItemSelectionModel::Deselect);
            setCurrentIndex(next);
            // The rectangle is taken after setCurrentIndex, since that call can scroll the list
            // and shift the rows.
            setSelection(visualRect(next), QItemSelectionModel::Select);
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace KOVXU
