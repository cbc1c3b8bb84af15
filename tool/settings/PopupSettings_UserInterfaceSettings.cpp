/*
 * Shows one or two start-up options as a check list and writes them to the user settings on every
 * change. The constructor reads the stored values into entries and hands them to the list;
 * OnChange later reads the ticks back from those same entries, so m_Entries is the state both
 * sides share.
 */
#include "tool/settings/PopupSettings_UserInterfaceSettings.h"

#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "tool/settings/PopupSettingsPages.h"

namespace
{
namespace Texts
{
// Shown as they stand, untranslated.
const char* const helpOverlay = "Show initial help overlay";
const char* const autoLoad = "Auto-load last file";
} // namespace Texts

constexpr int kUserInterfacePageHeight = 70;

// Builds one entry whose id is how OnChange recognises it later, so the ids must differ within the
// list.
KDropdownListItem::Ptr MakeTickEntry(int id, const char* text, bool ticked)
{
    KDropdownListItem::Ptr item = new KDropdownListItem(id, nullptr);
    item->displayText = text;
    item->unselectedImageID = 0;
    item->selectedImageID = 0;
    item->selectedStatus = ticked ? KDropdownListItem::Selected : KDropdownListItem::NotSelected;
    return item;
}

juce::PropertiesFile* Settings()
{
    // Null when the settings object does not exist, so callers test the result before use.
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}
} // namespace

PopupSettings_UserInterfaceSettings::PopupSettings_UserInterfaceSettings()
    : m_List(this, nullptr, 0), m_Entries(new KDropdownListItemCollection())
{
    auto* settings = Settings();
    // Without settings both options start unticked.
    const bool helpOverlay =
        settings != nullptr && settings->getBoolValue(TarvikSettings::Keys::ShowHelpOverlayAtStartup);
    const bool autoLoad = settings != nullptr && settings->getBoolValue(TarvikSettings::Keys::AutoLoad);
    m_Entries->add(MakeTickEntry(HelpOverlayID, Texts::helpOverlay, helpOverlay));
    // With no monitor the mode falls back to WM_HardProduction, which leaves the auto-load entry
    // out.
    const auto mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                 : WM_HardProduction;
    if (mode == WM_Development || mode == WM_AppCoding)
        m_Entries->add(MakeTickEntry(AutoLoadID, Texts::autoLoad, autoLoad));

    // Options, not a choice among them: every entry may be unticked.
    m_List.m_KeepOneSelected = false;
    m_List.Update(m_Entries);
    addAndMakeVisible(m_List);
    setSize(PopupSettingsPages::PageWidth, kUserInterfacePageHeight);
}

PopupSettings_UserInterfaceSettings::~PopupSettings_UserInterfaceSettings() = default;

void PopupSettings_UserInterfaceSettings::OnChange(EditionCallbackSource*)
{
    juce::Array<int> ticked;
    // Collects the ids of the ticked entries, whichever one was clicked. With only the help
    // overlay ticked the array is {1}, so true is stored for it and false for auto-load.
    FlatList::_FindSelectedIDs(m_Entries.get(), ticked);
    if (auto* settings = Settings())
    {
        settings->setValue(TarvikSettings::Keys::ShowHelpOverlayAtStartup, ticked.contains(HelpOverlayID));
        settings->saveIfNeeded();
        settings->setValue(TarvikSettings::Keys::AutoLoad, ticked.contains(AutoLoadID));
        settings->saveIfNeeded();
    }
}

void PopupSettings_UserInterfaceSettings::resized()
{
    m_List.setBounds(getLocalBounds());
}
