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
} // namespace

int AnimationRecorder::Read(const void* data, size_t size, int maxFrames)
{
    m_Steps.clear();
    if (data == nullptr || size < 4)
        return 0;

    Cursor cursor { static_cast<const juce::uint8*>(data), size, 4 }; // the frame count is not needed
    while ((int) m_Steps.size() < maxFrames)
    {
        juce::uint32 shapeCount = 0;
        if (! cursor.ReadInt(shapeCount))
            break;

        Step step;
        // Lists sized once: the start-up animation holds about 30 000 values, and lists grown one value at a time
        // would keep a third more than they use for as long as it is kept. A shape takes at least 4 bytes and a
        // value 1, so a count the stream cannot hold reserves no more than the stream's rest.
        step.shapes.reserve(juce::jmin((size_t) shapeCount, cursor.Left() / 4));
        bool complete = true;
        for (juce::uint32 s = 0; s < shapeCount && complete; ++s)
        {
            juce::uint32 valueCount = 0;
            if (! cursor.ReadInt(valueCount))
            {
                complete = false;
                break;
            }
            std::vector<Value> values;
            values.reserve(juce::jmin((size_t) valueCount, cursor.Left()));
            for (juce::uint32 v = 0; v < valueCount; ++v)
            {
                Value value;
                if (! cursor.ReadByte(value.type))
                {
                    complete = false;
                    break;
                }
                if (value.type == 1 || value.type == 2)
                {
                    if (! cursor.ReadInt(value.payload))
                    {
                        complete = false;
                        break;
                    }
                }
                values.push_back(value);
            }
            step.shapes.push_back(std::move(values));
        }
        if (! complete)
            break;
        m_Steps.push_back(std::move(step));
    }
    return (int) m_Steps.size();
}
