/*
 * Reaches the user settings through one atomic pointer and does nothing without them.
 */
#include "document/SystemFileSettings.h"

std::atomic<SystemFileSettings*> SystemFileSettings::s_pInstance { nullptr };

juce::File SystemFileSettings::GetLibraryFolder()
{
    auto* settings = GetInstance();
    if (settings == nullptr)
        return {};
    const auto path = settings->GetLibraryDirectory();
    // A relative path counts as no folder, since juce::File expects an absolute one.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void SystemFileSettings::RecordLastFile(const juce::File& file)
{
    if (auto* settings = GetInstance())
        settings->SetLastFile(file.getFullPathName());
}
