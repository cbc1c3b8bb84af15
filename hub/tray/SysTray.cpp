/*
 * Keeps the hub's icon in the desktop tray and turns clicks, bus messages and cache changes into
 * windows, notices, program starts and installations. The constructor builds the synchronisation
 * and the cache before the windows that use them, and the destructor takes them down in an order
 * that leaves no window with a dead pointer. Results of a pass arrive in OnMessage, which resets
 * the cache; when the cache reports a change, changeListenerCallback picks the notice. The working
 * mode and the new-software flag together choose the icon's picture in _UpdateIcon. A timer keeps
 * looking for the tray, so the icon can follow one that appears late or is replaced.
 */
#include "hub/tray/SysTray.h"

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/settings/DovrelSettings.h"
#include "hub/support/SupportWindow.h"
#include "hub/sync/ServerSync.h"
#include "hub/tray/SystemTrayPresence.h"
#include "hub/window/HubWindow.h"
#include "platform/InstallerTrust.h"
#include "platform/Processes.h"
#include "widgets/popups/ProgressOverlay.h"

#include "HubTrayResources.h"

const char* const SysTray::Notices::NewSoftware = "New software available";
const char* const SysTray::Notices::UpToDate = "All up to date";
const char* const SysTray::Notices::NotConnected = "Not connected to the internet";
const char* const SysTray::Tooltip = "KORVANE";
const char* const SysTray::ModeMenuHeader = "Select Mode";

namespace
{
const char* const kSource = "SysTray";
const char* const kTemplatePicture = "tray_template.png";

// Progress overlay animations: the notices' spinner and the progress bar.
constexpr int kNoticeAnimation = 2;
// Must differ from the notices' index: OnMessage compares it with the overlay's current animation
// to end a progress bar without hiding a notice.
constexpr int kProgressAnimation = 4;

// How often the tray is looked for: a tray that starts after the hub gets the icon about this much later.
constexpr int kTrayWatchIntervalMs = 1000;

/** The colour picture of each working mode; modes 0 and 1 share one. */
const char* const kModePictures[] = { "tray_production", "tray_production", "tray_test", "tray_development",
                                      "tray_appcoding" };

/** The mode menu's items; each but the first needs its bit of the permitted-mode mask, the first any bit. */
struct ModeMenuRow
{
    SysTray::ModeMenuItem item;
    int maskBit; // 0: always present
};
// The bits are tested one by one, so masks add up: 5 (1 + 4) offers Production, Test and App
// coding, while 2 offers Production and Development.
const ModeMenuRow kModeMenu[] = {
    { { WM_Production, "Production", 0xFF64C7CC }, 0 },
    { { WM_Test, "Test", 0xFFAAAAAA }, 1 },
    { { WM_Development, "Development", 0xFFFF0004 }, 2 },
    { { WM_AppCoding, "App coding", 0xFFFF0004 }, 4 },
};

// A new id needs three changes: an entry here, one more element in the constructor's
// MessageHandler list with its asserted count, and a case in OnMessage.
const int kHandledIds[] = { AMID_ShowNews,
                            AMID_ShowApps,
                            AMID_ShowFirmware,
                            AMID_ShowSupportForm,
                            AMID_ShowNotificationDotOnSystrayIcon,
                            AMID_ServerSync_CriticalError,
                            AMID_ServerSync_DownloadFailed,
                            AMID_ServerSync_NewStuffDownloaded,
                            AMID_ServerSync_Progress,
                            AMID_ReleaseNote_LaunchApp,
                            AMID_ReleaseNote_InstallApp };

// Without a monitor the mode falls back to WM_HardProduction, the one in which the mode menu stays
// closed.
WorkingMode currentMode()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                      : WM_HardProduction;
}
} // namespace

