// The component contract: information record bytes, entry table, message maps and subscriptions.
#include "components/CZVSObject.h"
#include "components/ZvsContract.h"
#include "tests/platform/compframe/ScriptHost.h"
#include "xml/CXML.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

template <typename T>
T At(const unsigned char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

TEST(ContractTest, InformationRecordAtItsOffsets)
{
    XSCInformationRecord record;
    std::memset(&record, 0xAB, sizeof(record));
    const ZvsServiceInfo info = {"{283B6F46-DCEE-3f99-E496-8102924B8ADB}", 2011, 9, 16, "VoIP组件"};
    ASSERT_EQ(0, ZvsFillInformation(&record, info));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(0xABABABABu, At<uint32_t>(bytes, 0));  // the host's four bytes stay
    EXPECT_STREQ("{283B6F46-DCEE-3f99-E496-8102924B8ADB}", reinterpret_cast<const char*>(bytes + 4));
    EXPECT_EQ(1, At<int32_t>(bytes, 44));
    EXPECT_EQ(0, At<int16_t>(bytes, 48));
    EXPECT_EQ(1, At<int16_t>(bytes, 50));
    EXPECT_EQ(0, At<int16_t>(bytes, 52));
    EXPECT_EQ(0, At<int16_t>(bytes, 54));
    EXPECT_EQ(2011, At<int16_t>(bytes, 56));
    EXPECT_EQ(9, At<int16_t>(bytes, 58));
    EXPECT_EQ(16, At<int16_t>(bytes, 60));
    EXPECT_STREQ(kZvsVendor, reinterpret_cast<const char*>(bytes + 62));
    EXPECT_LE(std::strlen(kZvsVendor), 62u);
    EXPECT_STREQ("VoIP组件", reinterpret_cast<const char*>(bytes + 126));
    EXPECT_EQ(-1, ZvsFillInformation(nullptr, info));
}

TEST(ContractTest, TextsThatDoNotFitAreLeftEmpty)
{
    const std::string id39(39, 'x');  // fits 40 bytes with its NUL, not the limit 39
    const std::string description256(256, 'd');
    XSCInformationRecord record;
    std::memset(&record, 0x11, sizeof(record));
    ZvsFillInformation(&record, {id39.c_str(), 2012, 9, 16, description256.c_str()});
    EXPECT_STREQ("", record.identifier);
    EXPECT_STREQ("", record.description);
    ZvsFillInformation(&record, {id39.c_str(), 2012, 9, 16, "d", 40, 64, 256});
    EXPECT_EQ(id39, record.identifier);
}

int Dummy(void*)
{
    return 0;
}

TEST(ContractTest, FillerWritesSlotsOneToFive)
{
    XSCEntryPoint table[XS_ENTRY_TABLE_SIZE] = {};
    const auto marker = reinterpret_cast<XSCEntryPoint>(&Dummy);
    table[0] = marker;
    ASSERT_EQ(0, ZvsFillEntries(table, Dummy, Dummy, nullptr, nullptr, nullptr));
    EXPECT_EQ(marker, table[0]);
    EXPECT_EQ(marker, table[1]);
    EXPECT_EQ(marker, table[2]);
    EXPECT_EQ(nullptr, table[6]);
    EXPECT_EQ(-1, ZvsFillEntries(nullptr, Dummy, Dummy, nullptr, nullptr, nullptr));
}

// A base service and a derived one whose command 2 hides the base's.
class BaseService : public CZVSObject
{
    ZVS_DECLARE_MESSAGE_MAP()
public:
    std::string ran;
    int One(CXML*, CXML*)
    {
        ran += "base1 ";
        return 11;
    }
    int Two(CXML*, CXML*)
    {
        ran += "base2 ";
        return 12;
    }
    int Presence(const char* sender, CXML*, void* extra)
    {
        ran += std::string("presence:") + sender + ":" + static_cast<const char*>(extra) + " ";
        return 0;
    }
};
const ZVSCommandEntry BaseService::s_commands[] = {ZVS_COMMAND(1, BaseService::One),
                                                   ZVS_COMMAND(2, BaseService::Two), ZVS_END_COMMANDS,
                                                   ZVS_COMMAND(9, BaseService::One)};  // after the end
const ZVSNotifyEntry BaseService::s_notifies[] = {ZVS_NOTIFY("{B83C043D}", 4096, BaseService::Presence),
                                                  ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(BaseService, CZVSObject)

class DerivedService : public BaseService
{
    ZVS_DECLARE_MESSAGE_MAP()
public:
    int Two(CXML*, CXML*)
    {
        ran += "derived2 ";
        return 22;
    }
    int Three(CXML*, CXML* out)
    {
        out->AddElem("x");
        return 23;
    }
};
const ZVSCommandEntry DerivedService::s_commands[] = {
    ZVS_COMMAND(2, DerivedService::Two), ZVS_COMMAND(3, DerivedService::Three), ZVS_END_COMMANDS};
const ZVSNotifyEntry DerivedService::s_notifies[] = {ZVS_NOTIFY("{869708E6}", 4106, BaseService::Presence),
                                                     ZVS_END_NOTIFIES};
ZVS_IMPLEMENT_MESSAGE_MAP(DerivedService, BaseService)

TEST(ContractTest, CommandDispatchWalksTheChainAndStopsAtTheEnd)
{
    DerivedService service;
    CXML output;
    EXPECT_EQ(11, service.DispatchCommand(1, nullptr, &output));
    EXPECT_EQ(22, service.DispatchCommand(2, nullptr, &output));
    EXPECT_EQ(23, service.DispatchCommand(3, nullptr, &output));
    EXPECT_EQ("base1 derived2 ", service.ran);
    CXML untouched("<u/>");
    EXPECT_EQ(-1, service.DispatchCommand(9, nullptr, &untouched));
    EXPECT_EQ(-1, service.DispatchCommand(4, nullptr, &untouched));
    EXPECT_EQ("<u/>", untouched.GetDoc());
    EXPECT_EQ(-1, CZVSObject().DispatchCommand(1, nullptr, nullptr));
}

TEST(ContractTest, NotifyDispatchNeedsTheExactSender)
{
    DerivedService service;
    char extra[] = "e";
    EXPECT_EQ(0, service.DispatchNotify("{B83C043D}", 4096, nullptr, extra));
    EXPECT_EQ(-1, service.DispatchNotify("{b83c043d}", 4096, nullptr, extra));
    EXPECT_EQ(-1, service.DispatchNotify("{B83C043D}", 4106, nullptr, extra));
    EXPECT_EQ(0, service.DispatchNotify("{869708E6}", 4106, nullptr, extra));
    EXPECT_EQ(-1, service.DispatchNotify(nullptr, 4096, nullptr, extra));
    EXPECT_EQ("presence:{B83C043D}:e presence:{869708E6}:e ", service.ran);
}

int Callback(const char*, int, CXML*)
{
    return 0;
}

TEST(ContractTest, SubscriptionsCoverEveryMapOfTheChain)
{
    compframe::ScriptHost host;
    DerivedService service;
    EXPECT_EQ(0, service.SubscribeNotifies(Callback));
    EXPECT_TRUE(host.IsSubscribed("{869708E6}", 4106));
    EXPECT_TRUE(host.IsSubscribed("{B83C043D}", 4096));
    EXPECT_EQ(2u, host.CallsOf("SubNotify").size());
    EXPECT_EQ(0, service.UnsubscribeNotifies(Callback));
    EXPECT_FALSE(host.IsSubscribed("{869708E6}", 4106));
    EXPECT_FALSE(host.IsSubscribed("{B83C043D}", 4096));
}

}  // namespace
