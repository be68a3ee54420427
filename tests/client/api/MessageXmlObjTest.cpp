// The file-transfer, mail-notice and log-path records: each one written and read back, the reading
// rules that chatlink's documents meet (children looked for in order, "to" never sent with an
// offer, the close reason under its own names), and the mail notice's field splitter.
#include "client/api/MessageXmlObj.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

template <typename Record>
Record RoundTrip(const Record& written)
{
    Record copy = written;
    CXML document;
    EXPECT_TRUE(copy.coder(&document));
    CXML reread(document.GetDoc().c_str());
    Record read;
    EXPECT_TRUE(read.parser(&reread)) << document.GetDoc();
    return read;
}

TEST(MessageXmlObj, EveryRecordReadsBackWhatItWrote)
{
    const QString path = QStringLiteral("/home/用户/文件 1.txt");
    MessageSendFile send;
    send.m_strFrom = "a@x";
    send.m_strTo = "b@x";
    send.m_strFile = path;
    const MessageSendFile s = RoundTrip(send);
    EXPECT_EQ(s.m_strFrom, "a@x");
    EXPECT_EQ(s.m_strTo, "b@x");
    EXPECT_EQ(s.m_strFile, path);

    MessageSendFileResult result;
    result.m_strRet = "0";
    result.m_strSessionId = "7";
    result.m_strFileSize = "100";
    const MessageSendFileResult r = RoundTrip(result);
    EXPECT_EQ(r.m_strRet + r.m_strSessionId + r.m_strFileSize, "07100");

    MessageAcceptFileTrans accept;
    accept.m_strSessionId = "7";
    accept.m_strFileName = path;
    accept.m_strOffset = "10";
    const MessageAcceptFileTrans a = RoundTrip(accept);
    EXPECT_EQ(a.m_strSessionId + a.m_strFileName + a.m_strOffset, "7" + path + "10");

    MessageRejectFileTrans reject;
    reject.m_strSessionId = "8";
    EXPECT_EQ(RoundTrip(reject).m_strSessionId, "8");
    MessageCancelFileTrans cancel;
    cancel.m_strSessionId = "9";
    EXPECT_EQ(RoundTrip(cancel).m_strSessionId, "9");
    MessageFileRequestOutParam out;
    out.m_strRet = "1203";
    EXPECT_EQ(RoundTrip(out).m_strRet, "1203");

    MessageFileInvite invite;
    invite.m_strFrom = "a@x";
    invite.m_strTo = "b@x";
    invite.m_strSessionId = "5";
    invite.m_strFileName = QStringLiteral("报告.pdf");
    invite.m_strFileSize = "2048";
    invite.m_strFileDate = "20261217";
    invite.m_strFileHash = "";
    const MessageFileInvite i = RoundTrip(invite);
    EXPECT_EQ(i.m_strFrom + "|" + i.m_strTo + "|" + i.m_strSessionId, "a@x|b@x|5");
    EXPECT_EQ(i.m_strFileName, QStringLiteral("报告.pdf"));
    EXPECT_EQ(i.m_strFileSize + i.m_strFileDate + i.m_strFileHash, "204820261217");
    // The sender's name comes in plain: an override and a zero-width space go, a C1 control and
    // a line separator become blanks.
    invite.m_strFileName = QStringLiteral("a\u202Etxt.exe\u200B\u0085b\u2028c.txt");
    EXPECT_EQ(RoundTrip(invite).m_strFileName, QStringLiteral("atxt.exe b c.txt"));

    MessageFileAcceptedNotify accepted;
    accepted.m_strSessionId = "5";
    accepted.m_strOffset = "0";
    EXPECT_EQ(RoundTrip(accepted).m_strOffset, "0");
    MessageFileState state;
    state.m_strSessionId = "5";
    state.m_strBytes = "1400";
    EXPECT_EQ(RoundTrip(state).m_strBytes, "1400");
    MessageCloseFileTransNotify close;
    close.m_strSessionId = "5";
    close.m_strStatusCode = "1205";
    close.m_strReason = "cancel";
    const MessageCloseFileTransNotify c = RoundTrip(close);
    EXPECT_EQ(c.m_strStatusCode + c.m_strReason, "1205cancel");

    MessageNtfEMail mail;
    mail.m_strFrom = "mail@x";
    mail.m_strTo = "b@x";
    mail.m_strId = "e1";
    mail.m_strBody = QStringLiteral("a,来自,c");
    const MessageNtfEMail m = RoundTrip(mail);
    EXPECT_EQ(m.m_strFrom + m.m_strTo + m.m_strId, "mail@xb@xe1");
    EXPECT_EQ(m.m_strBody, QStringLiteral("a,来自,c"));

    StruSetXmppLog log;
    log.m_strLogPath = QStringLiteral("/tmp/日志/");
    EXPECT_EQ(RoundTrip(log).m_strLogPath, QStringLiteral("/tmp/日志/"));
    StruSetXmppLogOut logOut;
    logOut.m_strRet = "0";
    EXPECT_EQ(RoundTrip(logOut).m_strRet, "0");

    // Empty members are written as empty elements.
    CXML empty;
    MessageRejectFileTrans blank;
    ASSERT_TRUE(blank.coder(&empty));
    EXPECT_NE(empty.GetDoc().find("<id/>"), std::string::npos) << empty.GetDoc();
}

