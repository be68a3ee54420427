#include "client/UI/MainWindow/MainPanelLists.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/core/KovPictureFunctions.h"
#include "client/db/DBMessage.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Message/MessageManager.h"
#include "client/logic/Notify/NoticeEnvironment.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace KOVXU {

PanelListBase::PanelListBase(QWidget* parent, const QString& emptyText)
    : QWidget(parent), m_empty(new QLabel(emptyText, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty->setObjectName(QStringLiteral("emptyListLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color:#8a99a8;"));
    layout->addWidget(m_empty);
}

QString PanelListBase::emptyText() const
{
    return m_empty->text();
}

MaybeFriendsListWidget::MaybeFriendsListWidget(QWidget* parent)
    : PanelListBase(parent, QStringLiteral("暂无推荐的好友")), m_list(new QListWidget(this))
{
    m_list->setObjectName(QStringLiteral("maybeFriendsList"));
    m_list->setIconSize(QSize(32, 32));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->hide();
    layout()->addWidget(m_list);
}

void MaybeFriendsListWidget::onKovMaybeFriendsList(const SuggestFriendMap& suggestions)
{
    m_list->clear();
    for (const SuggestFriendShow& s : suggestions) {
        const SuggestFriendInfo& person = s.m_entry.Friend;
        QString line = person.DN.isEmpty() ? person.A : person.DN;
        if (!person.DN.isEmpty() && !person.A.isEmpty())
            line += QStringLiteral(" (%1)").arg(person.A);
        auto* item = new QListWidgetItem(line, m_list);
        item->setData(Qt::UserRole + 1, person.A);
        QPixmap head;
        LoadHeadPixmap(s.m_strFacePath, head, kHeadFriend);
        item->setIcon(QIcon(head));
    }
    m_list->setVisible(m_list->count() > 0);
    findChild<QLabel*>(QStringLiteral("emptyListLabel"))->setVisible(m_list->count() == 0);
    emit signalUpdateRecommendCount(m_list->count());
}

// ---- recent conversations

namespace {

constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleType = Qt::UserRole + 2;

// Session kinds as stored: 1 friend, 9 stranger (both one-to-one), 2 group, 3 one-to-many.
bool IsOneToOneSession(int type)
{
    return type == 1 || type == 5 || type == 9;
}

// The last message as one line of plain text. Stored texts are what was typed, with only blanks
// and line breaks written as markup; anything else that looks like markup is the text itself.
QString SessionText(const MessageSessionRow& row)
{
    if (row.msgType == 2)
        return QStringLiteral("[多媒体消息]");
    QString text = CMessageMgr::SentBodyFromStored(row.msgContent);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

}  // namespace

RecentRecordListWidget::RecentRecordListWidget(QWidget* parent)
    : PanelListBase(parent, QStringLiteral("暂无最近联系人")),
      m_list(new QListWidget(this)),
      m_blink(new QTimer(this)),
      m_names(new QTimer(this))
{
    m_list->setObjectName(QStringLiteral("recentList"));
    m_list->setIconSize(QSize(32, 32));
    m_list->setFrameShape(QFrame::NoFrame);
    // A long last message is cut with an ellipsis at the panel's width, not scrolled sideways.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->hide();
    layout()->addWidget(m_list);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, &RecentRecordListWidget::blink);
    m_names->setSingleShot(true);
    m_names->setInterval(0);
    connect(m_names, &QTimer::timeout, this, [this] {
        for (int r = 0; r < m_list->count(); ++r) {
            QListWidgetItem* item = m_list->item(r);
            const QString id = item->data(kRoleId).toString();
            for (const Session& s : m_sessions)
                if (s.id == id) {
                    updateRow(item, s);
                    break;
                }
        }
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &RecentRecordListWidget::openRow);
}

void RecentRecordListWidget::loadRecentRecords()
{
    ++m_reloads;
    QList<MessageSessionRow> rows;
    DBMessage::DB_MSG_GetMsgSessionRecord(CMessage::GetDBOwner(), rows);
    // A session is rewritten as the newest row when it changes, so among equal times the later
    // row is the newer one.
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const MessageSessionRow& a, const MessageSessionRow& b) {
        return a.msgTime > b.msgTime;
    });
    // Sessions that only have a blinking row so far keep it (at the top) until they are stored.
    QList<Session> sessions;
    for (const Session& kept : m_sessions)
        if (m_unread.value(kept.id) > 0 &&
            std::none_of(rows.begin(), rows.end(),
                         [&](const MessageSessionRow& r) { return r.sessionID == kept.id; }))
            sessions << kept;
    for (const MessageSessionRow& row : rows) {
        if (row.sessionID.isEmpty())
            continue;
        // A count left by an earlier run (the messages were not read before it ended).
        if (row.unreadmsg > 0 && !m_unread.contains(row.sessionID))
            m_unread.insert(row.sessionID, row.unreadmsg);
        Session s;
        s.id = row.sessionID;
        s.type = row.IDType;
        s.time = row.msgTime;
        s.text = SessionText(row);
        s.receivers = row.receiversname;
        sessions << s;
    }
    m_sessions = sessions;
    showRows();
    if (!m_unread.isEmpty() && !m_blink->isActive())
        m_blink->start();
}

