/*
 * Collects what waits for the user and brings it to the windows when asked. An incoming slot
 * either gives its data to an open chat window or stores it in a map, puts an event into
 * m_msgBoxList, updates the message box and starts the tray flashing. The first event of the list
 * decides the tray picture and is the one ShowNormal opens; slotOpenMessageBox opens an event by
 * id and type. Both take the event off the list before openEvent passes the stored data to a view.
 * List, maps and box entries describe the same events, so a change to one usually needs the
 * matching change to the others.
 */
#include "client/logic/Notify/PendingEvents.h"

#include "client/core/KovTextFunctions.h"
#include "client/logic/Notify/NoticeEnvironment.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <algorithm>

namespace {

const char* const kNoticePicture = ":/MainWindow/Skins_1/Icon/system_notice01.png";
const char* const kLogoPicture = ":/Other/Skins_1/Icon/Logo.png";
const char* const kOwnAccountPicture = "../Resources/Skins_1/Icon/IToITelMsg.png";
const char* const kFileInvite = "FileInvite";
const char* const kVoipInvite = "fromIVoipInvite";
const char* const kVoipLost = "fromIVoipLost";
// Counted in GBK bytes, where a Chinese character takes two and an ASCII character one: room for
// 50 Chinese characters or 100 letters.
const int kGroupNoticeBytes = 100;

// Head-picture kinds of the tray's fallbacks (those of LoadHeadPixmap).
const int kFriendHead = 0;
const int kFixedGroupHead = 1;
const int kPublicGroupHead = 2;

NoticeEnvironment& Env()
{
    return NoticeEnvironment::Get();
}

// The head picture the friend logic worked out for a summary; the default head picture when it
// has none. The notices only show it, they never start a download for it.
QString FaceOf(const CFriendSummary& summary)
{
    return summary.m_strFacePath.isEmpty() ? NoticeEnvironment::DefaultHeadPath() : summary.m_strFacePath;
}

bool IsOneToOneKind(int kind)
{
    return kind == MessageKind_OneToOne || kind == MessageKind_Stranger || kind == MessageKind_Location ||
           kind == MessageKind_Emoji;
}

// Group messages that wait or count. A group notice is not among them: it only updates the group
// (onReceiveFGroupNotice); held back it would make an event that opens nothing.
bool IsGroupKind(int kind)
{
    return kind == MessageKind_Group || kind == MessageKind_GroupEmoji || kind == MessageKind_GroupLocation;
}

// Pictures and voice clips are not counted and do not open a window by themselves.
bool IsPictureOrAudio(const CMessage& message)
{
    const int media = message.m_multiMediaInfo.m_eType;
    return media == 1 || media == 2;
}

bool IsPublicGroup(int type)
{
    return type == GroupType_Preassigned || type == GroupType_PreassignedTree;
}

// Held-back messages go to a window in the order they were sent: message ids are random, so the
// time decides, and messages of one time keep their arrival order.
void SortByTime(QList<CMessage>& messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const CMessage& a, const CMessage& b) { return a.m_strTime < b.m_strTime; });
}

// Takes out one message and leaves later ones of the same kind. Returning right after removeAt
// matters, since the indexes behind i have shifted.
void RemoveFirstOfKind(QList<CMessage>& messages, int kind)
{
    for (int i = 0; i < messages.size(); ++i)
        if (messages.at(i).m_eType == kind) {
            messages.removeAt(i);
            return;
        }
}

void RemoveAllOfKind(QList<CMessage>& messages, int kind)
{
    // remove_if moves the kept messages forward in their order and erase cuts off the rest, so one
    // pass is enough.
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [kind](const CMessage& m) { return m.m_eType == kind; }),
                   messages.end());
}

// A picture or voice clip is announced twice by the message manager: on arrival, and again with
// its file once downloaded. The second copy takes the place of the first among the held messages,
// so the event is counted and shown once. True when a held copy was replaced.
bool ReplaceHeldCopy(QList<CMessage>& messages, const CMessage& message)
{
    // A new arrival is by definition not the second copy, and an empty id would match unrelated
    // messages that have none either.
    if (message.m_bNewArrival || message.m_strMsgID.isEmpty())
        return false;
    for (CMessage& held : messages)
        if (held.m_strMsgID == message.m_strMsgID) {
            held = message;
            return true;
        }
    return false;
}

// Limits what one peer or group can pile up: once the list is at kMaxHeldMessages, the oldest
// message drops out for each one added, and the count shown in the message box stays at that
// limit.
void AppendCapped(QList<CMessage>& messages, const CMessage& message)
{
    messages.append(message);
    while (messages.size() > PendingEvents::kMaxHeldMessages)
        messages.removeFirst();
}

// The kinds of event that name a group and one of its members ("group&member").
bool IsMemberKind(int type)
{
    return type == 6 || type == 9 || type == 10 || type == 11;
}

// Returns what follows the first '&': "g1&u1" gives "u1", and an id without '&' gives an empty
// string.
QString MemberOf(const QString& id)
{
    return id.section(QLatin1Char('&'), 1);
}

// Type and id together name an event, as one id can have events of several types. Type 9 with
// "g1&u1" gives "9:g1&u1"; the number has no colon, so eventsOfMember can split at the first one
// even if the id contains more.
QString ShowingKey(int type, const QString& id)
{
    return QString::number(type) + QLatin1Char(':') + id;
}

// Decides whether the user is taken to have seen a message. An active window whose state is
// minimised does not count, so the caller still plays the sound and alerts.
bool ShownAndActive(const ChatWindowView* window)
{
    return window->isActiveWindow() && !window->isMinimized();
}

bool ShownAndActive(const GroupChatWindowView* window)
{
    return window->isActiveWindow() && !window->isMinimized();
}

}  // namespace

// Both objects have this as parent. The member sound is destroyed before the QObject base and
// leaves the list of children then, so the base deletes the heap-allocated flashTimer but does not
// touch sound.
PendingEvents::PendingEvents(SoundPlayer* player, QObject* parent)
    : QObject(parent), flashTimer(new QTimer(this)), sound(player, this)
{
    connect(flashTimer, &QTimer::timeout, this, &PendingEvents::sl_trayScintillate);
}

PendingEvents::~PendingEvents() = default;

// UpdateTrayIcon returns without effect while m_bTrayReady is false, so a login is what lets it
// choose pictures. The flag is not cleared here again; a later login merely arms the quiet window
// anew.
void PendingEvents::onLoginSucceeded()
{
    m_bTrayReady = true;
    sound.ArmQuietWindow();
}

QString PendingEvents::BareId(const QString& id)
{
    // "alice@host" gives "alice", and an id without '@' comes back whole. Splitting an empty
    // string still yields one empty part, so first() has an element to return.
    return id.split(QLatin1Char('@')).first();
}

// Compares the id exactly as stored, without BareId, so callers must look up with the form they
// put in. Index 0 means the event the tray shows, -1 that none waits. The index holds until the
// list is next changed.
int PendingEvents::findEvent(int type, const QString& id) const
{
    for (int i = 0; i < m_msgBoxList.size(); ++i)
        if (m_msgBoxList.at(i).m_iType == type && m_msgBoxList.at(i).m_strId == id)
            return i;
    return -1;
}

// Counts the member's waiting events and also those whose window is showing, which have left the
// list already. Without the second loop, a member could get past the limit in
// createGroupRegForTray while a question is open. The key "9:g1&u1" is read back as type 9 and
// member "u1".
int PendingEvents::eventsOfMember(const QString& memberId) const
{
    int count = 0;
    for (const MsgBoxEvent& event : m_msgBoxList)
        if (IsMemberKind(event.m_iType) && MemberOf(event.m_strId) == memberId)
            ++count;
    for (const QString& key : m_showing) {
        const int colon = key.indexOf(QLatin1Char(':'));
        if (IsMemberKind(key.left(colon).toInt()) && MemberOf(key.mid(colon + 1)) == memberId)
            ++count;
    }
    return count;
}

