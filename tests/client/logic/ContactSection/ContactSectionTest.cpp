// The contact sections: the four contact-list requests (refused while offline) and what their
// results do to the section map and tell the friend list window.
#include "client/core/KovBaseEvent.h"
#include "client/core/MsgHeader.h"
#include "client/logic/ContactSection/CContactSectionMgr.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/KovCABEvent.h"
#include "tests/client/db/SettingsTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace {

// Drives the contact section manager from both ends and watches what comes out. Outgoing requests
// pass through replaced Sender functions, which write one line each into sent and return the value
// of answer. Server results come in through Deliver, which packs a result record into an event and
// hands it straight to the manager; its signals then add a line to seen. The tests compare sent,
// seen and the map from GetSections. The manager is a singleton, so sections, sender and
// connections outlive a test unless SetUp and TearDown reset them.
ContactSectionEntry Section(const QString& id, const QMap<QString, QString>& members = {})
{
    ContactSectionEntry e;
    e.id = id;
    e.name = QStringLiteral("name-") + id;
    e.members = members;
    return e;
}

class ContactSectionTest : public settingstest::SettingsFixture
{
protected:
    // The order matters: the base fixture comes first, then the configuration and the login state,
    // and the manager is emptied before its sender and signals are wired to this fixture.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The support address is needed by the text for unknown result codes, which quotes it at
        // its end.
        WriteConfig("[Friend]\nSupportMail=help@mail.test\n");
        SetOnline(true);
        mgr = CContactSectionMgr::GetInstance();
        mgr->Clear();
        // All four functions are replaced, so each request ends in this fixture. They capture
        // this, which is why TearDown has to put a default Sender back before the fixture goes.
        CContactSectionMgr::Sender sender;
        sender.create = [this](int, const CreateContactList& r) {
            sent << QStringLiteral("create ") + r.Name;
            return answer;
        };
        sender.update = [this](int, const UpdateContactList& r) {
            sent << QStringLiteral("rename %1 %2").arg(r.ContactListID, r.Name);
            return answer;
        };
        sender.remove = [this](int, const DeleteContactList& r) {
            sent << QStringLiteral("delete %1 %2").arg(r.ContactListID).arg(r.DelMode);
            return answer;
        };
        sender.move = [this](int, const Move2ContactList& r) {
            sent << QStringLiteral("move %1>%2 %3").arg(r.SrcListID, r.DestListID, r.FriendIDs.join(','));
            return answer;
        };
        CContactSectionMgr::SetSender(sender);
        // The connections use context as receiver, so TearDown can cut them all at once without
        // touching other listeners of the manager.
        QObject::connect(
            mgr, &CContactSectionMgr::signalCreateGroupSucceed, &context,
            [this](const Msg_CAB2APP_CreateContaceListRst& r, bool ok, const QString& text) {
                // A bool passed to arg prints as 1 or 0. A success with no text therefore reads
                // "created 7 1 " with a trailing space, and a failure without an id has two spaces
                // after "created".
                seen << QStringLiteral("created %1 %2 %3").arg(r.ContactListID).arg(ok).arg(text);
            });
        QObject::connect(mgr, &CContactSectionMgr::signalUpdateGroupSucceed, &context,
                         [this](const Msg_CAB2APP_UpdateContaceListRst&, bool ok, const QString&) {
                             seen << QStringLiteral("renamed %1").arg(ok);
                         });
        QObject::connect(mgr, &CContactSectionMgr::signalDeleteGroupSucceed, &context,
                         [this](const Msg_CAB2APP_DeleteContaceListRst&, bool ok, const QString&) {
                             seen << QStringLiteral("deleted %1").arg(ok);
                         });
        QObject::connect(mgr, &CContactSectionMgr::signalMoveFriendGroupSucceed, &context,
                         [this](const Msg_CAB2APP_Move2ContaceListRst&, bool ok, const QString&) {
                             seen << QStringLiteral("moved %1").arg(ok);
                         });
    }

    void TearDown() override
    {
        // Null for signal and slot matches everything between the manager and context, so the
        // lambdas above can't run once this fixture is gone.
        QObject::disconnect(mgr, nullptr, &context, nullptr);
        CContactSectionMgr::SetSender(CContactSectionMgr::Sender());
        mgr->Clear();
        SettingsFixture::TearDown();
    }

    static void SetOnline(bool online)
    {
        // Only the last argument differs between the two states: the tests use 7 for online and 8
        // for offline.
        CUser::GetInstance()->Init(QStringLiteral("sys-me"), QStringLiteral("me"), QStringLiteral("t"),
                                   online ? 7 : 8);
    }

    // Sends one result to the manager as the event it would get from the bus. With ok false the
    // body is left empty, so the manager can't learn the id or the request from it, whatever the
    // record holds.
    template <typename T>
    void Deliver(qint32 msgId, const T& record, bool ok = true)
    {
        // ObjectToByteStream allocates the buffer and the caller frees it. QByteArray makes its
        // own copy, so the buffer can go before the event is sent.
        char* bytes = nullptr;
        int length = 0;
        ObjectToByteStream(record, &bytes, &length);
        KovBaseEvent event(msgId, 0, ok ? QByteArray(bytes, length) : QByteArray(), ok);
        delete[] bytes;
        // sendEvent runs the handler before it returns. The event can therefore live on the stack,
        // and the tests can check the map and seen on the next line.
        QCoreApplication::sendEvent(mgr, &event);
    }

    // Gives the member names, which are the map's keys, in sorted order. An unknown section gives
    // an empty list, so a test that needs to know whether the section exists must ask contains.
    QStringList Members(const QString& id) const { return mgr->GetSections().value(id).members.keys(); }

    CContactSectionMgr* mgr = nullptr;
    // What the replaced senders return: 0 lets a request succeed, -1 makes it fail.
    int answer = 0;
    QStringList sent;
    QStringList seen;
    QObject context;
};

}  // namespace

