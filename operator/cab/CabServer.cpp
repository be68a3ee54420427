#include "operator/cab/CabServer.h"

#include "operator/common/BodyDocument.h"
#include "operator/common/OperatorData.h"
#include "operator/common/OperatorStore.h"

#include <QtCore/QBuffer>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>

namespace mirelpeers {

namespace {

QJsonArray ToArray(const QStringList& list)
{
    QJsonArray array;
    for (const QString& s : list)
        array.append(s);
    return array;
}

QStringList TextsOf(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        if (v.isString())
            out << v.toString();
    return out;
}

// A mobile number without its country code and separators, so that "+86 138..." and "138..."
// name the same phone.
QString PlainMobile(QString number)
{
    number.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (number.size() > 11 && number.startsWith(QLatin1String("86")))
        number = number.mid(2);
    return number;
}

// The age in whole years on `today` of someone born on `birthday` (yyyy-MM-dd); -1 when unknown.
int AgeOn(const QString& birthday, const QDate& today)
{
    const QDate born = QDate::fromString(birthday, Qt::ISODate);
    if (!born.isValid() || born > today)
        return -1;
    int age = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --age;
    return age;
}

// A range "FROM-TO" of whole numbers (a single number is the range of itself).
bool InRange(const QString& range, int value)
{
    const QStringList ends = range.split(QLatin1Char('-'));
    bool fromOk = false;
    bool toOk = false;
    const int from = ends.value(0).trimmed().toInt(&fromOk);
    const int to = ends.size() > 1 ? ends.value(1).trimmed().toInt(&toOk) : from;
    return fromOk && (ends.size() == 1 || toOk) && value >= from && value <= to;
}

// A made-up Chinese name for the n-th generated friend (distinct for the first 18,000).
QString GeneratedName(int n)
{
    static const QString kSurnames = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许");
    static const QString kGiven =
        QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红鹏飞");
    return kSurnames.mid(n % kSurnames.size(), 1) + kGiven.mid((n / kSurnames.size()) % kGiven.size(), 1) +
           kGiven.mid((n / (kSurnames.size() * kGiven.size())) % kGiven.size(), 1);
}

// What a profile names as a built-in portrait: "PortraitID_" and its number. The receivers make a
// file name of it, so nothing else passes.
bool IsPortraitName(const QString& text)
{
    static const QRegularExpression kPortrait(QStringLiteral("^PortraitID_[0-9]{1,4}$"));
    return kPortrait.match(text).hasMatch();
}

// The photo value of a user whose picture is the one uploaded.
constexpr const char* kUploadedPhoto = "upload";

QString PhotoDocument(const QString& account)
{
    return QStringLiteral("cab/photo/") + account;
}

// Whether the bytes are a picture whose header names a size within kMaxPhotoSide on each side, read
// from the header alone: a small file may name a picture that takes gigabytes once decoded.
bool WithinPictureBound(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && !size.isEmpty() &&
           size.width() <= CabServer::kMaxPhotoSide && size.height() <= CabServer::kMaxPhotoSide;
}

// Whether the bytes are a picture a profile takes: within the bound by its header, and then whole.
bool IsTakenPicture(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > CabServer::kMaxPhotoBytes || !WithinPictureBound(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader(&buffer).read().isNull();
}

}  // namespace

HttpPeerAnswer CabJsonAnswer(int status, QJsonObject body, const char* resultCode, const QString& desc)
{
    if (resultCode) {
        QJsonObject result;
        result.insert(QStringLiteral("resultCode"), QString::fromLatin1(resultCode));
        result.insert(QStringLiteral("resultDesc"), desc);
        body.insert(QStringLiteral("Result"), result);
    }
    HttpPeerAnswer answer;
    answer.status = status;
    answer.contentType = "application/json; charset=UTF-8";
    answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return answer;
}

CabServer::CabServer(CredentialCheck check) : m_check(std::move(check)) {}

namespace {

QString ListDocument(const QString& account, const QString& id)
{
    return QStringLiteral("cab/list/") + account + QLatin1Char('/') + id;
}

QString MemoDocument(const QString& account, const QString& sysId)
{
    return QStringLiteral("cab/memo/") + account + QLatin1Char('/') + sysId;
}

// The documents of that kind ("cab/list/", "cab/memo/") by account, each by the last part of its
// name (a list's id, a friend's system id).
QHash<QString, QMap<QString, QJsonObject>> PiecesOf(const OperatorStore* store, const QString& prefix)
{
    QHash<QString, QMap<QString, QJsonObject>> pieces;
    if (!store)
        return pieces;
    for (const QString& name : store->Names(prefix)) {
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash > prefix.size())
            pieces[name.mid(prefix.size(), slash - prefix.size())].insert(name.mid(slash + 1),
                                                                          store->Get(name));
    }
    return pieces;
}

template <typename List>
QJsonObject ListState(const List& l)
{
    return QJsonObject{{QStringLiteral("id"), l.id},
                       {QStringLiteral("name"), l.name},
                       {QStringLiteral("note"), l.note},
                       {QStringLiteral("members"), ToArray(l.members)}};
}

template <typename Memo>
QJsonObject MemoState(const Memo& m)
{
    return QJsonObject{{QStringLiteral("displayName"), m.displayName},
                       {QStringLiteral("phones"), ToArray(m.phones)},
                       {QStringLiteral("emails"), ToArray(m.emails)}};
}

}  // namespace

QJsonObject CabServer::StateOf(const User& user)
{
    const auto pending = [](const QMap<QString, QString>& map) {
        QJsonObject o;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    // The lists and memos are documents of their own ("pieces").
    return QJsonObject{{QStringLiteral("displayName"), user.displayName},
                       {QStringLiteral("introduction"), user.introduction},
                       {QStringLiteral("notes"), user.notes},
                       {QStringLiteral("birthday"), user.birthday},
                       {QStringLiteral("company"), user.company},
                       {QStringLiteral("school"), user.school},
                       {QStringLiteral("hobby"), user.hobby},
                       {QStringLiteral("gender"), user.gender},
                       {QStringLiteral("privacy"), user.privacy},
                       {QStringLiteral("friendPrivacy"), user.friendPrivacy},
                       {QStringLiteral("autoConfirmFriend"), user.autoConfirmFriend},
                       {QStringLiteral("pieces"), true},
                       {QStringLiteral("nextListId"), user.nextListId},
                       {QStringLiteral("listsVersion"), user.listsVersion},
                       {QStringLiteral("apps"), ToArray(user.apps)},
                       {QStringLiteral("lastUpdate"), QString::number(user.lastUpdate)},
                       {QStringLiteral("profileUpdate"), QString::number(user.profileUpdate)},
                       {QStringLiteral("photo"), user.photo},
                       {QStringLiteral("photoStamp"), QString::number(user.photoStamp)},
                       {QStringLiteral("subs"), pending(user.subs)},
                       {QStringLiteral("wats"), pending(user.wats)}};
}

void CabServer::TakeState(const QJsonObject& state, const QList<QJsonObject>& lists,
                          const QMap<QString, QJsonObject>& memos, User* user)
{
    const auto text = [&state](const char* key, QString* field) {
        const QJsonValue v = state.value(QLatin1String(key));
        if (v.isString())
            *field = v.toString();
    };
    const auto number = [&state](const char* key, int* field) {
        const QJsonValue v = state.value(QLatin1String(key));
        if (v.isDouble())
            *field = v.toInt();
    };
    text("displayName", &user->displayName);
    text("introduction", &user->introduction);
    text("notes", &user->notes);
    text("birthday", &user->birthday);
    text("company", &user->company);
    text("school", &user->school);
    text("hobby", &user->hobby);
    number("gender", &user->gender);
    number("privacy", &user->privacy);
    number("friendPrivacy", &user->friendPrivacy);
    number("autoConfirmFriend", &user->autoConfirmFriend);
    // An earlier version kept the lists and memos inside this document; the first change writes
    // them apart.
    user->piecesKept = state.value(QStringLiteral("pieces")).toBool();
    QList<QJsonObject> listStates = lists;
    if (!user->piecesKept) {
        listStates.clear();
        for (const QJsonValue& v : state.value(QStringLiteral("lists")).toArray())
            listStates << v.toObject();
    }
    if (user->piecesKept || state.value(QStringLiteral("lists")).isArray()) {
        user->lists.clear();
        for (const QJsonObject& o : listStates) {
            ContactList l;
            l.id = o.value(QStringLiteral("id")).toString();
            l.name = o.value(QStringLiteral("name")).toString();
            l.note = o.value(QStringLiteral("note")).toString();
            l.members = TextsOf(o.value(QStringLiteral("members")));
            if (!l.id.isEmpty())
                user->lists.append(l);
        }
        // In the order they were made: by their numbered ids, the default list "0" first.
        std::stable_sort(
            user->lists.begin(), user->lists.end(),
            [](const ContactList& a, const ContactList& b) { return a.id.toLongLong() < b.id.toLongLong(); });
    }
    number("nextListId", &user->nextListId);
    number("listsVersion", &user->listsVersion);
    QMap<QString, QJsonObject> memoStates = memos;
    if (!user->piecesKept) {
        memoStates.clear();
        const QJsonObject inside = state.value(QStringLiteral("memos")).toObject();
        for (auto it = inside.begin(); it != inside.end(); ++it)
            memoStates.insert(it.key(), it.value().toObject());
    }
    if (user->piecesKept || state.value(QStringLiteral("memos")).isObject()) {
        user->memos.clear();
        for (auto it = memoStates.constBegin(); it != memoStates.constEnd(); ++it) {
            const QJsonObject& o = it.value();
            user->memos.insert(it.key(), Memo{o.value(QStringLiteral("displayName")).toString(),
                                              TextsOf(o.value(QStringLiteral("phones"))),
                                              TextsOf(o.value(QStringLiteral("emails")))});
        }
    }
    if (state.value(QStringLiteral("apps")).isArray())
        user->apps = TextsOf(state.value(QStringLiteral("apps")));
    user->lastUpdate = state.value(QStringLiteral("lastUpdate")).toString().toLongLong();
    user->profileUpdate = state.value(QStringLiteral("profileUpdate")).toString().toLongLong();
    text("photo", &user->photo);
    user->photoStamp = state.value(QStringLiteral("photoStamp")).toString().toLongLong();
    if (user->photo == QLatin1String(kUploadedPhoto)) {
        bool found = false;
        const QJsonObject kept = m_store ? m_store->Get(PhotoDocument(user->account), &found) : QJsonObject();
        user->photoBytes = QByteArray::fromBase64(kept.value(QStringLiteral("data")).toString().toLatin1());
        // A picture that did not survive leaves the operator's own. It was checked whole when it
        // was taken: here its header alone is read, so that no start decodes pictures (and one
        // kept before the bound existed, past it, is dropped).
        if (!found || !WithinPictureBound(user->photoBytes)) {
            user->photo.clear();
            user->photoBytes.clear();
        }
    } else if (!IsPortraitName(user->photo)) {
        user->photo.clear();
    }
    m_lastStamp = qMax(m_lastStamp, qMax(user->lastUpdate, user->profileUpdate));
    const auto pending = [&state](const char* key, QMap<QString, QString>* map) {
        const QJsonValue v = state.value(QLatin1String(key));
        if (!v.isObject())
            return;
        map->clear();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            map->insert(it.key(), it.value().toString());
    };
    pending("subs", &user->subs);
    pending("wats", &user->wats);
}

bool CabServer::Keep(User& user)
{
    if (m_store) {
        QList<QPair<QString, QJsonObject>> puts;
        QStringList removes;
        QSet<QString> lists = user.changedLists;
        QSet<QString> memos = user.changedMemos;
        if (!user.piecesKept) {
            for (const ContactList& l : user.lists)
                lists.insert(l.id);
            for (auto it = user.memos.constBegin(); it != user.memos.constEnd(); ++it)
                memos.insert(it.key());
        }
        for (const QString& id : lists) {
            const auto found = std::find_if(user.lists.cbegin(), user.lists.cend(),
                                            [&id](const ContactList& l) { return l.id == id; });
            if (found == user.lists.cend())
                removes << ListDocument(user.account, id);
            else
                puts.append({ListDocument(user.account, id), ListState(*found)});
        }
        for (const QString& id : memos) {
            const auto found = user.memos.constFind(id);
            if (found == user.memos.constEnd())
                removes << MemoDocument(user.account, id);
            else
                puts.append({MemoDocument(user.account, id), MemoState(*found)});
        }
        puts.append({QStringLiteral("cab/user/") + user.account, StateOf(user)});
        if (!m_store->Write(puts, removes))
            return false;
        user.piecesKept = true;
    }
    user.changedLists.clear();
    user.changedMemos.clear();
    return true;
}

qint64 CabServer::ListStamp(const User& user)
{
    // A friend's new name or signature changes the list as much as the user's own changes: a
    // client that holds an older stamp gets the profiles again.
    qint64 stamp = user.lastUpdate;
    for (const ContactList& l : user.lists)
        for (const QString& id : l.members)
            if (const User* other = FindBySysId(id))
                stamp = qMax(stamp, other->profileUpdate);
    return stamp;
}

int CabServer::LoadUsers(const QJsonObject& config, const SysIdLookup& sysIdOf)
{
    struct Entry
    {
        QJsonObject json;
        QString account;
        QString sysId;
    };
    QList<Entry> entries;
    for (const OperatorAccount& account : AccountsOf(config)) {
        Entry e;
        e.json = account.entry;
        e.account = account.name;
        e.sysId = sysIdOf(e.account);
        if (!e.account.isEmpty() && !e.sysId.isEmpty())
            entries.append(e);
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_users.clear();
        m_bySysId.clear();
    }
    for (const Entry& e : entries) {
        QStringList friends;
        const bool listed = e.json.contains(QStringLiteral("friends"));
        const QStringList named = TextsOf(e.json.value(QStringLiteral("friends")));
        for (const Entry& other : entries)
            if (other.sysId != e.sysId && (!listed || named.contains(other.account)))
                friends << other.sysId;
        AddUser(e.sysId, e.account, e.json.value(QStringLiteral("displayName")).toString(e.account), friends);
        SetMobile(e.sysId, e.json.value(QStringLiteral("mobile")).toString());
        SetDetails(e.sysId, e.json);
        for (const QJsonValue& contact : e.json.value(QStringLiteral("addressBook")).toArray()) {
            const QJsonObject c = contact.toObject();
            AddAddressBookContact(e.sysId, c.value(QStringLiteral("name")).toString(),
                                  c.value(QStringLiteral("mobile")).toString(),
                                  c.value(QStringLiteral("email")).toString());
        }
        AddGeneratedFriends(e.sysId, e.json.value(QStringLiteral("generatedFriends")).toInt(0));
        SpreadFriends(e.sysId, e.json.value(QStringLiteral("friendSections")).toInt(1));
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // What the users changed in earlier runs replaces what the configuration says.
    if (m_store) {
        const auto lists = PiecesOf(m_store, QStringLiteral("cab/list/"));
        const auto memos = PiecesOf(m_store, QStringLiteral("cab/memo/"));
        for (User& user : m_users) {
            bool found = false;
            const QJsonObject state = m_store->Get(QStringLiteral("cab/user/") + user.account, &found);
            if (found)
                TakeState(state, lists.value(user.account).values(), memos.value(user.account), &user);
        }
    }
    return m_users.size();
}

void CabServer::AddUser(const QString& sysId, const QString& account, const QString& displayName,
                        const QStringList& friendSysIds)
{
    User user;
    user.sysId = sysId;
    user.account = account;
    user.displayName = displayName;
    user.nickName = displayName;
    user.lastUpdate = NextStamp();
    ContactList defaults;
    defaults.id = QStringLiteral("0");
    defaults.name = QStringLiteral("我的好友");
    defaults.note = QStringLiteral("");
    defaults.members = friendSysIds;
    user.lists.append(defaults);
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bySysId.contains(sysId))
        m_bySysId.insert(sysId, m_users.size());
    m_users.append(user);
}

int CabServer::AddGeneratedFriends(const QString& sysId, int count)
{
    // A bound that keeps a mistyped count from filling the memory.
    count = qBound(0, count, 100000);
    QString account;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const User* owner = FindBySysId(sysId);
        if (!owner || count == 0)
            return 0;
        account = owner->account;
    }
    QStringList made;
    for (int n = 1; n <= count; ++n) {
        QString id;
        int ordinal;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ordinal = ++m_generated;
        }
        id = QStringLiteral("7%1").arg(ordinal, 9, 10, QLatin1Char('0'));
        AddUser(id, QStringLiteral("%1-friend%2").arg(account).arg(n, 4, 10, QLatin1Char('0')),
                GeneratedName(ordinal - 1), {sysId});
        made << id;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    User* owner = FindBySysId(sysId);
    for (ContactList& l : owner->lists)
        if (l.id == QLatin1String("0"))
            l.members << made;
    return made.size();
}

void CabServer::SpreadFriends(const QString& sysId, int count)
{
    count = qBound(1, count, 1000);
    std::lock_guard<std::mutex> lock(m_lock);
    User* user = FindBySysId(sysId);
    if (!user || count < 2)
        return;
    QStringList members;
    for (const ContactList& l : user->lists)
        members << l.members;
    user->lists.clear();
    for (int i = 0; i < count; ++i) {
        ContactList list;
        list.id = QString::number(i);
        list.name = i == 0 ? QStringLiteral("我的好友") : QStringLiteral("分组 %1").arg(i);
        list.note = QStringLiteral("");
        user->lists.append(list);
    }
    for (int i = 0; i < members.size(); ++i)
        user->lists[i % count].members << members[i];
    user->nextListId = count;
}

void CabServer::AddAddressBookContact(const QString& sysId, const QString& name, const QString& mobile,
                                      const QString& email)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (User* user = FindBySysId(sysId)) {
        user->book.append(BookEntry{QString::number(user->book.size() + 1), name, mobile, email});
        ++user->bookVersion;
    }
}