void RecentRecordListWidget::refreshSession(const QString&)
{
    loadRecentRecords();
}

void RecentRecordListWidget::refreshNames()
{
    m_names->start();
}

void RecentRecordListWidget::removeSession(const QString& id)
{
    if (id.isEmpty())
        return;
    DBMessage::DB_MSG_DeleteMsgSessionRecord(CMessage::GetDBOwner(), QString(), id, kSessionGroup);
    m_unread.remove(id);
    const auto before = m_sessions.size();
    m_sessions.erase(
        std::remove_if(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.id == id; }),
        m_sessions.end());
    if (m_sessions.size() != before)
        showRows();
    if (m_unread.isEmpty())
        m_blink->stop();
}

QStringList RecentRecordListWidget::rowIds() const
{
    QStringList ids;
    for (int r = 0; r < m_list->count(); ++r)
        ids << m_list->item(r)->data(kRoleId).toString();
    return ids;
}

void RecentRecordListWidget::showRows()
{
    m_list->clear();
    for (const Session& s : m_sessions) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(kRoleId, s.id);
        item->setData(kRoleType, s.type);
        updateRow(item, s);
    }
    m_list->setVisible(!m_sessions.isEmpty());
    findChild<QLabel*>(QStringLiteral("emptyListLabel"))->setVisible(m_sessions.isEmpty());
}

void RecentRecordListWidget::updateRow(QListWidgetItem* item, const Session& s)
{
    QString name = s.id;
    QString face;
    if (IsOneToOneSession(s.type)) {
        const NoticeEnvironment& people = NoticeEnvironment::Get();
        CFriendSummary summary;
        if (people.isFriend(s.id))
            summary = people.GetFriendSummaryInfo(s.id);
        else if (s.id == CFriendMgr::SecretaryAccount())
            // The secretary joins the friends only when the friend list is built, which an
            // automatic re-login does not do again: its fixed card names it meanwhile.
            summary = CFriendMgr::GetInstance()->GetMirelSecretarySummary();
        else
            people.GetStrangerSummaryInfo(s.id, summary);
        if (!summary.GetShowName().isEmpty())
            name = summary.GetShowName();
        face = summary.GetFacePath();
    }
    int headKind = kHeadFriend;
    if (s.type == kSessionOneToMany) {
        // A send to many: the names of its receivers, as the friend list shows them now.
        QStringList names;
        for (const CFriendSummary& f : sendToManyFriends(s.id))
            names << (f.GetShowName().isEmpty() ? f.m_strUserID : f.GetShowName());
        name = names.isEmpty() ? s.receivers : names.join(QStringLiteral("，"));
    } else if (!IsOneToOneSession(s.type)) {
        // A group or chat bar: its name and its logo, or the default head of its kind.
        const NoticeEnvironment& groups = NoticeEnvironment::Get();
        const CGroupSummary group = groups.GetGroupSummary(s.id);
        if (!group.m_strGroupID.isEmpty()) {
            if (!group.m_strGroupName.isEmpty())
                name = group.m_strGroupName;
            face = groups.GroupLogoPath(group);
            if (group.m_nGroupType == GroupType_ChatBar)
                headKind = kHeadTempGroup;
            else if (group.m_nGroupType == GroupType_Preassigned ||
                     group.m_nGroupType == GroupType_PreassignedTree)
                headKind = kHeadPublicGroup;
            else
                headKind = kHeadFixedGroup;
        }
    }
    const int unread = m_unread.value(s.id);
    QString line = IsolatePeerText(name);
    if (unread > 0)
        line += QStringLiteral(" (%1)").arg(unread);
    if (!s.text.isEmpty())
        line += QLatin1Char('\n') + IsolatePeerText(s.text);
    // Plain text: a peer's name or message is never read as markup here.
    item->setText(line);
    item->setToolTip(s.time);
    QPixmap head;
    LoadHeadPixmap(face, head, headKind);
    item->setIcon(QIcon(head));
    item->setData(Qt::UserRole + 3, item->icon());
}

