// Names a peer gives for files below the program's folders: what stays inside and what is refused.
#include "client/core/PeerPathNames.h"

#include <gtest/gtest.h>

TEST(PeerPathNames, NamesThatStayInsideTheirFolder)
{
    // A part of exactly kMaxPeerNamePart characters passes and one more character fails, so the
    // limit is inclusive.
    const QString part(kMaxPeerNamePart, QLatin1Char('a'));
    const struct
    {
        QString name;
        // The part count handed to the check along with the name: set1/wave.png passes with 2 and
        // fails with 1. The long climbing path has 8 parts and is given 9, so its dot parts, not
        // its length, get it refused.
        int parts;
        // Two dots inside a part are fine, as in x..y.png. Empty parts, parts starting with a dot,
        // backslashes, colons, control characters, U+202E and U+2028 are not.
        bool safe;
    } cases[] = {
        {QStringLiteral("set1/wave.png"), 2, true},
        {QStringLiteral("报告 1.doc"), 1, true},
        {QStringLiteral("x..y.png"), 1, true},
        {part, 1, true},
        {part + QLatin1Char('a'), 1, false},
        {QStringLiteral("a/b/c.png"), 2, false},
        {QStringLiteral("set1/wave.png"), 1, false},
        {QString(), 1, false},
        {QStringLiteral("../../../../usr/share/pixmaps/logo.png"), 9, false},
        {QStringLiteral("set/../../x.png"), 3, false},
        {QStringLiteral("/dev/zero"), 2, false},
        {QStringLiteral("set//x.png"), 3, false},
        {QStringLiteral("set/.hidden"), 2, false},
        {QStringLiteral("..\\..\\x.png"), 1, false},
        {QStringLiteral("C:x.png"), 1, false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 1, false},
        {QStringLiteral("a\nb"), 1, false},
        {QStringLiteral("gnp.") + QChar(0x202E) + QStringLiteral("exe"), 1, false},
        {QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"), 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafePeerPathName(c.name, c.parts), c.safe) << c.name.toStdString() << " / " << c.parts;
}