void CabServer::SetMobile(const QString& sysId, const QString& mobile)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (User* user = FindBySysId(sysId))
        user->mobile = mobile;
}

void CabServer::SetDetails(const QString& sysId, const QJsonObject& entry)
{
    std::lock_guard<std::mutex> lock(m_lock);
    User* user = FindBySysId(sysId);
    if (!user)
        return;
    user->nickName = entry.value(QStringLiteral("nickName")).toString(user->nickName);
    user->birthday = entry.value(QStringLiteral("birthday")).toString();
    user->company = entry.value(QStringLiteral("company")).toString();
    user->school = entry.value(QStringLiteral("school")).toString();
    user->hobby = entry.value(QStringLiteral("hobby")).toString();
    user->homeLocation = entry.value(QStringLiteral("homeLocation")).toInt(1);
}

QStringList CabServer::ContactListNames(const QString& sysId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList names;
    for (const User& u : m_users)
        if (u.sysId == sysId)
            for (const ContactList& l : u.lists)
                names << l.name;
    return names;
}

QStringList CabServer::ContactListMembers(const QString& sysId, const QString& listId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.sysId == sysId)
            for (const ContactList& l : u.lists)
                if (l.id == listId)
                    return l.members;
    return QStringList();
}

QString CabServer::MemoName(const QString& sysId, const QString& friendSysId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.sysId == sysId)
            return u.memos.value(friendSysId).displayName;
    return QString();
}

