/*
 * Shows the main menu over a half-transparent overlay and turns the choice into a log line and a
 * queued message. BuildEntries works out a flat list of entries from the document, the settings
 * and the network state; Show turns that list into a JUCE popup and waits for the answer;
 * OnItemChosen acts on the returned id. The ids tie the item tables to the command table, so a new
 * item normally needs a row in both. The overlay must have been laid out before Show, which takes
 * the popup's minimum width from the title area.
 */
#include "tool/header/MainMenu.h"

#include "document/MainMenuMessage_SaveFileAsDialog.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/pages/MainMenuMessage_AdvancedModeChanged.h"
#include "tool/shell/MainMenuMessage_ExportToCFile.h"
#include "tool/shell/MainMenuMessage_NewFile.h"
#include "tool/shell/MainMenuMessage_OpenFileDialog.h"
#include "tool/shell/MainMenuMessage_ResetToDefaultHelpFile.h"
#include "tool/shell/MainMenuMessage_SaveFile.h"
#include "tool/shell/MainMenuMessage_SelectCustomHelpFile.h"
#include "tool/shell/MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu.h"
#include "tool/shell/MainMenuMessage_ShowDiagnostics.h"
#include "tool/shell/MainMenuMessage_ShowNews.h"
#include "tool/pages/MainMenuMessage_ShowPreferences.h"
#include "tool/shell/MainMenuMessage_SupportRequest.h"
#include "tool/shell/MultiTarvikManager.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/popups/KMenuRow.h"

const char* const MainMenu::Texts::AdvancedOptions = "Advanced options...";
const char* const MainMenu::Texts::AdvancedModeOn = "Turn ON Advanced Mode";
const char* const MainMenu::Texts::AdvancedModeOff = "Turn OFF Advanced Mode";

namespace
{
const char* const kLogSource = "MainMenu";
constexpr int kTitleGap = 10;
constexpr int kItemHeight = 25;

/** A main item: its label, shortcut, title, and the command and log line of its choice. */
struct ItemInfo
{
    int id; // 0: separator
    const char* label;
    const char* shortcut;
    const char* itemTitle;
};

// The rows appear in the menu in this order. The label is translated and upper-cased, while the
// last text is passed on untranslated as the item's title.
const ItemInfo kMainItems[] = {
    { MainMenu::ID_New, "New", "Ctrl+N", "New" },
    { MainMenu::ID_Open, "Open", "Ctrl+O", "Open" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_Save, "Save", "Ctrl+S", "Save" },
    { MainMenu::ID_SaveAs, "Save as...", "", "Save As" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_News, "News and updates", "", "News And Updates" },
    { MainMenu::ID_SupportRequest, "Support request", "", "Support Request" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_AdvancedNetworkSettings, "Advanced Network Settings", "", "Advanced Network Settings" },
    { MainMenu::ID_Preferences, "Preferences", "", "Preferences" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_Quit, "QUIT Tarvik", "", "Quit" },
};

// Only the id and the label of these rows are used; the shortcut and title stay empty.
const ItemInfo kAdvancedItems[] = {
    { MainMenu::ID_AdvancedMode, nullptr, "", "" }, // its label follows the setting
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_LoadExternalHelp, "Load external Help", "", "" },
    { MainMenu::ID_ResetToDefaultHelp, "Reset to default Help", "", "" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_ExportToCFile, "Export to DefaultDataModel.c", "", "" },
    { 0, nullptr, nullptr, nullptr },
    { MainMenu::ID_ShowDiagnostics, "Show Diagnostics", "", "" },
};

/** What a chosen id posts and logs. */
struct Command
{
    int id;
    // A function instead of a ready message, so that each choice creates a new object of the right
    // type.
    MessageBaseClass* (*make)();
    const char* logEvent; // null: no log line
};

template <typename Message>
MessageBaseClass* Make()
{
    return new Message();
}

