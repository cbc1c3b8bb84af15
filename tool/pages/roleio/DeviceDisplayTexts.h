#pragma once

#include "model/config/KChannelConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the key displays of the device pictures write for one key, and the fonts they write it in: the name
    lines, the mode word, the flags and the lock badge. Shared by the four display classes. Message thread. */
class DeviceDisplayTexts
{
public:
    /** The two name lines: a role switch's alternative text when set, else the destination's internal name,
        split at "|"; further parts are dropped. */
    static void GetNameLines(const KChannelConfig& key, juce::String& line1, juce::String& line2);

    /** False for a key without destination or of no known kind: such a key shows no mode word and no flags. */
    static bool HasModeAndFlags(const KChannelConfig& key) noexcept;

    /** The operation word; a control output is named by its output's button type when outputByType is set
        (nothing when the output is missing or of another type), else like any other key. */
    static juce::String GetModeWord(const KChannelConfig& key, bool outputByType);

    /** "ISO" shows for keys other than control outputs; on the device screens of the further keys whatever the
        talk-enabled flag says (ignoreTalkEnabled). */
    static bool ShowsIsolate(const KChannelConfig& key, bool ignoreTalkEnabled) noexcept;

    /** "Handsf" for the first two keys under a handsfree-talk lock, "Talkthr" for the first key under a
        talk-through lock, else empty. */
    static juce::String GetLockBadge(int lockMode, int position);

    /** The look-and-feel's pixel face at its nominal height (14). */
    static juce::Font GetPixelFont();
    /** The height of the name font on a device screen of that width: sixteen "." fill width - 8, as the
        device's own screen sizes its names. */
    static float GetNameFontHeight(int width);
    /** The look-and-feel's light face at that height; bold takes the embedded bold face. */
    static juce::Font GetLightFont(float height, bool bold);

    static juce::Colour GetTextColour(bool selected) noexcept
    {
        return juce::Colour(selected ? 0xff80ffffu : 0xffffffffu);
    }

    static constexpr int PixelFontHeight = 14;
    static constexpr int NameCharacters = 16;
};