/** The system's own answers: the desktop's opener and the platform's checks. */
class SysTray::SystemDesktop : public SysTray::Desktop
{
public:
    // A downloaded file's name comes from the server: the opener gets it as one argument, never through a shell.
    bool OpenDocument(const juce::File& file) override
    {
        return platform::OpenWithDesktop(file.getFullPathName().toStdString());
    }
    bool RunsAsAdministrator() override { return platform::RunsAsAdministrator(); }
    bool CarriesMakerSignature(const juce::File& file) override
    {
        return platform::CarriesMakerSignature(file.getFullPathName().toStdString());
    }
};

/** Looks for the desktop's tray now and then, on the message thread. */
class SysTray::TrayWatch : public juce::Timer
{
public:
    explicit TrayWatch(SysTray& tray) : m_Tray(tray) { startTimer(kTrayWatchIntervalMs); }
    ~TrayWatch() override { stopTimer(); }
    void timerCallback() override { m_Tray._OnTrayWatch(); }

private:
    // The tray must outlive the watch, so the destructor drops the watch before anything else.
    SysTray& m_Tray;
};

std::unique_ptr<SysTray::Desktop> SysTray::CreateSystemDesktop()
{
    return std::make_unique<SystemDesktop>();
}

SysTray::SysTray(DovrelSettings& settings, const HubFolders& folders, Desktop* desktop)
    : MessageHandler({ kHandledIds[0], kHandledIds[1], kHandledIds[2], kHandledIds[3], kHandledIds[4], kHandledIds[5],
                       kHandledIds[6], kHandledIds[7], kHandledIds[8], kHandledIds[9], kHandledIds[10] }),
      m_Settings(settings), m_Folders(folders), m_pDesktop(desktop)
{
    // The base class gets the ids element by element, so a longer or shorter array would not reach
    // it by itself; the build stops here until both agree.
    static_assert(std::size(kHandledIds) == 11);
    // A desktop passed in is only borrowed and must outlive the tray; the system's own one is
    // created and owned here.
    if (m_pDesktop == nullptr)
    {
        m_pSystemDesktop = CreateSystemDesktop();
        m_pDesktop = m_pSystemDesktop.get();
    }

    // Invisible, but on the desktop: the icon's events come through this component's window.
    addToDesktop(0);

    m_pTooltipWindow = std::make_unique<juce::TooltipWindow>();
    m_pSync = std::make_unique<ServerSync>(m_Folders.GetMakerFolder(), &m_Settings);
    m_pCache = std::make_unique<KorvaneCache>();
    m_bSyncFinished = false;
    // The window keeps company with raw pointers to the cache and the synchronisation, so both
    // must exist by now.
    m_pHubWindow = std::make_unique<HubWindow>(this, m_pCache.get(), m_pSync.get());
    m_pHubWindow->GetMainComponent().m_OnMenuClosed = [this] { _UpdateIcon(); };
    // The window's main component has started the first pass.
    m_pSupportWindow = std::make_unique<SupportWindow>(m_Settings);
    // Opening the form hides the hub window; without a tray nothing else could bring it back.
    m_pSupportWindow->onHidden = [this] { ShowHubWindowWhileNoTray(); };
    // Set before the first _UpdateIcon, which reads it to choose between the plain and the dotted
    // picture.
    m_bNewSoftware = false;
    _UpdateIcon();
    setIconTooltip(Tooltip);
    // Registered before the Reset below, so that a change it reports reaches
    // changeListenerCallback.
    m_pCache->addChangeListener(this);
    ApplyWorkingMode();
    m_pCache->Reset();
    // Created last, because a tick can lead through _UpdateIcon to the hub window.
    m_pTrayWatch = std::make_unique<TrayWatch>(*this);
}

SysTray::~SysTray()
{
    m_pTrayWatch.reset();
    // Late messages of the synchronisation thread are dropped from here on.
    if (MessageQueue::m_pInstance != nullptr)
        MessageQueue::m_pInstance->Close();
    // Cleared first, so that a form hidden while it is being destroyed cannot bring the hub window
    // up again.
    m_pSupportWindow->onHidden = nullptr;
    m_pSupportWindow.reset();
    // Goes before the cache and the synchronisation, whose pointers it was given.
    m_pHubWindow.reset();
    m_pCache->removeChangeListener(this);
    m_pCache.reset();
    m_pSync.reset();
    m_pTooltipWindow.reset();
}