// The picture is remembered even without a tray view, because sl_trayScintillate puts it back
// after each blank phase.
void PendingEvents::setTray(const TrayPicture& picture)
{
    trayIconImage = picture;
    if (m_views.tray)
        m_views.tray->setTrayPicture(picture);
}

// Starting a running QTimer begins its interval again, so a quick run of events would keep
// delaying the blink. CancleFlicerInTask stops the timer, which means that an event after it does
// get through to StartTrayFlicker and clears the cancel flag.
void PendingEvents::startFlickerUnlessActive()
{
    if (!flashTimer->isActive())
        StartTrayFlicker();
}

// Callers put their event at the front of the list first. The picture set here then agrees with
// the one UpdateTrayIcon would choose for that event.
void PendingEvents::announce()
{
    sound.Play(NoticeSound::SystemMessage);
    setTray({QString::fromLatin1(kNoticePicture), -1});
    startFlickerUnlessActive();
}

// The result of the stranger look-up is not tested. Callers check for an empty show name instead
// and use the id in its place.
CFriendSummary PendingEvents::senderSummary(const QString& peer) const
{
    if (Env().isFriend(peer))
        return Env().GetFriendSummaryInfo(peer);
    CFriendSummary summary;
    Env().GetStrangerSummaryInfo(peer, summary);
    return summary;
}

// A friend's picture comes from the summary, anyone else's from the contact-face folder, looked up
// by bare id. The result is not empty in either case, since both ways end at the default head.
QString PendingEvents::contactFacePath(const QString& id) const
{
    if (Env().isFriend(id))
        return FaceOf(Env().GetFriendSummaryInfo(id));
    const QString file = Env().ContactFaceFile(BareId(id));
    return file.isEmpty() ? NoticeEnvironment::DefaultHeadPath() : file;
}

// Returns false just when the message replaced a copy already held, which tells the caller to make
// no sound and no event. The first message from a peer is stored without a box entry, as the
// caller adds that together with the event. For three messages from one peer the second sets the
// count to "2" and the third to "3"; the append has to come first because AddMsgBoxNotice reads
// the count from the map.
bool PendingEvents::holdMessage(const QString& peer, const CMessage& message)
{
    auto it = m_mapIMBlockedMsg.find(peer);
    if (it != m_mapIMBlockedMsg.end()) {
        if (ReplaceHeldCopy(*it, message))
            return false;
        AppendCapped(*it, message);
        AddMsgBoxNotice(peer, 0, true);
    } else {
        m_mapIMBlockedMsg.insert(peer, QList<CMessage>{message});
    }
    return true;
}

// ---- incoming one-to-one events

void PendingEvents::onRecvIMMessage(const CMessage& message)
{
    if (!IsOneToOneKind(message.m_eType))
        return;
    const QString peer = message.m_fromMessagePartner.GetUserID();
    FriendsTabView* friends = m_views.friends;
    if (message.m_bNoticeFlag) {
        if (friends)
            friends->addStrangerItem(peer);
    } else {
        Env().StartFriendHermitTimer(peer);
    }

    // With the chat window open nothing is held: the message goes straight in. Sound and task-bar
    // alert follow when the window is not in front of the user.
    if (ChatWindowView* chat = friends ? friends->isCatDlgContains(peer) : nullptr) {
        const CFriendSummary summary = senderSummary(peer);
        QString name = summary.GetShowName();
        if (name.isEmpty())
            name = peer;
        // Messages held for this peer enter the window before the new one, which keeps the order
        // of arrival. This looks at the front event alone, and requires that its bare id is both a
        // key of the map and the user id of the summary.
        if (!m_msgBoxList.isEmpty() && m_msgBoxList.first().m_iType == 0) {
            // A copy, because the id is still needed for the box entry after removeFirst has
            // destroyed the element.
            const MsgBoxEvent first = m_msgBoxList.first();
            const QString bare = BareId(first.m_strId);
            if (m_mapIMBlockedMsg.contains(bare) && bare == summary.m_strUserID) {
                for (const CMessage& held : m_mapIMBlockedMsg.value(bare))
                    chat->appendRecvMessage(held, name);
                m_mapIMBlockedMsg.remove(bare);
                m_msgBoxList.removeFirst();
                // The entry of the event goes with it, or the box would offer an empty event.
                if (m_views.messageBox)
                    m_views.messageBox->RemoveNoticeItem(first.m_strId, 0);
                // The front event is gone, so the picture must come from the next one, or the
                // flashing must stop if none is left.
                UpdateTrayIcon();
            }
        }
        chat->appendRecvMessage(message, name);
        if (!ShownAndActive(chat)) {
            sound.Play(NoticeSound::FriendMessage);
            chat->alert();
        }
        return;
    }

    if (!holdMessage(peer, message))
        return;  // the downloaded copy of a message already counted
    sound.Play(NoticeSound::FriendMessage);
    // Asks the list and not the map, since slot_AppendOneVoipMsg can store a note without an
    // event. An event already waiting keeps its place, its box entry and the current tray picture.
    if (findEvent(0, peer) < 0) {
        m_msgBoxList.prepend({0, peer, QString()});
        const QString face = contactFacePath(peer);
        AddMsgBoxNotice(BareId(peer), 0, false);
        setTray({face, kFriendHead});
    }
    if (friends)
        friends->addSplashItem(peer);
    if (m_views.recent)
        m_views.recent->addFlickerItem(peer);
    startFlickerUnlessActive();
}

// Follows the course of onRecvIMMessage for the account's own window: append when it is open, hold
// and announce when it is closed. The name shown is the user's own mobile number, or the user id
// without one. Neither the friends tab nor the recent tab is marked.
void PendingEvents::Slot_IToIMessage(const CMessage& message)
{
    const QString peer = message.m_fromMessagePartner.GetUserID();
    if (ChatWindowView* own = m_views.window ? m_views.window->ownAccountWindow() : nullptr) {
        QString name = Env().GetPrimaryMobile();
        if (name.isEmpty())
            name = Env().GetUserID();
        own->appendRecvMessage(message, name);
        if (!ShownAndActive(own)) {
            sound.Play(NoticeSound::FriendMessage);
            own->alert();
        }
        return;
    }
    if (!holdMessage(peer, message))
        return;
    sound.Play(NoticeSound::FriendMessage);
    if (findEvent(0, peer) < 0) {
        m_msgBoxList.prepend({0, peer, QString()});
        AddMsgBoxNotice(BareId(peer), 0, false);
        setTray({QString::fromLatin1(kOwnAccountPicture), kFriendHead});
    }
    startFlickerUnlessActive();
}

// Uses two forms of the sender's id: the full one for the window look-up and the event, the bare
// one for the marks in the tabs and the hermit timer.
void PendingEvents::onRecvFileInvite(const MessageFileInvite& invite)
{
    const QString peer = invite.m_strFrom;
    const QString bare = BareId(peer);
    FriendsTabView* friends = m_views.friends;
    if (friends)
        friends->addFtSessiontoUserItem(invite.m_strSessionId, bare);
    Env().StartFriendHermitTimer(bare);
    // The friends tab is what keeps the invitation, so without it an event would have nothing to
    // open.
    if (!friends)
        return;
    if (ChatWindowView* chat = friends->isCatDlgContains(peer)) {
        chat->appendFileTSWidget(invite);
        if (!chat->isActiveWindow())
            chat->alert();
        return;
    }
    // Handed over before the event is made, so the invitation is already kept when the user opens
    // the event.
    friends->onRecvFileInvite(invite);
    const int index = findEvent(0, peer);
    if (index >= 0) {
        // An event has room for one extra. One that is already set, such as a call, stays and
        // decides what openEvent does; the invitation itself is with the friends tab.
        if (m_msgBoxList.at(index).m_strExtra.isEmpty())
            m_msgBoxList[index].m_strExtra = QString::fromLatin1(kFileInvite);
    } else {
        m_msgBoxList.prepend({0, peer, QString::fromLatin1(kFileInvite)});
        friends->addSplashItem(bare);
        if (m_views.recent)
            m_views.recent->addFlickerItem(bare);
        setTray({FaceOf(Env().GetFriendSummaryInfo(peer)), kFriendHead});
    }
    startFlickerUnlessActive();
}

