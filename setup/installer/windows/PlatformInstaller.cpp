#include "setup/installer/PlatformInstaller.h"

namespace
{
/** Stands in until the Windows installation steps are built: the pages show, and an installation ends at once
    as a failure, so nothing is written. */
class PendingWindowsInstaller : public BaseInstaller
{
public:
    using BaseInstaller::BaseInstaller;
    ~PendingWindowsInstaller() override { stopThread(-1); }

    bool CheckResources() override { return true; }
    bool Prepare() override { return false; }
    juce::String GetProductName() override { return "Tarvik"; }
    juce::String GetProductVersion() override { return TARVIK_VERSION_TEXT; }
    void RunInstall() override { _ReportDone(false); }
};
} // namespace

std::unique_ptr<BaseInstaller> CreatePlatformInstaller(BaseInstaller::Listener* listener)
{
    return std::make_unique<PendingWindowsInstaller>(listener);
}