TEST_F(ContactSectionTest, RequestsGoOutOnlyWhileOnline)
{
    EXPECT_TRUE(mgr->requestCreateAGroup(QStringLiteral("Work")));
    EXPECT_TRUE(mgr->requestAlterGroupName(QStringLiteral("5"), QStringLiteral("Home")));
    EXPECT_TRUE(mgr->requestDeleteAGroup(QStringLiteral("5")));
    // The target section comes before the source in this call, so moving from 5 to 6 passes "6"
    // first and is recorded as "move 5>6 91,92".
    EXPECT_TRUE(mgr->requestMoveFriendGroup({QStringLiteral("91"), QStringLiteral("92")}, QStringLiteral("6"),
                                            QStringLiteral("5")));
    // A failing sender makes the request return false, but it was still called, which is why
    // "create Full" appears in sent.
    answer = -1;
    EXPECT_FALSE(mgr->requestCreateAGroup(QStringLiteral("Full")));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("create Work"), QStringLiteral("rename 5 Home"),
                                 QStringLiteral("delete 5 0"), QStringLiteral("move 5>6 91,92"),
                                 QStringLiteral("create Full")}));
    sent.clear();
    answer = 0;
    SetOnline(false);
    EXPECT_FALSE(mgr->requestCreateAGroup(QStringLiteral("Work")));
    EXPECT_FALSE(mgr->requestAlterGroupName(QStringLiteral("5"), QStringLiteral("Home")));
    EXPECT_FALSE(mgr->requestDeleteAGroup(QStringLiteral("5")));
    EXPECT_FALSE(
        mgr->requestMoveFriendGroup({QStringLiteral("91")}, QStringLiteral("6"), QStringLiteral("5")));
    // An empty list shows that the offline check comes before the sender, unlike the failure with
    // -1 above.
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ContactSectionTest, ACreatedSectionIsAddedOnlyWhenTheServerReportsSuccess)
{
    Msg_CAB2APP_CreateContaceListRst result;
    result.Request.Name = QStringLiteral("Work");
    result.ContactListID = QStringLiteral("7");
    result.resultCode = 202010016;  // the name exists: no section, whatever id came back
    Deliver(kMsgCABCreateContactList, result);
    EXPECT_FALSE(mgr->GetSections().contains(QStringLiteral("7")));
    result.resultCode = 0;
    Deliver(kMsgCABCreateContactList, result);
    EXPECT_EQ(mgr->GetSections().value(QStringLiteral("7")).name, QStringLiteral("Work"));
    // The record still holds id 7 and code 0, but the failed delivery drops the body. The signal
    // thus carries an empty id and the network text, and section 7 stays as it was.
    Deliver(kMsgCABCreateContactList, result, false);  // the network failed
    // A code without a text of its own gets the long general message with the support address from
    // SetUp.
    result.resultCode = 123;
    result.ContactListID.clear();
    Deliver(kMsgCABCreateContactList, result);
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("created 7 0 与已有分组名重复"), QStringLiteral("created 7 1 "),
                        QStringLiteral("created  0 网络异常，请稍后重试！"),
                        QStringLiteral("created  0 亲，非常抱歉，您的客户端出现异常，请尝试重新启动程序登录"
                                       "使用，并可将相关问题反馈至help@mail.test。")}));
}

