// The network and device-name rules of the warning panel over made-up devices and a document the test shapes:
// each case gives the devices (name, address, configuration hash) and what the document's check learns of them,
// and the rows the user sees.
#include "tests/tool/pages/online/WarningRulesFixture.h"

namespace
{
using namespace warningtest;

// Shared by the expected rows below and compared as whole strings, so a change of wording in the
// panel has to be repeated here letter for letter.
const std::string kDiffers = "Online device configuration differs from the current system configuration in Tarvik";
const std::string kUnreachable =
    "The network interface configuration of your computer does not allow to reach your system devices";
const std::string kUnreachableHint = "Change the network interface configuration of your computer to match the "
                                     "network used by the devices of your system";
const std::string kFirmware = "A device firmware update is available. Please update your devices";

// Names no device, which is why three unreachable devices can be expected to give a single row.
Row Unreachable()
{
    return Error(kUnreachable, kUnreachableHint, 8, 87);
}
Row Differs()
{
    return Information(kDiffers, {}, 16, 85);
}
Row Firmware()
{
    return Information(kFirmware, {}, 4102, 86);
}
Row FixedWhileDHCP(const std::string& name)
{
    return Error(name + " uses fixed IP mode while system uses DHCP mode",
                 "Please remove " + name + " from the system and add to the current system again", 4101, 85);
}
Row DHCPWhileFixed(const std::string& name)
{
    return Error(name + " uses DHCP mode while system uses fixed IP mode",
                 "Assign a fixed IP in the same range to the device using Advanced Network Settings dialog", 4101, 85);
}
Row OutOfRange(const std::string& name)
{
    return Error(name + " uses a network address out of the system address range",
                 "Fixed the device IP settings using Advanced Network Settings dialog", 4101, 85);
}
Row Conflict(const std::string& address, const std::string& names)
{
    return Error("IP conflict", "The following devices have the same IP address " + address + ": " + names, 4101, 85);
}

struct Device
{
    // The defaults describe a device that gives no row of its own: it has the document's
    // configuration and untouched facts. A case spells out only what differs.
    Device(const char* n, CNM::IPAddress a, bool own = true, DeviceFacts f = {})
        : name(n), address(a), ownHash(own), facts(f)
    {
    }

    const char* name;
    CNM::IPAddress address;
    bool ownHash; ///< announces the document's configuration
    // Stored in m_Facts under the name, so two devices of one case need different names or the
    // later facts replace the earlier.
    DeviceFacts facts;
};

struct Case
{
    const char* what;
    bool fixedAddresses; ///< the document's network mode
    std::vector<Device> devices;
    // Passed on to RowsOf. When set, rows are expected even for devices with nothing wrong.
    bool fake;
    std::vector<Row> rows;
};

DeviceFacts Unreached()
{
    DeviceFacts f;
    f.accessible = false;
    return f;
}
// Sets settingsKnown along with the mode. Devices with default facts are expected to give no mode
// row, whichever mode the document has.
DeviceFacts Settings(bool dhcp)
{
    DeviceFacts f;
    f.settingsKnown = true;
    f.dhcp = dhcp;
    return f;
}
// Takes the facts by value and adds to them, so conditions can be stacked:
// OldFirmware(Settings(false)) is a device in fixed mode that is also out of date. The two numbers
// only need the first to be below the second.
DeviceFacts OldFirmware(DeviceFacts f = {})
{
    f.firmware = 0x02050010;
    f.newestFirmware = 0x02060000;
    return f;
}

CNM::IPAddress At(int last)
{
    return CNM::IPAddress(10, 77, 1, (uint8_t) last);
}
const CNM::IPAddress kNone(0, 0, 0, 0);

class NetworkRulesTest : public WarningRulesTest
{
};
} // namespace

