#pragma once

#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"

/** Stands for a page of the popup that is not built yet: its caption on an empty page, never changed, always
    valid, nothing to apply. Message thread. */
class PopupAdvancedNetworkSettings_PagePlaceholder : public PopupAdvancedNetworkSettings_BasePage
{
public:
    PopupAdvancedNetworkSettings_PagePlaceholder(PopupAdvancedNetworkSettings& popup, const juce::String& caption);

    void ResetFromSystemConfigData() override {}
    void GetConfirmationTextIfNeeded(juce::StringArray&) override {}
    bool ApplyChanges() override { return true; }
    bool CanSwitchToAnotherContext() override { return true; }

    void paint(juce::Graphics& g) override;
    void resized() override {}

private:
    juce::String m_Caption;
};