// Quit and the advanced mode switch have no row here, because OnItemChosen handles them itself.
const Command kCommands[] = {
    { MainMenu::ID_New, Make<MainMenuMessage_NewFile>, "New file" },
    { MainMenu::ID_Open, Make<MainMenuMessage_OpenFileDialog>, "Open file" },
    { MainMenu::ID_Save, Make<MainMenuMessage_SaveFile>, "Save" },
    { MainMenu::ID_SaveAs, Make<MainMenuMessage_SaveFileAsDialog>, "Save as" },
    { MainMenu::ID_News, Make<MainMenuMessage_ShowNews>, "Show News" },
    { MainMenu::ID_SupportRequest, Make<MainMenuMessage_SupportRequest>, "Support request" },
    { MainMenu::ID_AdvancedNetworkSettings, Make<MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu>,
      "Show Advanced Network Settings" },
    { MainMenu::ID_Preferences, Make<MainMenuMessage_ShowPreferences>, "Show preferences" },
    { MainMenu::ID_LoadExternalHelp, Make<MainMenuMessage_SelectCustomHelpFile>, nullptr },
    { MainMenu::ID_ResetToDefaultHelp, Make<MainMenuMessage_ResetToDefaultHelpFile>, nullptr },
    { MainMenu::ID_ExportToCFile, Make<MainMenuMessage_ExportToCFile>, "Export to C file" },
    { MainMenu::ID_ShowDiagnostics, Make<MainMenuMessage_ShowDiagnostics>, "Show diagnostic" },
};

// Reports mode 0 while no monitor exists.
int WorkingModeNow()
{
    return WorkingModeMonitor::m_pInstance != nullptr ? (int) WorkingModeMonitor::m_pInstance->GetWorkingMode() : 0;
}

// A missing settings object, missing user settings and an absent key all read as false.
bool ReadBool(const char* key)
{
    auto* settings = TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
    return settings != nullptr && settings->getBoolValue(key, false);
}

juce::String ReadText(const char* key)
{
    auto* settings = TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
    return settings != nullptr ? settings->getValue(key) : juce::String();
}

/** The advanced options' row. The framework draws a submenu's own row over the menu's full width but places the
    custom rows inside the menu's border, so the row is a custom one too: its text then starts where theirs do. */
class SubMenuRow : public juce::PopupMenu::CustomComponent
{
public:
    // Passing false turns off automatic triggering, so a click on this row does not count as
    // choosing an item and does not close the menu.
    explicit SubMenuRow(const juce::String& text) : juce::PopupMenu::CustomComponent(false), m_Text(text) {}

    void getIdealSize(int& idealWidth, int& idealHeight) override
    {
        getLookAndFeel().getIdealPopupMenuItemSize(m_Text, false, 27, idealWidth, idealHeight);
    }

    void paint(juce::Graphics& g) override
    {
        auto& lookAndFeel = getLookAndFeel();
        lookAndFeel.drawPopupMenuBackground(g, getWidth(), getHeight());
        // The fixed flags describe a row that is not a separator, is active and unticked, and has
        // a submenu; only the highlight changes while the menu is open.
        lookAndFeel.drawPopupMenuItem(g, getLocalBounds(), false, true, isItemHighlighted(), false, true, m_Text, {},
                                      nullptr, nullptr);
    }

private:
    juce::String m_Text;
};

// Translates before upper-casing, so the lookup uses the spelling in the tables. If no translation
// exists, "Save as..." becomes "@SAVE AS...".
juce::String MenuText(const char* label)
{
    return "@" + juce::translate(label).toUpperCase();
}
} // namespace

MainMenu::MainMenu(Owner* owner, const juce::String& version)
    : m_pOwner(owner), m_MenuButton(KLayoutManager::MT_7, ImageResources::IMG_LogoMark, CPID_Header_DownButtonBkg,
                                    CPID_Header_DownButtonFg, CPID_Header_DownButtonFg, CPID_Header_DownButtonBkg, 0),
      m_Title("Tarvik " + version)
{
    addAndMakeVisible(m_MenuButton);
}

MainMenu::~MainMenu() = default;

// Open is refused only when the network is connected, the cache has started and at least one item
// is downloading or due to be downloaded. Every other case, an empty cache included, allows it.
bool MainMenu::_IsOpenEnabled() const
{
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr || ! model->IsConnected())
        return true;
    auto& cache = model->GetRemoteSystemFileCache();
    if (! cache.IsStarted())
        return true;
    // Opening meanwhile would miss the configuration another instance is still sending us.
    for (auto* item : cache.GetItems())
        if (item->m_Downloading || item->m_DownloadDue != 0)
            return false;
    return true;
}

