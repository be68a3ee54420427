// JID parsing and normalisation: one table of inputs with the text each gives (empty: refused).
#include "components/chatlink/engine/Jid.h"

#include <gtest/gtest.h>

#include <string>

using buzz::Jid;

TEST(Jid, ParseTable)
{
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    struct Case
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"Alice@Mirel.TEST/PcRes", "alice@mirel.test/PcRes"},
        {"mirel.test/a@b", "mirel.test/a@b"},  // "@" after the first "/" belongs to the resource
        {"@mirel.test", "mirel.test"},
        {"a@b@mirel.test", ""},
        {"alice@", ""},
        {"", ""},
        {"a@mirel..test", ""},
        {"a@.mirel.test", ""},
        {"a@mirel.test.", ""},
        {"a@-mirel.test", ""},
        {"a@mirel-.test", ""},
        {"a@mi_rel.test", ""},
        {"a@" + label64 + ".test", ""},
        {"a@" + label63 + ".test", "a@" + label63 + ".test"},
        {std::string("a\x18@mirel.test"), std::string("a\x18@mirel.test")},
        {std::string("a\x17@mirel.test"), ""},
        {"a b@mirel.test", ""},
        {"a:b@mirel.test", ""},
        {"a@mirel.test/tab\there", ""},
        {"a@mirel.test/", "a@mirel.test"},
        {"\xc3\xa9@\xc3\xa9.test", "\xc3\xa9@\xc3\xa9.test"},
        {std::string(1024, 'n') + "@mirel.test", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jid(c.in).Str(), c.out) << c.in;
}

TEST(Jid, PartsBareAndEquality)
{
    const Jid full("Alice@Mirel.Test/Res");
    EXPECT_EQ(full.node(), "alice");
    EXPECT_EQ(full.domain(), "mirel.test");
    EXPECT_EQ(full.resource(), "Res");
    EXPECT_EQ(full.BareJid().Str(), "alice@mirel.test");
    EXPECT_EQ(Jid("ALICE", "MIREL.test", ""), Jid("alice@mirel.test"));
    EXPECT_NE(Jid("a@mirel.test/res"), Jid("a@mirel.test/RES"));
    EXPECT_EQ(Jid(), Jid("bad@"));
    EXPECT_NE(Jid(), Jid("mirel.test"));
    EXPECT_TRUE(Jid("a", "", "r").IsEmpty());
}
