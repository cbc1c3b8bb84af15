#include "hub/settings/HubFolders.h"

#include "foundation/KUserFolders.h"

const char* const HubFolders::MakerFolderName = "Korvane";
const char* const HubFolders::HubFolderName = "Dovrel";

HubFolders HubFolders::FromBasePath(const juce::String& basePath)
{
    HubFolders folders;
    // juce::File would take a relative text as relative to the working folder; an empty one as the root.
    if (basePath.isNotEmpty() && juce::File::isAbsolutePath(basePath) && ! basePath.startsWithChar('~'))
        folders.m_MakerFolder = juce::File(basePath).getChildFile(MakerFolderName);
    return folders;
}

HubFolders HubFolders::FromApplicationData()
{
    return FromBasePath(KUserFolders::ApplicationData().getFullPathName());
}

juce::File HubFolders::GetHubDataFolder() const
{
    return IsUsable() ? m_MakerFolder.getChildFile(HubFolderName) : juce::File();
}
