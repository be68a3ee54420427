// SHA-256 digests against the FIPS 180-2 vectors and OpenSSL's one-shot digest, a resumed state
// against the whole message, and messages whose length passes 512 MiB and 4 GiB (checked by
// resuming a state at that length, not by hashing it).
#define OPENSSL_SUPPRESS_DEPRECATED
#include "client/core/rcs/RcsSha256.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(RcsSha256, FipsVectorsInUpperCaseHex)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rcs::Sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
    EXPECT_EQ(Rcs::Sha256Hex(std::wstring(L"abc")),
              L"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(RcsSha256, PieceSizesDoNotChangeTheDigest)
{
    std::mt19937 random(7);
    std::vector<uint8_t> data(1000);
    for (auto& b : data)
        b = static_cast<uint8_t>(random());
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        uint8_t whole[32], pieces[32], reference[32];
        Rcs::Sha256(data.data(), length, whole);
        Rcs::RSha256 sha;
        for (size_t i = 0; i < length; i += 7)
            sha.Update(data.data() + i, std::min<size_t>(7, length - i));
        sha.Final(pieces);
        SHA256(data.data(), length, reference);
        EXPECT_EQ(0, memcmp(whole, reference, 32)) << length;
        EXPECT_EQ(0, memcmp(pieces, reference, 32)) << length;
    }
}

// A state saved after whole blocks and resumed gives the digest of the whole message.
TEST(RcsSha256, ResumedStateContinuesTheMessage)
{
    const std::string head(128, 'h');
    const std::string tail = "and the rest";
    SHA256_CTX saved;
    SHA256_Init(&saved);
    SHA256_Update(&saved, head.data(), head.size());
    uint32_t state[8];
    for (int i = 0; i < 8; ++i)
        state[i] = saved.h[i];
    Rcs::RSha256 resumed;
    resumed.Update("discarded by the resume", 23);
    resumed.Resume(state, head.size());
    resumed.Update(tail.data(), tail.size());
    EXPECT_EQ(resumed.BytesHashed(), head.size() + tail.size());
    uint8_t got[32], want[32];
    resumed.Final(got);
    Rcs::Sha256((head + tail).data(), head.size() + tail.size(), want);
    EXPECT_EQ(0, memcmp(got, want, 32));
}

// Continues one chaining state at a large message length in both implementations; the digests
// agree only when the final block encodes the length in 64 bits.
TEST(RcsSha256, LengthsBeyond32BitsOfBits)
{
    const uint32_t state[8] = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210,
                               0x0f1e2d3c, 0x4b5a6978, 0x8796a5b4, 0xc3d2e1f0};
    const std::string tail = "the last bytes of a very long message";
    for (uint64_t hashed :
         {uint64_t(1) << 29, (uint64_t(1) << 32) - 64, uint64_t(1) << 32, (uint64_t(5) << 32) + 128}) {
        Rcs::RSha256 ours;
        ours.Resume(state, hashed);
        ours.Update(tail.data(), tail.size());
        EXPECT_EQ(ours.BytesHashed(), hashed + tail.size());
        uint8_t got[32];
        ours.Final(got);

        SHA256_CTX ref;
        SHA256_Init(&ref);
        for (int i = 0; i < 8; ++i)
            ref.h[i] = state[i];
        const uint64_t bits = hashed * 8;
        ref.Nl = static_cast<SHA_LONG>(bits);
        ref.Nh = static_cast<SHA_LONG>(bits >> 32);
        SHA256_Update(&ref, tail.data(), tail.size());
        uint8_t want[32];
        SHA256_Final(want, &ref);
        EXPECT_EQ(0, memcmp(got, want, 32)) << "after " << hashed << " bytes";
    }
}

}  // namespace
