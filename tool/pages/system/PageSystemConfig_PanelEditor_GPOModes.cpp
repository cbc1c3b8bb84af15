/*
 * Edits the toggle or push mode of one control output. Set takes the control and
 * OnSystemConfigDataChange the document; each then shows the stored mode through _ShowMode. A
 * click is written to the control first, then the documents are told.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_GPOModes.h"

namespace
{
constexpr int kHelpId = 4200;
} // namespace

PageSystemConfig_PanelEditor_GPOModes::PageSystemConfig_PanelEditor_GPOModes()
    : m_Modes(this, nullptr, juce::translate("Control Mode"), kHelpId)
{
    m_Modes.AddOption(KControlOutput::ToggleButton, juce::translate("Toggle"));
    m_Modes.AddOption(KControlOutput::PushButton, juce::translate("Push"));
    addAndMakeVisible(m_Modes);
}

PageSystemConfig_PanelEditor_GPOModes::~PageSystemConfig_PanelEditor_GPOModes() = default;

void PageSystemConfig_PanelEditor_GPOModes::Set(KDataListBaseItem::Ptr item)
{
    // An item of another type, or null, leaves m_Control null, and OnChange then ignores clicks.
    m_Control = dynamic_cast<KControlOutput*>(item.get());
    _ShowMode();
}

void PageSystemConfig_PanelEditor_GPOModes::_ShowMode()
{
    if (m_Control != nullptr)
        m_Modes.SetSelectedOption(m_Control->m_ControlOutputType);
}

int PageSystemConfig_PanelEditor_GPOModes::GetExpectedHeight(int)
{
    return ExpectedHeight;
}

bool PageSystemConfig_PanelEditor_GPOModes::CanBeDeactivated(juce::String&)
{
    return true;
}

void PageSystemConfig_PanelEditor_GPOModes::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    _ShowMode();
}

void PageSystemConfig_PanelEditor_GPOModes::resized()
{
    // Fixed bounds that fit ExpectedHeight: 7 above, 35 for the buttons and 7 below make 49.
    m_Modes.setBounds(20, 7, 442, 35);
}

void PageSystemConfig_PanelEditor_GPOModes::OnChange(EditionCallbackSource* source)
{
    if (m_Control == nullptr || source != &m_Modes)
        return;
    const int mode = m_Modes.GetSelectedOption();
    // A click on the chosen option changes nothing: telling the document anyway would reset the talk mode of
    // every key that uses the control.
    if (mode == m_Control->m_ControlOutputType)
        return;
    // Holds the control through the calls below, even if one of them leads to another item being
    // set here.
    const KControlOutput::Ptr control = m_Control;
    control->m_ControlOutputType = mode;
    if (auto* document = control->GetDocument())
        document->SetModifiedFlag(true);
    // Passes the control's name, not the mode, which the control already holds by now.
    if (m_SystemFile != nullptr)
        m_SystemFile->ChangeControlOutputType(control->GetInternalName());
}
