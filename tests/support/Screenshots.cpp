/*
 * Takes the base folder from TARVIK_BUILD_DIR, or else the working folder, and creates missing
 * folders on the way; repeated calls return the same place.
 */
#include "tests/support/Screenshots.h"

#include <cstdlib>

namespace testsupport
{
juce::File ScreenshotFolder(const juce::String& subfolder)
{
    const char* build = std::getenv("TARVIK_BUILD_DIR");
    auto folder = juce::File(build != nullptr ? build : juce::File::getCurrentWorkingDirectory().getFullPathName())
                      .getChildFile("screenshots");
    if (subfolder.isNotEmpty())
        folder = folder.getChildFile(subfolder);
    folder.createDirectory();
    return folder;
}
} // namespace testsupport
