#pragma once

#include "setup/app/InstallingPanel.h"
#include "setup/app/LicensePanel.h"
#include "setup/app/MainPanel.h"
#include "setup/installer/BaseInstaller.h"

#include <functional>
#include <memory>

/** The setup program's content: the welcome, licence and installing pages, one shown at a time, and the
    installer, whose reports arrive on its own thread. The pages run on the message thread. */
class MainComponent : public juce::Component, public BaseInstaller::Listener
{
public:
    using InstallerFactory = std::function<std::unique_ptr<BaseInstaller>(BaseInstaller::Listener*)>;
    /** Ends the program; must be safe from any thread. */
    using QuitAction = std::function<void()>;

    static const char* const BuildErrorTitle;
    static const char* const BuildErrorText;
    static constexpr int SmallWidth = 480;
    static constexpr int SmallHeight = 380;
    static constexpr int LicenseWidth = 800;
    static constexpr int LicenseHeight = 700;
    // Every panel's push buttons: their size, and their gap above the window's bottom edge.
    static constexpr int ButtonWidth = 200;
    static constexpr int ButtonHeight = 40;
    static constexpr int ButtonBottomGap = 60;

    /** The installer of this system and the application's quit. */
    MainComponent();
    /** A given installer and quit action (tests). */
    MainComponent(const InstallerFactory& makeInstaller, QuitAction quit);
    ~MainComponent() override;

    void resized() override;

    /** "Install" on the welcome page: the licence page. */
    void ShowLicense();
    /** "Accept" on the licence page: the installing page, then the installation. */
    void StartInstallation();
    void Quit();

    void OnInstallerProgress(double progress) override;
    void OnInstallerDone(bool success) override;

    MainPanel& GetMainPanel() noexcept { return m_MainPanel; }
    LicensePanel& GetLicensePanel() noexcept { return m_LicensePanel; }
    InstallingPanel& GetInstallingPanel() noexcept { return m_InstallingPanel; }
    BaseInstaller& GetInstaller() noexcept { return *m_pInstaller; }

private:
    const QuitAction m_Quit;
    MainPanel m_MainPanel { this };
    LicensePanel m_LicensePanel { this };
    InstallingPanel m_InstallingPanel { this };
    std::unique_ptr<BaseInstaller> m_pInstaller;

    JUCE_DECLARE_NON_COPYABLE(MainComponent)
};
