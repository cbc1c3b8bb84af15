#include "setup/installer/BaseInstaller.h"

BaseInstaller::BaseInstaller(Listener* listener) : juce::Thread("BaseInstaller"), m_pListener(listener) {}

BaseInstaller::~BaseInstaller()
{
    // The installation is never cut short: half-copied programs would be worse than a late end.
    waitForThreadToExit(-1);
}

void BaseInstaller::run()
{
    RunInstall();
}

void BaseInstaller::_ReportProgress(double progress)
{
    if (m_pListener != nullptr)
        m_pListener->OnInstallerProgress(juce::jlimit(0.0, 1.0, progress));
}

void BaseInstaller::_ReportDone(bool success)
{
    if (m_pListener != nullptr)
        m_pListener->OnInstallerDone(success);
}