TEST_F(ContactSectionTest, ResultTextsByCode)
{
    const struct
    {
        qint32 code;
        const char* text;
    } cases[] = {
        {0, ""},
        {-3, "网络异常，请稍后重试！"},
        {401, "客户端异常，请稍后重试！"},
        {202010008, "客户端异常，请稍后重试！"},
        {500, "系统忙，请稍后重试！"},
        {202010019, "系统忙，请稍后重试！"},
        {409, "与已有分组名重复"},
        {202010014, "您的好友分组个数已达到最大限制！"},
    };
    // Several codes share a text: 500 and 202010019 both say the system is busy, while 409 and
    // 202010016 both report a name already in use.
    for (const auto& c : cases)
        EXPECT_EQ(CContactSectionMgr::ContactSectionResultText(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST_F(ContactSectionTest, RenameDeleteAndMoveChangeTheMapWhenTheListsVersionCame)
{
    mgr->AddSection(Section(QStringLiteral("5"), {{QStringLiteral("amy"), QStringLiteral("91")},
                                                  {QStringLiteral("bob"), QStringLiteral("92")}}));
    mgr->AddSection(Section(QStringLiteral("6")));
    // Adding an id that exists returns -1 and merges nothing, so section 6 keeps its empty member
    // list.
    EXPECT_EQ(mgr->AddSection(Section(QStringLiteral("6"), {{QStringLiteral("x"), QStringLiteral("1")}})),
              -1);
    EXPECT_TRUE(Members(QStringLiteral("6")).isEmpty());

    Msg_CAB2APP_UpdateContaceListRst renamed;
    renamed.Request.ContactListID = QStringLiteral("5");
    renamed.Request.Name = QStringLiteral("Family");
    Deliver(kMsgCABUpdateContactList, renamed);  // no lists version: only the signal
    EXPECT_EQ(mgr->GetSections().value(QStringLiteral("5")).name, QStringLiteral("name-5"));
    renamed.ContactListsVersion = QStringLiteral("v2");
    Deliver(kMsgCABUpdateContactList, renamed);
    EXPECT_EQ(mgr->GetSections().value(QStringLiteral("5")).name, QStringLiteral("Family"));

    // Moving by system id; an unknown section leaves the map but still signals success.
    Msg_CAB2APP_Move2ContaceListRst moved;
    moved.ContactListsVersion = QStringLiteral("v3");
    moved.Request.SrcListID = QStringLiteral("5");
    moved.Request.DestListID = QStringLiteral("nowhere");
    // Members are stored as name to system id. The request names "92", so the manager has to
    // search the values to find "bob", and it's the name that Members returns afterwards.
    moved.Request.FriendIDs = QStringList{QStringLiteral("92")};
    Deliver(kMsgCABMove2ContactList, moved);
    EXPECT_EQ(Members(QStringLiteral("5")).size(), 2);
    moved.Request.DestListID = QStringLiteral("6");
    Deliver(kMsgCABMove2ContactList, moved);
    EXPECT_EQ(Members(QStringLiteral("5")), QStringList{QStringLiteral("amy")});
    EXPECT_EQ(Members(QStringLiteral("6")), QStringList{QStringLiteral("bob")});

    // Deleting puts the members into the default section, made when it is missing.
    Msg_CAB2APP_DeleteContaceListRst deleted;
    deleted.ContactListsVersion = QStringLiteral("v4");
    deleted.Request.ContactListID = QStringLiteral("5");
    Deliver(kMsgCABDeleteContactList, deleted);
    EXPECT_FALSE(mgr->GetSections().contains(QStringLiteral("5")));
    // Section "0" wasn't added by the test; the deletion created it. Amy arrives there with her
    // system id 91 intact.
    EXPECT_EQ(Members(QStringLiteral("0")), QStringList{QStringLiteral("amy")});
    EXPECT_EQ(mgr->GetSections().value(QStringLiteral("0")).members.value(QStringLiteral("amy")),
              QStringLiteral("91"));

    // A failed answer changes nothing and signals failure.
    deleted.Request.ContactListID = QStringLiteral("6");
    Deliver(kMsgCABDeleteContactList, deleted, false);
    EXPECT_TRUE(mgr->GetSections().contains(QStringLiteral("6")));
    // Six deliveries give six signals, including the rename without a version and the move to an
    // unknown section. Only the delivery without a body ends in 0.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("renamed 1"), QStringLiteral("renamed 1"),
                                 QStringLiteral("moved 1"), QStringLiteral("moved 1"),
                                 QStringLiteral("deleted 1"), QStringLiteral("deleted 0")}));
}

