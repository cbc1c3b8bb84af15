#pragma once

#include <juce_core/juce_core.h>

/** The user's folders the programs keep their own files in. Any thread. */
namespace KUserFolders
{
/** The user's application-data folder: on Linux $XDG_CONFIG_HOME when set, else ~/.config (the toolkit's own
    lookup reads only ~/.config); on Windows the roaming application-data folder. */
juce::File ApplicationData();
} // namespace KUserFolders
