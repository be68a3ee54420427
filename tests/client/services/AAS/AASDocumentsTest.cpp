// The request documents byte for byte, the password digest and the protected answer against an
// independent implementation (the operator's, over OpenSSL), and the answer parsers' rules.
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASLogoutInfo.h"
#include "client/services/AAS/AASRefreshInfo.h"
#include "client/services/AAS/GraphicVerifyCode.h"
#include "client/services/AAS/Msg_AAS2APP_Login.h"
#include "client/services/AAS/ProxyTestInfo.h"
#include "client/services/AAS/struGetUnReadEmail.h"

#include "client/core/MsgHeader.h"
#include "operator/auth/AuthServer.h"
#include "operator/auth/MailSoapService.h"
#include "tests/client/core/ConfigFixture.h"

#include <QtCore/QCryptographicHash>

using mirelpeers::AuthServer;

namespace {

QByteArray Sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper();
}

class AASDocuments : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        // The request address is that of the route to the authentication server's host.
        WriteConfig("[AASUrl]\nAASUrl=http://127.0.0.1:44010\n");
    }

    static AASLoginInfo Login(const QString& vcStr)
    {
        AASLoginInfo info;
        info.user = QStringLiteral("+8613800000001");
        info.random = QStringLiteral("abcDEF0123");
        info.password = QStringLiteral("secret");
        info.version = QStringLiteral("1.2.3");
        info.usertype = 10;
        info.vcStr = vcStr;
        return info;
    }
};

TEST_F(AASDocuments, LoginRequestIsByteExact)
{
    const QString secinfo = QString::fromLatin1(Sha("+8613800000001" + Sha("secret") + "abcDEF0123"));
    EXPECT_EQ(MakeAASSecInfo("+8613800000001", "secret", "abcDEF0123"), secinfo);
    const QString head =
        QStringLiteral(
            "<root>\r\n<user>+8613800000001</user>\r\n<random>abcDEF0123</random>\r\n<secinfo>%1</"
            "secinfo>\r\n"
            "<version>1.2.3</version>\r\n<clienttype>1</clienttype>\r\n<pintype>0</pintype>\r\n"
            "<usertype>10</usertype>\r\n<devtype>10000</devtype>\r\n<requestip>127.0.0.1</requestip>\r\n")
            .arg(secinfo);
    struct Case
    {
        QString vcStr;
        QString tail;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral(""), QStringLiteral("<vcStr/>\r\n")},
        {QStringLiteral("a<b&c"), QStringLiteral("<vcStr><![CDATA[a<b&c]]></vcStr>\r\n")},
    };
    for (const Case& c : cases) {
        AASLoginInfo info = Login(c.vcStr);
        SetLastLoginPassword(QString());
        EXPECT_EQ(info.coder(), head + c.tail + QStringLiteral("</root>\r\n")) << c.vcStr.toStdString();
        EXPECT_EQ(GetLastLoginPassword(), QStringLiteral("secret"));
        EXPECT_FALSE(info.coder().contains(QStringLiteral("secret")));
    }
}

TEST_F(AASDocuments, RefreshLogoutAndPictureRequestsAreByteExact)
{
    AASRefreshInfo refresh;
    refresh.userid = QStringLiteral("800000001");
    refresh.token = QStringLiteral("tok<1>");
    EXPECT_EQ(
        refresh.coder(),
        QStringLiteral("<root>\r\n<token>tok&lt;1&gt;</token>\r\n<userid>800000001</userid>\r\n</root>\r\n"));

    AASLogoutInfo logout;
    logout.msisdn = QStringLiteral("+8613800000001");
    logout.userid = QStringLiteral("800000001");
    logout.token = QStringLiteral("t");
    EXPECT_EQ(
        logout.coder(),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n<msisdn>+8613800000001</msisdn>\r\n"
            "<userid>800000001</userid>\r\n<token>t</token>\r\n</root>\r\n"));

    GraphicVerifyCode picture;
    EXPECT_EQ(picture.coder(), QStringLiteral("<root>\r\n<account/>\r\n</root>\r\n"));
    picture.account = QStringLiteral("alice");
    EXPECT_EQ(picture.coder(), QStringLiteral("<root>\r\n<account>alice</account>\r\n</root>\r\n"));
}

