/*
 * Shows the candidate firmware images as a list and hands the user's choice to FirmwareUpdater. A
 * selected row is kept in m_pSelectedFile until Load passes it on; a double click presses the same
 * Load button. Where the advanced choice is allowed, a third button opens a file dialog, whose
 * answer comes back through onOpenFileDialogBoxAction and is checked before it goes to the
 * updater. m_ModelName and m_Candidates have to be filled from outside before the page is shown.
 */
#include "scenarios/PopupFirmwareFileChooser.h"

#include "foundation/NSLogger.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "scenarios/FirmwareUpdater.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupManager.h"

const char* const PopupFirmwareFileChooser::Texts::title = "Select a firmware for the {1}";
const char* const PopupFirmwareFileChooser::Texts::cancel = "Cancel";
const char* const PopupFirmwareFileChooser::Texts::load = "Load";
const char* const PopupFirmwareFileChooser::Texts::selectAnotherFile = "Select another file";
const char* const PopupFirmwareFileChooser::Texts::dialogTitle = "Select a firmware";
const char* const PopupFirmwareFileChooser::Texts::dialogAction = "OPEN";
const char* const PopupFirmwareFileChooser::Texts::dialogPattern = "*.bcd";

namespace
{
constexpr int kRowHeight = 70;
constexpr int kItemWidth = 600;
constexpr int kListMargin = 10;
constexpr int kMinimumSide = 200;
constexpr int kTextInsetX = 10;
constexpr int kTextInsetY = 7;

// Null when the settings object does not exist, so callers must test the result.
juce::PropertiesFile* userSettings()
{
    return TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
}

// The pointer to member picks which font of the layout manager to use; height matters only when
// there is no layout manager.
juce::Font fontOr(juce::Font KLayoutManager::*member, float height)
{
    auto* layout = KLayoutManager::GetDefault();
    return layout != nullptr ? layout->*member : juce::Font(height);
}
} // namespace

PopupFirmwareFileChooser::PopupFirmwareFileChooser()
{
    m_List.content.m_RowHeight = kRowHeight;
    m_List.content.m_ItemWidth = kItemWidth;
    addAndMakeVisible(m_List);

    m_FileDialog.m_title = juce::translate(Texts::dialogTitle);
    m_FileDialog.m_openMode = true;
    m_FileDialog.m_actionText = juce::translate(Texts::dialogAction);
    m_FileDialog.m_filePattern = Texts::dialogPattern;
    m_FileDialog.m_listener = this;
}

PopupFirmwareFileChooser::~PopupFirmwareFileChooser()
{
    // The dialog is a member and outlives this body, so it must not call back into a page that is
    // being destroyed.
    m_FileDialog.m_listener = nullptr;
}

// Both the working mode and the user's setting must agree. Without a monitor the mode counts as
// WM_HardProduction, and without settings the advanced mode counts as off, so either gap hides the
// choice.
bool PopupFirmwareFileChooser::IsAdvancedChoiceAllowed()
{
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    if (mode != WM_Development && mode != WM_AppCoding)
        return false;
    auto* settings = userSettings();
    return settings != nullptr && settings->getBoolValue(TarvikSettings::Keys::AdvancedMode, false);
}

// The text is translated with "{1}" still in it, so translations need the same placeholder. The
// model name goes in afterwards, untranslated.
juce::String PopupFirmwareFileChooser::GetTitle()
{
    return juce::translate(Texts::title).replace("{1}", m_ModelName);
}

// Takes 60 percent of each side, but at least 200: a maximum of 1000 by 300 gives 600 by 180,
// which becomes 600 by 200.
void PopupFirmwareFileChooser::GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height)
{
    width = int(0.6 * maxWidth);
    height = int(0.6 * maxHeight);
    if (width <= kMinimumSide)
        width = kMinimumSide;
    if (height <= kMinimumSide)
        height = kMinimumSide;
}

// The optional button has the highest index, 2, so a count of 2 leaves it out without shifting
// Cancel and Load.
int PopupFirmwareFileChooser::GetFooterButtonCount()
{
    return IsAdvancedChoiceAllowed() ? 3 : 2;
}

juce::String PopupFirmwareFileChooser::GetFooterButtonText(int index)
{
    switch (index)
    {
        case FB_Cancel: return juce::translate(Texts::cancel);
        case FB_Load: return juce::translate(Texts::load);
        case FB_SelectAnotherFile: return juce::translate(Texts::selectAnotherFile);
        default: return {};
    }
}

