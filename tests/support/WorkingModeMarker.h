#pragma once

#include <memory>

#include "foundation/WorkingModeMonitor.h"

/** Writes the marker file of a working mode into markerFolder (none for the mode that has none) and returns a
    monitor that reads it, so a test runs in the mode it names. */
inline std::unique_ptr<WorkingModeMonitor> MakeWorkingModeMonitor(const juce::File& markerFolder, WorkingMode mode)
{
    static const char* const markers[] = { nullptr, "070", "071", "072", "074" };
    markerFolder.createDirectory();
    const auto marker = markerFolder.getChildFile("_m_.m");
    marker.deleteFile();
    if (markers[mode] != nullptr)
        marker.replaceWithText(markers[mode]);
    return std::make_unique<WorkingModeMonitor>(markerFolder);
}