void PendingEvents::onMultidiaMessageDownloading(const DownloadProgressData& data)
{
    if (!data.m_strTransferId.isEmpty() && m_views.window)
        m_views.window->updateDownloadProgress(data);
}

void PendingEvents::slot_RecvFeed(bool newFeeds)
{
    if (!Env().GetReceiveFeedsPolicy() || !m_views.window)
        return;
    m_views.window->setFeedButtonPicture(
        newFeeds ? QStringLiteral(":/MainWindow/Skins_1/Icon/Main_broadcast_hover.png")
                 : QStringLiteral(":/MainWindow/Skins_1/Icon/Main_broadcast.png"));
}

void PendingEvents::slot_friendOnlineNotify(const QString& systemId, const QString& userId,
                                            const QString& name, const QString& picturePath)
{
    // The value 1 turns off both the sound and the toast. Other values, the default 2 included,
    // leave them on.
    if (Env().UserInt(QStringLiteral("UserFriendOnlineTip"), 2) == 1)
        return;
    sound.Play(NoticeSound::FriendOnline);
    // Name and id are escaped because the toast text is markup: a name like "<b>" has to appear as
    // typed.
    const QString text =
        QStringLiteral("<a style='color:#508ecd;'>%1</a>")
            .arg(name.toHtmlEscaped() + QLatin1Char('(') + userId.toHtmlEscaped() + QLatin1Char(')')) +
        QStringLiteral("<br>上线了");
    if (m_views.window)
        m_views.window->showOnlineToast(systemId, userId, text, picturePath);
}

// ---- tray and message box

void PendingEvents::UpdateTrayIcon()
{
    if (!m_bTrayReady)
        return;
    TrayPicture picture;
    // A cancelled flicker is treated like an empty list: the events stay, but the tray goes back
    // to the presence picture. Setting a picture after stopping the timer also matters because the
    // timer may have stopped in its blank phase.
    if (m_msgBoxList.isEmpty() || m_bCancelFlicker) {
        flashTimer->stop();
        // Without a main window the code 7 leads to the default branch, which shows the logo.
        switch (m_views.window ? m_views.window->presence() : 7) {
            case 6:
                picture.path = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_5.png");
                break;
            case 3:
                picture.path = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_4.png");
                break;
            case 1:
                picture.path = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_2.png");
                break;
            case 4:
                picture.path = QStringLiteral(":/MainWindow/Skins_1/Icon/Main_RecentContact_3.png");
                break;
            case 8:
                picture.path = QStringLiteral(":/MainWindow/Skins_1/Icon/logoOffLine.png");
                break;
            default:
                picture.path = QString::fromLatin1(kLogoPicture);
                break;
        }
    } else {
        // The picture depends on the front event alone: the peer's face for type 0, the group's
        // logo for type 1, and the common notice picture for the rest. The timer is left as it is
        // here.
        const MsgBoxEvent& first = m_msgBoxList.first();
        if (first.m_iType == 0) {
            picture = {FaceOf(Env().GetFriendSummaryInfo(BareId(first.m_strId))), kFriendHead};
        } else if (first.m_iType == 1) {
            // The friend kind's default stands in for a group logo that does not load.
            picture = {Env().GroupLogoPath(Env().GetGroupSummary(first.m_strId)), kFriendHead};
        } else {
            picture.path = QString::fromLatin1(kNoticePicture);
        }
    }
    setTray(picture);
}

// Clears the cancel flag as well, or UpdateTrayIcon and ShowNormal would go on treating the
// waiting events as dismissed.
void PendingEvents::StartTrayFlicker()
{
    m_bCancelFlicker = false;
    flashTimer->start(kFlashIntervalMs);
}

// Alternates between two phases, so a full blink takes two intervals. With the flag false a tick
// blanks the tray and sets it; the next tick puts trayIconImage back and clears it. The flag flips
// without a tray view too.
void PendingEvents::sl_trayScintillate()
{
    if (m_bTrayIconBlank) {
        if (trayIconImage.isNull())
            trayIconImage = {QString::fromLatin1(kLogoPicture), -1};
        if (m_views.tray)
            m_views.tray->setTrayPicture(trayIconImage);
    } else if (m_views.tray) {
        m_views.tray->setTrayBlank();
    }
    m_bTrayIconBlank = !m_bTrayIconBlank;
}

// Builds the box entry in steps where a later one overrides an earlier: first the contact's face
// and name, then the id for a missing name, then the own account's picture and number, and last
// the fixed titles of types 4 and 5. The order therefore matters.
void PendingEvents::AddMsgBoxNotice(const QString& id, int type, bool withCount)
{
    MessageBoxView* box = m_views.messageBox;
    if (!box)
        return;
    NoticeItemInfo item;
    item.id = id;
    item.iconPath = contactFacePath(id);
    item.name = senderSummary(id).GetShowName();
    if (item.name.isEmpty())
        item.name = id;
    if (id == Env().GetUserID()) {
        item.iconPath = QString::fromLatin1(kOwnAccountPicture);
        item.name = Env().GetPrimaryMobile();
        if (item.name.isEmpty())
            item.name = id;
    }
    item.text = QStringLiteral("1");
    item.type = type;
    if (type == 4)
        item.name = QStringLiteral("加好友申请");
    else if (type == 5)
        item.name = QStringLiteral("好友申请结果");
    box->InsertNoticeItem(item);
    // Replaces the "1" set above with the number of held messages. value() returns an empty list
    // for an unknown id, giving "0", and adds no key to the map.
    if (withCount)
        box->SetMsgNum(id, QString::number(m_mapIMBlockedMsg.value(id).size()), type);
}

// Opens the front event, or brings up the main window when nothing waits or the flashing was
// cancelled. In the second case the events stay in the list.
void PendingEvents::ShowNormal()
{
    if (m_msgBoxList.isEmpty() || m_bCancelFlicker) {
        if (m_views.window)
            m_views.window->showMainWindow();
        UpdateTrayIcon();
        if (m_views.window)
            m_views.window->activateMainWindow();
        return;
    }
    // Taken off the list before it is opened, because opening can show a modal question. Events
    // that arrive meanwhile, or another call of this method, then find a list without it.
    const MsgBoxEvent event = m_msgBoxList.takeFirst();
    // For type 6 openEvent updates the tray itself, after the other requests to the same group
    // have left the list too.
    if (event.m_iType != 6)
        UpdateTrayIcon();
    openEvent(event, false, true);
    if (m_views.messageBox)
        m_views.messageBox->RemoveNoticeItem(event.m_strId, event.m_iType);
}

// Opens one chosen event wherever it stands in the list. In contrast to ShowNormal it leaves the
// box entry alone; OpenAtOnce removes that before calling. An id that no longer waits is ignored.
void PendingEvents::slotOpenMessageBox(const QString& id, int type)
{
    const int index = findEvent(type, id);
    if (index < 0)
        return;
    const MsgBoxEvent event = m_msgBoxList.takeAt(index);
    // Taking out an event further back does not change the front one, so the tray picture can
    // stay.
    if (index == 0 && type != 6)
        UpdateTrayIcon();
    if (m_views.recent)
        m_views.recent->removeFlickerItem(id);
    openEvent(event, true, index == 0);
}