QString CabServer::Signature(const QString& sysId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_bySysId.constFind(sysId);
    return it == m_bySysId.constEnd() ? QString() : m_users[it.value()].notes;
}

QString CabServer::DisplayName(const QString& sysId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users)
        if (u.sysId == sysId)
            return u.displayName;
    return QString();
}

// The demo accounts' picture: a head and shoulders on a coloured ground, so that a friend's head
// still reads as a person where the client greys it for offline.
QByteArray CabServer::PhotoBytes()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(QColor(255, 187, 74));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 250, 240));
        painter.drawEllipse(QRectF(13, 7, 14, 14));
        painter.drawEllipse(QRectF(6, 24, 28, 24));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

CabServer::User* CabServer::FindBySysId(const QString& sysId)
{
    const auto it = m_bySysId.constFind(sysId);
    return it == m_bySysId.constEnd() ? nullptr : &m_users[it.value()];
}

CabServer::User* CabServer::FindByAccountOrId(const QString& id)
{
    for (User& u : m_users)
        if (u.sysId == id || u.account == id)
            return &u;
    return nullptr;
}

CabServer::User* CabServer::Authorized(const HttpPeerRequest& request)
{
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Basic "))
        return nullptr;
    const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6)));
    const int colon = pair.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return nullptr;
    const QString sysId = pair.left(colon);
    if (!m_check || !m_check(sysId, pair.mid(colon + 1)))
        return nullptr;
    return FindBySysId(sysId);
}

