#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/** The front-panel pictures of the KEY SETS page, built into the program (art/images, drawn from the sources
    in art/sources). Each is decoded when first asked for, and that one copy serves every panel showing it; its
    size is known before, from the file's header, so that panels lay out without decoding. Message thread. */
class DevicePictureImages
{
public:
    enum Picture
    {
        BeltpackMain = 0,
        BeltpackAlternate,
        WallmountMain,
        WallmountAlternate,
        SpeakerStationMain,
        SpeakerStationAlternate,
        KWLANMainKey0, ///< then KWLANMainKey1, KWLANAlternateKey0 ... KWLANAlternateKey3
        KWLANMainKey1,
        KWLANAlternateKey0,
        KWLANAlternateKey1,
        KWLANAlternateKey2,
        KWLANAlternateKey3,
        PictureCount
    };

    /** The decoded picture; an invalid image when its data does not decode. */
    static juce::Image Get(int picture);

    /** The picture's size, read without decoding it; empty when its data is no picture. */
    static juce::Rectangle<int> GetBounds(int picture);

    /** The embedded file name of a picture. */
    static const char* GetFileName(int picture);

    /** Replaces the embedded data of every picture while it lives (tests: data that does not decode). */
    class ScopedDataOverride
    {
    public:
        explicit ScopedDataOverride(juce::MemoryBlock data);
        ~ScopedDataOverride();

    private:
        JUCE_DECLARE_NON_COPYABLE(ScopedDataOverride)
    };
};
