#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor.h"

#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"

bool PageRoleIOConfig_PanelEditor_Base::CanBeDeactivated(juce::String&)
{
    return true;
}

PageRoleIOConfig_PanelEditor::PageRoleIOConfig_PanelEditor()
    : m_InterconnectPatch(std::make_unique<PageRoleIOConfig_PanelEditor_InterconnectPatch>())
{
    addChildComponent(*m_InterconnectPatch);
}

PageRoleIOConfig_PanelEditor::~PageRoleIOConfig_PanelEditor() = default;

void PageRoleIOConfig_PanelEditor::OnSystemConfigDataChange(SystemFile* system)
{
    m_InterconnectPatch->SetSystemFile(system);
    // The open patch is reloaded while it is still in the document, and dropped otherwise.
    const auto& patch = m_InterconnectPatch->GetPatch();
    const bool stillThere =
        patch != nullptr && system != nullptr && system->m_InterconnectPatches.Find(patch->GetInternalName()) == patch;
    m_InterconnectPatch->Set(stillThere ? KDataListBaseItem::Ptr(patch.get()) : nullptr);
    m_InterconnectPatch->GetContent().setEnabled(system != nullptr && ! system->m_ControlledElsewhere);
}

void PageRoleIOConfig_PanelEditor::SetCurrentEditor(PageRoleIOConfig_PanelEditor_Base* editor)
{
    if (m_CurrentEditor != nullptr)
        m_CurrentEditor->setVisible(false);
    m_CurrentEditor = editor;
    if (m_CurrentEditor != nullptr)
    {
        if (m_CurrentEditor->getParentComponent() != this)
            addChildComponent(m_CurrentEditor);
        m_CurrentEditor->setVisible(true);
    }
    resized();
}

void PageRoleIOConfig_PanelEditor::resized()
{
    if (m_CurrentEditor != nullptr)
        m_CurrentEditor->setBounds(getLocalBounds());
}