bool CabServer::IsFriend(const User& user, const QString& sysId) const
{
    for (const ContactList& l : user.lists)
        if (l.members.contains(sysId))
            return true;
    return false;
}

QJsonObject CabServer::Versions(const User& user) const
{
    QJsonObject v;
    v.insert(QStringLiteral("AddrBookVersion"), QString::number(user.bookVersion));
    v.insert(QStringLiteral("ContactsVersion"), QString::number(user.listsVersion));
    v.insert(QStringLiteral("ContactListsVersion"), QString::number(user.listsVersion));
    return v;
}

QString CabServer::PhotoPath(const User& user) const
{
    if (IsPortraitName(user.photo))
        return user.photo;
    // An uploaded picture's address names when it was taken, so a receiver that holds the
    // picture of an earlier address fetches the new one.
    const QString path = QStringLiteral("/v1/photos/profiles?PhotoID=") + user.sysId;
    return user.photoBytes.isEmpty() ? path : path + QStringLiteral("&V=") + QString::number(user.photoStamp);
}

bool CabServer::PersonOf(const QString& account, QString* name, QString* photo, QString* signature) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const User& u : m_users) {
        if (u.account == account) {
            *name = u.displayName;
            *photo = PhotoPath(u);
            *signature = u.notes;
            return true;
        }
    }
    return false;
}

bool CabServer::TakePhoto(User& user, const QString& photoUrl, QString* refusal)
{
    if (photoUrl.isEmpty() || photoUrl == PhotoPath(user))
        return true;
    if (IsPortraitName(photoUrl)) {
        if (user.photo == photoUrl)
            return true;
        user.photo = photoUrl;
        user.photoBytes.clear();
    } else {
        // Anything else must be a picture the user uploaded; the address is looked up, never
        // fetched.
        const QByteArray bytes =
            m_photoSource ? m_photoSource(user.account, user.sysId, photoUrl) : QByteArray();
        if (!IsTakenPicture(bytes)) {
            *refusal = QStringLiteral("no such picture");
            return false;
        }
        if (m_store &&
            !m_store->Put(PhotoDocument(user.account),
                          QJsonObject{{QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}})) {
            *refusal = QStringLiteral("cannot keep the picture");
            return false;
        }
        user.photo = QLatin1String(kUploadedPhoto);
        user.photoBytes = bytes;
    }
    user.photoStamp = NextStamp();
    m_photoChanges << user.account;
    return true;
}

QJsonObject CabServer::CompactProfile(const User& owner, const User& other) const
{
    QJsonObject p;
    p.insert(QStringLiteral("ID"), other.sysId);
    p.insert(QStringLiteral("A"), other.account);
    p.insert(QStringLiteral("DN"), other.displayName);
    // "N" is the signature: the client stores it as the contact's signature.
    p.insert(QStringLiteral("N"), other.notes);
    p.insert(QStringLiteral("PU"), PhotoPath(other));
    p.insert(QStringLiteral("S"), 1);
    p.insert(QStringLiteral("HL"), QStringLiteral("0"));
    p.insert(QStringLiteral("FP"), other.friendPrivacy);
    p.insert(QStringLiteral("ACF"), other.autoConfirmFriend);
    p.insert(QStringLiteral("BL"), 0);
    const auto memo = owner.memos.constFind(other.sysId);
    if (memo != owner.memos.constEnd()) {
        QJsonObject m;
        m.insert(QStringLiteral("DN"), memo->displayName);
        m.insert(QStringLiteral("PNs"), ToArray(memo->phones));
        m.insert(QStringLiteral("Es"), ToArray(memo->emails));
        p.insert(QStringLiteral("M"), m);
    }
    return p;
}

QJsonObject CabServer::FullProfile(const User& other) const
{
    QJsonObject p;
    p.insert(QStringLiteral("UserID"), other.sysId);
    p.insert(QStringLiteral("Account"), other.account);
    QJsonObject name;
    name.insert(QStringLiteral("FirstName"), other.displayName);
    p.insert(QStringLiteral("Name"), name);
    p.insert(QStringLiteral("DisplayName"), other.displayName);
    p.insert(QStringLiteral("Gender"), other.gender);
    p.insert(QStringLiteral("Birthday"), other.birthday);
    p.insert(QStringLiteral("PrimaryMobile"), other.mobile);
    p.insert(QStringLiteral("PrimaryEmail"), other.email);
    p.insert(QStringLiteral("PhotoURL"), PhotoPath(other));
    p.insert(QStringLiteral("Introduction"), other.introduction);
    p.insert(QStringLiteral("Notes"), other.notes);
    p.insert(QStringLiteral("Online"), 1);
    p.insert(QStringLiteral("FriendPrivacy"), other.friendPrivacy);
    p.insert(QStringLiteral("AutoConfirmFriend"), other.autoConfirmFriend);
    return p;
}

HttpPeerAnswer CabServer::Handle(const HttpPeerRequest& request)
{
    const HttpPeerAnswer answer = Answer(request);
    QStringList changed;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        changed.swap(m_photoChanges);
    }
    // Told outside the lock: the observer may ask this server again (for the picture, the friends).
    if (m_photoObserver)
        for (const QString& account : changed)
            m_photoObserver(account);
    return answer;
}

