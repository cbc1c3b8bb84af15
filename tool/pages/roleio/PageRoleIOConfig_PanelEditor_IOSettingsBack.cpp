/*
 * Switches among five pages of one back I/O setting, where page id n sits at index n - 1 both in
 * m_Pages and among the bar's buttons. Set loads the allowed pages and settles which buttons show,
 * then _ShowSelectedPage turns the bar's selection into page visibility. When _UpdatePages has to
 * move the selection it sends the bar's change message, and changeListenerCallback then shows the
 * new page and has the list lay itself out again.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettingsBack.h"

#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "widgets/buttons/SVGButton.h"

namespace
{
// One row per button of the bar. The caption is kept as an untranslated key, so the table can be
// constexpr, and is translated when the button is made.
struct BackPageButton
{
    int id;
    const char* caption;
    int helpId;
};

// The order matters: _UpdatePages looks for the button of id n at position n - 1, so the rows must
// follow the ids from 1 without a gap.
constexpr BackPageButton kBackPageButtons[] = {
    { PageRoleIOConfig_PanelEditor_IOSettingsBack::PI_AnalogIns, "ANALOG INS", 5140 },
    { PageRoleIOConfig_PanelEditor_IOSettingsBack::PI_AnalogOuts, "ANALOG OUTS", 5150 },
    { PageRoleIOConfig_PanelEditor_IOSettingsBack::PI_GPIns, "GP INS", 5170 },
    { PageRoleIOConfig_PanelEditor_IOSettingsBack::PI_GPOuts, "GP OUTS", 5180 },
    { PageRoleIOConfig_PanelEditor_IOSettingsBack::PI_Interfaces, "INTERFACES", 5190 },
};
} // namespace

// m_Pages only points at sibling members and owns none of them. Its order must match PageId, as
// GetPage indexes it by id - 1.
PageRoleIOConfig_PanelEditor_IOSettingsBack::PageRoleIOConfig_PanelEditor_IOSettingsBack()
    : m_Pages { { &m_AnalogIns, &m_AnalogOuts, &m_GPIns, &m_GPOuts, &m_Interfaces } }
{
    for (const auto& button : kBackPageButtons)
        m_PageBar.Add(button.id, new SVGButton(KLayoutManager::MT_None, 0, juce::translate(button.caption),
                                               PageButtonColour, PageButtonOverColour, PageButtonDownColour,
                                               PageButtonToggledColour, button.helpId));
    m_PageBar.addChangeListener(this);
    addAndMakeVisible(m_PageBar);
    for (auto* page : m_Pages)
        addChildComponent(page);
    m_PageBar.SetSelectedID(PI_AnalogIns);
    // Shown directly so that the page matches the bar before the first Set; a Set without a back
    // setting hides it again.
    m_AnalogIns.setVisible(true);
}

PageRoleIOConfig_PanelEditor_IOSettingsBack::~PageRoleIOConfig_PanelEditor_IOSettingsBack()
{
    m_PageBar.removeChangeListener(this);
}

PageRoleIOConfig_PanelEditor_IOSettingsBack_Page* PageRoleIOConfig_PanelEditor_IOSettingsBack::GetPage(int pageId) const
{
    // The range is checked before the index is formed, since id 0, which stands for no page, would
    // wrap round to a huge size_t.
    return pageId >= 1 && pageId <= PI_Count ? m_Pages[(size_t) pageId - 1] : nullptr;
}

int PageRoleIOConfig_PanelEditor_IOSettingsBack::GetShownPageID() const
{
    // Reads the pages' own visibility flags and not the bar, so it reports what was last applied,
    // even while a parent is hidden.
    for (int id = 1; id <= PI_Count; ++id)
        if (m_Pages[(size_t) id - 1]->isVisible())
            return id;
    return 0;
}

bool PageRoleIOConfig_PanelEditor_IOSettingsBack::IsPageAllowed(const SystemFile& system, int deviceKind, int pageId)
{
    // A wallmount is decided by its kind alone; the system options count only for a speaker
    // station, and other kinds get no page.
    if (deviceKind == DeviceType_Wallmount)
        return pageId == PI_GPIns || pageId == PI_GPOuts;
    if (deviceKind != DeviceType_SpeakerStation)
        return false;

    switch (pageId)
    {
        case PI_AnalogIns: return system.GetSpeakerStationOption(SystemFile::UseAnalogInputs);
        case PI_AnalogOuts: return system.GetSpeakerStationOption(SystemFile::UseAnalogOutputs);
        case PI_GPIns: return system.GetSpeakerStationOption(SystemFile::UseGPInputs);
        case PI_GPOuts: return system.GetSpeakerStationOption(SystemFile::UseGPOutputs);
        case PI_Interfaces:
            // Both interfaces share this page, so one of the two options is enough.
            return system.GetSpeakerStationOption(SystemFile::UseInterface1)
                   || system.GetSpeakerStationOption(SystemFile::UseInterface2);
        default: return false;
    }
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_IOSettingsBack::Set(KDataListBaseItem::Ptr item)
{
    KIOSettingsBack::Ptr setting = dynamic_cast<KIOSettingsBack*>(item.get());
    const bool changed = setting != m_Setting;
    m_Setting = setting;
    m_Item = setting.get();
    _UpdatePages();
    m_PageBar.SetSelectedID(changed ? (int) PI_AnalogIns : m_PageBar.GetSelectedID());
    _ShowSelectedPage();
    resized();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack::UpdateFromDocument()
{
    _UpdatePages();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack::_UpdatePages()
{
    // Without a document or a setting there is nothing to judge the pages by, so buttons and
    // selection stay as they are.
    if (m_SystemFile == nullptr || m_Setting == nullptr)
    {
        resized();
        return;
    }

    const auto& buttons = m_PageBar.GetButtons();
    for (int id = 1; id <= PI_Count; ++id)
    {
        // A page that is not allowed keeps its earlier contents and is loaded in the pass that
        // allows it again.
        const bool allowed = IsPageAllowed(*m_SystemFile, m_Setting->GetDeviceType(), id);
        if (allowed)
            m_Pages[(size_t) id - 1]->Set(m_SystemFile.get(), m_Setting);
        if (auto* button = buttons[id - 1])
            button->setVisible(allowed);
    }

    // Only once every button knows whether it shows: a selection must not skip a page that is allowed again
    // now, nor stay on none while a page is allowed.
    const int selected = m_PageBar.GetSelectedID();
    auto* selectedButton = buttons[selected - 1];
    if (selectedButton == nullptr || ! selectedButton->isVisible())
    {
        // On to the next button shown after this one, from the first again after the last.
        int next = 0;
        for (int step = 0; step < PI_Count && next == 0; ++step)
        {
            // An id is one more than its index, so step 0 already names the following button. With
            // id 4 selected the search visits index 4, then (4 + 1) % 5 = 0, and ends at index 3,
            // the selected button itself. Without a selection it starts at index 0.
            const int candidate = selected >= 1 ? (selected + step) % PI_Count : step;
            if (buttons[candidate] != nullptr && buttons[candidate]->isVisible())
                next = candidate + 1;
        }
        // With no button left the bar reads 0, which shows no page.
        if (next != selected)
        {
            m_PageBar.SetSelectedID(next);
            // JUCE delivers this message later from the message loop, so the listener runs after
            // this pass has finished.
            m_PageBar.sendChangeMessage();
        }
    }
    // Called by hand because showing or hiding buttons does not change the bar's size, and
    // setBounds lays out a component again only when its size changes.
    m_PageBar.resized();
    resized();
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack::_ShowSelectedPage()
{
    // Every selection is checked: none (0) or one outside the pages shows no page, as does a frame without item.
    const int shown = m_Setting != nullptr ? m_PageBar.GetSelectedID() : 0;
    for (int id = 1; id <= PI_Count; ++id)
        m_Pages[(size_t) id - 1]->setVisible(id == shown);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack::SetEditablePartsEnabled(bool enabled)
{
    // Hidden pages are switched too, so a page shown later already has the right state.
    for (auto* page : m_Pages)
        page->setEnabled(enabled);
}

void PageRoleIOConfig_PanelEditor_IOSettingsBack::changeListenerCallback(juce::ChangeBroadcaster*)
{
    m_PageBar.SetSelectedID(m_PageBar.GetSelectedID());
    _ShowSelectedPage();
    resized();
    // The list places the editor by its expected height, which follows the page.
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

bool PageRoleIOConfig_PanelEditor_IOSettingsBack::CanBeDeactivated(juce::String&)
{
    return true;
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_IOSettingsBack::resized()
{
    const int barHeight = GetBarHeight();
    m_PageBar.setBounds(0, 0, getWidth(), barHeight);
    const juce::Rectangle<int> pageArea(0, barHeight, getWidth(), juce::jmax(0, getHeight() - barHeight));
    for (auto* page : m_Pages)
        page->setBounds(pageArea);
    m_PageBar.toFront(false);
}

int PageRoleIOConfig_PanelEditor_IOSettingsBack::GetExpectedHeight(int width)
{
    const int barHeight = GetBarHeight();
    // The gap grows in whole steps: a bar of 60 gives 120 / 42 = 2, doubled to 4, so 64 plus the
    // height of the visible page.
    int height = barHeight + 2 * (2 * barHeight / ReferenceBarHeight);
    for (auto* page : m_Pages)
        if (page->isVisible())
            height += page->GetExpectedHeight(width);
    return height;
}
