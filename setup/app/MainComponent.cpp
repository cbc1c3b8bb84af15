#include "setup/app/MainComponent.h"

#include "foundation/MessageQueue.h"
#include "setup/installer/PlatformInstaller.h"

const char* const MainComponent::BuildErrorTitle = "Build error";
const char* const MainComponent::BuildErrorText = "Missing resources";

MainComponent::MainComponent() : MainComponent(&CreatePlatformInstaller, [] { juce::JUCEApplicationBase::quit(); }) {}

MainComponent::MainComponent(const InstallerFactory& makeInstaller, QuitAction quit) : m_Quit(std::move(quit))
{
    m_pInstaller = makeInstaller(this);

    if (! m_pInstaller->CheckResources())
    {
        // Nothing can be installed: the box's end is the program's. It opens once the window it belongs to is on
        // the screen: one opened before would lie under that window, and the program would seem to do nothing.
        juce::MessageManager::callAsync([page = juce::Component::SafePointer<MainComponent>(this)] {
            if (page == nullptr)
                return;
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, BuildErrorTitle,
                                                   BuildErrorText, {}, page.getComponent(),
                                                   juce::ModalCallbackFunction::create([page](int) {
                                                       if (page != nullptr)
                                                           page->Quit();
                                                   }));
        });
    }

    m_MainPanel.SetTitle(m_pInstaller->GetProductName(), m_pInstaller->GetProductVersion());

    addAndMakeVisible(m_MainPanel);
    addChildComponent(m_LicensePanel);
    addChildComponent(m_InstallingPanel);
    setSize(SmallWidth, SmallHeight);
}

MainComponent::~MainComponent()
{
    if (auto* bus = MessageQueue::m_pInstance)
        bus->Close();
    // Closing the window while the installer runs ends the program only once it has finished.
    if (m_pInstaller != nullptr)
        m_pInstaller->waitForThreadToExit(-1);
    m_pInstaller.reset();
}

void MainComponent::resized()
{
    for (auto* page :
         { (juce::Component*) &m_MainPanel, (juce::Component*) &m_LicensePanel, (juce::Component*) &m_InstallingPanel })
        page->setBounds(getLocalBounds());
}

void MainComponent::ShowLicense()
{
    if (! m_MainPanel.isVisible())
        return;
    m_MainPanel.setVisible(false);
    m_LicensePanel.setVisible(true);
    // The window keeps its place on the screen and re-centres itself at the new size.
    setSize(LicenseWidth, LicenseHeight);
}

void MainComponent::StartInstallation()
{
    if (! m_LicensePanel.isVisible())
        return;
    m_LicensePanel.setVisible(false);
    m_InstallingPanel.setVisible(true);
    setSize(SmallWidth, SmallHeight);

    if (! m_pInstaller->Prepare())
    {
        m_InstallingPanel.triggerAsyncUpdate();
        return;
    }
    m_pInstaller->startThread();
}

void MainComponent::Quit()
{
    if (m_Quit)
        m_Quit();
}

void MainComponent::OnInstallerProgress(double progress)
{
    m_InstallingPanel.SetProgress(progress);
}

void MainComponent::OnInstallerDone(bool success)
{
    if (success)
        Quit();
    else
        m_InstallingPanel.triggerAsyncUpdate();
}