juce::PopupMenu SysTray::BuildModeMenu(int mode, int permittedMask)
{
    juce::PopupMenu menu;
    if (mode == WM_HardProduction)
        return menu;
    menu.addSectionHeader(ModeMenuHeader);
    // A mask that permits nothing leaves the header alone, "Production" included.
    if (permittedMask == 0)
        return menu;
    for (const auto& row : kModeMenu)
    {
        if (row.maskBit != 0 && (permittedMask & row.maskBit) == 0)
            continue;
        juce::PopupMenu::Item item(row.item.text);
        // The id is the working mode itself, so _ChooseMode can use the menu's result without a
        // lookup table.
        item.itemID = row.item.itemId;
        item.colour = juce::Colour(row.item.argb);
        item.isTicked = row.item.itemId == mode;
        menu.addItem(item);
    }
    return menu;
}

juce::String SysTray::GetIconPictureName(int mode, bool newSoftware)
{
    // The mode is an array index, so values outside 0 to 4 give an empty name, which makes
    // _UpdateIcon leave the icon as it is. Mode 2 with new software gives "tray_test_dot.png".
    if (! juce::isPositiveAndBelow(mode, (int) std::size(kModePictures)))
        return {};
    return juce::String(kModePictures[mode]) + (newSoftware ? "_dot.png" : ".png");
}

// Searches by the picture's original file name, since the resource table is keyed by generated
// identifiers. An unknown name gives a null image.
juce::Image SysTray::LoadPicture(const juce::String& pngName)
{
    for (int i = 0; i < HubTrayResources::namedResourceListSize; ++i)
    {
        const char* resourceName = HubTrayResources::namedResourceList[i];
        if (pngName != HubTrayResources::getNamedResourceOriginalFilename(resourceName))
            continue;
        int size = 0;
        const char* data = HubTrayResources::getNamedResource(resourceName, size);
        // The cache recognises the picture by its memory address, so frequent icon updates need
        // not decode the PNG each time.
        return juce::ImageCache::getFromMemory(data, size);
    }
    return {};
}

// Needs the hub window to exist. Call it after any change to the working mode or to
// m_bNewSoftware, as the picture depends on both.
void SysTray::_UpdateIcon()
{
    m_IconPicture = GetIconPictureName(currentMode(), m_bNewSoftware);
    if (m_IconPicture.isEmpty())
        return;
    // Without a tray the framework would put the icon's bare window on the desktop; it waits for a tray instead.
    m_TrayShown = FindSystemTray();
    // The zero stays in m_TrayShown, so the first tray that _OnTrayWatch finds counts as new and
    // leads back here.
    if (m_TrayShown == 0)
        return;
    setIconImage(LoadPicture(m_IconPicture), LoadPicture(kTemplatePicture));
    // With an icon to click, the window can be brought back, so it may hide on losing focus;
    // ShowHubWindowWhileNoTray turns this off.
    m_pHubWindow->SetHidesWhenInactive(true);
}

void SysTray::_OnTrayWatch()
{
    const auto tray = FindSystemTray();
    // Comparing the handles also catches a tray replaced between two ticks, where zero was never
    // seen: a change from 7 to 9 sets the icon again.
    if (tray != 0 && tray != m_TrayShown)
    {
        NSLogger::Write(NSLogger::LevelInfo, kSource, "Tray appeared", {});
        _UpdateIcon();
    }
    else if (tray == 0)
        m_TrayShown = 0;
}

void SysTray::ShowHubWindowWhileNoTray()
{
    if (IsIconShown())
        return;
    NSLogger::Write(NSLogger::LevelInfo, kSource, "No tray", "The hub window is shown until a tray appears");
    m_pHubWindow->SetHidesWhenInactive(false);
    // A window that is already open keeps its current page.
    if (! m_pHubWindow->isVisible())
        m_pHubWindow->Show(AMID_ShowApps);
}