// Returns the advanced entries first, flagged as such, then the main ones; an entry with id 0 is a
// separator and has no text. The enabled states are those of the moment of the call, which is why
// Show builds the list anew each time.
juce::Array<MainMenu::Entry> MainMenu::BuildEntries()
{
    juce::Array<Entry> entries;

    // A missing owner, manager or document all count as no open document.
    SystemFile* document = nullptr;
    if (m_pOwner != nullptr)
        if (auto* manager = m_pOwner->GetMultiTarvikManager())
            document = manager->GetSystemFile().get();
    const bool documentOpen = document != nullptr;
    // The factory default can only be saved under another name: with it open, Save is disabled and
    // Save as stays enabled. Without a document both are disabled.
    const bool savable = documentOpen && ! document->IsFactoryDefault();

    if (WorkingModeNow() >= WM_Development)
    {
        const bool advanced = ReadBool(TarvikSettings::Keys::AdvancedMode);
        for (const auto& info : kAdvancedItems)
        {
            Entry entry;
            entry.id = info.id;
            entry.advanced = true;
            if (info.id == ID_AdvancedMode)
            {
                // The text names what a click will do, while the tick shows the present state:
                // with the mode on, the entry reads "Turn OFF" and is ticked. This row has a null
                // label in the table, so it must not reach the general branch below.
                entry.text = MenuText(advanced ? Texts::AdvancedModeOff : Texts::AdvancedModeOn);
                entry.ticked = advanced;
            }
            else if (info.id != 0)
                entry.text = MenuText(info.label);
            // There is something to reset only while the settings hold the name of a help file.
            if (info.id == ID_ResetToDefaultHelp)
                entry.enabled = ReadText(TarvikSettings::Keys::HelpDataFile).isNotEmpty();
            entries.add(entry);
        }
    }

    for (const auto& info : kMainItems)
    {
        Entry entry;
        entry.id = info.id;
        if (info.id != 0)
        {
            entry.text = MenuText(info.label);
            entry.shortcut = info.shortcut;
        }
        if (info.id == ID_Open)
            entry.enabled = _IsOpenEnabled();
        else if (info.id == ID_Save)
            entry.enabled = savable;
        else if (info.id == ID_SaveAs)
            entry.enabled = documentOpen;
        entries.add(entry);
    }
    return entries;
}

void MainMenu::Show()
{
    HelpProvider::Quieten();
    setVisible(true);
    toFront(false);

    const auto entries = BuildEntries();
    juce::PopupMenu menu;
    juce::PopupMenu advanced;
    bool hasAdvanced = false;
    // The advanced entries are gathered in a pass of their own, because the submenu must be
    // complete before it is moved into its row at the top of the menu.
    for (const auto& entry : entries)
    {
        if (entry.advanced)
        {
            hasAdvanced = true;
            if (entry.id == 0)
            {
                advanced.addSeparator();
                continue;
            }
            juce::PopupMenu::Item item(entry.text);
            item.itemID = entry.id;
            item.isEnabled = entry.enabled;
            item.isTicked = entry.ticked;
            item.colour = juce::Colours::orange;
            advanced.addItem(std::move(item));
        }
    }
    // Without advanced entries neither the row nor the separator after it is added.
    if (hasAdvanced)
    {
        const juce::String label = "@@" + juce::translate(Texts::AdvancedOptions).toUpperCase();
        juce::PopupMenu::Item item(label);
        item.subMenu = std::make_unique<juce::PopupMenu>(std::move(advanced));
        // The item's reference-counted pointer takes ownership of the row. The item itself keeps
        // id 0, which JUCE accepts for an item with a submenu, so results come from the entries
        // inside it.
        item.customComponent = new SubMenuRow(label);
        menu.addItem(std::move(item));
        menu.addSeparator();
    }
    for (const auto& entry : entries)
    {
        if (entry.advanced)
            continue;
        if (entry.id == 0)
        {
            menu.addSeparator();
            continue;
        }
        // An entry does not carry its title, so it is looked up by id. Separators share id 0, but
        // they have been dealt with above.
        const auto* info = std::find_if(std::begin(kMainItems), std::end(kMainItems),
                                        [&](const ItemInfo& i) { return i.id == entry.id; });
        menu.addCustomItem(entry.id,
                           std::make_unique<KMenuRow>(entry.text, entry.shortcut, entry.enabled, false,
                                                      juce::Colours::transparentBlack),
                           nullptr, info != std::end(kMainItems) ? juce::String(info->itemTitle) : juce::String());
    }

    // Makes the popup at least as wide as the menu button and title together. With a header height
    // of 42 and a page start of 300, the title area ends at 290, and so does the popup's minimum
    // width.
    const int minimumWidth = m_TitleArea.getRight() - m_MenuButton.getX();
    // This call blocks until the menu closes and returns 0 when nothing was chosen. OnItemChosen
    // must be called for 0 as well: no command matches it, but the overlay is hidden.
    const int chosen = menu.showMenu(juce::PopupMenu::Options()
                                         .withMinimumWidth(minimumWidth)
                                         .withStandardItemHeight(kItemHeight)
                                         .withTargetComponent(&m_MenuButton));
    ReturnFocusAfterMenu(this);
    OnItemChosen(chosen);
}

