#include "widgets/logo/AnimationRecorder.h"

#include <cstring>

float AnimationRecorder::Value::AsFloat() const
{
    float f = 0.0f;
    std::memcpy(&f, &payload, sizeof(f));
    return f;
}

AnimationRecorder::Value AnimationRecorder::Step::Get(int shape, int index) const
{
    if (shape < 0 || index < 0 || (size_t) shape >= shapes.size() || (size_t) index >= shapes[(size_t) shape].size())
        return {};
    return shapes[(size_t) shape][(size_t) index];
}

namespace
{
/** A cursor over the stream that refuses to read past its end. */
struct Cursor
{
    const juce::uint8* data;
    size_t size;
    size_t position = 0;

    bool ReadInt(juce::uint32& value)
    {
        if (size - position < 4)
            return false;
        value = (juce::uint32) data[position] | ((juce::uint32) data[position + 1] << 8)
                | ((juce::uint32) data[position + 2] << 16) | ((juce::uint32) data[position + 3] << 24);
        position += 4;
        return true;
    }

    size_t Left() const { return size - position; }

    bool ReadByte(juce::uint8& value)
    {
        if (position >= size)
            return false;
        value = data[position++];
        return true;
    }
};

/** Reads one frame at the cursor, into `step` when given; false when the stream cannot hold it whole. */
bool ReadFrame(Cursor& cursor, AnimationRecorder::Step* step)
{
    juce::uint32 shapeCount = 0;
    if (! cursor.ReadInt(shapeCount))
        return false;
    // Lists sized once. A shape takes at least 4 bytes and a value 1, so a count the stream cannot hold reserves
    // no more than the stream's rest.
    if (step != nullptr)
        step->shapes.reserve(juce::jmin((size_t) shapeCount, cursor.Left() / 4));
    for (juce::uint32 s = 0; s < shapeCount; ++s)
    {
        juce::uint32 valueCount = 0;
        if (! cursor.ReadInt(valueCount))
            return false;
        std::vector<AnimationRecorder::Value> values;
        if (step != nullptr)
            values.reserve(juce::jmin((size_t) valueCount, cursor.Left()));
        for (juce::uint32 v = 0; v < valueCount; ++v)
        {
            AnimationRecorder::Value value;
            if (! cursor.ReadByte(value.type))
                return false;
            if ((value.type == 1 || value.type == 2) && ! cursor.ReadInt(value.payload))
                return false;
            if (step != nullptr)
                values.push_back(value);
        }
        if (step != nullptr)
            step->shapes.push_back(std::move(values));
    }
    return true;
}
} // namespace

int AnimationRecorder::Read(const void* data, size_t size, int maxFrames)
{
    m_Frames.clear();
    m_Data = static_cast<const juce::uint8*>(data);
    m_Size = size;
    if (data == nullptr || size < 4)
        return 0;

    // Only where each frame starts: the start-up animation holds about 30 000 values, which decoded into lists
    // at once took several milliseconds of the start and half a megabyte while it played.
    Cursor cursor { m_Data, size, 4 }; // the frame count is not needed
    while ((int) m_Frames.size() < maxFrames)
    {
        const size_t start = cursor.position;
        if (! ReadFrame(cursor, nullptr))
            break;
        m_Frames.push_back(start);
    }
    return (int) m_Frames.size();
}

AnimationRecorder::Step AnimationRecorder::GetStep(int index) const
{
    Step step;
    if (index < 0 || index >= GetStepCount())
        return step;
    Cursor cursor { m_Data, m_Size, m_Frames[(size_t) index] };
    ReadFrame(cursor, &step);
    return step;
}