void SysTray::ApplyWorkingMode()
{
    const auto mode = currentMode();
    // A mode in neither group leaves the setting unchanged.
    if (mode == WM_HardProduction || mode == WM_Production || mode == WM_Test)
        m_Settings.m_bHideSupportTab = true;
    else if (mode == WM_Development || mode == WM_AppCoding)
        m_Settings.m_bHideSupportTab = false;

    // Sync picks the cache folders of the current mode, so a mode change has to restart the pass,
    // even one that the hub window has just started.
    m_pSync->Sync();
    _UpdateIcon();
    m_pHubWindow->GetMainComponent().SetSupportTabVisible(! m_Settings.m_bHideSupportTab);
}

void SysTray::mouseDown(const juce::MouseEvent& event)
{
    // In WM_HardProduction a right click falls through and opens the hub window like an ordinary
    // click.
    if (event.mods.isPopupMenu() && currentMode() != WM_HardProduction)
    {
        m_pHubWindow->Hide();
        _ChooseMode();
        return;
    }
    m_pHubWindow->Show(AMID_ShowApps);
    // Opening the window counts as having seen the news: the dot goes and returns only when a
    // later message finds a new version.
    m_bNewSoftware = false;
    _UpdateIcon();
}

void SysTray::_ChooseMode()
{
    auto* monitor = WorkingModeMonitor::m_pInstance;
    if (monitor == nullptr)
        return;
    // show() runs a message loop until the menu closes, so timer ticks and messages can be handled
    // meanwhile. It returns 0 when the menu is dismissed, hence the range check before the cast.
    const int choice = BuildModeMenu(monitor->GetWorkingMode(), monitor->GetPermittedMask()).show();
    if (choice < WM_Production || choice > WM_AppCoding)
        return;
    // The marker lies in the hub's folder; without one it would land relative to the working folder.
    if (! m_Folders.IsUsable())
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "Working mode not written", "No application-data folder");
        return;
    }
    monitor->SetWorkingMode(static_cast<WorkingMode>(choice));
}

void SysTray::OnMessage(MessageBaseClass* message)
{
    switch (message->GetTypeId())
    {
        case AMID_ShowNews:
        case AMID_ShowApps:
        case AMID_ShowFirmware: m_pHubWindow->Show(message->GetTypeId()); break;
        case AMID_ShowSupportForm: _OpenSupportForm(); break;
        case AMID_ShowNotificationDotOnSystrayIcon:
            // The message only prompts a look; the cache decides, so the dot can also be removed
            // here.
            m_bNewSoftware = m_pCache->IsNewVersionAvailable();
            _UpdateIcon();
            if (m_bNewSoftware)
                _ShowNotice(Notices::NewSoftware);
            break;
        case AMID_ServerSync_CriticalError: break; // the cause is in the log
        case AMID_ServerSync_DownloadFailed: _ShowNotice(Notices::NotConnected); break;
        case AMID_ServerSync_NewStuffDownloaded:
            // Set before the Reset, because changeListenerCallback reads it to decide whether "All
            // up to date" may be shown.
            m_bSyncFinished = true;
            m_pCache->Reset();
            break;
        case AMID_ServerSync_Progress:
            if (auto* progress = dynamic_cast<Msg_ServerSync_Progress*>(message))
            {
                // Zero or more is a percentage, so 45 becomes 0.45 on the bar; a negative value
                // ends the progress display.
                if (progress->m_Percent >= 0)
                    ProgressOverlay::Show(kProgressAnimation, progress->m_Text, (float) progress->m_Percent / 100.0f);
                else if (auto* overlay = ProgressOverlay::m_pInstance;
                         overlay != nullptr && overlay->isVisible()
                         && overlay->GetAnimationIndex() == kProgressAnimation)
                    ProgressOverlay::Hide(); // a notice stays
            }
            break;
        case AMID_ReleaseNote_LaunchApp:
            if (auto* note = dynamic_cast<Msg_ReleaseNote*>(message))
                _LaunchApp(note->m_ItemId);
            break;
        case AMID_ReleaseNote_InstallApp:
            if (auto* note = dynamic_cast<Msg_ReleaseNote*>(message))
                _InstallApp(note->m_ItemId);
            break;
        default: break;
    }
}

