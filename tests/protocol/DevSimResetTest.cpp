// The device simulator restarts on a reset request as a device does: silent, back after the set time with a
// new up time and, when told, a new address; or never back.

#include "tests/protocol/DevSimProcess.h"
#include "tests/protocol/EngineTestSupport.h"

#include <cstdlib>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
InstanceID FindByName(TestEngine& engine, const char* name)
{
    auto& apps = engine.GetRemoteApps();
    for (int i = 0; i < apps.GetCount(); ++i)
        if (auto app = apps.GetApp(i); app != nullptr && app->GetIdentity().InstanceName == name)
            return app->GetInstanceID();
    return {};
}

/** Asks a device for its up time (ms) through the tool's engine; -1 without an answer. */
long long QueryUpTime(TestEngine& tool, const InstanceID& id)
{
    RemoteApp* app = tool.App(id);
    if (app == nullptr)
        return -1;
    const auto reply = QueryGeneralPurposeString(*app, 0x800010B);
    return reply.has_value() && ! reply->empty() ? std::atoll(reply->c_str()) : -1;
}

class DevSimReset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
    }
    std::unique_ptr<TestNetwork> net;
};

TEST_F(DevSimReset, ComesBackWithNewUpTimeAndAddressOrNever)
{
    EngineHost tool;
    ASSERT_TRUE(tool.Start(*net, 0, "Controller"));
    const std::string newAddress = "10.77.1.50";
    DevSimProcess back(*net, 1,
                       { "--name", "Back", "--model", "77", "--system", "S", "--reset-after", "7000", "--reset-address",
                         net->GetInterfaceName(0) + "=" + newAddress + "/24" });
    DevSimProcess gone(*net, 2, { "--name", "Gone", "--model", "78", "--system", "S", "--reset-after", "never" });
    ASSERT_TRUE(back.WaitForLine("READY"));
    ASSERT_TRUE(gone.WaitForLine("READY"));
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Back").isNull(); }, 15000));
    ASSERT_TRUE(PollUntil([&] { return ! FindByName(*tool.engine, "Gone").isNull(); }, 15000));
    const InstanceID backID = FindByName(*tool.engine, "Back");
    const InstanceID goneID = FindByName(*tool.engine, "Gone");

    SleepMs(1500);
    const long long before = QueryUpTime(*tool.engine, backID);
    EXPECT_GE(before, 1500);

    for (const auto* id : { &backID, &goneID })
    {
        MsgReset reset;
        EXPECT_TRUE(tool.engine->SendToInstanceID(*id, reset, true, false));
    }
    ASSERT_TRUE(back.WaitForLine("RESET"));
    ASSERT_TRUE(gone.WaitForLine("RESET"));
    const uint32_t resetAt = GetMillisecondCounter();

    // Both go silent: the tool's engine sees each one's first silence.
    auto silenced = [&](const InstanceID& id) {
        for (auto& c : tool.engine->StatusChanges())
            if (c.id == id && c.status == PS_Lost1st)
                return true;
        return false;
    };
    EXPECT_TRUE(PollUntil([&] { return silenced(backID) && silenced(goneID); }, 15000));

    // One comes back from its new address, having been up only since it came back.
    ASSERT_TRUE(back.WaitForLine("BACK", 20000));
    EXPECT_GE(GetMillisecondCounter() - resetAt, 6500u);
    ASSERT_TRUE(PollUntil(
        [&] {
            auto app = tool.engine->GetRemoteApps().FindDevice(backID);
            return app != nullptr && app->GetPresenceStatus() <= PS_Present
                   && app->GetFirstAccessAddress().toString().std() == newAddress;
        },
        20000));
    const long long after = QueryUpTime(*tool.engine, backID);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, (long long) (GetMillisecondCounter() - resetAt));

    // The other stays silent.
    EXPECT_FALSE(gone.HasLine("BACK"));
    EXPECT_TRUE(PollUntil([&] { return tool.engine->WasLost(goneID); }, 20000));
    EXPECT_FALSE(gone.HasLine("BACK"));
    EXPECT_EQ(back.Stop(SIGTERM), 0);
    EXPECT_EQ(gone.Stop(SIGTERM), 0);
}
} // namespace