// Opens events one after the other even if a modal question lets a further request in. While the
// first call is busy, later ones just add to m_openQueue, which the first call works off. If B and
// C are asked for while A shows, the queue is B, C, and both open after A is closed, not on top of
// it.
void PendingEvents::OpenAtOnce(const QString& id, int type)
{
    const MsgBoxEvent asked{type, id, QString()};
    if (m_openingAtOnce) {
        const bool queued = std::any_of(m_openQueue.begin(), m_openQueue.end(), [&](const MsgBoxEvent& e) {
            return e.m_iType == type && e.m_strId == id;
        });
        // A request is queued once, and just while its event still waits.
        if (!queued && findEvent(type, id) >= 0)
            m_openQueue.append(asked);
        return;
    }
    m_openingAtOnce = true;
    for (MsgBoxEvent next = asked;;) {
        // Checked again for each entry, since a queued event may have been opened or removed while
        // the previous one was showing.
        if (findEvent(next.m_iType, next.m_strId) >= 0) {
            if (m_views.messageBox)
                m_views.messageBox->RemoveNoticeItem(next.m_strId, next.m_iType);
            slotOpenMessageBox(next.m_strId, next.m_iType);
        }
        if (m_openQueue.isEmpty())
            break;
        next = m_openQueue.takeFirst();
    }
    m_openingAtOnce = false;
}

// The flag has to be cleared first, or ShowNormal would show the main window and open nothing. One
// call can open several join requests, so the list may run out before count is reached; the
// remaining calls then show the main window.
void PendingEvents::OpenAllMsgBox(int count)
{
    m_bCancelFlicker = false;
    for (int i = 0; i < count; ++i)
        ShowNormal();
}

// Silences the tray without dropping events: they stay in the list and the message box. The flag
// remains set until StartTrayFlicker, OpenAllMsgBox or one of the double-click slots clears it.
void PendingEvents::CancleFlicerInTask()
{
    flashTimer->stop();
    m_bCancelFlicker = true;
    UpdateTrayIcon();
}

// Splits "g1&u1" into group and member and looks up both records. False is returned, with both
// outputs untouched, when there are not exactly two parts or one record is unknown. The records
// are copied and stay in the maps, because other events may name the same group or member.
bool PendingEvents::resolveMember(const QString& id, CGroupDetail& group, CGroupMemberDetail& member) const
{
    const QStringList parts = id.split(QLatin1Char('&'));
    if (parts.size() != 2 || !m_mapGroupDetail.contains(parts.at(0)) ||
        !m_mapGroupMemberDetail.contains(parts.at(1)))
        return false;
    group = m_mapGroupDetail.value(parts.at(0));
    member = m_mapGroupMemberDetail.value(parts.at(1));
    return true;
}

void PendingEvents::openJoinRequests(const MsgBoxEvent& event)
{
    const QStringList parts = event.m_strId.split(QLatin1Char('&'));
    if (parts.size() != 2)
        return;
    GroupTabView* tab = m_views.groupTab;
    CGroupDetail group;
    CGroupMemberDetail member;
    if (tab && resolveMember(event.m_strId, group, member))
        tab->onFGroupManagerReceiveAskedForEnter(group, member, event.m_strExtra);
    // The other requests to the same group open together, each with its own text, and leave the
    // list and the message box with it.
    const QString prefix = parts.at(0) + QLatin1Char('&');
    // i moves on just when nothing was removed, since removeAt shifts the next event to the same
    // index. The '&' at the end of the prefix keeps group "g1" from matching an id like "g12&u1".
    for (int i = 0; i < m_msgBoxList.size();) {
        // A copy, as its id is used for the box entry after the element has left the list.
        const MsgBoxEvent other = m_msgBoxList.at(i);
        if (other.m_iType != 6 || !other.m_strId.startsWith(prefix)) {
            ++i;
            continue;
        }
        if (tab && resolveMember(other.m_strId, group, member))
            tab->onFGroupManagerReceiveAskedForEnter(group, member, other.m_strExtra);
        m_msgBoxList.removeAt(i);
        if (m_views.messageBox)
            m_views.messageBox->RemoveNoticeItem(other.m_strId, 6);
    }
}