HttpPeerAnswer CabServer::Answer(const HttpPeerRequest& request)
{
    // Origin form ("/path?query") or absolute form ("http://host/path?query").
    const QString target = QString::fromUtf8(request.target);
    const QUrl url =
        target.startsWith(QLatin1Char('/')) ? QUrl(QStringLiteral("http://peer") + target) : QUrl(target);
    QStringList path;
    for (const QString& part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path << QUrl::fromPercentEncoding(part.toUtf8());
    QMap<QString, QString> query;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        query.insert(item.first, item.second);

    QJsonObject body;
    const QByteArray trimmed = request.body.trimmed();
    if (!trimmed.isEmpty() && trimmed != "null") {
        QJsonDocument doc;
        const BodyFault fault = ReadJsonBody(trimmed, &doc);
        if (fault == BodyFault::TooDeep || fault == BodyFault::TooLarge)
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, BodyFaultText(fault));
        if (!doc.isObject())
            return CabJsonAnswer(400, QJsonObject(), kBadRequest,
                                 QStringLiteral("body is not a JSON object"));
        body = doc.object();
    }

    std::lock_guard<std::mutex> lock(m_lock);
    User* user = Authorized(request);
    if (!user)
        return CabJsonAnswer(401, QJsonObject(), kUnauthorized, QStringLiteral("unauthorized"));

    const QString joined = path.join(QLatin1Char('/'));
    const QByteArray& m = request.method;
    Route route = nullptr;
    if (path.size() < 2 || path[0] != QLatin1String("v1")) {
        route = nullptr;
    } else if (m == "GET" && joined == QLatin1String("v1/profiles/all/friends/v2")) {
        route = &CabServer::FriendList;
    } else if (m == "POST" && joined == QLatin1String("v1/profiles/get/multi")) {
        route = &CabServer::ProfilesByIds;
    } else if (m == "POST" && joined == QLatin1String("v1/profiles/all/suggest/v2")) {
        route = &CabServer::Suggest;
    } else if (m == "POST" && joined == QLatin1String("v1/profiles/all")) {
        route = &CabServer::Search;
    } else if ((m == "GET" || m == "PUT") && joined == QLatin1String("v1/profiles/me")) {
        route = &CabServer::OwnProfile;
    } else if (m == "GET" && path.size() == 3 && path[1] == QLatin1String("profiles")) {
        route = &CabServer::OneProfile;
    } else if (m == "POST" && joined == QLatin1String("v1/contacts/me/get/all")) {
        route = &CabServer::AddressBook;
    } else if (m == "GET" && joined == QLatin1String("v1/contacts/user/me/get/all")) {
        route = &CabServer::AddressBookUsers;
    } else if (m == "POST" && joined == QLatin1String("v1/contactlists/me/del/multi")) {
        route = &CabServer::DeleteLists;
    } else if ((m == "POST" || m == "PUT") && path.size() >= 3 && path.size() <= 4 &&
               path[1] == QLatin1String("contactlists") && path[2] == QLatin1String("me")) {
        route = &CabServer::ContactLists;
    } else if (m == "PUT" && joined == QLatin1String("v1/friendmemos")) {
        route = &CabServer::Memos;
    } else if (m == "POST" && joined == QLatin1String("v1/friendmemos/get/multi")) {
        route = &CabServer::GetMemos;
    } else if (path[1] == QLatin1String("apps")) {
        route = &CabServer::Apps;
    } else if (m == "GET" && joined == QLatin1String("v1/photos/profiles")) {
        route = &CabServer::Photo;
    }
    if (!route)
        return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such resource"));
    // A change is in the database before it is answered as done (the own profile keeps itself);
    // one the database refused is undone in memory too.
    const bool changes = route == &CabServer::ContactLists || route == &CabServer::DeleteLists ||
                         route == &CabServer::Memos || (route == &CabServer::Apps && m == "POST");
    const bool changesProfile = route == &CabServer::OwnProfile && m == "PUT";
    std::unique_ptr<User> before(changes || changesProfile ? new User(*user) : nullptr);
    HttpPeerAnswer answer = (this->*route)(*user, request, path, query, body);
    // A refused change leaves nothing of it, also what it did before it was refused.
    if (changes && answer.status >= 300) {
        *user = *before;
        return answer;
    }
    if (changes && !Keep(*user)) {
        *user = *before;
        return CabJsonAnswer(500, QJsonObject(), kBadRequest, QStringLiteral("cannot keep the change"));
    }
    if (changesProfile && answer.status == 500)
        *user = *before;
    return answer;
}

HttpPeerAnswer CabServer::FriendList(User& user, const HttpPeerRequest&, const QStringList&,
                                     const QMap<QString, QString>& query, const QJsonObject&)
{
    QJsonObject out;
    QJsonArray lists;
    QJsonArray profiles;
    QSet<QString> seen;
    for (const ContactList& l : user.lists) {
        QJsonObject element;
        element.insert(QStringLiteral("ContactListID"), l.id);
        QJsonObject info;
        info.insert(QStringLiteral("Name"), l.name);
        info.insert(QStringLiteral("Note"), l.note);
        element.insert(QStringLiteral("ContactList"), info);
        element.insert(QStringLiteral("FriendIDs"), ToArray(l.members));
        QStringList accounts;
        for (const QString& id : l.members) {
            const User* other = FindBySysId(id);
            accounts << (other ? other->account : QString());
            if (other && !seen.contains(id)) {
                seen.insert(id);
                profiles.append(CompactProfile(user, *other));
            }
        }
        element.insert(QStringLiteral("FriendAccounts"), ToArray(accounts));
        lists.append(element);
    }
    const QString stamp = QString::number(user.listsVersion);
    // An unchanged list (the client names the time stamp and the version it holds) comes back
    // without its content. The version alone does not tell: it starts at 1 whenever the peer
    // starts, so a client with the data of an earlier run would keep that run's friends.
    const QString time = QString::number(ListStamp(user));
    if (query.value(QStringLiteral("LV")) != stamp || query.value(QStringLiteral("T")) != time) {
        out.insert(QStringLiteral("LMs"), lists);
        out.insert(QStringLiteral("FPs"), profiles);
    }
    out.insert(QStringLiteral("T"), time);
    out.insert(QStringLiteral("LV"), stamp);
    out.insert(QStringLiteral("Subs"), PendingEntries(user, user.subs));
    out.insert(QStringLiteral("Wats"), PendingEntries(user, user.wats));
    return CabJsonAnswer(200, out);
}

HttpPeerAnswer CabServer::OneProfile(User&, const HttpPeerRequest&, const QStringList& path,
                                     const QMap<QString, QString>&, const QJsonObject&)
{
    const User* other = FindByAccountOrId(path[2]);
    if (!other)
        return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such user"));
    QJsonObject out;
    out.insert(QStringLiteral("PublicProfile"), FullProfile(*other));
    return CabJsonAnswer(200, out);
}

HttpPeerAnswer CabServer::ProfilesByIds(User&, const HttpPeerRequest&, const QStringList&,
                                        const QMap<QString, QString>&, const QJsonObject& body)
{
    QJsonArray list;
    for (const QString& id : TextsOf(body.value(QStringLiteral("AccountIDs"))))
        if (const User* other = FindByAccountOrId(id))
            list.append(FullProfile(*other));
    QJsonObject out;
    out.insert(QStringLiteral("ProfileList"), list);
    return CabJsonAnswer(200, out, "0", QStringLiteral("success"));
}

