#pragma once

#include "network/GeneralPurposeStringIds.h"
#include "widgets/editors/KDropdownList.h"

/** The text an assignment list sends: the internal name of the chosen configuration item, empty when none. */
inline juce::String ChosenInternalName(const KDropdownList& list)
{
    const auto& item = list.combo.selectedItem;
    return item != nullptr && item->configItem != nullptr ? item->configItem->GetInternalName() : juce::String();
}