// Carries out an event the caller has already taken off the list. Type 0 is a one-to-one message,
// invitation or call, 1 group messages, 4 a friend request, 5 the answer to one, 6 a request to
// join a group, 7 its refusal, 8 a dissolved group, 9 to 11 invitation, acceptance and rejection,
// 12 removal from a group. fromMessageBox picks how group messages are delivered, and both flags
// decide on the tray update for type 6.
void PendingEvents::openEvent(const MsgBoxEvent& event, bool fromMessageBox, bool wasFirst)
{
    // While its window shows (a question is modal: the call returns once it is answered) the same
    // event coming again is not taken a second time.
    const QString showing = ShowingKey(event.m_iType, event.m_strId);
    // False when a call for the same event is already running further up the stack. That outer
    // call then keeps the key, and the inner one must not remove it.
    const bool outer = !m_showing.contains(showing);
    m_showing.insert(showing);
    // The destructor removes the key however the function is left. It refers to showing, which is
    // declared earlier and so is destroyed later.
    struct Shown
    {
        QSet<QString>& set;
        const QString& key;
        bool outer;
        ~Shown()
        {
            if (outer)
                set.remove(key);
        }
    } shown{m_showing, showing, outer};
    const QString& id = event.m_strId;
    const QString& extra = event.m_strExtra;
    FriendsTabView* friends = m_views.friends;
    switch (event.m_iType) {
        case 0: {
            const QString bare = BareId(id);
            const bool own = bare == Env().GetUserID();
            // Messages held for another account stay in the map at this point; onGetIMBlockedMsg
            // is the method that hands them out. The extra goes first, so a waiting call is taken
            // or its note shown in place of opening the chat.
            if (m_mapIMBlockedMsg.contains(id) && !own) {
                if (friends) {
                    if (extra == QLatin1String(kVoipInvite))
                        friends->acceptVoipByMainWindow();
                    else if (extra == QLatin1String(kVoipLost))
                        friends->onShowLostVoipMsg();
                    else
                        friends->openChatDlgByAccount(id);
                }
            } else if (m_mapIMBlockedMsg.contains(id)) {
                // The messages are moved out of the map just when a window is opened to receive
                // them.
                if (m_views.window && !m_views.window->ownAccountWindow())
                    m_views.window->openOwnAccountWindow(bare, m_mapIMBlockedMsg.take(id));
            } else if (friends) {
                // Nothing is held, so the extra alone tells what to open. An event without one
                // merely has its marks removed below.
                if (extra == QLatin1String(kFileInvite))
                    friends->currentCatDlgShow(id);
                else if (extra == QLatin1String(kVoipInvite))
                    friends->acceptVoipByMainWindow();
                else if (extra == QLatin1String(kVoipLost))
                    friends->onShowLostVoipMsg();
            }
            if (friends)
                friends->removeSplashItem(bare);
            if (m_views.recent)
                m_views.recent->removeFlickerItem(bare);
            break;
        }
        case 1: {
            // The messages may have been fetched already, for instance through
            // onGetGroupBlockedMsg, and then there is nothing to open.
            if (!m_mapGroupBlockedMsg.contains(id))
                break;
            const CGroupSummary group = Env().GetGroupSummary(id);
            GroupListView* list = groupListFor(group);
            if (!fromMessageBox) {
                // The chat window takes the held messages itself when it opens.
                if (list) {
                    list->onShowReceivedGroupMsg(id);
                    list->removeOneFlicker(id);
                }
                if (m_views.recent)
                    m_views.recent->removeFlickerItem(id);
                break;
            }
            // From the message box the messages are taken here and passed to the list one by one.
            // The unread stored ones are merged in by time and then marked read, so that a later
            // query does not bring them again.
            QList<CMessage> messages = m_mapGroupBlockedMsg.take(id);
            const QList<CMessage> unread = Env().GetUnReadGroupMsgRecord(id);
            if (!unread.isEmpty()) {
                messages += unread;
                SortByTime(messages);
                Env().SetGroupMsgRecvFlag(id);
            }
            if (list) {
                for (const CMessage& message : messages)
                    list->onReceiveFGroupMsg(message);
                list->currentCatDlgShow(id);
                list->removeOneFlicker(id);
            }
            break;
        }
        case 4:
            if (m_mapAddFriendRequest.contains(id)) {
                // Taken out of the map before the view is called. This also lets a later request
                // from the same person through, because onSucceedRevMyAddedBeFriendResult ignores
                // ids that are still in the map.
                const PSAddFriendRequest request = m_mapAddFriendRequest.take(id);
                if (friends)
                    friends->onSucceedRevMyAddedBeFriendResult(request);
            }
            break;
        case 5:
            if (m_mapAddFriendResult.contains(id)) {
                const AddConfirmResult result = m_mapAddFriendResult.take(id);
                if (friends)
                    friends->onSucceedAddfriendResult(result);
            }
            break;
        case 6:
            openJoinRequests(event);
            // Makes up for the update that both callers skip for type 6. When opened from the box
            // it is needed just if the event taken was the front one.
            if (!fromMessageBox || wasFirst)
                UpdateTrayIcon();
            break;
        case 7:
            if (m_mapGroupDetail.contains(id) && m_views.groupTab)
                m_views.groupTab->onFGroupManagerRejectAskedForEnter(m_mapGroupDetail.value(id), extra);
            break;
        case 8: {
            if (!m_mapDeletedGroup.contains(id))
                break;
            const CGroupSummary group = m_mapDeletedGroup.take(id);
            // Group names come from other users: shown as text, never as markup.
            const QString name =
                (group.m_strGroupName.isEmpty() ? group.m_strGroupID : group.m_strGroupName).toHtmlEscaped();
            const bool chatBar = group.m_nGroupType == GroupType_ChatBar;
            // arg(name, id) fills both places in one pass, so a group name that contains "%2" is
            // not replaced by the id.
            const QString text =
                chatBar ? QStringLiteral("您加入的聊吧") +
                              QStringLiteral("<span style=\" font-weight:600;\">%1</span>").arg(name) +
                              QStringLiteral("已被吧主解散。")
                        : QStringLiteral("您加入的群") +
                              QStringLiteral("<span style=\" font-weight:600;\">%1(%2)</span>")
                                  .arg(name, id.toHtmlEscaped()) +
                              QStringLiteral("已被群主解散！");
            if (m_views.window)
                m_views.window->showGroupTip(text, 0, !chatBar);
            break;
        }
        case 9:
        case 10:
        case 11: {
            CGroupDetail group;
            CGroupMemberDetail member;
            GroupListView* list = m_views.fixedGroups;
            // A record that is no longer known, or a missing list, ends the event without a
            // window.
            if (!list || !resolveMember(id, group, member))
                break;
            if (event.m_iType == 9)
                list->onReceiveFGroupAdmInviteEnterFGroup(group, member, extra);
            else if (event.m_iType == 10)
                list->onFGroupAdmReceiveAcceptEnterFGroup(group, member, extra);
            else
                list->onFGroupAdmReceiveRejectEnterFGroup(group, member, extra);
            break;
        }
        case 12: {
            CGroupDetail group;
            Env().GetGroupDetail(id, group);
            if (group.m_nGroupType == GroupType_ChatBar)
                break;
            const QString escapedId = id.toHtmlEscaped();
            // arg() works on the opening tag alone, before the group name is joined on, so a "%1"
            // inside a name stays plain text.
            const QString text =
                QStringLiteral("<a href=\"GID:%1\" style=\"text-decoration:none\">").arg(escapedId) +
                group.m_strGroupName.toHtmlEscaped() + QLatin1Char('(') + escapedId +
                QStringLiteral(")</a>") + QStringLiteral("群主已将您移出该群。");
            if (m_views.window)
                m_views.window->showGroupTip(text, 1, true);
            break;
        }
        default:
            break;
    }
}

// Opens what waits for a contact and then brings its window forward. The id is compared with the
// bare id of each type 0 event.
void PendingEvents::slot_onDoubleClickedFriendViewItem(const QString& id, ChatWindowView* chatWindow)
{
    m_bCancelFlicker = false;
    FriendsTabView* friends = m_views.friends;
    for (int i = 0; i < m_msgBoxList.size(); ++i) {
        if (m_msgBoxList.at(i).m_iType != 0 || BareId(m_msgBoxList.at(i).m_strId) != id)
            continue;
        // ShowNormal already covers the front event with box entry, marks and tray, so nothing is
        // left to do afterwards.
        if (i == 0) {
            ShowNormal();
            return;
        }
        const MsgBoxEvent event = m_msgBoxList.takeAt(i);
        // An event further back is worked off by hand: its held messages go through the friends
        // tab, which routes them to the chat window, and then leave the map. The tray stays as it
        // is, because the front event has not changed.
        if (m_mapIMBlockedMsg.contains(event.m_strId)) {
            if (m_views.messageBox)
                m_views.messageBox->RemoveNoticeItem(event.m_strId, 0);
            if (friends)
                for (const CMessage& message : m_mapIMBlockedMsg.value(event.m_strId))
                    friends->onRecvIMMessage(message);
        }
        m_mapIMBlockedMsg.remove(event.m_strId);
        if (friends)
            friends->removeSplashItem(event.m_strId);
        if (m_views.recent)
            m_views.recent->removeFlickerItem(event.m_strId);
        if (friends)
            friends->currentCatDlgShow(event.m_strId);
        break;
    }
    if (chatWindow)
        chatWindow->showNormalAndActivate();
    else if (friends)
        friends->currentCatDlgShow(id);
}

// The cancel flag is cleared so that ShowNormal, which newGroupMsgCome may call, opens the event
// and not the main window. This slot looks in the fixed-group list; the session slot below passes
// false for the chat-bar list.
void PendingEvents::slot_onDoubleClickedGroupViewItem(const QString& id, GroupChatWindowView* chatWindow)
{
    m_bCancelFlicker = false;
    newGroupMsgCome(id, chatWindow, true);
}

void PendingEvents::slot_onDoubleClickedSessionViewItem(const QString& id, GroupChatWindowView* chatWindow)
{
    m_bCancelFlicker = false;
    newGroupMsgCome(id, chatWindow, false);
}

// Goes from back to front so that removeAt does not shift indexes still to be visited. The id must
// match exactly, so events such as "g1&u1" stay when "u1" is given. Messages and requests in the
// maps are not touched.
void PendingEvents::RemoveEventsOf(const QString& userId)
{
    for (int i = m_msgBoxList.size() - 1; i >= 0; --i) {
        const MsgBoxEvent event = m_msgBoxList.at(i);
        if (event.m_strId != userId)
            continue;
        if (m_views.messageBox)
            m_views.messageBox->RemoveNoticeItem(event.m_strId, event.m_iType);
        m_msgBoxList.removeAt(i);
    }
    UpdateTrayIcon();
}