void MainMenu::OnItemChosen(int id)
{
    if (id == ID_Quit)
    {
        // Quitting from the menu asks nothing; the overlay stays up until the window goes.
        NSLogger::Write(NSLogger::LevelInfo, kLogSource, "Quit", {});
        if (m_OnQuit)
            m_OnQuit();
        else
            juce::JUCEApplicationBase::quit();
        return;
    }

    if (id == ID_AdvancedMode)
    {
        // Flips the stored setting, but turns it on only in a working mode that offers the
        // advanced entries. In a lower mode the result is always off.
        const bool on = WorkingModeNow() >= WM_Development && ! ReadBool(TarvikSettings::Keys::AdvancedMode);
        TarvikSettings::SetAdvancedMode(on);
        NSLogger::Write(NSLogger::LevelInfo, kLogSource, "Advanced mode", on ? "ON" : "OFF");
        // Queued after the setting has been changed, so that handlers run with the change already
        // made. No row of kCommands has this id, so the loop below adds nothing and the method
        // ends by hiding the overlay.
        MessageQueue::QueueMessage(new MainMenuMessage_AdvancedModeChanged());
        repaint();
    }
    for (const auto& command : kCommands)
        if (command.id == id)
        {
            if (command.logEvent != nullptr)
                NSLogger::Write(NSLogger::LevelInfo, kLogSource, command.logEvent, {});
            MessageQueue::QueueMessage(command.make());
        }
    setVisible(false);
}

void MainMenu::resized()
{
    auto* layout = MyLookAndFeel::GetDefaultLayout();
    const int side = layout != nullptr ? layout->m_HeaderHeight : 42;
    const int pageStart = layout != nullptr ? layout->m_PageStart : getWidth() / 2;
    m_MenuButton.setBounds(0, 0, side, side);
    // The title fills the space between the menu button and the page start, less a gap. The width
    // is clamped because a small page start would make it negative: 45 - 42 - 10 gives -7, which
    // becomes 0.
    m_TitleArea = { m_MenuButton.getRight(), m_MenuButton.getY(),
                    juce::jmax(0, pageStart - m_MenuButton.getRight() - kTitleGap), side };
}

void MainMenu::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_Popup_SemiTransparentBackground));
    g.setColour(findColour(CPID_Header_DownButtonBkg));
    g.fillRect(m_TitleArea);
    g.setColour(findColour(CPID_Header_DownButtonFg));

    auto* layout = MyLookAndFeel::GetDefaultLayout();
    juce::Font titleFont = layout != nullptr ? layout->m_FontBold : juce::Font(17.5f, juce::Font::bold);
    juce::Font subtitleFont = titleFont;
    // Both sizes follow the height of the title area: at 42 pixels the title gets 25.2 and the
    // subtitle 14.7.
    titleFont.setHeight(0.6f * (float) m_TitleArea.getHeight());
    subtitleFont.setHeight(0.35f * (float) m_TitleArea.getHeight());

    // Widths are rounded up and padded by 4 pixels, so that a fraction of a pixel does not make
    // drawText shorten the text with an ellipsis.
    const int T = (int) std::ceil(titleFont.getStringWidthFloat(m_Title));
    const int S = m_Subtitle.isEmpty() ? 0 : (int) std::ceil(subtitleFont.getStringWidthFloat(m_Subtitle)) + 4;
    // Centres title and subtitle as one block. For an area starting at 42 and 248 wide, T = 100
    // and S = 50 give x = 42 + (248 - 154) / 2 = 89. The title then covers 89 to 193 and the
    // subtitle 193 to 243, leaving 47 pixels on either side. Without a subtitle S is 0 and the
    // title alone is centred.
    const int x = m_TitleArea.getX() + (m_TitleArea.getWidth() - S - T - 4) / 2;
    g.setFont(titleFont);
    g.drawText(m_Title, x, m_TitleArea.getY(), T + 4, m_TitleArea.getHeight(), juce::Justification::centred, true);
    if (S > 0)
    {
        g.setFont(subtitleFont);
        g.drawText(m_Subtitle, x + T + 4, m_TitleArea.getY(), S, m_TitleArea.getHeight(), juce::Justification::centred,
                   true);
    }
}