HttpPeerAnswer CabServer::Search(User& user, const HttpPeerRequest&, const QStringList&,
                                 const QMap<QString, QString>& query, const QJsonObject& body)
{
    // Every filter must match. The account (11) and the mobile number (15) match whole; the age
    // (13) is a range of years; name (0), school (4), company (5), nickname (10) and hobby (14)
    // match a part of the text; another field matches a part of the name or the account.
    QList<const User*> hits;
    const QJsonArray filters = body.value(QStringLiteral("Filters")).toArray();
    if (filters.isEmpty())
        return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no filter"));
    const QDate today = QDate::currentDate();
    for (const User& other : m_users) {
        bool all = true;
        for (const QJsonValue& f : filters) {
            const QJsonObject filter = f.toObject();
            const QString value = filter.value(QStringLiteral("Value")).toString();
            const auto part = [&value](const QString& text) {
                return !value.isEmpty() && text.contains(value, Qt::CaseInsensitive);
            };
            bool match = false;
            switch (filter.value(QStringLiteral("Field")).toInt()) {
                case 0:
                    match = part(other.displayName);
                    break;
                case 4:
                    match = part(other.school);
                    break;
                case 5:
                    match = part(other.company);
                    break;
                case 10:
                    match = part(other.nickName);
                    break;
                case 11:
                    match = other.account == value;
                    break;
                case 13:
                    match = InRange(value, AgeOn(other.birthday, today));
                    break;
                case 14:
                    match = part(other.hobby);
                    break;
                case 15:
                    match = !other.mobile.isEmpty() && PlainMobile(other.mobile) == PlainMobile(value);
                    break;
                default:
                    match = part(other.displayName) || part(other.account);
                    break;
            }
            all = all && match;
        }
        if (all)
            hits << &other;
    }
    const int start = qMax(1, query.value(QStringLiteral("StartIndex"), QStringLiteral("1")).toInt());
    const int count = query.value(QStringLiteral("Count"), QStringLiteral("20")).toInt();
    QJsonArray list;
    for (int i = start - 1; i < hits.size() && (count <= 0 || list.size() < count); ++i)
        list.append(CompactProfile(user, *hits[i]));
    QJsonObject out;
    out.insert(QStringLiteral("TotalResults"), hits.size());
    out.insert(QStringLiteral("ProfileList"), list);
    return CabJsonAnswer(200, out);
}

HttpPeerAnswer CabServer::Suggest(User& user, const HttpPeerRequest&, const QStringList&,
                                  const QMap<QString, QString>&, const QJsonObject&)
{
    QJsonArray list;
    for (const User& other : m_users) {
        if (other.sysId == user.sysId || IsFriend(user, other.sysId))
            continue;
        QJsonObject u;
        u.insert(QStringLiteral("ID"), other.sysId);
        u.insert(QStringLiteral("A"), other.account);
        u.insert(QStringLiteral("DN"), other.displayName);
        u.insert(QStringLiteral("N"), other.notes);
        u.insert(QStringLiteral("PU"), PhotoPath(other));
        QJsonObject reason;
        reason.insert(QStringLiteral("T"), 1);
        reason.insert(QStringLiteral("V"), QStringLiteral("1"));
        QJsonObject entry;
        entry.insert(QStringLiteral("U"), u);
        entry.insert(QStringLiteral("SRs"), QJsonArray{reason});
        list.append(entry);
    }
    QJsonObject out;
    out.insert(QStringLiteral("ProfileList"), list);
    return CabJsonAnswer(200, out);
}

namespace {

// A profile's texts are shown to every friend in rows, titles and cards: none may be longer than
// this many characters (the program's own editor allows far fewer).
constexpr int kMaxProfileField = 1024;

// Whether every text of the profile, its nested objects and arrays included, is within the bound;
// the picture a profile may carry (its data or the address it was uploaded to) is no text shown and
// is not bounded here.
bool WithinFieldBound(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().size() <= kMaxProfileField;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (!WithinFieldBound(v))
                return false;
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != QLatin1String("PhotoData") && it.key() != QLatin1String("PhotoURL") &&
                !WithinFieldBound(it.value()))
                return false;
    }
    return true;
}

}  // namespace

HttpPeerAnswer CabServer::OwnProfile(User& user, const HttpPeerRequest& request, const QStringList&,
                                     const QMap<QString, QString>&, const QJsonObject& body)
{
    if (request.method == "PUT") {
        const QJsonObject p = body.value(QStringLiteral("PrivateProfile")).toObject();
        if (p.isEmpty())
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no profile"));
        if (!WithinFieldBound(p))
            return CabJsonAnswer(400, QJsonObject(), kBadRequest,
                                 QStringLiteral("a profile field is too long"));
        // The picture first: a refused one leaves the whole update undone.
        QString refusal;
        if (p.contains(QStringLiteral("PhotoURL")) &&
            !TakePhoto(user, p.value(QStringLiteral("PhotoURL")).toString(), &refusal))
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, refusal);
        if (p.contains(QStringLiteral("DisplayName")))
            user.displayName = p.value(QStringLiteral("DisplayName")).toString();
        if (p.contains(QStringLiteral("Introduction")))
            user.introduction = p.value(QStringLiteral("Introduction")).toString();
        if (p.contains(QStringLiteral("Notes")))
            user.notes = p.value(QStringLiteral("Notes")).toString();
        if (p.contains(QStringLiteral("Birthday")))
            user.birthday = p.value(QStringLiteral("Birthday")).toString();
        if (p.contains(QStringLiteral("Gender")))
            user.gender = p.value(QStringLiteral("Gender")).toInt();
        if (p.contains(QStringLiteral("Hobby")))
            user.hobby = p.value(QStringLiteral("Hobby")).toString();
        if (p.contains(QStringLiteral("WorkInfo")))
            user.company = p.value(QStringLiteral("WorkInfo"))
                               .toArray()
                               .at(0)
                               .toObject()
                               .value(QStringLiteral("Company"))
                               .toString();
        if (p.contains(QStringLiteral("SchoolInfo")))
            user.school = p.value(QStringLiteral("SchoolInfo"))
                              .toArray()
                              .at(0)
                              .toObject()
                              .value(QStringLiteral("School"))
                              .toString();
        // The privacy choices stand beside the profile; a 0 or an absent one leaves it.
        const auto privacy = [&body](const char* key, int* field) {
            const int value = body.value(QLatin1String(key)).toInt();
            if (value > 0 && value <= 0xFFFF)
                *field = value;
        };
        privacy("Privacy", &user.privacy);
        privacy("FriendPrivacy", &user.friendPrivacy);
        privacy("AutoConfirmFriend", &user.autoConfirmFriend);
        user.lastUpdate = NextStamp();
        user.profileUpdate = user.lastUpdate;
        if (!Keep(user))
            return CabJsonAnswer(500, QJsonObject(), kBadRequest, QStringLiteral("cannot keep the profile"));
        QJsonObject out;
        out.insert(QStringLiteral("PhotoURL"), PhotoPath(user));
        out.insert(QStringLiteral("LastUpdate"), QString::number(user.lastUpdate));
        return CabJsonAnswer(200, out, "0", QStringLiteral("success"));
    }
    QJsonObject p;
    p.insert(QStringLiteral("Account"), user.account);
    QJsonObject name;
    name.insert(QStringLiteral("FirstName"), user.displayName);
    p.insert(QStringLiteral("Name"), name);
    p.insert(QStringLiteral("DisplayName"), user.displayName);
    p.insert(QStringLiteral("Gender"), user.gender);
    p.insert(QStringLiteral("Birthday"), user.birthday);
    p.insert(QStringLiteral("PrimaryMobile"), user.mobile);
    p.insert(QStringLiteral("PrimaryEmail"), user.email);
    p.insert(QStringLiteral("PhotoURL"), PhotoPath(user));
    p.insert(QStringLiteral("Introduction"), user.introduction);
    p.insert(QStringLiteral("Notes"), user.notes);
    p.insert(QStringLiteral("LastUpdate"), QString::number(user.lastUpdate));
    // Without a bound number there is no network it belongs to: 0.
    p.insert(QStringLiteral("HomeLocation"),
             user.mobile.isEmpty() ? QStringLiteral("0") : QString::number(user.homeLocation));
    QJsonObject out;
    out.insert(QStringLiteral("Privacy"), user.privacy);
    out.insert(QStringLiteral("FriendPrivacy"), user.friendPrivacy);
    out.insert(QStringLiteral("AutoConfirmFriend"), user.autoConfirmFriend);
    out.insert(QStringLiteral("PrivateProfile"), p);
    return CabJsonAnswer(200, out);
}

