// The person objects: callback registry and notification, the stranger registry, the summary's
// picture rules, and strangers learning their summaries and pictures from the operator's
// address-book server through the program's search, their own direct search and the face manager.
#include "client/core/KovPathFunctions.h"
#include "client/services/CAB/CABMessageIds.h"
#include "client/services/CAB/CABWorkerInterface.h"
#include "client/services/CAB/FaceManager.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonSearchHub.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"
#include "tests/client/services/CAB/CabPeerFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

using eLum::ELumNotifyInfo;
using eLum::Person;
using eLum::PersonService;
using eLum::PersonSummary;
using eLum::Stranger;
using mirelpeers::HttpPeerAnswer;
using mirelpeers::HttpPeerRequest;

namespace {

// What the callbacks heard, per context.
struct Heard
{
    qint32 code;
    bool result;
    QString text;
    eLum::ELumObject* sender;
};
QMap<void*, QList<Heard>> g_heard;

void Record(void* context, ELumNotifyInfo* info)
{
    g_heard[context].append(Heard{info->Code, info->GetResult(), info->Text, info->GetSender()});
}

Person* g_person = nullptr;
void UnregisterSelf(void* context, ELumNotifyInfo* info)
{
    Record(context, info);
    g_person->UnRegisterCallBackFun(context, &UnregisterSelf);
}

class PersonTest : public cabtest::CabPeerFixture
{
protected:
    void SetUp() override
    {
        CabPeerFixture::SetUp();
        g_heard.clear();
        PersonService::GetInstance().Stop();
        PersonService::GetInstance().Start();
        CFaceManager::GetInstance()->Reset();
    }
    void TearDown() override
    {
        PersonService::GetInstance().Stop();
        CFaceManager::GetInstance()->Reset();
        CabPeerFixture::TearDown();
    }
    Stranger* AddStranger(const QString& account)
    {
        auto* s = new Stranger(account);
        EXPECT_TRUE(PersonService::GetInstance().GetStrangerManager()->AddPerson(s));
        return s;
    }
    int a = 0, b = 0, c = 0;  // callback contexts
};

TEST_F(PersonTest, CallbackRegistryAndNotification)
{
    Stranger person(QStringLiteral("bob"));
    g_person = &person;
    EXPECT_EQ(person.RegisterCallBackFun(&b, &Record), 2);
    EXPECT_EQ(person.RegisterCallBackFun(&b, &UnregisterSelf), 10) << "the first callback stays";
    EXPECT_EQ(person.RegisterCallBackFun(&a, nullptr), 5);
    EXPECT_EQ(person.RegisterCallBackFun(nullptr, &Record), 5);
    int* low = &a < &c ? &a : &c;
    int* high = low == &a ? &c : &a;
    EXPECT_EQ(person.RegisterCallBackFun(high, &UnregisterSelf), 2);
    EXPECT_EQ(person.RegisterCallBackFun(low, &Record), 2);

    ELumNotifyInfo info;
    info.Code = 0x2004;
    info.Result = true;
    person.Notify(info);
    person.Notify(info);
    EXPECT_EQ(g_heard[high].size(), 1) << "unregistered itself during the first notification";
    EXPECT_EQ(g_heard[low].size(), 2);
    EXPECT_EQ(g_heard[&b].size(), 2);
    EXPECT_EQ(g_heard[low][0].sender, static_cast<eLum::ELumObject*>(&person));
    EXPECT_TRUE(g_heard[low][0].result);
    EXPECT_EQ(info.Sender, nullptr) << "the caller's record is not changed";
    EXPECT_EQ(person.UnRegisterCallBackFun(&b, nullptr), 1);
    EXPECT_EQ(person.UnRegisterCallBackFun(&b, nullptr), 0);

    // Calls in ascending context order.
    QList<void*> order;
    static QList<void*>* s_order;
    s_order = &order;
    Stranger other(QStringLiteral("carol"));
    for (int* ctx : {high, &b, low})
        other.RegisterCallBackFun(ctx, [](void* context, ELumNotifyInfo*) { s_order->append(context); });
    other.Notify(ELumNotifyInfo());
    ASSERT_EQ(order.size(), 3);
    EXPECT_TRUE(std::less<void*>()(order[0], order[1]) && std::less<void*>()(order[1], order[2]));

    // Without an account nothing is asked.
    Stranger nobody{QString()};
    QString path;
    EXPECT_EQ(nobody.GetLogoPath(path), 9);
    EXPECT_EQ(nobody.RequestPersonSummary(), 9);
    EXPECT_EQ(nobody.RequestPersonDetailInfo(), 9);
}

TEST_F(PersonTest, RegistryKeepsTheFirstPersonOfAnAccount)
{
    eLum::StrangerManager* strangers = PersonService::GetInstance().GetStrangerManager();
    ASSERT_NE(strangers, nullptr);
    Stranger* first = AddStranger(QStringLiteral("bob"));
    Stranger second(QStringLiteral("bob"));
    EXPECT_FALSE(strangers->AddPerson(&second));
    EXPECT_FALSE(strangers->AddPerson(nullptr));
    EXPECT_EQ(strangers->GetPerson(QStringLiteral("bob")), first);
    EXPECT_EQ(strangers->GetPerson(QStringLiteral("Bob")), nullptr);
    // A new start throws the strangers away.
    PersonService::GetInstance().Stop();
    EXPECT_EQ(PersonService::GetInstance().GetStrangerManager(), nullptr);
    PersonService::GetInstance().Start();
    EXPECT_EQ(PersonService::GetInstance().GetStrangerManager()->Count(), 0);
}

TEST_F(PersonTest, SummaryPictureRules)
{
    Stranger owner(QStringLiteral("bob"));
    owner.SetUserID(QString::fromLatin1(cabtest::kBobSysId));
    PersonSummary* summary = owner.EnsureSummary();
    EXPECT_EQ(summary->LogoPath(), PersonSummary::DefaultLogoPath());
    EXPECT_TRUE(summary->LogoPath().endsWith("Resources/Skins_1/Background/Friend_DefaultHead_0.png"));

    struct Case
    {
        QString url;
        int rc;
        int kind;
        QString path;
        QString storedUrl;
    } cases[] = {
        {QStringLiteral("PortraitID_3"), 2, 0, PersonSummary::PortraitFolder() + "PortraitID_3.png",
         "PortraitID_3"},
        {QString(), 2, 0, PersonSummary::DefaultLogoPath(), QString()},
        {QStringLiteral("ftp://x/y.png"), 2, 0, PersonSummary::DefaultLogoPath(), "ftp://x/y.png"},
        {QStringLiteral("https://x/y.png"), 12, 2, QString(), "https://x/y.png"},
        {QStringLiteral("/v1/photos/profiles?PhotoID=1"), 12, 1, QString(),
         "/v1/photos/profiles?PhotoID=1&DorvexUserID=8000000002"},
        {QStringLiteral("/v1/photos/profiles?PhotoID=1&DorvexUserID=9"), 12, 1, QString(),
         "/v1/photos/profiles?PhotoID=1&DorvexUserID=9"},
        {QStringLiteral("http://pics.example/b.png"), 12, 2, QString(), "http://pics.example/b.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary->SetLogoUrl(c.url), c.rc) << c.url.toStdString();
        EXPECT_EQ(summary->LogoKind(), c.kind) << c.url.toStdString();
        EXPECT_EQ(summary->LogoPath(), c.path) << c.url.toStdString();
        EXPECT_EQ(summary->LogoUrl(), c.storedUrl) << c.url.toStdString();
    }
    // A server photo whose file exists is not fetched again; once the file is gone it is.
    const QString folder = PersonSummary::ContactFaceFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "bob.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString photo = QStringLiteral("/v1/photos/profiles?PhotoID=2&DorvexUserID=8000000002");
    EXPECT_EQ(summary->SetLogoUrl(photo), 12);
    EXPECT_EQ(summary->LogoPath(), folder + "bob.png");
    EXPECT_EQ(summary->SetLogoUrl(photo), 2);
    ASSERT_TRUE(QFile::remove(folder + "bob.png"));
    EXPECT_EQ(summary->SetLogoUrl(photo), 12);

    // Names.
    EXPECT_EQ(summary->GetShowName(), QStringLiteral("bob"));
    summary->SetDisplayName(QStringLiteral("Bob"));
    EXPECT_EQ(summary->GetShowName(), QStringLiteral("Bob"));
    summary->SetMemoName(QStringLiteral("老王"));
    EXPECT_EQ(summary->GetShowName(), QStringLiteral("老王"));

    // A picture result for someone else changes nothing and tells nobody.
    owner.RegisterCallBackFun(&a, &Record);
    summary->OnDownFacePath(QStringLiteral("carol"), true, QStringLiteral("/tmp/carol.png"));
    EXPECT_TRUE(g_heard.isEmpty());
    summary->OnDownFacePath(QStringLiteral("bob"), false, QString());
    ASSERT_EQ(g_heard[&a].size(), 1);
    EXPECT_EQ(g_heard[&a][0].code, 0x2018);
    EXPECT_FALSE(g_heard[&a][0].result);
    EXPECT_TRUE(summary->LogoPath().isEmpty()) << "a failed download leaves the path";
}

// With the worker and the address-book server: the summary from the program's search, then the
// picture through the face manager; strangers that did not ask hear nothing of the miss.
TEST_F(PersonTest, StrangerLearnsItsSummaryAndPictureFromTheServer)
{
    ASSERT_EQ(CAB_Init(), 0);
    Stranger* bob = AddStranger(QStringLiteral("bob"));
    Stranger* carol = AddStranger(QStringLiteral("carol"));
    Stranger* nobody = AddStranger(QStringLiteral("nobody"));
    bob->RegisterCallBackFun(&a, &Record);
    carol->RegisterCallBackFun(&b, &Record);
    nobody->RegisterCallBackFun(&c, &Record);

    QString path;
    EXPECT_EQ(bob->GetLogoPath(path), 12);
    EXPECT_EQ(path, PersonSummary::DefaultLogoPath());
    nobody->ReqSummary();
    ASSERT_TRUE(
        mireltest::WaitFor([&] { return g_heard[&a].size() >= 2 && g_heard[&c].size() >= 1; }, 20000));
    // bob: the summary, then the picture.
    EXPECT_EQ(g_heard[&a][0].code, 0x2004);
    EXPECT_TRUE(g_heard[&a][0].result);
    EXPECT_EQ(g_heard[&a][1].code, 0x2018);
    EXPECT_TRUE(g_heard[&a][1].result);
    EXPECT_EQ(g_heard[&a][1].sender, static_cast<eLum::ELumObject*>(bob));
    PersonSummary* summary = bob->GetSummary();
    EXPECT_EQ(bob->GetUserID(), QString::fromLatin1(cabtest::kBobSysId));
    EXPECT_EQ(summary->DisplayName(), QStringLiteral("Bob"));
    EXPECT_EQ(summary->Status(), 6);
    EXPECT_EQ(summary->LogoKind(), 1);
    EXPECT_TRUE(QFile::exists(summary->LogoPath())) << summary->LogoPath().toStdString();
    EXPECT_TRUE(summary->LogoPath().startsWith(PersonSummary::ContactFaceFolder()));
    // nobody asked and was not found; carol did not ask and hears nothing.
    ASSERT_EQ(g_heard[&c].size(), 1);
    EXPECT_FALSE(g_heard[&c][0].result);
    EXPECT_EQ(g_heard[&c][0].text, QStringLiteral("没有找到相应的概要信息。"));
    EXPECT_TRUE(g_heard[&b].isEmpty());
    EXPECT_EQ(CFaceManager::GetInstance()->PendingCount(), 0);

    // A result that lists several accounts tells each of them.
    PersonSearchMap found;
    found.insert(QStringLiteral("carol"),
                 PersonSearchHit{QStringLiteral("8000000003"), 1, QStringLiteral("Carol"), QString(),
                                 QString(), QString()});
    found.insert(QStringLiteral("bob"),
                 PersonSearchHit{QString::fromLatin1(cabtest::kBobSysId), 2, QStringLiteral("B"), QString(),
                                 QString(), QString()});
    eLum::PersonSearchHub::GetInstance()->PublishSearchResult(found, 1);
    EXPECT_TRUE(g_heard[&b].last().result);
    EXPECT_EQ(carol->GetSummary()->DisplayName(), QStringLiteral("Carol"));
    EXPECT_EQ(bob->GetSummary()->Status(), 7);
    EXPECT_EQ(g_heard[&c].size(), 1) << "nobody has no search pending any more";
}

TEST_F(PersonTest, DirectSearchAnswersReachOnlyALiveStrangerThatWaits)
{
    ASSERT_EQ(CAB_Init(), 0);
    Stranger* bob = AddStranger(QStringLiteral("bob"));
    bob->RegisterCallBackFun(&a, &Record);
    EXPECT_EQ(bob->RequestPersonSummary(), 12);
    // The summary, then the picture it names.
    ASSERT_TRUE(mireltest::WaitFor([&] { return g_heard[&a].size() == 2; }, 20000));
    EXPECT_EQ(g_heard[&a][0].code, 0x2004);
    EXPECT_TRUE(g_heard[&a][0].result);
    EXPECT_EQ(g_heard[&a][1].code, 0x2018);
    EXPECT_EQ(bob->GetSummary()->DisplayName(), QStringLiteral("Bob"));

    // Two profiles: not found.
    SetScript([](const HttpPeerRequest& r, HttpPeerAnswer* answer) {
        if (!r.path.startsWith("/v1/profiles/all"))
            return false;
        answer->contentType = "application/json";
        answer->body = R"({"TotalResults":2,"ProfileList":[{"ID":"1","A":"bob"},{"ID":"2","A":"bob"}]})";
        return true;
    });
    g_heard.clear();
    bob->RequestPersonSummary();
    ASSERT_TRUE(mireltest::WaitFor([&] { return !g_heard[&a].isEmpty(); }, 20000));
    EXPECT_FALSE(g_heard[&a][0].result);
    EXPECT_EQ(g_heard[&a][0].text, QStringLiteral("没有找到相应的概要信息。"));

    // The stranger is deleted (a new login) while its answer is on the way: the answer is dropped.
    SetScript([this](const HttpPeerRequest& r, HttpPeerAnswer* answer) {
        if (!r.path.startsWith("/v1/profiles/all"))
            return false;
        *answer = cab.Handle(r);
        answer->hold = true;
        return true;
    });
    g_heard.clear();
    bob->RequestPersonSummary();
    ASSERT_TRUE(mireltest::WaitFor([&] { return server.HeldCount() == 1; }, 20000));
    PersonService::GetInstance().Stop();
    PersonService::GetInstance().Start();
    Stranger* again = AddStranger(QStringLiteral("bob"));
    again->RegisterCallBackFun(&b, &Record);
    const int before = sink.events.size();
    server.ReleaseHeld();
    ASSERT_TRUE(mireltest::WaitFor([&] { return sink.events.size() > before; }, 20000));
    EXPECT_EQ(sink.events.last().type, 1001);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(g_heard.isEmpty()) << "neither the old nor the new stranger hears the stale answer";

    // A failed direct search produces no callback at all.
    SetScript([](const HttpPeerRequest& r, HttpPeerAnswer* answer) {
        if (!r.path.startsWith("/v1/profiles/all"))
            return false;
        answer->status = 500;
        return true;
    });
    const int seen = sink.events.size();
    again->RequestPersonSummary();
    ASSERT_TRUE(mireltest::WaitFor([&] { return sink.events.size() > seen; }, 20000))
        << sink.events.size() << " " << server.Requests().size() << " " << server.HeldCount();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(g_heard.isEmpty());
}

TEST_F(PersonTest, AvatarTransfersGoToTheAccountsFolderWithTheirContexts)
{
    struct Call
    {
        qint32 kind;
        QString url;
        QString file;
        RequestContext context;
    };
    static QList<Call> s_calls;
    s_calls.clear();
    CAB_SetAvatarTransferHooks(
        [](qint32 operation, const QString& file, const RequestContext& context) {
            s_calls.append(Call{operation, QString(), file, context});
            return 0;
        },
        [](qint32 kind, const QString& url, const QString& file, const RequestContext& context) {
            s_calls.append(Call{kind, url, file, context});
            return 0;
        });
    FriendFaceInfo face;
    face.faceUrl = QStringLiteral("http://pics.example/abc.png");
    face.friendUserID = QStringLiteral("abc");
    EXPECT_EQ(CAB_DownFriendAvatar(5, face), 0);
    const QString folder = GetClientPath(kPathUserContactFace, QStringLiteral("alice"));
    EXPECT_TRUE(QDir(folder).exists()) << "made when missing";
    for (const char* bad : {"../abc", "a/b", "..", "", "a\\b"}) {
        face.friendUserID = QString::fromLatin1(bad);
        EXPECT_EQ(CAB_DownFriendAvatar(5, face), -1) << bad;
    }
    EXPECT_EQ(
        CAB_SetPersonalAvatar(6, 3, {QStringLiteral("/tmp/first.png"), QStringLiteral("/tmp/second.png")}),
        0);
    EXPECT_EQ(CAB_SetPersonalAvatar(6, 3, {}), -1);
    ASSERT_EQ(s_calls.size(), 2);
    EXPECT_EQ(s_calls[0].kind, 1);
    EXPECT_EQ(s_calls[0].url, QStringLiteral("http://pics.example/abc.png"));
    EXPECT_EQ(s_calls[0].file, folder + "abc.jpg");
    EXPECT_EQ(s_calls[0].context, (RequestContext{8, 0}));
    EXPECT_EQ(s_calls[1].kind, 3);
    EXPECT_EQ(s_calls[1].file, QStringLiteral("/tmp/first.png"));
    EXPECT_EQ(s_calls[1].context, (RequestContext{7, 0}));
    CAB_SetAvatarTransferHooks(nullptr, nullptr);
    face.friendUserID = QStringLiteral("abc");
    EXPECT_EQ(CAB_DownFriendAvatar(5, face), -1) << "no download service";
}

}  // namespace
