#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the preferences' pages share: the width they take before the popup lays them out, and the colours of
    their text editors. */
namespace PopupSettingsPages
{
constexpr int PageWidth = 200;
const juce::Colour EditorText(0xffe6e6e6);
const juce::Colour EditorBackground(0xff242b2e);
} // namespace PopupSettingsPages