void PendingEvents::slot_onDoubleClickedRecentItem(const QString& id, int recentType, bool isGroup)
{
    // Types 1 and 5 take the route of one-to-one chats and type 2 that of groups; other values do
    // nothing. The group route needs both the group tab and the fixed-group list, also when
    // isGroup selects the chat-bar list.
    if (recentType == 1 || recentType == 5) {
        slot_onDoubleClickedFriendViewItem(id,
                                           m_views.friends ? m_views.friends->isCatDlgContains(id) : nullptr);
    } else if (recentType == 2 && m_views.groupTab && m_views.fixedGroups) {
        GroupListView* list = isGroup ? m_views.fixedGroups : m_views.tempGroups;
        newGroupMsgCome(id, list ? list->isCatDlgContains(id) : nullptr, isGroup);
    }
}

// Moves the held messages to the caller. A second call finds no key and leaves the caller's list
// as it was, so the messages are handed out once.
void PendingEvents::onGetIMBlockedMsg(const QString& id, QList<CMessage>& messages)
{
    if (!m_mapIMBlockedMsg.contains(id))
        return;
    messages = m_mapIMBlockedMsg.take(id);
    // Call notes are the kind that onRecvVoipEvent uses for its placeholder, which raises the
    // count but has no text to show.
    RemoveFirstOfKind(messages, MessageKind_CallNote);
    SortByTime(messages);
}

// Hands over the held messages together with the group's unread stored ones. If nothing is held it
// returns at once, without reading the stored messages or marking them read.
void PendingEvents::onGetGroupBlockedMsg(const QString& groupId, QList<CMessage>& messages)
{
    if (!m_mapGroupBlockedMsg.contains(groupId))
        return;
    messages = m_mapGroupBlockedMsg.take(groupId);
    const QList<CMessage> unread = Env().GetUnReadGroupMsgRecord(groupId);
    messages += unread;
    // Marked read after the query, not before, since the query asks for unread messages and would
    // otherwise find none.
    if (!unread.isEmpty())
        Env().SetGroupMsgRecvFlag(groupId);
    RemoveAllOfKind(messages, MessageKind_GroupNotice);
    SortByTime(messages);
}

// ---- group and friend notices

GroupListView* PendingEvents::groupListFor(const CGroupSummary& group) const
{
    // Chat bars live in the tempGroups list and other types in fixedGroups. The result is null
    // when that view does not exist, so callers test it.
    return group.m_nGroupType == GroupType_ChatBar ? m_views.tempGroups : m_views.fixedGroups;
}

// Other groups show their logo directly. A public group's picture is made from its logo, except
// when that is already the default, and the default also stands in when none could be made.
QString PendingEvents::groupIcon(const CGroupSummary& group) const
{
    QString logo = Env().GroupLogoPath(group);
    if (!IsPublicGroup(group.m_nGroupType))
        return logo;
    const QString defaultPublic = Env().SkinBackgroundFolder() + QStringLiteral("PGroup_DefaultHead_0.png");
    if (logo == defaultPublic)
        return logo;
    const QString composed = Env().MakePublicGroupHeadPic(logo, group.m_strGroupID);
    return composed.isEmpty() ? defaultPublic : composed;
}

// The message's receive policy decides the course: 5 drops it, 3 shows it just in an open window,
// 4 merely raises the unread counts, 1 opens the window at once, and the others sound, hold the
// message and flash the tray. With the chat window open the message is appended under each policy
// but 5.
void PendingEvents::onReceiveFGroupMsg(const CMessage& message)
{
    if (!IsGroupKind(message.m_eType) || !m_views.groupTab || message.m_iGroupPolicy == 5)
        return;
    const QString groupId = message.GetPeerGroupID();
    const CGroupSummary group = Env().GetGroupSummary(groupId);
    GroupListView* list = groupListFor(group);
    const bool chatBar = group.m_nGroupType == GroupType_ChatBar;

    if (GroupChatWindowView* chat = list ? list->isCatDlgContains(groupId) : nullptr) {
        chat->appendMessage(message);
        // This is the policy the group manager holds, not the one in the message. Unknown (0) is
        // read as 2. Under 4 the stored messages are marked read, because the open window shows
        // them.
        int stored = Env().GetGroupMsgPolicy(groupId);
        if (stored == 0)
            stored = 2;
        if (stored == 4)
            Env().SetGroupMsgRecvFlag(groupId);
        if (message.m_iGroupPolicy == 1) {
            chat->showNormalIfMinimizedAndActivate();
            sound.Play(NoticeSound::GroupMessage);
        }
        if (!ShownAndActive(chat)) {
            sound.Play(NoticeSound::GroupMessage);
            chat->alert();
        }
        return;
    }

    const int policy = message.m_iGroupPolicy;
    if (policy == 3)
        return;
    if (policy == 4) {
        // Counting pictures and voice clips is left out, in line with IsPictureOrAudio.
        if (!IsPictureOrAudio(message)) {
            if (list)
                list->setGroupUnreadCount(groupId);
            if (m_views.recent)
                m_views.recent->setTmpOrGroupUnreadCount(groupId);
        }
        return;
    }

    const QString name = group.m_strGroupName.isEmpty() ? groupId : group.m_strGroupName;
    auto it = m_mapGroupBlockedMsg.find(groupId);
    if (it != m_mapGroupBlockedMsg.end() && ReplaceHeldCopy(*it, message))
        return;  // the downloaded copy of a message already counted
    if (it != m_mapGroupBlockedMsg.end()) {
        AppendCapped(*it, message);
        if (MessageBoxView* box = m_views.messageBox) {
            // The entry is written first with "1" and then gets the real number: the second held
            // message sets "2". The iterator is still valid, as nothing was inserted into the map
            // since find.
            box->InsertNoticeItem({groupId, name, groupIcon(group), QStringLiteral("1"), 1});
            box->SetMsgNum(groupId, QString::number(it->size()), 1);
        }
    } else {
        m_mapGroupBlockedMsg.insert(groupId, QList<CMessage>{message});
    }
    if (policy != 1)
        sound.Play(NoticeSound::GroupMessage);
    // Determined before the event is added, because the box entry and the tray picture below are
    // needed for a new event alone.
    const bool newEvent = findEvent(1, groupId) < 0;
    if (newEvent)
        m_msgBoxList.prepend({1, groupId, QString()});
    if (policy == 1) {
        // newGroupMsgCome relies on the event prepended above: a new one is found at index 0 and
        // opened through ShowNormal. A picture or voice clip stays held, without sound, until
        // something else opens the group.
        if (!IsPictureOrAudio(message)) {
            newGroupMsgCome(groupId, nullptr, !chatBar);
            sound.Play(NoticeSound::GroupMessage);
        }
        return;
    }
    if (newEvent) {
        const QString icon = groupIcon(group);
        if (m_views.messageBox)
            m_views.messageBox->InsertNoticeItem({groupId, name, icon, QStringLiteral("1"), 1});
        setTray({icon, IsPublicGroup(group.m_nGroupType) ? kPublicGroupHead : kFixedGroupHead});
    }
    if (list)
        list->appendOneFlicker(groupId);
    if (m_views.recent)
        m_views.recent->addFlickerItem(groupId);
    startFlickerUnlessActive();
}

// Opens the group in one of three ways. An event at the front goes through ShowNormal; one further
// back is removed here and its messages passed on; without an event the window is merely brought
// forward.
void PendingEvents::newGroupMsgCome(const QString& groupId, GroupChatWindowView* chatWindow, bool fixedGroup)
{
    GroupListView* list = fixedGroup ? m_views.fixedGroups : m_views.tempGroups;
    const int index = findEvent(1, groupId);
    if (index == 0) {
        ShowNormal();
        return;
    }
    if (index > 0) {
        m_msgBoxList.removeAt(index);
        if (m_mapGroupBlockedMsg.contains(groupId)) {
            if (m_views.messageBox)
                m_views.messageBox->RemoveNoticeItem(groupId, 1);
            // value() returns a copy, so the loop stays valid even if a view call leads back to
            // the map. The entry is removed after the loop.
            for (const CMessage& message : m_mapGroupBlockedMsg.value(groupId)) {
                if (list) {
                    list->onReceiveFGroupMsg(message);
                    list->removeOneFlicker(groupId);
                }
                if (m_views.recent)
                    m_views.recent->removeFlickerItem(groupId);
            }
        }
        m_mapGroupBlockedMsg.remove(groupId);
        if (list)
            list->currentCatDlgShow(groupId);
    }
    if (chatWindow)
        chatWindow->showNormalAndActivate();
    else if (list)
        list->currentCatDlgShow(groupId);
}

