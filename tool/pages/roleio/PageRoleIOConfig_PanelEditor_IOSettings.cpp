/*
 * Binds one front I/O setting to one of three audio pages picked by the setting's device kind. Set
 * narrows the item to its concrete type, loads the matching page and then selects it. Page
 * visibility is decided in SetSelectedPageID, so loading alone does not change what shows. A
 * change message from the bar repeats the selection and makes the surrounding list recompute its
 * layout, because GetExpectedHeight counts visible pages only.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_IOSettings.h"

#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "widgets/buttons/SVGButton.h"

namespace
{
constexpr int kAudioHelpId = 5109;
} // namespace

PageRoleIOConfig_PanelEditor_IOSettings::PageRoleIOConfig_PanelEditor_IOSettings()
{
    m_PageBar.Add(PageAudio,
                  new SVGButton(KLayoutManager::MT_None, 0, juce::translate("AUDIO"), PageButtonColour,
                                PageButtonOverColour, PageButtonDownColour, PageButtonToggledColour, kAudioHelpId));
    m_PageBar.addChangeListener(this);
    addAndMakeVisible(m_PageBar);
    // addChildComponent leaves the pages invisible until SetSelectedPageID picks one for a
    // setting. The casts give the braced list one common element type.
    for (auto* page : { static_cast<juce::Component*>(&m_Audio1Mic), static_cast<juce::Component*>(&m_Audio2Mics),
                        static_cast<juce::Component*>(&m_AudioKWLAN) })
        addChildComponent(page);
    m_PageBar.SetSelectedID(PageAudio);
}

PageRoleIOConfig_PanelEditor_IOSettings::~PageRoleIOConfig_PanelEditor_IOSettings()
{
    // Detached while the editor is still whole; the bar is destroyed later, together with the
    // other members.
    m_PageBar.removeChangeListener(this);
}

PageRoleIOConfig_PanelEditor_IOSettingsFront_Page*
PageRoleIOConfig_PanelEditor_IOSettings::_GetPageForKind(int deviceKind)
{
    switch (deviceKind)
    {
        case DeviceType_Beltpack: return &m_Audio1Mic;
        // These three kinds share one page object, so going from one such setting to another
        // rebinds the page and leaves its visibility as it is.
        case DeviceType_SpeakerStation:
        case DeviceType_Wallmount:
        case DeviceType_SpeakerStation84: return &m_Audio2Mics;
        case DeviceType_KWLAN: return &m_AudioKWLAN;
        default: return nullptr;
    }
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_IOSettings::Set(KDataListBaseItem::Ptr item)
{
    KIOSettingsFront::Ptr setting = dynamic_cast<KIOSettingsFront*>(item.get());
    // Compared before m_Setting is overwritten: a different setting starts on AUDIO, the same one
    // keeps the bar's selection.
    const bool changed = setting != m_Setting;
    m_Setting = setting;
    m_Item = setting.get();
    _UpdatePages();
    SetSelectedPageID(changed ? PageAudio : m_PageBar.GetSelectedID());
}

void PageRoleIOConfig_PanelEditor_IOSettings::UpdateFromDocument()
{
    _UpdatePages();
}

void PageRoleIOConfig_PanelEditor_IOSettings::_UpdatePages()
{
    // SetSystemFile only stores the document, so it has to run before Set for a page to be loaded
    // here.
    if (m_Setting != nullptr && m_SystemFile != nullptr)
        if (auto* page = _GetPageForKind(m_Setting->GetDeviceType()))
            page->Set(m_SystemFile.get(), m_Setting);
    resized();
}

void PageRoleIOConfig_PanelEditor_IOSettings::SetEditablePartsEnabled(bool enabled)
{
    for (auto* page : { static_cast<juce::Component*>(&m_Audio1Mic), static_cast<juce::Component*>(&m_Audio2Mics),
                        static_cast<juce::Component*>(&m_AudioKWLAN) })
        page->setEnabled(enabled);
}

void PageRoleIOConfig_PanelEditor_IOSettings::SetSelectedPageID(int id)
{
    m_PageBar.SetSelectedID(id);
    if (m_Setting != nullptr)
    {
        // A kind without a page shows none, rather than another setting's page still bound to that setting.
        auto* shown = id == PageAudio ? _GetPageForKind(m_Setting->GetDeviceType()) : nullptr;
        for (auto* page : { static_cast<PageRoleIOConfig_PanelEditor_IOSettingsFront_Page*>(&m_Audio1Mic),
                            static_cast<PageRoleIOConfig_PanelEditor_IOSettingsFront_Page*>(&m_Audio2Mics),
                            static_cast<PageRoleIOConfig_PanelEditor_IOSettingsFront_Page*>(&m_AudioKWLAN) })
            page->setVisible(page == shown);
    }
    resized();
}

void PageRoleIOConfig_PanelEditor_IOSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    SetSelectedPageID(m_PageBar.GetSelectedID());
    // The list places the editor by its expected height, which follows the page.
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

bool PageRoleIOConfig_PanelEditor_IOSettings::CanBeDeactivated(juce::String&)
{
    return true;
}

//==============================================================================
void PageRoleIOConfig_PanelEditor_IOSettings::resized()
{
    const int barHeight = GetBarHeight();
    m_PageBar.setBounds(0, 0, getWidth(), barHeight);
    // jmax keeps the page height at 0 when the editor is lower than its bar: a height of 30 under
    // a bar of 42 would give -12.
    const juce::Rectangle<int> pageArea(0, barHeight, getWidth(), juce::jmax(0, getHeight() - barHeight));
    for (auto* page : { static_cast<juce::Component*>(&m_Audio1Mic), static_cast<juce::Component*>(&m_Audio2Mics),
                        static_cast<juce::Component*>(&m_AudioKWLAN) })
        page->setBounds(pageArea);
    m_PageBar.toFront(false);
}

int PageRoleIOConfig_PanelEditor_IOSettings::GetExpectedHeight(int width)
{
    const int barHeight = GetBarHeight();
    // The inner division is done in whole numbers: a bar of 42 gives 84 / 42 = 2, doubled to 4, so
    // 46 in all; a bar of 63 gives 63 + 6 = 69.
    int height = barHeight + 2 * (2 * barHeight / ReferenceBarHeight);
    for (auto* page :
         { static_cast<KGrid*>(&m_Audio1Mic), static_cast<KGrid*>(&m_Audio2Mics), static_cast<KGrid*>(&m_AudioKWLAN) })
        if (page->isVisible())
            height += page->GetExpectedHeight(width);
    return height;
}