int PopupFirmwareFileChooser::OnFooterButton(int index)
{
    switch (index)
    {
        case FB_Cancel: FirmwareUpdater::_CancelChoice(); return 0;
        case FB_Load:
            // With no row selected the updater is told nothing.
            if (m_pSelectedFile != nullptr)
                FirmwareUpdater::OnPopupFirmwareFileChooserFileSelected(m_pSelectedFile);
            return 1;
        case FB_SelectAnotherFile:
        {
            auto* settings = userSettings();
            const auto path = settings != nullptr ? settings->getValue(TarvikSettings::Keys::CustomFirmwareFile) : "";
            // Only an absolute path makes a file; an empty or relative one leaves the browser at its default.
            m_FileDialog.m_initialLocation = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
            // The user's answer arrives later through the listener, so no file is passed on in
            // this branch.
            PopupManager::ShowPopup(&m_FileDialog);
            return -1;
        }
        default: return index;
    }
}

void PopupFirmwareFileChooser::resized()
{
    m_List.setBounds(kListMargin, kListMargin, juce::jmax(0, getWidth() - 2 * kListMargin),
                     juce::jmax(0, getHeight() - 2 * kListMargin));
}

void PopupFirmwareFileChooser::paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column,
                                                int row, bool selected)
{
    // The array returns null for an index outside its range, so a row without an image paints
    // nothing.
    auto image = m_Candidates[index];
    if (image == nullptr)
        return;
    // Unselected cells form a chequerboard: column 1, row 0 gets Bkg1, while column 1, row 1 gets
    // Bkg0.
    if (selected)
        g.setColour(findColour(CPID_SelectedWidgetOptionContent_Bkg));
    else
        g.setColour(
            findColour((column % 2) != (row % 2) ? CPID_WidgetOptionContent_Bkg1 : CPID_WidgetOptionContent_Bkg0));
    g.fillRect(0, 0, width, height);

    g.setColour(findColour(selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg));
    // A cell of 600 by 70 leaves 580 by 56 for text. Name, version and time share this area and
    // are kept apart only by their justification.
    const juce::Rectangle<int> area(kTextInsetX, kTextInsetY, width - 2 * kTextInsetX, height - 2 * kTextInsetY);
    g.setFont(fontOr(&KLayoutManager::m_FontSemiBold, 17.5f));
    g.drawText(image->file.getFileNameWithoutExtension(), area, juce::Justification::topLeft, true);
    g.setFont(fontOr(&KLayoutManager::m_FontLight, 17.5f));
    g.drawText("V" + image->version.text, area, juce::Justification::bottomLeft, true);
    g.drawText(juce::Time(image->time).toString(true, true, true, false), area, juce::Justification::bottomRight, true);
}

bool PopupFirmwareFileChooser::notifyListBoxSelectionChanged(int index, bool doubleClick)
{
    // An index outside the list, such as -1 when the selection is cleared, gives null and so
    // disables Load.
    m_pSelectedFile = juce::isPositiveAndBelow(index, m_Candidates.size()) ? m_Candidates[index] : nullptr;
    SetFooterButtonEnabled(FB_Load, m_pSelectedFile != nullptr);
    if (doubleClick && m_pSelectedFile != nullptr)
    {
        auto* manager = PopupManager::m_pInstance;
        // At least two buttons must exist before FB_Load, index 1, is fetched. Clicking the real
        // button sends a double click down the same path as Load; JUCE ignores clicks on a
        // disabled button, so Load is enabled first.
        if (manager != nullptr && manager->GetView().GetTopPage() != nullptr
            && manager->GetView().GetFooterButtonCount() >= 2)
            manager->GetView().GetFooterButton(FB_Load)->triggerClick();
    }
    return true;
}

void PopupFirmwareFileChooser::onOpenFileDialogBoxAction(const juce::File& file)
{
    // The path is stored before the image is checked, so the next dialog starts from this file
    // even if it is rejected.
    if (auto* settings = userSettings())
    {
        settings->setValue(TarvikSettings::Keys::CustomFirmwareFile, file.getFullPathName());
        TarvikSettings::m_pInstance->saveIfNeeded();
    }
    // A file from disk passes the same checks as a cached image before it may be offered to a device.
    FirmwareCacheFile::Ptr image = new FirmwareCacheFile(file);
    if (image->valid)
        FirmwareUpdater::OnPopupFirmwareFileChooserFileSelected(image);
    else
        NSLogger::Write(NSLogger::LevelWarning, "FirmwareUpdater", "Image left out",
                        file.getFullPathName() + ": " + FirmwareImageHeader::DescribeResult(image->GetHeaderResult()));
    // Set for a rejected file too, which leaves only a warning in the log.
    m_popRequested = true;
}
