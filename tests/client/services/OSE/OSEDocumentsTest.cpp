// The request documents the feed-and-settings worker sends and the readers of its answers.
#include "client/core/MsgHeader.h"
#include "client/services/OSE/OSEBlackListRecords.h"
#include "client/services/OSE/OSESettingsRecords.h"
#include "client/services/OSE/OSEWorker.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

namespace {

// The "services" document inside the envelope's CDATA.
std::string ServiceDocument(XmlObj& record)
{
    CXML envelope(record.coder().toUtf8().constData());
    std::string inner;
    // A failed lookup is only recorded, because gtest's ASSERT macros need a function that returns
    // void. The caller still gets a string, and its own path lookups then report the miss.
    EXPECT_TRUE(envelope.GetDataByPath("/root/xmlServiceInfo", inner));
    return inner;
}

// The rows share the same field values, so a difference between the documents can come only from
// the action. Action 4 joins the two times into 08:00-12:00 and adds status=enabled, while 5
// leaves the times out and sends status=disabled as the only child.
TEST(OSEDocuments, DoNotDisturbRequestsFollowTheirAction)
{
    struct Case
    {
        qint32 action;
        const char* word;
        // False also means that a set ruleId is left out: the loop fills in r7 for add and query
        // too.
        bool hasId;
        const char* children;  // the property's children, joined
    } cases[] = {
        {1, "add", false, "rule_type=rejectall;effectivemode=1;timeslots=08:00-12:00;filteraction=2;"},
        {3, "query", false, ""},
        {4, "modify", true, "effectivemode=1;timeslots=08:00-12:00;filteraction=2;status=enabled;"},
        {5, "modify", true, "status=disabled;"},
        {6, "modify", true, "status=enabled;"},
    };
    for (const Case& c : cases) {
        ShortMessageDND request;
        request.operation = c.action;
        request.beginTime = QStringLiteral("08:00");
        request.endTime = QStringLiteral("12:00");
        request.ruleId = QStringLiteral("r7");
        // The angle brackets make the name a check on escaping: written raw, they would start a
        // tag instead of reading back as part of the name.
        request.userName = QStringLiteral("sys<1>");
        CXML envelope(request.coder().toUtf8().constData());
        std::string user;
        ASSERT_TRUE(envelope.GetDataByPath("/root/strSCCUserName", user));
        EXPECT_EQ(user, "sys<1>");
        const std::string inner = ServiceDocument(request);
        // With a start position of 0, rfind can match only at the very beginning, so this asks for
        // a prefix; a declaration found further on would give npos.
        EXPECT_EQ(inner.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n", 0), 0u) << inner;
        CXML xml(inner.c_str());
        std::string word;
        ASSERT_TRUE(xml.GetDataByPath("/services/serviceItem/action", word));
        EXPECT_EQ(word, c.word);
        ASSERT_TRUE(xml.FindByPath("/services/serviceItem/property"));
        EXPECT_EQ(xml.GetAttrib("name"), "filter_rule");
        EXPECT_EQ(xml.FindAttrib("id") != 0, c.hasId) << c.action;
        std::string children;
        while (xml.FindChildElem()) {
            // The name runs from index 1 up to the first closing bracket: for a status child that
            // bracket is at index 7, and substr(1, 6) gives status. An attribute on the child
            // would end up in the name and break the comparison.
            const std::string markup = xml.GetChildSubDoc();
            children += markup.substr(1, markup.find('>') - 1) + "=" + xml.GetChildData() + ";";
        }
        EXPECT_EQ(children, c.children) << c.action;
    }
}

// Both documents have a property element; the change puts the number inside it, the query leaves
// it empty and says by the name policies what it asks for.
TEST(OSEDocuments, PolicyRequestsCarryTheirValueOnlyWhenChanging)
{
    for (qint32 policy : {5, 3}) {
        MODIFY_MSG_POLICY change;
        change.policy = policy;
        CXML xml(ServiceDocument(change).c_str());
        std::string service, action, value;
        ASSERT_TRUE(xml.GetDataByPath("/services/serviceItem/svcId", service));
        ASSERT_TRUE(xml.GetDataByPath("/services/serviceItem/action", action));
        ASSERT_TRUE(xml.GetDataByPath("/services/serviceItem/property/pc_receiving_policy", value));
        EXPECT_EQ(service, "100005");
        EXPECT_EQ(action, "modify");
        EXPECT_EQ(value, std::to_string(policy));
    }
    QUERY_MSG_POLICY query;
    CXML xml(ServiceDocument(query).c_str());
    ASSERT_TRUE(xml.FindByPath("/services/serviceItem/property"));
    EXPECT_EQ(xml.GetAttrib("name"), "policies");
    EXPECT_FALSE(xml.FindChildElem());
}

// An answer is a document within a document: retCode sits in the outer one, while the rule or
// policy is text inside retInfo that needs parsing again. That text comes once as CDATA and once
// with escaped brackets.
TEST(OSEDocuments, RuleAnswersReadTheInnerDocument)
{
    const char answer[] =
        "<result><retCode>0</retCode><retInfo><![CDATA[<services><serviceItem><property name=\"filter_rule\" "
        "id=\"r9\"><rule_type>rejectall</rule_type><effectivemode>1</effectivemode><timeslots>00:00-04:00"
        "</timeslots><status>disabled</status><updatetime>t</updatetime><filteraction>2</filteraction>"
        "</property></serviceItem></services>]]></retInfo></result>";
    Msg_CAB2APP_ShortMessageDNDRst set;
    EXPECT_TRUE(set.parser(answer));
    EXPECT_EQ(set.retCode, QStringLiteral("0"));
    EXPECT_EQ(set.ruleId, QStringLiteral("r9"));
    Msg_SMSDND_FilterRule rule;
    EXPECT_TRUE(rule.parser(answer));
    EXPECT_EQ(rule.timeSlots, QStringLiteral("00:00-04:00"));
    EXPECT_EQ(rule.status, QStringLiteral("disabled"));
    EXPECT_EQ(rule.filterAction, QStringLiteral("2"));
    // An empty set answer is marked and leaves no code.
    Msg_CAB2APP_ShortMessageDNDRst empty;
    // The mark goes into retDesc, so code that compares only retCode with 0 sees an empty string
    // and no success.
    EXPECT_FALSE(empty.parser(""));
    EXPECT_EQ(empty.retDesc, QStringLiteral("-1"));
    EXPECT_TRUE(empty.retCode.isEmpty());

    QUERY_MSG_POLICY_RES policy;
    EXPECT_TRUE(
        policy.parser("<result><retCode>0</retCode><retInfo>&lt;services&gt;&lt;serviceItem&gt;&lt;property "
                      "name=\"policies\"&gt;&lt;pc_receiving_policy&gt;5&lt;/pc_receiving_policy&gt;&lt;/"
                      "property&gt;&lt;/serviceItem&gt;&lt;/services&gt;</retInfo></result>"));
    EXPECT_EQ(policy.policy, 5);
}

// Fields left alone are not written: with acceptStrangerIM as the only setting given a value,
// exactly one setting element may appear.
TEST(OSEDocuments, CommonConfigDocuments)
{
    OSE_CommonConfig config;
    config.account = QStringLiteral("alice");
    config.acceptStrangerIM = 1;
    CXML xml(config.coder().toUtf8().constData());
    ASSERT_TRUE(xml.FindByPath("/CommonSetting"));
    xml.IntoElem();
    int settings = 0;
    while (xml.FindElem("setting")) {
        ++settings;
        EXPECT_EQ(xml.GetSubDoc(),
                  "<setting>\r\n<name>acceptStrangerIM</name>\r\n<value>1</value>\r\n</setting>");
    }
    EXPECT_EQ(settings, 1);
    // A query of an empty account still names the three settings.
    CXML query(MakeQueryCommonConfigXml(QString()).toUtf8().constData());
    ASSERT_TRUE(query.FindByPath("/QueryCommonSetting/account"));
    // The lookup above moved the position to the account element; the next one has to begin at the
    // top again.
    query.ResetPos();
    ASSERT_TRUE(query.FindByPath("/QueryCommonSetting"));
    query.IntoElem();
    std::string names;
    while (query.FindElem("name"))
        names += query.GetData() + ",";
    EXPECT_EQ(names, "rejectFeed,acceptStrangerIM,autoConfirm,");
}

// The spellings Result, ResultCode and ResultDesc are lowered at the first letter, while
// RESULTCODE stays as it came. Without a result element the answer is replaced by an opening tag
// that carries the HTTP status, so an error element with status 200 becomes code 200 and cannot
// read as success.
TEST(OSEDocuments, DeliveryAnswerPart)
{
    struct Case
    {
        const char* answer;
        int status;
        const char* part;
    } cases[] = {
        {"", 404, "<result resultCode=\"404\">"},
        {"<Result ResultCode=\"0\" ResultDesc=\"ok\"/>", 200, "<result resultCode=\"0\" resultDesc=\"ok\"/>"},
        {"<error/>", 200, "<result resultCode=\"200\">"},
        {"<result RESULTCODE=\"3\"/>", 200, "<result RESULTCODE=\"3\"/>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSEWorker::AnswerPart(QString::fromUtf8(c.answer), c.status), QString::fromUtf8(c.part))
            << c.answer;
    // The status tag reads as a failure code of its own.
    OSE_SetCommonConfigResult result;
    // The substituted tag has no closing tag, so the reader has to get the code from the opening
    // tag alone.
    EXPECT_TRUE(result.parser(OSEWorker::AnswerPart(QString(), 404).toUtf8().constData()));
    EXPECT_EQ(result.resultCode, 404);
}

TEST(OSEDocuments, BlackListDocumentsAndAnswers)
{
    eLum::ReqSetBlackdata add;
    add.userID = QStringLiteral("sys1");
    // Only the name is given. The nameType 2, nameFlag 4 and oprType 1 in the expected text are
    // the records' defaults.
    BlackListItem bob;
    bob.name = QStringLiteral("bob");
    add.blackList.append(bob);
    EXPECT_EQ(eLum::MakeSetBlackListXml(add),
              QStringLiteral(
                  "<?xml version='1.0' encoding='UTF-8'?><root>\r\n<userID>sys1</userID>\r\n<oprType>1"
                  "</oprType>\r\n<blackList>\r\n<BlackList>\r\n<name>bob</name>\r\n<nameType>2</nameType>\r\n"
                  "<nameFlag>4</nameFlag>\r\n</BlackList>\r\n</blackList>\r\n</root>\r\n"));
    eLum::ReqSetBlackdata none;
    none.oprType = 3;
    // With no entries the list element itself is left out, not written empty.
    EXPECT_FALSE(eLum::MakeSetBlackListXml(none).contains(QStringLiteral("blackList")));
    EXPECT_TRUE(eLum::MakeSetBlackListXml(none).contains(QStringLiteral("<oprType>3</oprType>")));
    eLum::ReqGetBlackList get;
    get.userID = QStringLiteral("sys1");
    EXPECT_EQ(
        eLum::MakeGetBlackListXml(get),
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?><root>\r\n<userID>sys1</userID>\r\n<startNum>-1"
                       "</startNum>\r\n<endNum>0</endNum>\r\n</root>\r\n"));

    // Only entries with the ns2 prefix count: of the four names a, x, b and c, the unprefixed x is
    // skipped, which leaves three and puts b at index 1. The retCode behind the list must still be
    // found.
    eLum::RespGetBlackList list;
    eLum::ReadGetBlackListAnswer(
        "<result><blackList><ns2:BlackList><name>a</name></ns2:BlackList><BlackList><name>x"
        "</name></BlackList><ns2:BlackList><name>b</name><userID>u</userID></ns2:BlackList>"
        "<ns2:BlackList><name>c</name></ns2:BlackList></blackList><retCode>0</retCode>"
        "</result>",
        list);
    ASSERT_EQ(list.blackList.size(), 3);
    EXPECT_EQ(list.blackList[1].name, QStringLiteral("b"));
    EXPECT_EQ(list.blackList[1].userID, QStringLiteral("u"));
    EXPECT_EQ(list.retCode, QStringLiteral("0"));

    // Records survive their byte form, the requested names and the caller's flag included.
    add.flag = true;
    char* bytes = nullptr;
    int length = 0;
    // Hands back an array that the caller owns and frees with delete[]. The fields are compared
    // after that, so the record read back must hold its own data.
    ObjectToByteStream(add, &bytes, &length);
    eLum::ReqSetBlackdata back;
    ObjectFromByteStream(bytes, length, &back);
    delete[] bytes;
    EXPECT_EQ(back.userID, add.userID);
    EXPECT_TRUE(back.flag);
    ASSERT_EQ(back.blackList.size(), 1);
    EXPECT_EQ(back.blackList[0].name, QStringLiteral("bob"));
}

}  // namespace

namespace {

// The delivery document as the worker builds it holds the request with its declaration; the
// settings read both parts of it back.
TEST(OSEDocuments, DeliveryDocumentReadsBack)
{
    OSE_CommonConfig config;
    config.account = QStringLiteral("alice");
    config.autoConfirm = 1;
    const QString delivery = OSEWorker::DeliveryDocument(
        config.coder(),
        OSEWorker::AnswerPart(QStringLiteral("<result resultCode=\"0\" resultDesc=\"ok\"/>"), 200));
    CXML doc(delivery.toUtf8().constData());
    ASSERT_TRUE(doc.FindByPath("/OSERespones/result")) << delivery.toStdString();
    OSE_SetCommonConfigResult result;
    ASSERT_TRUE(result.parser(doc.GetSubDoc().c_str()));
    EXPECT_EQ(result.resultCode, 0);
    doc.ResetPos();
    ASSERT_TRUE(doc.FindByPath("/OSERequest/CommonSetting")) << delivery.toStdString();
    OSE_CommonConfig back;
    ASSERT_TRUE(back.parser(doc.GetSubDoc().c_str())) << doc.GetSubDoc();
    EXPECT_EQ(back.account, QStringLiteral("alice"));
    EXPECT_EQ(back.autoConfirm, 1);
}

}  // namespace

namespace {

// The records' byte forms keep the order their readers on the other side of the queue expect,
// which is not always the order of the fields.
TEST(OSEDocuments, RecordsTravelInTheirStreamOrder)
{
    // The text fields get different values, so two fields swapped in the stream show up in the
    // comparison.
    ShortMessageDND rule;
    rule.spare = QStringLiteral("url");
    rule.operation = 4;
    rule.beginTime = QStringLiteral("b");
    rule.endTime = QStringLiteral("e");
    rule.ruleId = QStringLiteral("r");
    rule.userName = QStringLiteral("u");
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << rule;
    }
    QDataStream in(bytes);
    // QDataStream writes no type marks, so these widths must match the writer's: a 16-bit number,
    // then a 32-bit one. A wrong width would shift what follows. The 30 expected below is the
    // record's default, as nothing sets it here.
    quint16 timeout = 0;
    quint32 action = 0;
    QString url, begin, ruleId, end, user;
    in >> timeout >> url >> action >> begin >> ruleId >> end >> user;
    EXPECT_EQ(timeout, 30);
    EXPECT_EQ(action, 4u);
    // The rule id travels between the begin and the end time, and nothing may follow the user
    // name.
    EXPECT_EQ(QStringList({url, begin, ruleId, end, user}), QStringList({"url", "b", "r", "e", "u"}));
    EXPECT_TRUE(in.atEnd());

    QUERY_MSG_POLICY_RES policy;
    policy.policy = 5;
    policy.retCode = QStringLiteral("0");
    QByteArray policyBytes;
    {
        QDataStream out(&policyBytes, QIODevice::WriteOnly);
        out << policy;
    }
    QDataStream policyIn(policyBytes);
    // The answer's stream starts with the request it belongs to, so that is read off before the
    // value and the code.
    QUERY_MSG_POLICY request;
    qint32 value = 0;
    QString code;
    policyIn >> request >> value >> code;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(code, QStringLiteral("0"));

    eLum::RespSetBlackdata changed;
    changed.oprType = 3;
    changed.flag = true;
    changed.retCode = QStringLiteral("0");
    BlackListItem item;
    item.name = QStringLiteral("bob");
    item.userID = QStringLiteral("sys-bob");
    changed.entries.append(item);
    QByteArray changedBytes;
    {
        QDataStream out(&changedBytes, QIODevice::WriteOnly);
        out << changed;
    }
    QDataStream changedIn(changedBytes);
    qint32 opr = 0;
    // The entries are taken apart by hand: a 32-bit count, then four texts for the single entry,
    // then the flag after the list. More entries would need a loop before the flag.
    quint32 count = 0;
    QString retCode, retDesc, name, itemCode, itemDesc, userId;
    bool flag = false;
    changedIn >> opr >> retCode >> retDesc >> count >> name >> itemCode >> itemDesc >> userId >> flag;
    EXPECT_EQ(opr, 3);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(name, QStringLiteral("bob"));
    EXPECT_EQ(userId, QStringLiteral("sys-bob"));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(changedIn.atEnd());
}

}  // namespace
