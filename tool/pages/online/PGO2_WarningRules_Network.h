#pragma once

#include <functional>
#include <memory>

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"

class PGO2_WarningPanel;

/** One finding of the network rules: a device name (for an address conflict the address) and its status. */
class PGO2_WarningRules_Network_Item
{
public:
    juce::String m_Name;
    int m_Status = 0;
    juce::StringArray m_Devices; ///< status 8: the devices sharing the address, in device order
};

/** The warning panel's network rules: per online device of the open system whether its addressing fits the
    document, whether the computer reaches it, whether it runs another configuration or older firmware; and
    devices that share an address. Message thread. */
class PGO2_WarningRules_Network
{
public:
    enum Status
    {
        Status_IPConflict = 8
    };

    /** How the rules ask the document's check about a device; tests hand in their own. */
    using LookupFactory = std::function<std::unique_ptr<SystemFile::DeviceSettingsLookup>(NetworkModelDevice&)>;

    PGO2_WarningRules_Network();

    void Collect(SystemFile::Ptr document, const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake);
    void AppendRows(PGO2_WarningPanel& panel) const;

    void SetLookupFactory(LookupFactory factory) { m_LookupFactory = std::move(factory); }

    /** Status first, then the name in code-point order. */
    struct NetworkStatusComparator
    {
        static int compareElements(const PGO2_WarningRules_Network_Item* a, const PGO2_WarningRules_Network_Item* b);
    };

    const juce::OwnedArray<PGO2_WarningRules_Network_Item>& GetItems() const noexcept { return m_Items; }

private:
    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<PGO2_WarningRules_Network_Item> m_Items;
    LookupFactory m_LookupFactory;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningRules_Network)
};