HttpPeerAnswer CabServer::AddressBook(User& user, const HttpPeerRequest&, const QStringList&,
                                      const QMap<QString, QString>&, const QJsonObject& body)
{
    const QString version = QString::number(user.bookVersion);
    QJsonObject out = Versions(user);
    // The client's version is current: nothing to send.
    if (body.value(QStringLiteral("AddrBookVersion")).toString() != version) {
        QJsonArray contacts;
        for (const BookEntry& e : user.book) {
            QJsonObject name;
            name.insert(QStringLiteral("FirstName"), e.name);
            QJsonObject info;
            info.insert(QStringLiteral("Name"), name);
            info.insert(QStringLiteral("DisplayName"), e.name);
            info.insert(QStringLiteral("PrimaryMobile"), e.mobile);
            info.insert(QStringLiteral("PrimaryEmail"), e.email);
            QJsonObject contact;
            contact.insert(QStringLiteral("ContactID"), e.contactId);
            contact.insert(QStringLiteral("ContactInfo"), info);
            contacts.append(contact);
        }
        out.insert(QStringLiteral("ContactWithIDs"), contacts);
    }
    return CabJsonAnswer(200, out, "0", QStringLiteral("success"));
}

HttpPeerAnswer CabServer::AddressBookUsers(User& user, const HttpPeerRequest&, const QStringList&,
                                           const QMap<QString, QString>&, const QJsonObject&)
{
    QJsonArray users;
    for (const BookEntry& e : user.book) {
        for (const User& other : m_users) {
            if (e.mobile.isEmpty() || other.mobile != e.mobile)
                continue;
            QJsonObject one;
            one.insert(QStringLiteral("UserID"), other.sysId);
            one.insert(QStringLiteral("ContactID"), e.contactId);
            one.insert(QStringLiteral("Account"), other.account);
            one.insert(QStringLiteral("FP"), 1);
            users.append(one);
        }
    }
    QJsonObject out;
    out.insert(QStringLiteral("ContactUsers"), users);
    return CabJsonAnswer(200, out);
}

HttpPeerAnswer CabServer::ContactLists(User& user, const HttpPeerRequest& request, const QStringList& path,
                                       const QMap<QString, QString>& query, const QJsonObject& body)
{
    if (request.method == "POST" && path.size() == 3) {
        const QJsonArray elements = body.value(QStringLiteral("ContactListWithContactIDs")).toArray();
        if (elements.isEmpty())
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no contact list"));
        if (user.lists.size() + elements.size() > qMax(kMaxContactLists, user.lists.size()))
            return CabJsonAnswer(400, QJsonObject(), kTooManyLists, QStringLiteral("too many contact lists"));
        QSet<QString> friends;
        for (const ContactList& l : user.lists)
            for (const QString& id : l.members)
                friends.insert(id);
        QJsonArray ids;
        for (const QJsonValue& v : elements) {
            const QJsonObject element = v.toObject();
            const QJsonObject info = element.value(QStringLiteral("ContactList")).toObject();
            ContactList list;
            list.name = info.value(QStringLiteral("Name")).toString();
            list.note = info.value(QStringLiteral("Note")).toString();
            if (list.name.isEmpty())
                return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no name"));
            if (list.name.size() > kMaxListText || list.note.size() > kMaxListText)
                return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("name too long"));
            for (const ContactList& existing : user.lists)
                if (existing.name == list.name)
                    return CabJsonAnswer(400, QJsonObject(), kDuplicateName, QStringLiteral("name in use"));
            for (const QString& id : TextsOf(element.value(QStringLiteral("FriendIDs"))))
                if (friends.contains(id) && !list.members.contains(id))
                    list.members << id;
            list.id = QString::number(user.nextListId++);
            ids.append(list.id);
            user.lists.append(list);
            user.changedLists.insert(list.id);
        }
        ++user.listsVersion;
        QJsonObject out = Versions(user);
        out.insert(QStringLiteral("ContactListIDs"), ids);
        return CabJsonAnswer(201, out, "0", QStringLiteral("success"));
    }
    if (request.method == "PUT" && path.size() == 3) {
        const QJsonArray elements = body.value(QStringLiteral("ContactListWithBothIDs")).toArray();
        if (elements.isEmpty())
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no contact list"));
        QJsonArray ids;
        for (const QJsonValue& v : elements) {
            const QJsonObject element = v.toObject();
            const QString id = element.value(QStringLiteral("ContactListID")).toString();
            ContactList* list = nullptr;
            for (ContactList& l : user.lists)
                if (l.id == id)
                    list = &l;
            if (!list)
                return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such contact list"));
            const QJsonObject info = element.value(QStringLiteral("ContactList")).toObject();
            if (info.value(QStringLiteral("Name")).toString().size() > kMaxListText ||
                info.value(QStringLiteral("Note")).toString().size() > kMaxListText)
                return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("name too long"));
            if (info.contains(QStringLiteral("Name")))
                list->name = info.value(QStringLiteral("Name")).toString();
            if (info.contains(QStringLiteral("Note")))
                list->note = info.value(QStringLiteral("Note")).toString();
            user.changedLists.insert(id);
            ids.append(id);
        }
        ++user.listsVersion;
        QJsonObject out = Versions(user);
        out.insert(QStringLiteral("ContactListIDs"), ids);
        return CabJsonAnswer(200, out);
    }
    if (request.method == "PUT" && path.size() == 4) {
        // Moves friends from the source list to the destination list.
        const QString dest = path[3];
        const QString src = query.value(QStringLiteral("SrcListID"));
        ContactList* from = nullptr;
        ContactList* to = nullptr;
        for (ContactList& l : user.lists) {
            if (l.id == src)
                from = &l;
            if (l.id == dest)
                to = &l;
        }
        if (!from || !to)
            return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such contact list"));
        for (const QString& id : TextsOf(body.value(QStringLiteral("FriendIDs")))) {
            if (from->members.removeAll(id) > 0 && !to->members.contains(id))
                to->members << id;
        }
        user.changedLists << src << dest;
        ++user.listsVersion;
        return CabJsonAnswer(200, Versions(user));
    }
    return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such resource"));
}

