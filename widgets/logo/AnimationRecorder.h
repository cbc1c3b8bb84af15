#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A recorded logo animation: per frame, one list of values per shape. Shape 0 is the image layer (opacity,
    then six transform components), shape k the triangle k - 1 (fill, stroke, six transform components).
    Owned and used by the logo under its lock. */
class AnimationRecorder
{
public:
    /** One value: a type byte (1 integer, 2 float) and its raw 32-bit payload. */
    struct Value
    {
        juce::uint8 type = 0;
        juce::uint32 payload = 0;

        float AsFloat() const;
        juce::uint32 AsInt() const { return payload; }
    };

    /** One recorded frame. */
    struct Step
    {
        std::vector<std::vector<Value>> shapes;

        /** Value i of shape k, or a zero value when the frame lacks it. */
        Value Get(int shape, int index) const;
    };

    /** Reads up to maxFrames frames of the stream format (frame count, then frames); a frame that cannot be
        read whole ends the reading. Replaces the steps; the number of steps read. The frames are decoded when
        asked for, from the stream itself: it must stay as it is while they are used (the program's recordings
        are built in). */
    int Read(const void* data, size_t size, int maxFrames);

    void Clear() { m_Frames.clear(); }

    int GetStepCount() const noexcept { return (int) m_Frames.size(); }
    /** Frame i, decoded from the stream; an empty frame outside the steps. */
    Step GetStep(int index) const;

    int m_PlaybackIndex = -2; // -2: computed animation; -1: loaded, nothing shown yet; else the frame shown
    juce::String m_Name;

private:
    const juce::uint8* m_Data = nullptr;
    size_t m_Size = 0;
    std::vector<size_t> m_Frames; // where each whole frame starts in the stream
};
