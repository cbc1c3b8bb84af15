#pragma once

#include "content/KorvaneCache.h"
#include "foundation/MessageHandler.h"
#include "hub/settings/HubFolders.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class DovrelSettings;
class HubWindow;
class ServerSync;
class SupportWindow;

/** The hub's tray icon and the owner of everything the hub shows or runs: the hub window, the support window,
    the content cache and the synchronisation. It turns icon clicks into the window or the working-mode menu,
    keeps the icon's picture in step with the mode and the new-software dot, and is the one receiver of the
    hub's bus messages. Message thread only. */
class SysTray : public juce::SystemTrayIconComponent, public MessageHandler, public juce::ChangeListener
{
public:
    /** What the tray asks of the desktop before and when it opens a program or an installer; tests record. */
    class Desktop
    {
    public:
        virtual ~Desktop() = default;
        /** False when the desktop could not start its opener. */
        virtual bool OpenDocument(const juce::File& file) = 0;
        virtual bool RunsAsAdministrator() = 0;
        virtual bool CarriesMakerSignature(const juce::File& file) = 0;
    };

    /** The system's own desktop, which the tray uses when it is given none. */
    static std::unique_ptr<Desktop> CreateSystemDesktop();

    /** The notices shown in the progress overlay. */
    struct Notices
    {
        static const char* const NewSoftware;
        static const char* const UpToDate;
        static const char* const NotConnected;
    };

    static const char* const Tooltip;
    static const char* const ModeMenuHeader;

    /** One item of the mode menu. */
    struct ModeMenuItem
    {
        int itemId;
        const char* text;
        juce::uint32 argb;
    };

    /** The settings receive the SUPPORT tab's flag; the folders say where the hub may write (a desktop of null
        opens through the system). */
    SysTray(DovrelSettings& settings, const HubFolders& folders, Desktop* desktop = nullptr);
    ~SysTray() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void OnMessage(MessageBaseClass* message) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** Sets the icon's picture from the current working mode and the new-software flag. */
    void _UpdateIcon();
    /** Applies the current working mode: the SUPPORT tab's flag, a new synchronisation pass, the icon. */
    void ApplyWorkingMode();

    /** Whether the icon sits in a tray now. Without a tray (none yet, or it went) the icon waits for one, and
        is added as soon as one appears. */
    bool IsIconShown() const noexcept { return m_TrayShown != 0; }
    /** At start without a tray the hub window is the only way in: it is shown and stays shown when it loses
        activation, until the icon has a tray. */
    void ShowHubWindowWhileNoTray();

    /** The mode menu for a mode and permitted-mode mask: its header and the items, the current mode ticked;
        empty in mode 0, which offers no menu. */
    static juce::PopupMenu BuildModeMenu(int mode, int permittedMask);
    /** The colour picture's name for a mode and the dot; empty outside the modes 0 to 4. */
    static juce::String GetIconPictureName(int mode, bool newSoftware);
    /** An embedded picture by name; invalid when there is none. */
    static juce::Image LoadPicture(const juce::String& pngName);

    HubWindow& GetHubWindow() noexcept { return *m_pHubWindow; }
    SupportWindow& GetSupportWindow() noexcept { return *m_pSupportWindow; }
    KorvaneCache& GetCache() noexcept { return *m_pCache; }
    ServerSync& GetServerSync() noexcept { return *m_pSync; }
    bool HasNewSoftware() const noexcept { return m_bNewSoftware; }
    bool IsSyncFinished() const noexcept { return m_bSyncFinished; }
    /** The colour picture the icon shows now. */
    const juce::String& GetIconPictureName() const noexcept { return m_IconPicture; }

private:
    class SystemDesktop;
    class TrayWatch;

    /** Adds the icon when a tray has appeared, or another took over. */
    void _OnTrayWatch();

    void _ShowNotice(const char* text);
    void _OpenSupportForm();
    void _LaunchApp(int itemId);
    void _InstallApp(int itemId);
    void _ChooseMode();

    DovrelSettings& m_Settings;
    const HubFolders m_Folders;
    std::unique_ptr<Desktop> m_pSystemDesktop;
    Desktop* m_pDesktop;

    std::unique_ptr<juce::TooltipWindow> m_pTooltipWindow;
    std::unique_ptr<ServerSync> m_pSync;
    std::unique_ptr<KorvaneCache> m_pCache;
    bool m_bSyncFinished = false;
    std::unique_ptr<HubWindow> m_pHubWindow;
    std::unique_ptr<SupportWindow> m_pSupportWindow;
    bool m_bNewSoftware = false;
    juce::String m_IconPicture;
    unsigned long m_TrayShown = 0; // the tray that holds the icon, 0 for none
    std::unique_ptr<TrayWatch> m_pTrayWatch;

    JUCE_DECLARE_NON_COPYABLE(SysTray)
};