HttpPeerAnswer CabServer::DeleteLists(User& user, const HttpPeerRequest&, const QStringList&,
                                      const QMap<QString, QString>&, const QJsonObject& body)
{
    int removed = 0;
    for (const QString& id : TextsOf(body.value(QStringLiteral("ContactListIDs")))) {
        if (id == QLatin1String("0"))
            continue;  // the default list stays
        for (int i = 0; i < user.lists.size(); ++i) {
            if (user.lists[i].id != id)
                continue;
            // The members go back to the default list.
            for (const QString& member : user.lists[i].members)
                if (!user.lists[0].members.contains(member))
                    user.lists[0].members << member;
            user.changedLists << id << user.lists[0].id;
            user.lists.removeAt(i);
            ++removed;
            break;
        }
    }
    if (removed == 0)
        return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such contact list"));
    ++user.listsVersion;
    return CabJsonAnswer(200, Versions(user));
}

HttpPeerAnswer CabServer::Memos(User& user, const HttpPeerRequest&, const QStringList&,
                                const QMap<QString, QString>&, const QJsonObject& body)
{
    const QJsonArray memos = body.value(QStringLiteral("Friendmemos")).toArray();
    if (memos.isEmpty())
        return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("no memo"));
    for (const QJsonValue& v : memos) {
        const QJsonObject m = v.toObject();
        const QString id = m.value(QStringLiteral("UserID")).toString();
        if (!IsFriend(user, id))
            return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("not a friend"));
        const QStringList phones = TextsOf(m.value(QStringLiteral("PhoneNums")));
        const QStringList emails = TextsOf(m.value(QStringLiteral("Emails")));
        bool fits = m.value(QStringLiteral("DisplayName")).toString().size() <= kMaxListText &&
                    phones.size() <= kMaxMemoNumbers && emails.size() <= kMaxMemoNumbers;
        for (const QString& text : phones + emails)
            fits = fits && text.size() <= kMaxListText;
        if (!fits)
            return CabJsonAnswer(400, QJsonObject(), kBadRequest, QStringLiteral("a memo is too long"));
        user.changedMemos.insert(id);
        Memo& memo = user.memos[id];
        if (m.contains(QStringLiteral("DisplayName")))
            memo.displayName = m.value(QStringLiteral("DisplayName")).toString();
        if (m.contains(QStringLiteral("PhoneNums")))
            memo.phones = phones;
        if (m.contains(QStringLiteral("Emails")))
            memo.emails = emails;
    }
    // The memos travel with the friend list: a client holding the old stamp gets them again.
    Touch(user);
    return CabJsonAnswer(200, QJsonObject(), "0", QStringLiteral("success"));
}

HttpPeerAnswer CabServer::GetMemos(User& user, const HttpPeerRequest&, const QStringList&,
                                   const QMap<QString, QString>&, const QJsonObject&)
{
    QJsonArray list;
    for (auto it = user.memos.constBegin(); it != user.memos.constEnd(); ++it) {
        QJsonObject m;
        m.insert(QStringLiteral("UserID"), it.key());
        m.insert(QStringLiteral("DisplayName"), it->displayName);
        m.insert(QStringLiteral("PhoneNums"), ToArray(it->phones));
        m.insert(QStringLiteral("Emails"), ToArray(it->emails));
        list.append(m);
    }
    QJsonObject out;
    out.insert(QStringLiteral("Friendmemos"), list);
    return CabJsonAnswer(200, out, "0", QStringLiteral("success"));
}

HttpPeerAnswer CabServer::Apps(User& user, const HttpPeerRequest& request, const QStringList& path,
                               const QMap<QString, QString>& query, const QJsonObject& body)
{
    struct App
    {
        const char* id;
        const char* name;
        int type;
    };
    static const App kApps[] = {{"101", "Weather", 1}, {"102", "Notes", 2}, {"103", "Games", 3}};
    const QString joined = path.join(QLatin1Char('/'));
    if (request.method == "GET" &&
        (joined == QLatin1String("v1/apps/me/get/all") || joined == QLatin1String("v1/apps/sys/get/all"))) {
        const bool mine = path[2] == QLatin1String("me");
        const int type = query.value(QStringLiteral("Type")).toInt();
        QJsonArray apps;
        for (const App& a : kApps) {
            if ((mine && !user.apps.contains(QLatin1String(a.id))) || (type != 0 && a.type != type))
                continue;
            QJsonObject app;
            app.insert(QStringLiteral("ID"), QLatin1String(a.id));
            app.insert(QStringLiteral("Name"), QLatin1String(a.name));
            app.insert(QStringLiteral("Type"), a.type);
            app.insert(QStringLiteral("Desc"), QLatin1String(a.name));
            app.insert(QStringLiteral("Icon"), QStringLiteral("/v1/apps/icons/") + QLatin1String(a.id));
            app.insert(QStringLiteral("App"), QStringLiteral("/v1/apps/open/") + QLatin1String(a.id));
            app.insert(QStringLiteral("Update"), QStringLiteral("2026-01-01"));
            app.insert(QStringLiteral("SSO"), QStringLiteral("0"));
            apps.append(app);
        }
        QJsonObject out;
        out.insert(QStringLiteral("V"), QStringLiteral("1"));
        out.insert(QStringLiteral("AppInfos"), apps);
        return CabJsonAnswer(200, out, "0", QStringLiteral("success"));
    }
    if (request.method == "POST" &&
        (joined == QLatin1String("v1/apps/me") || joined == QLatin1String("v1/apps/me/del/multi"))) {
        const bool add = joined == QLatin1String("v1/apps/me");
        for (const QString& id : TextsOf(body.value(QStringLiteral("AppIDs")))) {
            // Only the applications offered here can be added: the list is bounded by them.
            const bool offered = std::any_of(std::begin(kApps), std::end(kApps),
                                             [&id](const App& a) { return id == QLatin1String(a.id); });
            if (add && offered && !user.apps.contains(id))
                user.apps << id;
            else if (!add)
                user.apps.removeAll(id);
        }
        return CabJsonAnswer(200, QJsonObject(), "0", QStringLiteral("success"));
    }
    return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such resource"));
}

HttpPeerAnswer CabServer::Photo(User&, const HttpPeerRequest&, const QStringList&,
                                const QMap<QString, QString>& query, const QJsonObject&)
{
    const User* owner = FindBySysId(query.value(QStringLiteral("PhotoID")));
    if (!owner)
        return CabJsonAnswer(404, QJsonObject(), kNotFound, QStringLiteral("no such photo"));
    HttpPeerAnswer answer;
    if (owner->photoBytes.isEmpty()) {
        answer.contentType = "image/png";
        answer.body = PhotoBytes();
        return answer;
    }
    QBuffer buffer;
    buffer.setData(owner->photoBytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    answer.contentType = format.isEmpty() ? QByteArray("application/octet-stream") : "image/" + format;
    answer.body = owner->photoBytes;
    return answer;
}

}  // namespace mirelpeers
