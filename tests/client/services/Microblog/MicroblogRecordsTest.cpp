// The microblog gateway's documents and multipart body, and the platform list with its bind state
// machine and observers: pure, no thread, no network.
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "operator/microblog/MicroblogGateway.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <memory>
#include <vector>

using namespace eLum;

namespace {

// The children of "mb" as (name, text) in document order.
std::vector<std::pair<QString, QString>> Children(const QString& document)
{
    std::vector<std::pair<QString, QString>> out;
    QXmlStreamReader reader(document);
    EXPECT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QLatin1String("mb"));
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        out.emplace_back(name, reader.readElementText());
    }
    EXPECT_FALSE(reader.hasError()) << document.toStdString();
    return out;
}

ThirdMicroblogStatus Status(const QString& id, bool bound, const QString& name = QString())
{
    ThirdMicroblogStatus s;
    s.weiboid = id;
    s.bindinged = bound;
    s.weiboname = name;
    return s;
}

}  // namespace

TEST(MicroblogDocuments, RequestsHoldTheirChildrenInOrderWithUnicodeIntact)
{
    const QString password = QStringLiteral("p<&>w \U0001F511");
    RequestBindOrUnbingThirdMicroblog bind(QStringLiteral("SINA_WEIBO"), QStringLiteral("微博用户"), password,
                                           QStringLiteral("1"), nullptr);
    bind.SetKovAccount(QStringLiteral("alice"));
    bind.SetKovToken(QStringLiteral("tok"));
    const std::vector<std::pair<QString, QString>> expected = {{"weiboid", "SINA_WEIBO"},
                                                               {"kovaccount", "alice"},
                                                               {"kovtoken", "tok"},
                                                               {"terminalid", "PC_TERMINAL"},
                                                               {"mbaccount", QStringLiteral("微博用户")},
                                                               {"mbpassword", password},
                                                               {"mbindstat", "1"}};
    const QString document = bind.coder();
    EXPECT_TRUE(document.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_EQ(Children(document), expected);

    RequestBindOrUnbingThirdMicroblog unbind(QStringLiteral("SINA_WEIBO"), QStringLiteral("微博用户"),
                                             password, QStringLiteral("2"), nullptr);
    unbind.SetKovAccount(QStringLiteral("alice"));
    unbind.SetKovToken(QStringLiteral("tok"));
    auto unbindExpected = expected;
    unbindExpected.back().second = QStringLiteral("2");
    EXPECT_EQ(Children(unbind.coder()), unbindExpected);

    // The log form leaves out exactly the token and the password.
    const QString logged = RedactedDocument(document);
    EXPECT_FALSE(logged.contains(QStringLiteral("tok<"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("\U0001F511")));
    EXPECT_TRUE(logged.contains(QStringLiteral("<mbaccount>微博用户</mbaccount>")));

    RequestSearchThirdMicroblog search;
    search.SetKovAccount(QStringLiteral("alice"));
    EXPECT_EQ(
        Children(search.coder()),
        (std::vector<std::pair<QString, QString>>{
            {"weiboid", ""}, {"kovaccount", "alice"}, {"kovtoken", ""}, {"terminalid", "PC_TERMINAL"}}));
    ReleaseMicroblog post;
    post.SetStatus(QStringLiteral("早 \U0001F600"));
    EXPECT_EQ(Children(post.coder()).back(),
              std::make_pair(QStringLiteral("status"), QStringLiteral("早 \U0001F600")));
}

TEST(MicroblogDocuments, AnswersAreReadOrFailAsMinusOne)
{
    struct Case
    {
        const char* answer;
        qint32 code;
        const char* desc;
        const char* userId;
    };
    const Case cases[] = {
        {"<mb><retn>0</retn><desc>ok</desc><weibouserid>wb&#x4e2d;1</weibouserid></mb>", 0, "ok", "wb中1"},
        {"<mb><retn>402</retn></mb>", 402, "", "kept"},
        {"<mb><desc>no code</desc></mb>", -1, "响应xml数据有误。", "kept"},
        {"not xml at all", -1, "响应xml数据有误。", "kept"},
        {"", -1, "响应xml数据有误。", "kept"},
    };
    for (const Case& c : cases) {
        ResponseBindOrUnbingThirdMicroblog answer;
        answer.weibouserid = QStringLiteral("kept");
        EXPECT_TRUE(answer.parser(c.answer));
        EXPECT_EQ(answer.resultCode, c.code) << c.answer;
        EXPECT_EQ(answer.desc, QString::fromUtf8(c.desc)) << c.answer;
        EXPECT_EQ(answer.weibouserid, QString::fromUtf8(c.userId)) << c.answer;
    }
}

TEST(MicroblogDocuments, PlatformListIsReadInItsFixedChildOrder)
{
    ReponseSearchThirdMicroblog answer;
    ASSERT_TRUE(
        answer.parser("<mb><retn>0</retn><statuses>"
                      "<status><type>1</type><bindinged>true</bindinged><weibouserid>u1</weibouserid>"
                      "<weiboid>SINA_WEIBO</weiboid><weiboname>微博</weiboname><mbaccount>al</mbaccount>"
                      "</status>"
                      // weiboid before type: not seen; "True" is not "true".
                      "<status><weiboid>LATE</weiboid><type>2</type><bindinged>True</bindinged></status>"
                      "</statuses></mb>"));
    EXPECT_EQ(answer.resultCode, 0);
    ASSERT_EQ(answer.platforms.size(), 2);
    const ThirdMicroblogStatus& first = answer.platforms[0];
    EXPECT_EQ(first.weiboid, "SINA_WEIBO");
    EXPECT_EQ(first.weiboname, QStringLiteral("微博"));
    EXPECT_TRUE(first.bindinged);
    EXPECT_EQ(first.weibouserid, "u1");
    EXPECT_EQ(first.mbaccount, "al");
    EXPECT_EQ(answer.platforms[1].type, "2");
    EXPECT_TRUE(answer.platforms[1].weiboid.isEmpty());
    EXPECT_FALSE(answer.platforms[1].bindinged);

    ReponseSearchThirdMicroblog none;
    none.parser("<mb><retn>7</retn></mb>");
    EXPECT_EQ(none.resultCode, 7);
    EXPECT_TRUE(none.platforms.isEmpty());
}

TEST(MicroblogDocuments, PostAnswersSucceedOnlyOnRetnZero)
{
    struct Case
    {
        const char* answer;
        bool parsed;
        const char* retn;
        bool success;
    };
    const Case cases[] = {
        {"<mb><retn>0</retn></mb>", true, "0", true},
        {"<mb><retn>0203</retn></mb>", true, "0203", false},
        {"<mb><retn>zero</retn></mb>", true, "zero", false},
        {"<mb><desc>x</desc></mb>", true, "", false},
        {"<other><retn>0</retn></other>", false, "", false},
        {"garbage", false, "", false},
    };
    for (const Case& c : cases) {
        ReleaseMicroblog answer;
        EXPECT_EQ(answer.parser(c.answer), c.parsed) << c.answer;
        EXPECT_EQ(answer.GetRetn(), QString::fromLatin1(c.retn)) << c.answer;
        EXPECT_EQ(answer.IsSuccess(), c.success) << c.answer;
    }
    // One answer record for all pieces: a later answer without retn keeps the earlier one.
    ReleaseMicroblog reused;
    reused.parser("<mb><retn>0</retn></mb>");
    reused.parser("<mb></mb>");
    EXPECT_TRUE(reused.IsSuccess());
}

TEST(MicroblogDocuments, PictureBodyIsExactAndParsesBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(static_cast<char>(i * 31));
    bytes.append("\r\n--");  // what a picture may hold before the real delimiter
    struct Case
    {
        QByteArray content;
        QString text;
        QString status;
    };
    const Case cases[] = {{bytes, QStringLiteral("看海 \U0001F30A"), QStringLiteral("看海 \U0001F30A")},
                          {QByteArray(), QString(), QStringLiteral("分享图片")}};
    for (const Case& c : cases) {
        const QString path = dir.path() + "/海边.png";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        ReleaseSendMicroblogPic request(path, c.text);
        request.SetKovAccount(QStringLiteral("alice"));
        request.SetKovToken(QStringLiteral("tok"));
        const QString b = request.GetBoundary();
        ASSERT_EQ(b.size(), 32);
        EXPECT_EQ(b, b.toLower());
        EXPECT_EQ(request.GetContentType(), "multipart/form-data; boundary=" + b);
        EXPECT_EQ(request.GetFileDisposition(),
                  QStringLiteral("form-data; name=\"海边.png\"; filename=\"海边.png\""));
        const QByteArray body = request.BuildBody();
        EXPECT_EQ(request.GetStatus(), c.status);
        const QByteArray d = "--" + b.toUtf8();
        auto text = [&](const char* name, const char* type, const QString& value) {
            return "\r\n" + d + "\r\nContent-Disposition: form-data; name=\"" + name +
                   "\"\r\nContent-Type: " + type + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                   value.toUtf8();
        };
        const QByteArray expected =
            d +
            "\r\nContent-Disposition: form-data; name=\"海边.png\"; filename=\"海边.png\"\r\n"
            "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
            c.content + text("status", "text/plain; charset=UTF-8", c.status) +
            text("weiboid", "text/plain; charset=US-ASCII", "SINA_WEIBO") +
            text("kovaccount", "text/plain; charset=UTF-8", "alice") +
            text("kovtoken", "text/plain; charset=UTF-8", "tok") +
            text("terminalid", "text/plain; charset=UTF-8", "PC_TERMINAL") + "\r\n" + d + "--\r\n";
        EXPECT_TRUE(body == expected);
        // The gateway's strict reader gives the six parts back.
        QList<mirelpeers::FormPart> parts;
        ASSERT_TRUE(mirelpeers::ParseFormData(body, b.toUtf8(), &parts));
        ASSERT_EQ(parts.size(), 6);
        EXPECT_TRUE(parts[0].value == c.content);
        EXPECT_EQ(QString::fromUtf8(parts[1].value), c.status);
        EXPECT_EQ(parts[5].value, "PC_TERMINAL");
    }
    // A body without its closing line end, or cut inside a part, is refused.
    ReleaseSendMicroblogPic request(dir.path() + "/none.png", QStringLiteral("x"));
    const QByteArray body = request.BuildBody();
    QList<mirelpeers::FormPart> parts;
    EXPECT_FALSE(mirelpeers::ParseFormData(body.chopped(2), request.GetBoundary().toUtf8(), &parts));
    EXPECT_FALSE(
        mirelpeers::ParseFormData(body.left(body.size() / 2), request.GetBoundary().toUtf8(), &parts));
}

TEST(MicroblogPlatList, UpdateKeepsRecordsListedAgainAndTellsBothListeners)
{
    MicroblogPlatList list;
    EXPECT_EQ(list.FindPlat(QStringLiteral("SINA_WEIBO")), nullptr);
    std::vector<int> told;
    int first = 1;
    int second = 2;
    static std::vector<int>* s_told = nullptr;
    s_told = &told;
    list.SetFirstListener(&first,
                          [](void* c, MicroblogPlatList*) { s_told->push_back(*static_cast<int*>(c)); });
    list.SetSecondListener(&second,
                           [](void* c, MicroblogPlatList*) { s_told->push_back(*static_cast<int*>(c)); });

    list.Update({Status("SINA_WEIBO", false, "a"), Status("GONE", true)});
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
    ThirdMicroblogInfo* kept = list.FindPlat(QStringLiteral("SINA_WEIBO"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetBindState(), kMbUnbound);
    EXPECT_EQ(list.FindPlat(QStringLiteral("GONE"))->GetBindState(), kMbBound);
    kept->SetBindState(kMbBinding);
    ASSERT_TRUE(kept->AddObserver(&first, [](void*, bool, ThirdMicroblogInfo*) {}));
    // A request holds the platform that the next answer drops: it stays alive.
    std::shared_ptr<ThirdMicroblogInfo> held = list.SharePlat(list.FindPlat(QStringLiteral("GONE")));

    list.SetSecondListener(nullptr, nullptr);
    list.Update({Status("NEW", true), Status("SINA_WEIBO", true, "b")});
    EXPECT_EQ(told, (std::vector<int>{1, 2, 1}));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->weiboid, "NEW");
    EXPECT_EQ(list.At(0)->GetBindState(), kMbBound);
    EXPECT_EQ(list.At(1), kept);
    EXPECT_EQ(kept->weiboname, "b");
    EXPECT_TRUE(kept->bindinged);
    EXPECT_EQ(kept->GetBindState(), kMbBinding);
    EXPECT_EQ(kept->ObserverCount(), 1);
    EXPECT_EQ(list.FindPlat(QStringLiteral("GONE")), nullptr);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->weiboid, "GONE");
    EXPECT_EQ(held.use_count(), 1);

    EXPECT_FALSE(list.AddPlat(nullptr));
    EXPECT_FALSE(list.AddPlat(std::make_shared<ThirdMicroblogInfo>(Status(" \t", false))));
    EXPECT_FALSE(list.AddPlat(std::make_shared<ThirdMicroblogInfo>(Status("NEW", false))));
    EXPECT_TRUE(list.AddPlat(std::make_shared<ThirdMicroblogInfo>(Status("THIRD", false))));
    EXPECT_EQ(list.Count(), 3);
}

namespace {

struct Call
{
    int who;
    bool changed;
};
std::vector<Call> g_calls;
ThirdMicroblogInfo* g_removeFrom = nullptr;

void Observe(void* context, bool changed, ThirdMicroblogInfo* record)
{
    const int who = *static_cast<int*>(context);
    g_calls.push_back(Call{who, changed});
    // The first observer removes itself while it is called.
    if (record == g_removeFrom && who == 10)
        record->RemoveObserver(context);
}

}  // namespace

TEST(MicroblogPlatList, BindResultsMoveTheStateAndReachEveryObserverOnce)
{
    struct Case
    {
        MicroblogBindState before;
        qint32 code;
        MicroblogBindState after;
        bool bound;
        QString account;
        bool changed;
    };
    const Case cases[] = {
        {kMbBinding, 0, kMbBound, true, "mb-user", true}, {kMbBinding, 402, kMbUnbound, false, "old", false},
        {kMbUnbinding, 0, kMbUnbound, false, "", true},   {kMbUnbinding, -1, kMbBound, true, "old", false},
        {kMbBound, 0, kMbBound, true, "old", false},      {kMbUnbound, 0, kMbUnbound, false, "old", false},
    };
    for (const Case& c : cases) {
        ThirdMicroblogStatus status = Status("SINA_WEIBO", c.before == kMbUnbinding || c.before == kMbBound);
        status.mbaccount = QStringLiteral("old");
        ThirdMicroblogInfo record(status);
        if (c.before == kMbUnbound)
            record.bindinged = false;
        record.SetBindState(c.before);
        // Contexts in an array: ascending addresses are ascending order.
        int contexts[3] = {10, 20, 30};
        for (int& context : contexts)
            ASSERT_TRUE(record.AddObserver(&context, &Observe));
        EXPECT_FALSE(record.AddObserver(nullptr, &Observe));
        EXPECT_FALSE(record.AddObserver(&contexts[0], nullptr));
        g_calls.clear();
        g_removeFrom = &record;
        const bool unbind = c.before == kMbUnbinding;
        record.ApplyBindResult(c.code, QStringLiteral("wb-1"),
                               unbind ? QString() : QStringLiteral("mb-user"));
        EXPECT_EQ(record.GetBindState(), c.after) << c.before << " " << c.code;
        EXPECT_EQ(record.IsBind(), c.bound) << c.before << " " << c.code;
        EXPECT_EQ(record.mbaccount, c.account) << c.before << " " << c.code;
        ASSERT_EQ(g_calls.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_calls[i].who, (i + 1) * 10);
            EXPECT_EQ(g_calls[i].changed, c.changed);
        }
        // The one that removed itself is not called again.
        EXPECT_EQ(record.ObserverCount(), 2);
    }
}