TEST(MessageXmlObj, ReadsChatlinkDocumentsAsTheyCome)
{
    // An offer never names the receiver.
    CXML offer(
        "<im><from>a@x/pc</from><id>3</id><file name=\"n.txt\" size=\"9\" date=\"d\" hash=\"\"/></im>");
    MessageFileInvite invite;
    ASSERT_TRUE(invite.parser(&offer));
    EXPECT_TRUE(invite.m_strTo.isEmpty());
    EXPECT_EQ(invite.m_strSessionId, "3");
    EXPECT_EQ(invite.m_strFileName, "n.txt");

    // The close reason is read under status-code and reason only.
    CXML closed(
        "<im><id>3</id><status-code>1206</status-code><error-code>1</error-code><reason>refused</reason>"
        "<error-reason>x</error-reason></im>");
    MessageCloseFileTransNotify close;
    ASSERT_TRUE(close.parser(&closed));
    EXPECT_EQ(close.m_strStatusCode, "1206");
    EXPECT_EQ(close.m_strReason, "refused");

    // Children are looked for in order: one before the last found is not seen.
    CXML swapped("<im><offset>5</offset><id>3</id></im>");
    MessageFileAcceptedNotify accepted;
    ASSERT_TRUE(accepted.parser(&swapped));
    EXPECT_EQ(accepted.m_strSessionId, "3");
    EXPECT_TRUE(accepted.m_strOffset.isEmpty());

    CXML noBody("<im><from>f</from><to>t</to><id>i</id></im>");
    MessageNtfEMail mail;
    ASSERT_TRUE(mail.parser(&noBody));
    EXPECT_EQ(mail.m_strFrom + mail.m_strTo + mail.m_strId, "fti");
    EXPECT_TRUE(mail.m_strBody.isEmpty());

    CXML wrongRoot("<xmpp><ret>0</ret></xmpp>");
    MessageSendFileResult result;
    EXPECT_FALSE(result.parser(&wrongRoot));
    EXPECT_FALSE(result.parser(static_cast<CXML*>(nullptr)));
    StruSetXmppLogOut logOut;
    EXPECT_TRUE(logOut.parser(&wrongRoot));
    EXPECT_EQ(logOut.m_strRet, "0");

    MessageXmlObj base;
    EXPECT_FALSE(base.parser(static_cast<const char*>("<im/>")));
    EXPECT_TRUE(base.parser(&wrongRoot));
    EXPECT_TRUE(base.buildStr().empty());
}

TEST(MailNoticeBody, SplitsSevenFields)
{
    struct Case
    {
        QString body;
        bool ok;
        QStringList fields;
    } cases[] = {
        {"f0,f1,f2,f3,f4,f5,f6", true, {"f0", "f1", "f2", "f3", "f4", "f5", "f6"}},
        {"f0,f1,f2,f3,f4,f5,f6,f7", true, {"f0", "f1", "f2", "f3", "f4", "f5", "f6"}},
        {"a\\,b,c,d", true, {"a\\,b", "c", "d", "", "", "", ""}},
        {"a,\\,b,c\\,d", true, {"a", "\\,b", "c\\,d", "", "", "", ""}},
        {"a,,b", true, {"a", "", "b", "", "", "", ""}},
        {",a,b", false, {}},
        {"abc", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        MailNoticeInfo info;
        EXPECT_EQ(ParseMailNoticeBody(info, c.body), c.ok) << c.body.toStdString();
        if (!c.ok)
            continue;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(info.m_fields[i], c.fields[i]) << c.body.toStdString() << " field " << i;
    }
    QString rest = QStringLiteral(",x");
    EXPECT_EQ(NextMailField(rest), "");
    EXPECT_EQ(rest, "x");
}

}  // namespace
