// Byte forms of requests: the 12-byte big-endian header, records with one trailing zero byte, and
// the request buffers the two kinds of service interface queue.
#include "client/core/MsgHeader.h"

#include "client/core/Move2ContactList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The length is passed explicitly because the byte forms hold zero bytes, at which a C-string
// constructor would stop. The result is a copy and does not depend on the source buffer.
QByteArray Bytes(const char* data, int length)
{
    return QByteArray(data, length);
}

// A record whose byte form is 30 bytes: a QString of 13 characters (4-byte length + 26 bytes).
struct ThirtyByteRecord
{
    QString text = QStringLiteral("thirteen char");
};

// The conversion templates can find this operator and the one below only by argument-dependent
// lookup, so both must stay in the same namespace as the record.
QDataStream& operator<<(QDataStream& out, const ThirtyByteRecord& r)
{
    return out << r.text;
}

QDataStream& operator>>(QDataStream& in, ThirtyByteRecord& r)
{
    return in >> r.text;
}

}  // namespace

TEST(MsgHeader, HeaderIsTwelveBigEndianBytes)
{
    MsgHeader h;
    h.msgId = 0x4014;
    h.seqId = 7;
    h.bodyLength = 25;
    char* out = nullptr;
    int len = 0;
    ASSERT_EQ(MsgHeaderToByteStream(h, &out, &len), 0);
    // The caller owns the returned array. Holding it in a unique_ptr to char[] releases it with
    // delete[], also when a later check fails.
    std::unique_ptr<char[]> owned(out);
    // Four bytes per field in the order msgId, seqId, bodyLength: 0x4014 gives 00004014, 7 gives
    // 00000007 and 25 gives 00000019.
    EXPECT_EQ(Bytes(out, len), QByteArray::fromHex("000040140000000700000019"));
    EXPECT_EQ(GetMsgHeaderSize(), 12);

    MsgHeader back;
    ASSERT_EQ(MsgHeaderFromByteStream(out, len, &back), 0);
    EXPECT_EQ(back.msgId, 0x4014u);
    EXPECT_EQ(back.seqId, 7u);
    EXPECT_EQ(back.bodyLength, 25u);
}

TEST(MsgHeader, ShortInputLeavesUnreadFieldsZero)
{
    // The first four bytes make msgId 0x2001. The two bytes left are only half a seqId, so that
    // field must read as 0 and not as 0xffff, and the call still returns 0.
    const QByteArray six = QByteArray::fromHex("00002001ffff");
    MsgHeader h;
    // Every field starts at 99, so a field the call leaves untouched would show up as 99 instead
    // of 0.
    h.msgId = h.seqId = h.bodyLength = 99;
    EXPECT_EQ(MsgHeaderFromByteStream(six.constData(), six.size(), &h), 0);
    EXPECT_EQ(h.msgId, 0x2001u);
    EXPECT_EQ(h.seqId, 0u);
    EXPECT_EQ(h.bodyLength, 0u);
    // Null input of length 0 is accepted as well and clears msgId, which still holds 0x2001 from
    // the call before.
    EXPECT_EQ(MsgHeaderFromByteStream(nullptr, 0, &h), 0);
    EXPECT_EQ(h.msgId, 0u);
}

TEST(ObjectToByteStream, RecordIsFollowedByOneZeroByte)
{
    char* out = nullptr;
    int len = 0;
    ASSERT_EQ(ObjectToByteStream(ThirtyByteRecord(), &out, &len), 0);
    std::unique_ptr<char[]> owned(out);
    // The reported length leaves out the trailing zero byte: the buffer has 31 bytes, which is
    // what makes reading out[30] valid.
    ASSERT_EQ(len, 30);
    EXPECT_EQ(out[30], '\0');
    // 0x1a is 26, the size in bytes of 13 UTF-16 units, and 0074 is the first of them, the letter
    // t.
    EXPECT_EQ(Bytes(out, 6), QByteArray::fromHex("0000001a0074"));

    ThirtyByteRecord back;
    // A new record already holds the expected text, so without this clear the comparison would
    // pass even if nothing were decoded.
    back.text.clear();
    ASSERT_EQ(ObjectFromByteStream(out, len + 1, &back), 0);  // the extra zero byte is ignored
    EXPECT_EQ(back.text, QStringLiteral("thirteen char"));
}

