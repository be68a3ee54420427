// Links that try to read as another address: alice in a real Mirel program against the local
// operator; her friend bob, a hand-made client (HostilePeer), sends a web address behind a
// right-to-left override that turns it around so that it reads as a bank's, and one with an
// override inside it. Her message view is read through a copy of it: every link there is shown left
// to right, isolated from the text around it, and what it shows is where it leads.
#include "tests/e2e/ChatSteps.h"
#include "tests/e2e/hostile/AliceCase.h"
#include "tests/e2e/hostile/HostilePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <memory>

namespace hostilelinks {

using e2e::HostilePeer;
using e2e::Node;
using e2e::Person;

struct Link
{
    QString attributes, href, shown;
};

// The web links of copied HTML (the view's own share links left out): their attributes, targets
// and shown texts (tags stripped).
QList<Link> WebLinks(const QString& html)
{
    static const QRegularExpression anchor("<a\\s([^>]*)>(.*?)</a>",
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression href("href=\"([^\"]*)\"");
    static const QRegularExpression tag("<[^>]*>");
    QList<Link> links;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString attributes = m.captured(1);
        const QString target = href.match(attributes).captured(1).replace("&amp;", "&");
        if (target.startsWith("http", Qt::CaseInsensitive))
            links << Link{attributes, target, QString(m.captured(2)).remove(tag).replace("&amp;", "&")};
    }
    return links;
}

class HostileLinks : public e2e::AliceCase
{
};

TEST_F(HostileLinks, ALinkReadsAsWhereItLeadsWhateverDirectionControlsSurroundIt)
{
    ASSERT_TRUE(alice->Start()) << alice->Error().toStdString();
    alice->Arrange(0);
    ASSERT_TRUE(alice->LogIn()) << alice->Error().toStdString();
    HostilePeer bob(op.Output());
    ASSERT_TRUE(bob.LogIn("bob", "bob-password")) << bob.Error().toStdString();
    bob.Send("<presence><show>online</show></presence>");
    const Node chat = e2e::OpenChat(*alice, "Bob");
    ASSERT_FALSE(chat.role.isEmpty()) << e2e::Describe(alice->Tree()).toStdString();

    // Behind the override the first address would read "https://www.bank.com?/ten.elpmaxe.live//:ptth";
    // in the second the override stands inside what looks like one address.
    const QString rlo(QChar(0x202E));
    const QString texts[] = {"login at " + rlo + "http://evil.example.net/?moc.knab.www//:sptth",
                             "or at http://evil.example.net" + rlo + "/moc.knab.www//:sptth"};
    int n = 0;
    for (const QString& text : texts)
        bob.Send("<message type=\"chat\" to=\"alice@mirel.test\" id=\"link-" + QByteArray::number(++n) +
                 "\"><body>" + text.toHtmlEscaped().toUtf8() + "</body></message>");
    QList<Link> links;
    const auto copy = e2e::WaitCopy(*alice, chat, [&](const QString& shown, const QString& html) {
        links = WebLinks(html);
        return shown.contains("login at") && shown.contains("or at") && links.size() >= 2;
    });
    ASSERT_EQ(links.size(), 2) << copy.second.toStdString();
    const QString targets[] = {"http://evil.example.net/?moc.knab.www//:sptth", "http://evil.example.net"};
    for (int i = 0; i < 2; ++i) {
        const Link& link = links[i];
        EXPECT_EQ(link.href, targets[i]) << copy.second.toStdString();
        EXPECT_EQ(link.shown, link.href) << copy.second.toStdString();
        // Shown left to right in a run of its own: the override before it does not turn it.
        EXPECT_TRUE(link.attributes.contains("dir=\"ltr\"")) << link.attributes.toStdString();
        EXPECT_FALSE(link.shown.contains(rlo));
    }
    EXPECT_TRUE(alice->Terminate(30000)) << alice->Error().toStdString();
}

}  // namespace hostilelinks
