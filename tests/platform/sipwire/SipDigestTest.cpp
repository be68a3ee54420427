// Digest responses against the example of RFC 2617, and Milenage against the first test set of
// 3GPP TS 35.207/35.208.
#include "platform/sipwire/Milenage.h"
#include "platform/sipwire/SipAuth.h"
#include "platform/sipwire/SipStackInternal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Hex(const uint8_t* data, size_t length)
{
    return sipwire_internal::Hex(data, length);
}

}  // namespace

TEST(SipDigest, ResponsesOfRfc2617)
{
    // The worked example of RFC 2617 section 3.5 (qop=auth), and the same without qop (RFC 2069 form).
    EXPECT_EQ(AuthDigestResponse("Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
                                 "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth"),
              "6629fae49393a05397450978507c4ef1");
    EXPECT_EQ(AuthDigestResponse("Mufasa", "testrealm@host.com", "Circle Of Life", "GET", "/dir/index.html",
                                 "dcd98b7102dd2f0e8b11d0f600bfb0c093", "", "", ""),
              "670fd8c2df070c60b045671b8b24ff02");
}

TEST(SipDigest, MilenageTestSetOne)
{
    std::vector<uint8_t> k = Bytes("465b5ce8b199b49faa5f0a2ee238a6bc");
    std::vector<uint8_t> rand = Bytes("23553cbe9637a89d218ae64dae47bf35");
    std::vector<uint8_t> sqn = Bytes("ff9bb4d0b607");
    std::vector<uint8_t> amf = Bytes("b9b9");
    std::vector<uint8_t> op = Bytes("cdc202d5123e20f62b6d676ac72cb318");
    uint8_t opc[16], macA[8], macS[8], res[8], ck[16], ik[16], ak[6], akStar[6];
    sipwire_aka::ComputeOpc(k.data(), op.data(), opc);
    EXPECT_EQ(Hex(opc, 16), "cd63cb71954a9f4e48a5994e37a02baf");
    sipwire_aka::F1(k.data(), opc, rand.data(), sqn.data(), amf.data(), macA, macS);
    EXPECT_EQ(Hex(macA, 8), "4a9ffac354dfafb3");
    EXPECT_EQ(Hex(macS, 8), "01cfaf9ec4e871e9");
    sipwire_aka::F2345(k.data(), opc, rand.data(), res, ck, ik, ak);
    EXPECT_EQ(Hex(res, 8), "a54211d5e3ba50bf");
    EXPECT_EQ(Hex(ck, 16), "b40ba9a3c58b2a05bbf0d987b21bf8cb");
    EXPECT_EQ(Hex(ik, 16), "f769bcd751044604127672711c6d3441");
    EXPECT_EQ(Hex(ak, 6), "aa689c648370");
    sipwire_aka::F5Star(k.data(), opc, rand.data(), akStar);
    EXPECT_EQ(Hex(akStar, 6), "451e8beca43b");
}
