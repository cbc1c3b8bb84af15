// A device's settings, configuration and firmware against the open document: one result code.
#include "tests/document/DocumentTestSupport.h"

using namespace documenttest;

namespace
{
/** A device as the network model would describe it. */
struct FakeDevice : SystemFile::DeviceSettingsLookup
{
    bool accessible = true;
    juce::uint32 hash = 0;
    bool settingsKnown = true;
    bool dhcp = false;
    const char* address = "10.0.0.5";
    juce::uint32 version = 0x02050012;
    juce::uint32 cached = 0x02050012;

    bool IsAccessible() const override { return accessible; }
    juce::uint32 GetConformanceHash() const override { return hash; }
    // isDHCP is filled in even when the return value is false, so the flag means something only
    // after the return value has been checked.
    bool GetNetworkSettings(bool& isDHCP) const override
    {
        isDHCP = dhcp;
        return settingsKnown;
    }
    KIP GetAddress() const override
    {
        KIP ip;
        ip.SetFromString(address);
        return ip;
    }
    juce::uint32 GetFirmwareVersion() const override { return version; }
    juce::uint32 GetNewestCachedFirmwareVersion() const override { return cached; }
};

using VerifySettingsTest = DocumentTest;

// The combined cases fix the precedence of the codes: 5 (not accessible) beats 6 (other
// configuration), which beats 7 (newer firmware cached), which beats the addressing finding 3.
// Keep that order when adding a check, because one device gets one code.
TEST_F(VerifySettingsTest, OneCodePerDevice)
{
    SystemFile::Ptr document = new SystemFile();
    // Read once, before the loop writes the address fields. The cases expecting 0 therefore also
    // rely on those writes leaving the document's hash as it was.
    const auto ownHash = document->GetNativeModel().conformanceHash;

    struct Case
    {
        const char* what;
        bool configurationFixed;
        const char* network;
        const char* mask;
        std::function<void(FakeDevice&)> device;
        int code;
    };
    const Case cases[] = {
        { "in agreement, fixed addresses", true, "10.0.0.0", "255.255.255.0", [](FakeDevice&) {}, 0 },
        { "in agreement, automatic addresses", false, "10.0.0.0", "255.255.255.0", [](FakeDevice& d) { d.dhcp = true; },
          0 },
        { "settings not answered yet", true, "10.0.1.0", "255.255.255.0",
          [](FakeDevice& d) { d.settingsKnown = false; }, 0 },
        { "settings not answered yet, newer firmware cached", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) {
              // Missing settings silence the addressing checks but not the firmware check:
              // 0x02050013 is above the running 0x02050012, so the result is 7.
              d.settingsKnown = false;
              d.cached = 0x02050013;
          },
          7 },
        { "device fixed, configuration automatic", false, "10.0.0.0", "255.255.255.0", [](FakeDevice&) {}, 2 },
        { "device on DHCP, configuration fixed", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) { d.dhcp = true; }, 3 },
        { "fixed address outside the network", true, "10.0.1.0", "255.255.255.0", [](FakeDevice&) {}, 4 },
        { "network written with host bits never matches", true, "10.0.0.1", "255.255.255.0", [](FakeDevice&) {}, 4 },
        { "DHCP device in an automatic configuration ignores the network", false, "10.0.1.0", "255.255.255.0",
          [](FakeDevice& d) { d.dhcp = true; }, 0 },
        { "newer firmware hides the addressing finding", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) {
              d.dhcp = true;
              d.version = 0x02050006;
              d.cached = 0x0205000C;
          },
          7 },
        { "older firmware cached is no finding", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) { d.cached = 0x02050006; }, 0 },
        { "unknown firmware version is no finding", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) {
              // A plain comparison would find 0x02050013 newer than 0 and give 7. Zero means that
              // the version is not known, so it has to be ruled out before comparing.
              d.version = 0;
              d.cached = 0x02050013;
          },
          0 },
        { "no firmware cached (or no network model)", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) { d.cached = 0; }, 0 },
        { "versions compare unsigned", true, "10.0.0.0", "255.255.255.0",
          [](FakeDevice& d) {
              // Read as signed, 0x80000000 is negative and the cached version would look newer.
              // Unsigned it is 2147483648 against 2147483647, so the cached one is older.
              d.version = 0x80000000;
              d.cached = 0x7FFFFFFF;
          },
          0 },
        { "another configuration, whatever its addressing and firmware", true, "10.0.1.0", "255.255.255.0",
          [](FakeDevice& d) {
              // Flipping one bit gives a different hash whatever the document's own value is.
              d.hash ^= 0x1;
              d.dhcp = true;
              d.cached = 0x02060000;
          },
          6 },
        { "not accessible, whatever else", true, "10.0.1.0", "255.255.255.0",
          [](FakeDevice& d) {
              d.accessible = false;
              d.hash ^= 0x1;
              d.cached = 0x02060000;
          },
          5 },
    };
    for (auto& c : cases)
    {
        document->m_ManualIPForDevices = c.configurationFixed;
        document->m_NetworkAddress.SetFromString(c.network);
        document->m_NetworkMask.SetFromString(c.mask);
        FakeDevice device;
        // This has to come before the case's own change, since some cases derive a foreign hash
        // from this value with ^=.
        device.hash = ownHash;
        c.device(device);
        EXPECT_EQ(document->VerifySettingsVsConfiguration(&device), c.code) << c.what;
    }
    EXPECT_EQ(document->VerifySettingsVsConfiguration(nullptr), SystemFile::SVC_NoDevice);
}
} // namespace