void RecentRecordListWidget::addFlickerItem(const QString& id)
{
    if (id.isEmpty())
        return;
    DBMessage::DB_MSG_SetMsgSessionUnread(id, ++m_unread[id]);
    if (std::none_of(m_sessions.begin(), m_sessions.end(), [&](const Session& s) { return s.id == id; })) {
        Session s;
        s.id = id;
        // A group's (or chat bar's) row opens the group, not a chat with a person of that id.
        if (NoticeEnvironment::Get().GetGroupSummary(id).m_nGroupType != 0)
            s.type = kSessionGroup;
        m_sessions.prepend(s);
    }
    showRows();
    if (!m_blink->isActive())
        m_blink->start();
}

void RecentRecordListWidget::removeFlickerItem(const QString& id)
{
    if (!m_unread.remove(id))
        return;
    DBMessage::DB_MSG_SetMsgSessionUnread(id, 0);
    showRows();
    if (m_unread.isEmpty())
        m_blink->stop();
}

void RecentRecordListWidget::blink()
{
    m_blinkOn = !m_blinkOn;
    // The head blinks out as a transparent picture of its size: with no icon at all the row's
    // text would jump left into the head's place and back twice a second.
    QPixmap blank(m_list->iconSize());
    blank.fill(Qt::transparent);
    const QIcon off(blank);
    for (int r = 0; r < m_list->count(); ++r) {
        QListWidgetItem* item = m_list->item(r);
        if (!isFlickering(item->data(kRoleId).toString()))
            continue;
        item->setIcon(m_blinkOn ? off : item->data(Qt::UserRole + 3).value<QIcon>());
    }
}

QStringList RecentRecordListWidget::sendToManyReceivers(const QString& sessionId)
{
    QStringList ids;
    for (const QString& part : sessionId.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString id = part.section(QLatin1Char('@'), 0, 0).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QList<CFriendSummary> RecentRecordListWidget::sendToManyFriends(const QString& sessionId)
{
    const NoticeEnvironment& people = NoticeEnvironment::Get();
    QList<CFriendSummary> friends;
    for (const QString& id : sendToManyReceivers(sessionId)) {
        CFriendSummary f;
        if (people.isFriend(id))
            f = people.GetFriendSummaryInfo(id);
        if (f.m_strUserID.isEmpty())
            f.m_strUserID = id;
        friends << f;
    }
    return friends;
}

void RecentRecordListWidget::openRow(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString id = item->data(kRoleId).toString();
    const int type = item->data(kRoleType).toInt();
    emit signal_onDoubleClickedRecentItem(id, IsOneToOneSession(type) ? 1 : type, type == 2);
    // Opened: also a count kept from an earlier run, which has no waiting event to clear it.
    removeFlickerItem(id);
}

}  // namespace KOVXU