TEST_F(NetworkRulesTest, RowsPerCase)
{
    // With two devices the fake rows that name one go round by index, 0, 1, 0: "B", "A", "B", in
    // device order and not by name. The three rows after them name no device. In the firmware case
    // "A" does have the wrong mode, yet its mode row is expected to give way to the firmware row.
    const std::vector<Case> cases = {
        { "an unreachable device and one with another configuration give two rows",
          false,
          { { "A", At(1), true, Unreached() }, { "B", At(2), false } },
          false,
          { Unreachable(), Differs() } },
        { "three unreachable devices still give one row",
          false,
          { { "A", At(1), true, Unreached() }, { "B", At(2), true, Unreached() }, { "C", At(3), true, Unreached() } },
          false,
          { Unreachable() } },
        { "two devices on one address give one conflict row naming both in device order",
          false,
          { { "Zed", At(5) }, { "Amy", At(5) } },
          false,
          { Conflict("10.77.1.5", "Zed, Amy") } },
        { "three devices on one address give one row naming all three",
          false,
          { { "A", At(5) }, { "B", At(6) }, { "C", At(5) }, { "D", At(5) } },
          false,
          { Conflict("10.77.1.5", "A, C, D") } },
        { "devices without an address share none", false, { { "A", kNone }, { "B", kNone } }, false, {} },
        { "mode mismatch rows in name order, the conflict after them",
          false,
          { { "Zed", At(7), true, Settings(false) }, { "Amy", At(7), true, Settings(false) } },
          false,
          { FixedWhileDHCP("Amy"), FixedWhileDHCP("Zed"), Conflict("10.77.1.7", "Zed, Amy") } },
        { "a mode mismatch with older firmware shows only the firmware row",
          false,
          { { "A", At(1), true, OldFirmware(Settings(false)) }, { "B", At(2), true, OldFirmware() } },
          false,
          { Firmware() } },
        { "DHCP while the system is fixed, and an address outside its network",
          true,
          { { "Dhcp", At(1), true, Settings(true) },
            { "Away", CNM::IPAddress(192, 168, 9, 9), true, Settings(false) },
            { "Fine", At(3), true, Settings(false) } },
          false,
          { DHCPWhileFixed("Dhcp"), OutOfRange("Away") } },
        { "fake rows for one device: statuses 2 to 7",
          false,
          { { "Solo", At(1) } },
          true,
          { FixedWhileDHCP("Solo"), DHCPWhileFixed("Solo"), OutOfRange("Solo"), Unreachable(), Differs(),
            Firmware() } },
        { "fake rows take the devices in turn",
          false,
          { { "B", At(1) }, { "A", At(2) } },
          true,
          { FixedWhileDHCP("B"), DHCPWhileFixed("A"), OutOfRange("B"), Unreachable(), Differs(), Firmware() } },
        { "no devices, no fake rows", false, {}, true, {} },
    };

    // Runs on through all cases. The table holds 23 devices, well within eight bits; a far longer
    // one would wrap and repeat ids.
    uint8_t id = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so devices and facts left from the case before would add
        // rows to this one.
        m_Online.clear();
        m_Facts.clear();
        m_Document->m_ManualIPForDevices = c.fixedAddresses;
        m_Document->m_NetworkAddress.SetFromString("10.77.1.0");
        m_Document->m_NetworkMask.SetFromString("255.255.255.0");
        // Read once the mode, address and mask are set, so that devices with the document's
        // configuration announce the hash of the state the rules will see.
        const auto hash = m_Document->GetNativeModel().conformanceHash;
        for (const auto& d : c.devices)
        {
            // One more than the hash differs from it whatever its value, so the case needs no
            // fixed number.
            Online({ d.name, 78, id++, "Show", d.ownHash ? hash : hash + 1, d.address });
            m_Facts[d.name] = d.facts;
        }
        EXPECT_EQ(RowsOf(m_NetworkRules, c.fake), Alternating(c.rows));
    }
}

TEST_F(NetworkRulesTest, DeviceNamesEqualButForCase)
{
    // One object serves every case, so the case without a row, which follows two that gave one,
    // also shows that old rows do not linger.
    PGO2_WarningRules_DeviceName rules;
    const std::string text = "Device names cannot be identical when compared in a case-insensitive manner.";
    // Stops before the plural and the colon. The cases add "s: " for several names and ": " for
    // one; two devices both called "Desk" count as one name.
    const std::string hint = "Please rename one of your devices named the same. Conflicting name";
    struct NameCase
    {
        std::vector<const char*> names;
        bool fake;
        std::vector<Row> rows;
    };
    // Both groups of equal names share one row: 2 comes before 10, the repeated "unit10" is listed
    // once and "Other" is left out. The fake case lists its own two names and not "Desk".
    const std::vector<NameCase> cases = {
        { { "Desk", "DESK" }, false, { Error(text, hint + "s: Desk, DESK") } },
        { { "Desk", "Desk" }, false, { Error(text, hint + ": Desk") } },
        { { "Desk", "Stage" }, false, {} },
        // Runs of digits by value, letters without case; each conflicting name once.
        { { "Unit10", "unit10", "Unit2", "UNIT2", "unit10", "Other" },
          false,
          { Error(text, hint + "s: Unit2, UNIT2, Unit10, unit10") } },
        { { "Desk" }, true, { Error(text, hint + "s: DevName, OtherNaMe") } },
    };
    uint8_t id = 1;
    for (const auto& c : cases)
    {
        m_Online.clear();
        for (auto* name : c.names)
            Online({ name, 78, id++ });
        rules.Collect(m_Online, c.fake);
        // The first name labels a failure, so each case needs at least one; front() on an empty
        // vector is undefined.
        EXPECT_EQ(AppendedRows(rules), Alternating(c.rows)) << c.names.front();
    }
}
