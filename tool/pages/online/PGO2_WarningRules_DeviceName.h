#pragma once

#include "network/NetworkModelDevice.h"

class PGO2_WarningPanel;

/** One finding of the device-name rule: names that are equal when case is ignored. */
class PGO2_WarningRules_DeviceName_Item
{
public:
    juce::StringArray m_Names;
};

/** The warning panel's device-name rule: devices of the open system whose names differ only in letter case.
    Keeps nothing from one analysis to the next but its findings. Message thread. */
class PGO2_WarningRules_DeviceName
{
public:
    PGO2_WarningRules_DeviceName() = default;

    void Collect(const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake);
    void AppendRows(PGO2_WarningPanel& panel) const;

    const juce::OwnedArray<PGO2_WarningRules_DeviceName_Item>& GetItems() const noexcept { return m_Items; }

private:
    juce::OwnedArray<PGO2_WarningRules_DeviceName_Item> m_Items;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningRules_DeviceName)
};