TEST_F(AASDocuments, ProtectedAnswerOpensOnlyWithTheRightPassword)
{
    const QByteArray doc =
        "<root><return>0</return><desc>ok</desc><loginfirsttime>1</loginfirsttime><userid>800000001</userid>"
        "<loginid>L1</loginid><token>T0KEN</token><expiretime>3600x</expiretime><nduid>N</nduid>"
        "<user>alice</user><lang>zh_CN</lang><serverinfo><xmppaddr>127.0.0.1:5222</xmppaddr>"
        "<portalurl></portalurl><emailurl></emailurl><emailpcweburl>http://m</emailpcweburl>"
        "<unknown>x</unknown></serverinfo></root>";
    const QByteArray hex = AuthServer::Protect(doc, QStringLiteral("secret"));
    EXPECT_EQ(DecodeAASAnswer(hex, QStringLiteral("secret")), doc);
    EXPECT_EQ(DecodeAASAnswer(hex.toLower(), QStringLiteral("secret")), doc);

    SetLastLoginPassword(QStringLiteral("secret"));
    Msg_AAS2APP_Login answer;
    ASSERT_TRUE(answer.parser(hex.constData()));
    EXPECT_EQ(answer.ret, 0);
    EXPECT_TRUE(answer.loginfirsttime);
    EXPECT_EQ(answer.userid, QStringLiteral("800000001"));
    EXPECT_EQ(answer.loginid, QStringLiteral("L1"));
    EXPECT_EQ(answer.token, QStringLiteral("T0KEN"));
    EXPECT_EQ(answer.expiretime, 3600);  // leading digits
    EXPECT_EQ(answer.user, QStringLiteral("alice"));
    EXPECT_EQ(answer.lang, QStringLiteral("zh_CN"));
    const QMap<QString, QString> expected = {{QStringLiteral("xmppaddr"), QStringLiteral("127.0.0.1:5222")},
                                             {QStringLiteral("portalurl"), QString()},
                                             {QStringLiteral("emailpcweburl"), QStringLiteral("http://m")}};
    EXPECT_EQ(answer.serverinfo, expected);  // empty emailurl left out, empty portalurl kept

    // An odd last character is dropped.
    Msg_AAS2APP_Login odd;
    EXPECT_TRUE(odd.parser((hex + "F").constData()));
    EXPECT_EQ(odd.token, QStringLiteral("T0KEN"));

    // Another password (a second login coded in between) cannot open it.
    SetLastLoginPassword(QStringLiteral("other"));
    Msg_AAS2APP_Login wrong;
    EXPECT_FALSE(wrong.parser(hex.constData()));
    EXPECT_TRUE(wrong.token.isEmpty());
    EXPECT_EQ(wrong.ret, 500);

    // A document without serverinfo opens with an empty map.
    SetLastLoginPassword(QStringLiteral("secret"));
    Msg_AAS2APP_Login bare;
    EXPECT_TRUE(bare.parser(AuthServer::Protect("<root><return>0</return></root>", "secret").constData()));
    EXPECT_TRUE(bare.serverinfo.isEmpty());
}

TEST_F(AASDocuments, PlainOrBrokenLoginAnswersNeverSucceed)
{
    struct Case
    {
        const char* text;
        qint32 ret;
    } cases[] = {
        {"<root><return>0</return><desc>x</desc></root>", 0},
        {"<root><return>200049432</return></root>", 200049432},
        {"<root><return>12ab</return></root>", 12},
        {"<root><return>1</return>", 500},  // not well-formed
        {"", 500},
        {"zz", 500},  // hex that opens to nothing
    };
    SetLastLoginPassword(QStringLiteral("secret"));
    for (const Case& c : cases) {
        Msg_AAS2APP_Login answer;
        EXPECT_FALSE(answer.parser(c.text)) << c.text;
        EXPECT_EQ(answer.ret, c.ret) << c.text;
    }
    Msg_AAS2APP_Login none;
    EXPECT_FALSE(none.parser(nullptr));
}