TEST(BuildRequestBuffer, QueuedLengthsOfBothInterfaceKinds)
{
    char* body = nullptr;
    int bodyLen = 0;
    ObjectToByteStream(ThirtyByteRecord(), &body, &bodyLen);
    std::unique_ptr<char[]> ownedBody(body);

    // With a 12-byte header and a 30-byte record, queued is 12 + 30 = 42, or 43 with the zero
    // byte. handedToHandler is what remains once the header is taken off, 30 or 31.
    struct Case
    {
        bool trailingZero;
        int queued;
        int handedToHandler;
    };
    // Authentication and feed-and-settings queues take the zero byte; the others do not.
    for (const Case& c : {Case{true, 43, 31}, Case{false, 42, 30}}) {
        char* req = nullptr;
        int reqLen = 0;
        ASSERT_EQ(BuildRequestBuffer(0x9001, 5, body, bodyLen, c.trailingZero, &req, &reqLen), 0);
        std::unique_ptr<char[]> owned(req);
        EXPECT_EQ(reqLen, c.queued);
        // Index 42 is the byte after header and record. In the second case it lies just past the
        // reported length of 42, so the buffer must hold the zero byte even when reqLen does not
        // count it.
        EXPECT_EQ(req[42], '\0');
        MsgHeader h;
        MsgHeaderFromByteStream(req, reqLen, &h);
        EXPECT_EQ(h.msgId, 0x9001u);
        EXPECT_EQ(h.seqId, 5u);
        // The header gives the record's length alone, 30 in both cases, so it cannot tell a
        // receiver whether a zero byte follows.
        EXPECT_EQ(h.bodyLength, 30u);
        const int rest = reqLen - GetMsgHeaderSize();
        EXPECT_EQ(rest, c.handedToHandler);
        ThirtyByteRecord back;
        back.text.clear();
        ObjectFromByteStream(req + GetMsgHeaderSize(), rest, &back);
        EXPECT_EQ(back.text, QStringLiteral("thirteen char"));
    }
    char* req = nullptr;
    int reqLen = 0;
    // A null body with a positive length and a negative length with a valid body are both refused
    // with -1.
    EXPECT_EQ(BuildRequestBuffer(1, 1, nullptr, 4, false, &req, &reqLen), -1);
    EXPECT_EQ(BuildRequestBuffer(1, 1, body, -1, false, &req, &reqLen), -1);
}

TEST(Move2ContactList, ByteFormHoldsAllFiveFieldsInOrder)
{
    Move2ContactList m;
    m.SrcListID = "a";
    m.DestListID = "b";
    m.FriendIDs << "x";
    char* out = nullptr;
    int len = 0;
    ObjectToByteStream(m, &out, &len);
    std::unique_ptr<char[]> owned(out);
    // u16 30; null Reserved; "a"; "b"; one-element list "x".
    EXPECT_EQ(Bytes(out, len), QByteArray::fromHex("001e"
                                                   "ffffffff"
                                                   "000000020061"
                                                   "000000020062"
                                                   "00000001"
                                                   "000000020078"));
    Move2ContactList back;
    ObjectFromByteStream(out, len + 1, &back);
    EXPECT_EQ(back.TimeOut, 30);
    // Null survives the round trip as null and does not turn into an empty string.
    EXPECT_TRUE(back.Reserved.isNull());
    EXPECT_EQ(back.SrcListID, "a");
    EXPECT_EQ(back.DestListID, "b");
    EXPECT_EQ(back.FriendIDs, QStringList{"x"});
}

TEST(Move2ContactList, JsonFormLeavesOutWhatIsNotSet)
{
    struct Case
    {
        QString src;
        QString dest;
        QStringList ids;
        QString json;
    };
    // Keys come out in alphabetical order and the text ends in a newline. A null string or an
    // empty list drops its key. A null entry beside a real one stays as null in the array, but a
    // list with nothing except a null entry is dropped, and an object without keys becomes the
    // bare word null.
    const Case cases[] = {
        {"s1",
         "d1",
         {"f1", "f2"},
         "{\"DestListID\":\"d1\",\"FriendIDs\":[\"f1\",\"f2\"],\"SrcListID\":\"s1\"}\n"},
        {QString(), "d1", {}, "{\"DestListID\":\"d1\"}\n"},
        {"s1", QString(), {QString(), "f2"}, "{\"FriendIDs\":[null,\"f2\"],\"SrcListID\":\"s1\"}\n"},
        {QString(), QString(), {QString()}, "null\n"},
    };
    for (const Case& c : cases) {
        Move2ContactList m;
        m.SrcListID = c.src;
        m.DestListID = c.dest;
        m.FriendIDs = c.ids;
        // Reserved is set in every case and appears in no expected text, and neither does TimeOut.
        m.Reserved = "not coded";
        EXPECT_EQ(m.coder(), c.json);
    }
}
