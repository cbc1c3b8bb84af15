#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Where GUI tests leave their screenshots: "screenshots" (and the given subfolder) in the build folder that
    CTest names, or in the working folder. Created. */
juce::File ScreenshotFolder(const juce::String& subfolder = {});
} // namespace testsupport
