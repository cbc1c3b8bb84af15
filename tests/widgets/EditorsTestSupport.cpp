#include "tests/widgets/EditorsTestSupport.h"

#include "tests/support/X11TestDisplay.h"

#include <cstdlib>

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

juce::File ScreenshotFolder()
{
    const char* build = std::getenv("TARVIK_BUILD_DIR");
    auto folder = juce::File(build != nullptr ? build : juce::File::getCurrentWorkingDirectory().getFullPathName())
                      .getChildFile("screenshots");
    folder.createDirectory();
    return folder;
}

int FirstXOfColour(const juce::Image& image, int y, juce::Colour colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) == colour)
            return x;
    return -1;
}
} // namespace editorstest
