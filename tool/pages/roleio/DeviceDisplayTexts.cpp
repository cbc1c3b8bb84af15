/*
 * Turns a key's stored settings into the words and fonts that the labels paint. The functions keep
 * no state and read the key afresh on each call, so a repaint is enough to show a changed key.
 * HasModeAndFlags is the common gate: the mode word and the isolate mark both depend on it. Fonts
 * come from the default layout manager when there is one, else from a plain font.
 */
#include "tool/pages/roleio/DeviceDisplayTexts.h"

#include "model/config/KControlOutput.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
const char* const kTalkModeWords[] = { "PUSH", "LATCH", "AUTO", "TOGGLE", "CHANGE ROLE" };
} // namespace

void DeviceDisplayTexts::GetNameLines(const KChannelConfig& key, juce::String& line1, juce::String& line2)
{
    const juce::String name = key.m_DestinationType == DT_FastRoleSwitch && key.m_AltText.isNotEmpty()
                                  ? key.m_AltText
                                  : key.m_DestinationName;
    // An empty name yields no parts, hence the size checks below. "Studio|Desk|2" gives "Studio"
    // and "Desk".
    juce::StringArray parts;
    parts.addTokens(name, "|", "");
    line1 = parts.size() > 0 ? parts[0] : juce::String();
    line2 = parts.size() > 1 ? parts[1] : juce::String();
}

bool DeviceDisplayTexts::HasModeAndFlags(const KChannelConfig& key) noexcept
{
    return key.m_DestinationType >= 0 && key.m_DestinationType != DT_None;
}

juce::String DeviceDisplayTexts::GetModeWord(const KChannelConfig& key, bool outputByType)
{
    if (! HasModeAndFlags(key))
        return {};
    if (key.m_DestinationType == DT_Control && outputByType)
    {
        const auto output =
            key.m_pDocument != nullptr ? key.m_pDocument->FindControlOutput(key.m_DestinationName) : nullptr;
        // The output counts only when its internal name is exactly the key's destination name.
        if (output == nullptr || output->GetInternalName() != key.m_DestinationName)
            return {};
        if (output->m_ControlOutputType == KControlOutput::PushButton)
            return "PUSH";
        if (output->m_ControlOutputType == KControlOutput::ToggleButton)
            return "TOGGLE";
        return {};
    }
    if (! key.m_TalkEnabled)
        return "OFF";
    // The mode is an index into the word table: 1 gives "LATCH", while -1 or 5 gives an empty
    // word.
    if (key.m_TalkMode >= 0 && key.m_TalkMode < (int) juce::numElementsInArray(kTalkModeWords))
        return kTalkModeWords[key.m_TalkMode];
    return {};
}

bool DeviceDisplayTexts::ShowsIsolate(const KChannelConfig& key, bool ignoreTalkEnabled) noexcept
{
    return HasModeAndFlags(key) && key.m_DestinationType != DT_Control && key.m_Isolate
           && (ignoreTalkEnabled || key.m_TalkEnabled);
}

juce::String DeviceDisplayTexts::GetLockBadge(int lockMode, int position)
{
    if (lockMode == 2 && (position == 0 || position == 1))
        return "Handsf";
    if (lockMode == 3 && position == 0)
        return "Talkthr";
    return {};
}

juce::Font DeviceDisplayTexts::GetPixelFont()
{
    juce::Font font((float) PixelFontHeight);
    if (auto* layout = KLayoutManager::GetDefault())
        font = layout->m_FontDisplay;
    font.setHeight((float) PixelFontHeight);
    return font;
}

float DeviceDisplayTexts::GetNameFontHeight(int width)
{
    // Width grows in proportion to height, so one dot measured at height 14 is enough. For width
    // 104 each dot may take (104 - 8) / 16 = 6 pixels; a dot 3 wide at 14 gives height 28.
    const float dot = GetPixelFont().getStringWidthFloat(".");
    if (dot <= 0.0f)
        return (float) PixelFontHeight;
    return (float) PixelFontHeight * ((float) (width - 8) / (float) NameCharacters) / dot;
}

juce::Font DeviceDisplayTexts::GetLightFont(float height, bool bold)
{
    juce::Font font(height);
    if (auto* layout = KLayoutManager::GetDefault())
        font = bold ? layout->m_FontBold : layout->m_FontLight;
    else if (bold)
        font.setBold(true);
    // Set last, because a font taken from the layout brings its own height.
    font.setHeight(height);
    return font;
}