void PendingEvents::onReceiveFGroupNotice(const CMessage& message)
{
    if (message.m_eType != MessageKind_GroupNotice || !m_views.groupTab)
        return;
    const QString groupId = message.GetPeerGroupID();
    if (Env().GetGroupSummary(groupId).m_nGroupType == GroupType_ChatBar)
        return;
    QString text = message.m_strBody;
    if (GroupChatWindowView* chat =
            m_views.fixedGroups ? m_views.fixedGroups->isCatDlgContains(groupId) : nullptr) {
        // 60 Chinese characters measure 120 bytes, which is over the limit of 100, so the text is
        // cut before the window shows it.
        if (GbkByteLength(text) > kGroupNoticeBytes)
            text = CutToGbkBytes(text, kGroupNoticeBytes);
        chat->setHasNotice(true);
        chat->showGroupNotice(text);
        chat->showNormalIfMinimizedAndActivate();
    }
    CGroupDetail detail;
    // The stored detail is read first so that its other fields are saved back along with the new
    // bulletin. For a group that is not stored the id set below still names the record.
    Env().GetGroupDetail(groupId, detail);
    detail.m_strGroupID = groupId;
    detail.m_strBulletin = text;
    Env().SaveGroupDetail(detail);
}

// Adds an event about one member of one group under the id "group&member". The same type and id is
// refused while it waits and also while its window shows, when it is no longer in the list.
void PendingEvents::createGroupRegForTray(const CGroupDetail& group, const CGroupMemberDetail& member,
                                          const QString& extra, int type)
{
    const QString& groupId = group.m_strGroupID;
    const QString id = groupId + QLatin1Char('&') + member.m_strUserID;
    if (findEvent(type, id) >= 0 || m_showing.contains(ShowingKey(type, id)))
        return;
    // A member who sends invitations or requests to a thousand groups does not fill the list.
    if (eventsOfMember(member.m_strUserID) >= kMaxEventsPerPeer)
        return;
    // insert replaces older records, so an event opened later shows the latest details of group
    // and member.
    m_mapGroupDetail.insert(groupId, group);
    m_mapGroupMemberDetail.insert(member.m_strUserID, member);
    const QString prefix = groupId + QLatin1Char('&');
    auto isJoinRequestOfGroup = [&prefix](const MsgBoxEvent& e) {
        return e.m_iType == 6 && e.m_strId.startsWith(prefix);
    };
    const MsgBoxEvent event{type, id, extra};
    // Further join requests go to the end: openJoinRequests opens them together with the first, so
    // their place does not matter, and the front event with its tray picture stays.
    if (type == 6 && std::any_of(m_msgBoxList.begin(), m_msgBoxList.end(), isJoinRequestOfGroup))
        m_msgBoxList.append(event);
    else
        m_msgBoxList.prepend(event);

    QString name;
    if (type == 6)
        name = QStringLiteral("申请加入群通知");
    else if (type == 9)
        name = QStringLiteral("邀请加入群通知");
    else
        name = QStringLiteral("拒绝加入群通知");
    // Counted after the new event was added. The first request gives 1 and is announced; the
    // second gives 2, which becomes the count of its own entry, and makes no sound.
    const int requests =
        static_cast<int>(std::count_if(m_msgBoxList.begin(), m_msgBoxList.end(), isJoinRequestOfGroup));
    const QString text = type == 6 ? QString::number(requests) : QStringLiteral("1");
    if (MessageBoxView* box = m_views.messageBox) {
        box->InsertNoticeItem({id, name, QString::fromLatin1(kNoticePicture), text, type});
        if (type == 6)
            box->SetMsgNum(id, text, 6);
    }
    // Join requests to one group sound and change the tray once, for the first.
    if (type == 6 && requests > 1)
        return;
    announce();
}

void PendingEvents::onReceiveFGroupAdmInviteEnterFGroup(const CGroupDetail& group,
                                                        const CGroupMemberDetail& member, const QString& text)
{
    createGroupRegForTray(group, member, text, 9);
}

void PendingEvents::onFGroupAdmReceiveRejectEnterFGroup(const CGroupDetail& group,
                                                        const CGroupMemberDetail& member, const QString& text)
{
    createGroupRegForTray(group, member, text, 11);
}

void PendingEvents::onFGroupManagerReceiveAskedForEnter(const CGroupDetail& group,
                                                        const CGroupMemberDetail& member, const QString& text)
{
    // Users who are neither owner nor admin of the group get no event for a join request.
    if (group.m_nAffiliation == Affiliation_Owner || group.m_nAffiliation == Affiliation_Admin)
        createGroupRegForTray(group, member, text, 6);
}

void PendingEvents::onFGroupManagerRejectAskedForEnter(const CGroupDetail& group, const QString& reason)
{
    const QString& groupId = group.m_strGroupID;
    // The id is the group's alone, so one refusal per group can wait or show at a time.
    if (findEvent(7, groupId) >= 0 || m_showing.contains(ShowingKey(7, groupId)))
        return;
    // Keeps a record that is already there, in contrast to createGroupRegForTray, which replaces
    // it.
    if (!m_mapGroupDetail.contains(groupId))
        m_mapGroupDetail.insert(groupId, group);
    m_msgBoxList.prepend({7, groupId, reason});
    if (m_views.messageBox)
        m_views.messageBox->InsertNoticeItem({groupId, QStringLiteral("群主拒绝通知"),
                                              QString::fromLatin1(kNoticePicture), QStringLiteral("1"), 7});
    announce();
}

// Drops the group's message event with its box entry and held messages, since the group is gone
// for this user. Returns true when an event of stopType already waits, which keeps the callers
// from announcing the same thing twice. Events with ids of the form "group&member" do not match
// and stay.
bool PendingEvents::removeGroupWaiting(const QString& groupId, int stopType)
{
    bool stop = false;
    for (int i = 0; i < m_msgBoxList.size();) {
        const MsgBoxEvent& event = m_msgBoxList.at(i);
        if (event.m_strId != groupId) {
            ++i;
            continue;
        }
        if (event.m_iType == stopType)
            stop = true;
        if (event.m_iType != 1) {
            ++i;
            continue;
        }
        m_msgBoxList.removeAt(i);
        // The removed event was the front one, so the tray needs the picture of its successor.
        if (i == 0)
            UpdateTrayIcon();
        if (m_views.messageBox)
            m_views.messageBox->RemoveNoticeItem(groupId, 1);
    }
    m_mapGroupBlockedMsg.remove(groupId);
    return stop;
}

void PendingEvents::onFGroupDeletedResult(const CGroupSummary& group, const QString&, const QString& reason)
{
    const QString& groupId = group.m_strGroupID;
    // The group's messages are cleared in either case; the return just avoids a second notice.
    if (removeGroupWaiting(groupId, 8))
        return;
    if (!m_mapDeletedGroup.contains(groupId))
        m_mapDeletedGroup.insert(groupId, group);
    m_msgBoxList.prepend({8, groupId, reason});
    if (m_views.messageBox)
        m_views.messageBox->InsertNoticeItem({groupId,
                                              group.m_nGroupType == GroupType_ChatBar
                                                  ? QStringLiteral("聊吧解散通知")
                                                  : QStringLiteral("群解散通知"),
                                              QString::fromLatin1(kNoticePicture), QStringLiteral("1"), 8});
    announce();
}

