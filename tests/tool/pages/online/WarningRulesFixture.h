/*
 * Gives the tests of the warning rules made-up devices and a real panel, and turns the panel's
 * rows into plain values that can be compared and printed. A test adds devices with Online, stores
 * their replies with Reports and describes them in m_Facts. RowsOf then lets a rule set collect
 * over m_Document and m_Online and append its rows to a new panel, from which they are read back.
 * The facts are copied when a lookup is made, so they have to be set before that call. Expected
 * rows come from Error, Warning and Information, with Alternating setting their backgrounds.
 */
#pragma once

#include "tests/network/DeviceFixture.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/pages/online/PGO2_WarningPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace warningtest
{
/** A row as the user sees it. */
struct Row
{
    std::string title, text, hint;
    // The row helpers below leave out rowColour, so a single expected row has the background 47 of
    // a first row.
    int icon = 0, iconColour = 90, textColour = 37, rowColour = 47;

    bool operator==(const Row& o) const
    {
        return title == o.title && text == o.text && hint == o.hint && icon == o.icon && iconColour == o.iconColour
               && textColour == o.textColour && rowColour == o.rowColour;
    }
};

// GoogleTest finds this function through the namespace of Row, so it must stay beside the type;
// without it a failed comparison would print raw bytes.
inline void PrintTo(const Row& r, std::ostream* os)
{
    *os << "{" << r.title << " | " << r.text << " | " << r.hint << " | icon " << r.icon << "/" << r.iconColour
        << " text " << r.textColour << " row " << r.rowColour << "}";
}

inline Row Error(const std::string& text, const std::string& hint = {}, int icon = 0, int iconColour = 90)
{
    return { "Error", text, hint, icon, iconColour, 87 };
}
inline Row Warning(const std::string& text, const std::string& hint = {})
{
    return { "Warning", text, hint, 0, 90, 85 };
}
inline Row Information(const std::string& text, const std::string& hint = {}, int icon = 0, int iconColour = 90)
{
    return { "Information", text, hint, icon, iconColour, 37 };
}

/** The rows in order, their backgrounds alternating from 47. */
inline std::vector<Row> Alternating(std::vector<Row> rows)
{
    // Three rows get 47, 48 and 47, whatever backgrounds they had before.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].rowColour = i % 2 == 0 ? 47 : 48;
    return rows;
}

/** What the document's check learns of a device, the test's own; the hash and address are the device's. */
struct DeviceFacts
{
    bool accessible = true;
    bool settingsKnown = false;
    bool dhcp = false;
    juce::uint32 firmware = 0;
    juce::uint32 newestFirmware = 0;
};

class FactsLookup : public SystemFile::DeviceSettingsLookup
{
public:
    FactsLookup(NetworkModelDevice& device, DeviceFacts facts) : m_Device(device), m_Facts(facts) {}
    bool IsAccessible() const override { return m_Facts.accessible; }
    juce::uint32 GetConformanceHash() const override { return m_Device.GetRemoteApp()->GetIdentity().SystemSubID; }
    bool GetNetworkSettings(bool& dhcp) const override
    {
        // dhcp is written even when the settings are unknown, so only the returned value tells
        // whether it means anything.
        dhcp = m_Facts.dhcp;
        return m_Facts.settingsKnown;
    }
    KIP GetAddress() const override { return m_Device.GetRemoteServerIP(); }
    juce::uint32 GetFirmwareVersion() const override { return m_Facts.firmware; }
    juce::uint32 GetNewestCachedFirmwareVersion() const override { return m_Facts.newestFirmware; }

private:
    // The device is held by reference and must outlive the lookup; the facts are a copy.
    NetworkModelDevice& m_Device;
    DeviceFacts m_Facts;
};

/** Made-up devices, a document the test shapes, and a panel that collects the rows of one rule set. */
class WarningRulesTest : public networktest::DeviceTest
{
protected:
    WarningRulesTest()
    {
        // The rows find their colours and pictures through the tool's look-and-feel.
        juce::LookAndFeel::setDefaultLookAndFeel(m_LookAndFeel.get());
        m_Document = new SystemFile();
        m_NetworkRules.SetLookupFactory(
            [this](NetworkModelDevice& device) -> std::unique_ptr<SystemFile::DeviceSettingsLookup> {
                // A device the test did not describe gets the default facts, as the map creates
                // the missing entry. The key is the device's name, so two devices of the same name
                // share one entry.
                return std::make_unique<FactsLookup>(device, m_Facts[device.GetInstanceName().toStdString()]);
            });
    }

    ~WarningRulesTest() override
    {
        m_Panel.reset();
        m_Document = nullptr;
        // JUCE must let go of the look-and-feel here, while it still exists: the members are
        // destroyed only after this body.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    /** Runs one rule set (anything with Collect and AppendRows) over the devices; answers its rows. */
    template <class Rules>
    std::vector<Row> RowsOf(Rules& rules, bool fake = false)
    {
        rules.Collect(m_Document, m_Online, fake);
        return AppendedRows(rules);
    }

    template <class Rules>
    std::vector<Row> AppendedRows(Rules& rules)
    {
        // The old panel is gone before the new one is made, so each call starts without rows from
        // the call before.
        m_Panel.reset();
        m_Panel = std::make_unique<PGO2_WarningPanel>();
        rules.AppendRows(*m_Panel);
        std::vector<Row> rows;
        for (auto* config : m_Panel->GetRows())
            rows.push_back({ config->m_Title.toStdString(), config->m_Text.toStdString(), config->m_Hint.toStdString(),
                             config->m_Icon, config->m_IconColour, config->m_TextColour, config->m_RowColour });
        return rows;
    }

    NetworkModelDevice& Online(const DeviceSpec& spec)
    {
        auto device = MakeDevice(spec);
        // The array shares ownership of the device, which keeps the returned reference valid after
        // the local pointer is gone.
        m_Online.add(device);
        return *device;
    }

    /** Stores a value as the device's reply. */
    static void Reports(NetworkModelDevice& device, int gpsid, const juce::String& text)
    {
        device.m_CurrentStatus.SetSentValue(gpsid, text);
    }

    static constexpr int Role = 0x8000102;
    static constexpr int Patch = 0x8000108;
    static constexpr int State = 0x8000109;
    static constexpr int Back = 0x800010D;

    // Declared before the panel and so destroyed after it, since the panel's components may still
    // refer to it.
    std::unique_ptr<MyLookAndFeel> m_LookAndFeel = std::make_unique<MyLookAndFeel>();
    SystemFile::Ptr m_Document;
    std::unique_ptr<PGO2_WarningPanel> m_Panel;
    PGO2_WarningRules_Network m_NetworkRules;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Online;
    std::map<std::string, DeviceFacts> m_Facts;
};
} // namespace warningtest