TEST_F(AASDocuments, RefreshAnswerReadsWholeNumbersOnly)
{
    struct Case
    {
        const char* text;
        qint32 ret;
        const char* token;
        qint32 expiretime;
    } cases[] = {
        {"<root><return>0</return><token>N</token><expiretime> 700 </expiretime></root>", 0, "N", 700},
        {"<root><return> 0 </return></root>", 0, "", 0},                   // success without a token
        {"<root><return>0x</return><token>N</token></root>", -1, "N", 0},  // not a whole number: a failure
        {"<root><return></return></root>", -1, "", 0},
        {"<root><desc>d</desc></root>", -1, "", 0},
        {"not xml", -1, "", 0},
        {"<root><return>200049999</return><expiretime>5s</expiretime></root>", 200049999, "", 0},
    };
    for (const Case& c : cases) {
        Msg_AAS2APP_Refresh answer;
        EXPECT_TRUE(answer.parser(c.text));
        EXPECT_EQ(answer.ret, c.ret) << c.text;
        EXPECT_EQ(answer.token, QString::fromLatin1(c.token)) << c.text;
        EXPECT_EQ(answer.expiretime, c.expiretime) << c.text;
    }
}

TEST_F(AASDocuments, UnreadMailRequestAndAnswerRules)
{
    struGetUnReadEmail request;
    request.zorvId = QStringLiteral("alice");
    request.token = QStringLiteral("T");
    request.soapAction = struGetUnReadEmail::DefaultSoapAction();
    EXPECT_EQ(QByteArray(mirelpeers::MailSoapService::kNamespace), QByteArray(kMailServiceNamespace));
    EXPECT_EQ(request.coder(),
              QStringLiteral(
                  "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                  "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n<soap:Body>\r\n"
                  "<CheckUserUnreadMailNum xmlns=\"%1\">\r\n<zorvId>alice</zorvId>\r\n<token>T</token>\r\n"
                  "</CheckUserUnreadMailNum>\r\n</soap:Body>\r\n</soap:Envelope>\r\n")
                  .arg(QString::fromLatin1(kMailServiceNamespace)));

    // The byte-stream form puts the token before zorvId.
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(request, &bytes, &length);
    QByteArray stream(bytes, length);
    delete[] bytes;
    EXPECT_LT(stream.indexOf(QByteArray("\0T", 2)), stream.indexOf(QByteArray("\0a\0l", 4)));
    struGetUnReadEmail back;
    ObjectFromByteStream(stream.constData(), stream.size(), &back);
    EXPECT_EQ(back.timeOut, 1000u);
    EXPECT_EQ(back.token, request.token);
    EXPECT_EQ(back.zorvId, request.zorvId);
    EXPECT_EQ(back.soapAction, request.soapAction);

    using mirelpeers::MailSoapService;
    struct Case
    {
        QByteArray text;
        bool result;
        const char* code;
        const char* parameter;
    } cases[] = {
        {MailSoapService::Envelope("0", "ok", "7"), true, "0", "7"},
        {MailSoapService::Envelope("0", "ok", QString()), true, "0", ""},
        {MailSoapService::Envelope("0", "ok", "7").replace("soapenv:", "soap:"), false, "", ""},
        {MailSoapService::Envelope("0", "ok", "7")
             .replace("<Parameters><Parameter>7</Parameter></Parameters>", ""),
         false, "0", ""},
        {"garbage", false, "", ""},
    };
    for (const Case& c : cases) {
        struGetUnReadEmailRes answer;
        EXPECT_EQ(answer.parser(c.text.constData()), c.result) << c.text.constData();
        EXPECT_EQ(answer.code, QString::fromLatin1(c.code)) << c.text.constData();
        EXPECT_EQ(answer.parameter, QString::fromLatin1(c.parameter)) << c.text.constData();
    }
    struGetUnReadEmailRes none;
    EXPECT_FALSE(none.parser(nullptr));
    EXPECT_EQ(none.code, QStringLiteral("-1"));
}

TEST_F(AASDocuments, ProxyTestRecordStreamsInFieldOrder)
{
    ProxyTestInfo info;
    info.server = QStringLiteral("p");
    info.port = 8080;
    info.user = QStringLiteral("u");
    info.password = QStringLiteral("w");
    char* bytes = nullptr;
    int length = 0;
    ObjectToByteStream(info, &bytes, &length);
    const QByteArray stream(bytes, length);
    delete[] bytes;
    // 16-bit time-out, 32-bit mode, "p", 32-bit port, "u", "w".
    const QByteArray expected = QByteArray::fromHex(
        "001e"
        "00000001"
        "00000002"
        "0070"
        "00001f90"
        "00000002"
        "0075"
        "00000002"
        "0077");
    EXPECT_EQ(stream, expected);
    ProxyTestInfo back;
    ObjectFromByteStream(stream.constData(), stream.size(), &back);
    EXPECT_EQ(back.port, 8080u);
    EXPECT_EQ(back.password, QStringLiteral("w"));
}

}  // namespace