void SysTray::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != m_pCache.get())
        return;
    // New software takes precedence. Without any, the notice waits for a finished pass, so filling
    // the cache at start does not claim that all is up to date.
    if (m_pCache->IsNewVersionAvailable())
        _ShowNotice(Notices::NewSoftware);
    else if (m_bSyncFinished)
        _ShowNotice(Notices::UpToDate);
}

void SysTray::_ShowNotice(const char* text)
{
    ProgressOverlay::Show(kNoticeAnimation, text, -1.0f);
}

void SysTray::_OpenSupportForm()
{
    m_pHubWindow->Hide();
    m_pSupportWindow->Show({});
}

void SysTray::_LaunchApp(int itemId)
{
    for (const auto& item : m_pCache->GetItems())
    {
        // The cache can hold other kinds of item; the cast skips them before ids are compared.
        auto* software = dynamic_cast<KC_SoftwareItem*>(item.get());
        if (software == nullptr || software->GetID() != itemId)
            continue;
        const auto& application = software->GetInstalledApplication();
        // A default File means that no installed program is known. exists() also accepts folders,
        // which macOS application bundles are.
        if (application != juce::File() && application.exists() && ! m_pDesktop->OpenDocument(application))
            NSLogger::Write(NSLogger::LevelWarning, kSource, "Program not opened",
                            "The desktop could not open it: " + application.getFullPathName());
    }
}

void SysTray::_InstallApp(int itemId)
{
    // A downloaded installer runs with the user's rights: it is opened only when it is the one the release
    // list names, lies in this mode's software cache and still matches its check value.
    for (const auto& item : m_pCache->GetItems())
    {
        auto* software = dynamic_cast<KC_SoftwareItem*>(item.get());
        if (software == nullptr || software->GetID() != itemId)
            continue;

        // Each failed check logs its reason and skips the item; the path is left out when no file
        // has been settled on yet.
        const auto refuse = [](const juce::String& why, const juce::File& file) {
            NSLogger::Write(NSLogger::LevelWarning, kSource, "Installer not opened",
                            why + (file == juce::File() ? juce::String() : ": " + file.getFullPathName()));
        };

        // A program started from here would inherit administrator rights, so this comes before any
        // look at the file.
        if (m_pDesktop->RunsAsAdministrator())
        {
            refuse("Runs as administrator", {});
            continue;
        }
        const KC_Entry* entry = software->GetCurrent();
        if (entry == nullptr || ! entry->listed)
        {
            refuse("No listed installer", {});
            continue;
        }
        const auto& file = entry->file;
        // Built from the mode current at the click, so an installer cached under another mode's
        // folder is refused after a switch.
        const auto cacheFolder = m_Folders.GetMakerFolder().getChildFile(
            software->GetSubfolder() + WorkingModeMonitor::GetCacheFolderSuffix(currentMode()));
        // The parent folder alone would not do: a link lying in the cache can point to a file
        // anywhere else.
        if (! m_Folders.IsUsable() || file.getParentDirectory() != cacheFolder || file.isSymbolicLink())
        {
            refuse("Not in the software cache", file);
            continue;
        }
        if (! file.existsAsFile())
        {
            refuse("Missing", file);
            continue;
        }
        if (! software->IsEntryIntact(software->GetCurrentEntry()))
        {
            refuse("Check value does not match", file);
            continue;
        }
        // The check value comes from the same service as the file, so a match shows an intact
        // download but not its origin; the signature covers that.
        if (! m_pDesktop->CarriesMakerSignature(file))
        {
            refuse("No maker signature", file);
            continue;
        }
        if (! m_pDesktop->OpenDocument(file))
            refuse("The desktop could not open it", file);
    }
}