void PendingEvents::onFGroupDeleteResult(const QString& error, const CGroupSummary& group)
{
    // Success is a null string. An empty string that is not null counts as an error and leaves the
    // events in place.
    if (error.isNull())
        removeGroupWaiting(group.m_strGroupID);
}

void PendingEvents::onFGroupQuitResult(const CGroupSummary&, const QString&, const QString& groupId)
{
    removeGroupWaiting(groupId);
}

void PendingEvents::onMyDragedOutFromGroup(const QString& groupId, const QString&, const QString& reason)
{
    CGroupDetail detail;
    Env().GetGroupDetail(groupId, detail);
    if (removeGroupWaiting(groupId, 12))
        return;
    // Being removed from a chat bar gives no notice, but its waiting messages have been dropped by
    // then.
    if (detail.m_nGroupType == GroupType_ChatBar)
        return;
    m_msgBoxList.prepend({12, groupId, reason});
    if (m_views.messageBox)
        m_views.messageBox->InsertNoticeItem({groupId, QStringLiteral("群移出通知"),
                                              QString::fromLatin1(kNoticePicture), QStringLiteral("1"), 12});
    announce();
}

void PendingEvents::onSucceedRevMyAddedBeFriendResult(const PSAddFriendRequest& request)
{
    const QString& id = request.m_strFrom;
    // The map serves as the check for duplicates: a person's request is announced once until it is
    // opened or the friend is deleted.
    if (m_mapAddFriendRequest.contains(id))
        return;
    m_mapAddFriendRequest.insert(id, request);
    m_msgBoxList.prepend({4, id, QString()});
    AddMsgBoxNotice(id, 4, false);
    announce();
}

void PendingEvents::onSucceedAddfriendResult(const AddConfirmResult& result)
{
    const QString& id = result.m_strUserID;
    if (m_mapAddFriendResult.contains(id))
        return;
    m_mapAddFriendResult.insert(id, result);
    m_msgBoxList.prepend({5, id, QString()});
    AddMsgBoxNotice(id, 5, false);
    announce();
}

// Forgets what waits under the friend's id: requests, answers, held messages, marks, events and
// box entries. A failed deletion changes nothing.
void PendingEvents::onSucceedDeleteFriend(const QString& id, bool ok, const QString&)
{
    if (!ok)
        return;
    m_mapAddFriendRequest.remove(id);
    m_mapIMBlockedMsg.remove(id);
    m_mapAddFriendResult.remove(id);
    if (m_views.friends)
        m_views.friends->removeSplashItem(id);
    if (m_views.recent)
        m_views.recent->removeFlickerItem(id);
    for (int i = m_msgBoxList.size() - 1; i >= 0; --i) {
        if (m_msgBoxList.at(i).m_strId != id)
            continue;
        // Read before removeAt, because the box entry is addressed by id and type after the event
        // is gone.
        const int type = m_msgBoxList.at(i).m_iType;
        m_msgBoxList.removeAt(i);
        if (m_views.messageBox)
            m_views.messageBox->RemoveNoticeItem(id, type);
    }
    if (m_msgBoxList.isEmpty()) {
        flashTimer->stop();
        setTray({QString::fromLatin1(kLogoPicture), -1});
    } else {
        // The tray shows the event that is first now, not the deleted friend's.
        UpdateTrayIcon();
    }
}

// Being deleted by the other side needs the same clean-up, so it is passed on as a successful
// deletion.
void PendingEvents::onSucceedWasDeletedFromOther(const PSDelFriendRequest& request)
{
    onSucceedDeleteFriend(request.m_strFrom, true, QString());
}

void PendingEvents::slotOpenFriendStatus()
{
    if (m_views.friends)
        m_views.friends->openFriendStatusNotify();
}

// ---- calls

void PendingEvents::onRecvVoipEvent(const VoIPMessage& event)
{
    FriendsTabView* friends = m_views.friends;
    if (!friends)
        return;
    const QString peer = event.m_strRemoteId;
    QString extra;
    if (event.m_strEventType == QLatin1String("alerting")) {
        extra = QString::fromLatin1(kVoipInvite);
        friends->onRecvedVoipCall(event);
    } else if (event.m_strEventType == QLatin1String("closing") ||
               event.m_strEventType == QLatin1String("error")) {
        // The end of a call that is not the current session is ignored, so it cannot turn another
        // call's event into a missed one.
        if (!friends->isCurrentVoipSession(event.m_sessionId))
            return;
        extra = QString::fromLatin1(kVoipLost);
        friends->onReceiveVoipGone(peer);
    } else {
        return;
    }
    // An open chat window needs no event. The ring or hang-up was already passed to the friends
    // tab above.
    if (friends->isCatDlgContains(peer))
        return;

    // The placeholder makes the call count as a held message: the box shows a number, and
    // openEvent finds the peer in the map and acts on the extra.
    CMessage placeholder;
    placeholder.m_strMsgID = Env().CreateUuidString();
    placeholder.m_eType = MessageKind_CallNote;
    placeholder.m_strPeerUserID = peer;
    AppendCapped(m_mapIMBlockedMsg[peer], placeholder);

    const int index = findEvent(0, peer);
    if (index >= 0) {
        // The latest state of the call wins. "alerting" sets fromIVoipInvite, and a following
        // "closing" turns the same event into fromIVoipLost, so opening it then shows the
        // missed-call note.
        m_msgBoxList[index].m_strExtra = extra;
        AddMsgBoxNotice(peer, 0, true);
    } else {
        const CFriendSummary summary = Env().GetFriendSummaryInfo(peer);
        if (summary.m_strUserID.isEmpty()) {
            // A caller who is not a friend gets the ring dialog only.
            m_mapIMBlockedMsg.remove(peer);
            friends->removeSplashItem(peer);
            if (m_views.recent)
                m_views.recent->removeFlickerItem(peer);
            return;
        }
        AddMsgBoxNotice(peer, 0, true);
        m_msgBoxList.prepend({0, peer, extra});
        friends->addSplashItem(peer);
        if (m_views.recent)
            m_views.recent->addFlickerItem(peer);
        setTray({FaceOf(summary), kFriendHead});
    }
    startFlickerUnlessActive();
}

// An accepted call has been dealt with, so its event, box entry, marks and held messages go. A
// rejected one stays in the list as a missed call. The tray is refreshed either way, also when no
// event was found.
void PendingEvents::slot_VoipAcceptedOrRecjetd(bool accepted, const QString& peerId)
{
    const int index = findEvent(0, peerId);
    if (index >= 0) {
        if (accepted) {
            if (m_views.messageBox)
                m_views.messageBox->RemoveNoticeItem(peerId, 0);
            m_msgBoxList.removeAt(index);
            if (m_views.friends)
                m_views.friends->removeSplashItem(peerId);
            if (m_views.recent)
                m_views.recent->removeFlickerItem(peerId);
            m_mapIMBlockedMsg.remove(peerId);
        } else {
            m_msgBoxList[index].m_strExtra = QString::fromLatin1(kVoipLost);
        }
    }
    UpdateTrayIcon();
}

// Puts the real note in place of a placeholder from onRecvVoipEvent. If nothing is held for the
// peer, the note is stored alone and no event is made, so the tray and the message box do not
// change.
void PendingEvents::slot_AppendOneVoipMsg(const CMessage& note)
{
    const QString key = note.m_strPeerUserID;
    auto it = m_mapIMBlockedMsg.find(key);
    if (it == m_mapIMBlockedMsg.end()) {
        m_mapIMBlockedMsg.insert(key, QList<CMessage>{note});
        return;
    }
    RemoveFirstOfKind(*it, MessageKind_CallNote);
    AppendCapped(*it, note);
}
