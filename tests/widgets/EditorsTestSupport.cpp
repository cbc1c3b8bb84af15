#include "tests/widgets/EditorsTestSupport.h"

#include "tests/support/X11TestDisplay.h"

namespace
{
// Before main, so the first test window finds the atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();
} // namespace

namespace editorstest
{
bool FakeKey(unsigned long keysym, bool down)
{
    return testsupport::X11FakeKey(keysym, down);
}

int FirstXOfColour(const juce::Image& image, int y, juce::Colour colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) == colour)
            return x;
    return -1;
}
} // namespace editorstest