TEST_F(ContactSectionTest, MembershipAndForeignEvents)
{
    mgr->AddSection(Section(QStringLiteral("5"), {{QStringLiteral("amy"), QStringLiteral("91")}}));
    mgr->AddSection(Section(QStringLiteral("6"), {{QStringLiteral("amy"), QStringLiteral("91")}}));
    // Amy is already in section 5, so the second add doesn't replace her id 91 with "other".
    mgr->AddFriendToSection(QStringLiteral("5"), QStringLiteral("amy"), QStringLiteral("other"));
    // Adding to an unknown section does nothing; in particular it doesn't create section 9.
    mgr->AddFriendToSection(QStringLiteral("9"), QStringLiteral("bob"), QStringLiteral("92"));
    EXPECT_EQ(mgr->GetSections().value(QStringLiteral("5")).members.value(QStringLiteral("amy")),
              QStringLiteral("91"));
    EXPECT_FALSE(mgr->GetSections().contains(QStringLiteral("9")));
    // Unknown section: the friend leaves every section.
    mgr->RemoveFriendFromSection(QStringLiteral("9"), QStringLiteral("amy"));
    EXPECT_TRUE(Members(QStringLiteral("5")).isEmpty());
    EXPECT_TRUE(Members(QStringLiteral("6")).isEmpty());

    // The bus also carries a person object's address-book result under the same number: it is
    // not read as a contact-list result.
    Msg_CAB2APP_CreateContaceListRst result;
    result.ContactListID = QStringLiteral("8");
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(result, &bytes, &length);
    // Same message number and a valid body, but another event class. The manager must go by the
    // class as well as the number, so neither a signal nor section 8 may result.
    eLum::KovCABEvent foreign(kMsgCABCreateContactList, 0, QByteArray(bytes, length), true, nullptr);
    delete[] bytes;
    QCoreApplication::sendEvent(mgr, &foreign);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(mgr->GetSections().contains(QStringLiteral("8")));
}
