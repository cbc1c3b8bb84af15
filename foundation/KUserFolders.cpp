/*
 * Asks the platform layer for the folder first, falling back to JUCE's lookup when the answer is
 * empty.
 */
#include "foundation/KUserFolders.h"

#include "platform/UserFolders.h"

juce::File KUserFolders::ApplicationData()
{
    const auto folder = platform::UserApplicationDataFolder();
    if (folder.empty())
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    return juce::File(juce::String::fromUTF8(folder.c_str()));
}
