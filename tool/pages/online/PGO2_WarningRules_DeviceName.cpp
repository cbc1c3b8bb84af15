/*
 * Finds devices whose names are equal once letter case is ignored and reports them all in a single
 * error row. Collect rebuilds the findings from the device list and AppendRows only reads them, so
 * Collect has to run first for a row to appear.
 */
#include "tool/pages/online/PGO2_WarningRules_DeviceName.h"

#include "tool/pages/online/PGO2_WarningPanel.h"

#include <algorithm>

namespace
{
const char* const kText = "Device names cannot be identical when compared in a case-insensitive manner.";
const char* const kHint = "Please rename one of your devices named the same. Conflicting name";
const char* const kFakeNames[] = { "DevName", "OtherNaMe" };
} // namespace

void PGO2_WarningRules_DeviceName::Collect(const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake)
{
    m_Items.clear();
    if (fake)
    {
        auto* item = m_Items.add(new PGO2_WarningRules_DeviceName_Item());
        for (auto* name : kFakeNames)
            item->m_Names.add(name);
        return;
    }

    // The spelling met first stays in seen as the reference for later matches. Amp, amp and AMP
    // leave Amp in seen and all three in conflicting. Two devices both named Amp leave one entry,
    // as conflicting compares with case.
    juce::StringArray seen, conflicting;
    for (auto* device : devices)
    {
        const auto name = device->GetInstanceName();
        const int index = seen.indexOf(name, true);
        if (index < 0)
        {
            seen.add(name);
            continue;
        }
        conflicting.addIfNotAlreadyThere(seen[index], false);
        conflicting.addIfNotAlreadyThere(name, false);
    }
    if (conflicting.isEmpty())
        return;
    // Stable, so names equal but for case keep the order they were found in.
    std::stable_sort(conflicting.strings.begin(), conflicting.strings.end(),
                     [](const juce::String& a, const juce::String& b) { return a.compareNatural(b, false) < 0; });
    // Unrelated clashes share this one item too, so AppendRows needs to read just the first.
    m_Items.add(new PGO2_WarningRules_DeviceName_Item())->m_Names = conflicting;
}

void PGO2_WarningRules_DeviceName::AppendRows(PGO2_WarningPanel& panel) const
{
    if (m_Items.isEmpty())
        return;
    const auto& names = m_Items.getFirst()->m_Names;
    // The plural s follows the translated text, and a single listed name goes without it.
    const auto hint = juce::translate(kHint) + (names.size() >= 2 ? "s" : "") + ": " + names.joinIntoString(", ");
    panel.AppendRow(PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Error, juce::translate(kText), hint));
}
