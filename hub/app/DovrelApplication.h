#pragma once

#include "foundation/KCommon.h"
#include "hub/installerfix/ProgramFolderCleanup.h"
#include "hub/settings/DovrelSettings.h"
#include "hub/settings/HubFolders.h"
#include "hub/window/MyLayoutManager.h"
#include "platform/InstanceLock.h"
#include "widgets/base/VBlankFallback.h"
#include "widgets/look/KLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SysTray;

/** Dovrel, the hub: a single-instance program without a main window that lives as a tray icon. It brings up
    the look-and-feel and the common services in a fixed order, creates the tray in initialise and deletes it
    in shutdown. Other parts reach it through the framework's application instance. Message thread only. */
class DovrelApplication : public juce::JUCEApplication, public DovrelSettings, private juce::Timer
{
public:
    static const char* const ApplicationName;
    static const char* const ApplicationVersion;

    /** The hub's own custom palette colours. */
    static constexpr int FirstCustomColour = 109;

    DovrelApplication();
    /** With the folders given (tests: an unusable maker folder). */
    explicit DovrelApplication(const HubFolders& folders);
    ~DovrelApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The running hub, or null. */
    static DovrelApplication* GetInstance();

    SysTray* GetTray() const noexcept { return m_pTray.get(); }
    const HubFolders& GetFolders() const noexcept { return m_Folders; }
    KLookAndFeel& GetLookAndFeel() noexcept { return m_LookAndFeel; }

    /** Where one hub per user holds its lock; empty when the user has no private runtime folder. */
    static std::string GetInstanceLockPath();

    /** Adds the custom colours 109 to 114 and pushes the palette again. */
    static void AddCustomColours(KLookAndFeel& lookAndFeel);
    /** Registers the hub's pictures 4097 to 4101 (refresh, APPS, FIRMWARE, NEWS, SUPPORT). */
    static void RegisterHubImages(ImageResources& images);

private:
    void timerCallback() override;

    HubFolders m_Folders;
    platform::InstanceLock m_InstanceLock;
    bool m_bSecondStart = false;
    KLookAndFeel m_LookAndFeel { &m_Layout };
    MyLayoutManager m_Layout;
    std::unique_ptr<VBlankFallback> m_pVBlankFallback;
    std::unique_ptr<SysTray> m_pTray;
    std::unique_ptr<ProgramFolderCleanup> m_pProgramFolderCleanup;
    std::unique_ptr<KCommon> m_pCommon;

    JUCE_DECLARE_NON_COPYABLE(DovrelApplication)
};
