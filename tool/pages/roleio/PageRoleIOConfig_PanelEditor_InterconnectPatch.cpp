/*
 * Edits one interconnect patch: its type, the numeric id an Oltrix patch carries, and the audio
 * and control lines below. Set and UpdateFromDocument push the patch into Content, which decides
 * what is visible and stacks it inside a viewport. Edits come back through OnChange, which changes
 * the patch directly and marks the system file as modified. The id is checked against the other
 * patches on loading, on editing and before the editor may be left. Heights depend on what is
 * visible, so a change of type has to be followed by a new layout.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"

#include "foundation/ItemIdentity.h"
#include "foundation/KV_Int.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "tool/pages/roleio/StoreIfChanged.h"

namespace
{
constexpr int kRowHeight = PageRoleIOConfig_PanelEditor_InterconnectPatch_Line::RowHeight;
const juce::Colour kTitleLineColour(0xFF1F2426);

/** The share of the type row's line that the type buttons keep while the patch id shows. */
constexpr float kTypeRowShare = 0.78f;

// Scales the gap with the row height and cuts off the fraction: a row of 42 pixels gives 2, a row
// of 63 gives 3.
int TitleGap()
{
    return (int) (2.0f * (float) kRowHeight / 42.0f);
}

/** Appends one "- " line to the reasons the page shows. */
void AddReason(juce::String& reason, const juce::String& line)
{
    if (reason.isNotEmpty())
        reason << "\n";
    reason << "- " << line;
}

/** Whether any audio or control line of the patch holds a function: a type change would lose it. */
bool HoldsAnyFunction(const KInterconnectPatch& patch)
{
    // Type or function 0 stands for an empty line; names or volumes left on such a line do not
    // count.
    for (auto* line : patch.m_InChannels)
        if (line->m_ChannelType != 0)
            return true;
    for (auto* line : patch.m_OutChannels)
        if (line->m_ChannelType != 0)
            return true;
    for (auto* entry : patch.m_GPIns)
        if (entry->m_Function != 0)
            return true;
    for (auto* entry : patch.m_GPOuts)
        if (entry->m_Function != 0)
            return true;
    return false;
}
} // namespace

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::Content(PageRoleIOConfig_PanelEditor_InterconnectPatch& editor)
    : MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId }), m_Type(&editor, "TYPE", 5402),
      m_PatchId(&editor, "Oltrix Patch ID", 0)
{
    m_Type.GetRadioButtons().AddOption(KInterconnectPatch::TypeVantor, "VANTOR");
    m_Type.GetRadioButtons().AddOption(KInterconnectPatch::TypeOltrix, "OLTRIX");
    m_AudioTitle.m_Title = "AUDIO PATCH";
    m_ControlTitle.m_Title = "CONTROL PATCH";
    for (juce::Component* child :
         { static_cast<juce::Component*>(&m_Type), static_cast<juce::Component*>(&m_AudioTitle),
           static_cast<juce::Component*>(&m_Audio), static_cast<juce::Component*>(&m_ControlTitle),
           static_cast<juce::Component*>(&m_Control) })
        addAndMakeVisible(child);
    // The id field starts hidden, because only an Oltrix patch has one to edit.
    addChildComponent(m_PatchId);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::~Content() = default;

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::Set(SystemFile* system, KInterconnectPatch::Ptr patch)
{
    m_pSystemFile = system;
    m_Patch = std::move(patch);

    // Everything below the type row is hidden first, so that no patch, or a type that is neither
    // of the two, leaves no lines of the previous patch on show.
    for (juce::Component* part :
         { static_cast<juce::Component*>(&m_AudioTitle), static_cast<juce::Component*>(&m_Audio),
           static_cast<juce::Component*>(&m_ControlTitle), static_cast<juce::Component*>(&m_Control) })
        part->setVisible(false);

    if (m_Patch != nullptr)
    {
        const int type = m_Patch->m_InterconnectType;
        m_Type.GetRadioButtons().SetSelectedOption(type);
        if (type == KInterconnectPatch::TypeVantor || type == KInterconnectPatch::TypeOltrix)
        {
            m_Audio.Set(system, m_Patch);
            m_Control.Set(system, m_Patch);
            for (juce::Component* part :
                 { static_cast<juce::Component*>(&m_AudioTitle), static_cast<juce::Component*>(&m_Audio),
                   static_cast<juce::Component*>(&m_ControlTitle), static_cast<juce::Component*>(&m_Control) })
                part->setVisible(true);
        }
        if (type == KInterconnectPatch::TypeOltrix)
        {
            KV_Int id(0, m_Patch->m_PatchId, PatchIdMinimum, PatchIdEnd);
            m_PatchId.SetValue(&id);
            // A stored id another Oltrix patch holds (say after a type switch) is framed at once.
            juce::String ignored;
            CheckOltrixPatchID(ignored);
        }
        m_PatchId.setVisible(type == KInterconnectPatch::TypeOltrix);
    }
    _ShowTypeRow();
    // Called directly because JUCE calls resized() by itself only when the size changes, and two
    // patches can need the same height. The type button must be selected by now, since the layout
    // reads it to place the id field.
    resized();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::_ShowTypeRow()
{
    if (m_Type.isVisible())
        return;
    // Only the step from hidden to shown asks the surrounding list for a new layout; a content
    // that is not inside such a list skips that.
    m_Type.setVisible(true);
    if (auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>())
        list->TrigRecalcLayout();
}

bool PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::CheckOltrixPatchID(juce::String& reason)
{
    const int number = m_PatchId.intEditor.GetNumber();
    // PatchIdEnd is exclusive: 999 passes, 1000 does not.
    if (number < PatchIdMinimum || number >= PatchIdEnd)
    {
        // The editor frames an out-of-range number itself.
        m_PatchId.intEditor.invalid = false;
        m_PatchId.intEditor.repaint();
        AddReason(reason, juce::translate("Oltrix Patch ID must be 1 to 999"));
        return false;
    }

    const KInterconnectPatch* conflict = nullptr;
    // The patch itself is skipped, or its own stored id would always collide. Ids of other types
    // do not count: 7 is refused when another Oltrix patch holds 7, but not when a Vantor patch
    // does.
    if (m_pSystemFile != nullptr)
        for (auto* other : m_pSystemFile->m_InterconnectPatches)
            if (other != nullptr && other != m_Patch.get()
                && other->m_InterconnectType == KInterconnectPatch::TypeOltrix && other->m_PatchId == number)
            {
                conflict = other;
                break;
            }

    m_PatchId.intEditor.invalid = conflict != nullptr;
    m_PatchId.intEditor.repaint();
    // The number is filled in before the name, so a patch name that happens to contain "%d" stays
    // as it is.
    if (conflict != nullptr)
        AddReason(reason, juce::translate("Oltrix Patch ID %d is used by %s")
                              .replace("%d", juce::String(number))
                              .replace("%s", ItemIdentity::GetDisplayName(conflict->GetInternalName())));
    return conflict == nullptr;
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::GetExpectedHeight(int width)
{
    // Must add up to what resized() stacks. The two gaps are counted even while the patches are
    // hidden, so a 42 pixel row alone gives 42 + 2 * 2 = 46.
    int height = kRowHeight + 2 * TitleGap();
    if (m_Audio.isVisible())
        height += kRowHeight + m_Audio.GetExpectedHeight(width);
    if (m_Control.isVisible())
        height += kRowHeight + m_Control.GetExpectedHeight(width);
    return height;
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::resized()
{
    const int w = getWidth();
    const int R = kRowHeight;
    // Follows the selected button and not the stored type, so the buttons and the id field agree
    // in each layout.
    if (m_Type.isVisible())
        m_PatchId.setVisible(m_Type.GetRadioButtons().GetSelectedOption() == KInterconnectPatch::TypeOltrix);
    // The id field takes what the cut-off share leaves, so the row is filled without a gap: a
    // width of 410 splits into 319 and 91.
    const int typeWidth = m_PatchId.isVisible() ? (int) (kTypeRowShare * (float) w) : w;
    m_Type.setBounds(0, 0, typeWidth, R);
    m_PatchId.setBounds(typeWidth, 0, w - typeWidth, R);

    int y = R;
    for (auto [title, part] : { std::pair<juce::Component*, KGridCell*> { &m_AudioTitle, &m_Audio },
                                std::pair<juce::Component*, KGridCell*> { &m_ControlTitle, &m_Control } })
    {
        if (! part->isVisible())
            continue;
        y += TitleGap();
        title->setBounds(0, y, w, R);
        y += R;
        const int height = part->GetExpectedHeight(w);
        part->setBounds(0, y, w, height);
        y += height;
    }
    // Passing false raises the bars without taking the keyboard focus from a field being edited.
    m_AudioTitle.toFront(false);
    m_Type.toFront(false);
    m_ControlTitle.toFront(false);
}

// Drawn after the children, since the title bars would cover a line painted beneath them.
void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::paintOverChildren(juce::Graphics& g)
{
    g.setColour(kTitleLineColour);
    for (auto* title : { &m_AudioTitle, &m_ControlTitle })
        if (title->isVisible())
            g.fillRect(0, title->getY(), getWidth(), 2);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Content::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        _ShowTypeRow();
}

//==============================================================================
PageRoleIOConfig_PanelEditor_InterconnectPatch::PageRoleIOConfig_PanelEditor_InterconnectPatch()
{
    // The viewport must not delete the content, which is a member of this editor.
    m_Viewport.setViewedComponent(&m_Content, false);
    m_Viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(m_Viewport);
    m_Content.Set(nullptr, nullptr);
}

PageRoleIOConfig_PanelEditor_InterconnectPatch::~PageRoleIOConfig_PanelEditor_InterconnectPatch()
{
    // m_Content is declared after the viewport and so is destroyed before it; the viewport lets go
    // of it here, while both still exist.
    m_Viewport.setViewedComponent(nullptr, false);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::Set(KDataListBaseItem::Ptr item)
{
    // An item of another kind gives null, and the editor then holds no patch at all.
    m_Patch = dynamic_cast<KInterconnectPatch*>(item.get());
    m_Item = m_Patch.get();
    UpdateFromDocument();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::UpdateFromDocument()
{
    m_Content.Set(m_SystemFile.get(), m_Patch);
    resized();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::SetEditablePartsEnabled(bool enabled)
{
    m_Content.setEnabled(enabled);
}

bool PageRoleIOConfig_PanelEditor_InterconnectPatch::CanBeDeactivated(juce::String& reason)
{
    // A hidden id field means there is no id to check, so nothing keeps the user from leaving.
    if (! m_Content.m_PatchId.isVisible())
        return true;
    return m_Content.CheckOltrixPatchID(reason);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::OnChange(EditionCallbackSource* source)
{
    if (m_Patch == nullptr)
        return;
    if (source == &m_Content.m_Type)
        _ChangeType(m_Content.m_Type.GetRadioButtons().GetSelectedOption());
    else if (source == &m_Content.m_PatchId)
        _ChangePatchId();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::_ChangeType(int type)
{
    auto& buttons = m_Content.m_Type.GetRadioButtons();
    if (type != m_Patch->m_InterconnectType)
    {
        // The new type starts from empty lines: ask before throwing away what the lines hold.
        if (HoldsAnyFunction(*m_Patch)
            && QuestionAsker::OkCancel(
                   QuestionAsker::IconQuestion, juce::translate("Change connect patch type"),
                   juce::translate("Changing the type resets every audio and control line of this patch. Change it?"),
                   juce::translate("Yes"), juce::translate("No"), 1)
                   != 0)
        {
            // The buttons already show the refused choice, so they are set back to the type the
            // patch still has.
            buttons.SetSelectedOption(m_Patch->m_InterconnectType);
            return;
        }
        m_Patch->ChangeInterconnectType(type, m_SystemFile.get());
        if (m_SystemFile != nullptr)
            m_SystemFile->SetModifiedFlag(true);
    }
    // The content can keep its size when the type changes, so its layout is run directly to show
    // or hide the id field; the outer call then sets the height.
    m_Content.resized();
    resized();
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::_ChangePatchId()
{
    // A number that is out of range or taken stays in the field but is not stored, so the patch
    // keeps its last accepted id. The reason text is needed only when the editor is to be left.
    juce::String ignored;
    if (! m_Content.CheckOltrixPatchID(ignored))
        return;
    if (StoreIfChanged(m_Patch->m_PatchId, m_Content.m_PatchId.intEditor.GetNumber()) && m_SystemFile != nullptr)
        m_SystemFile->SetModifiedFlag(true);
}

int PageRoleIOConfig_PanelEditor_InterconnectPatch::GetExpectedHeight(int width)
{
    return m_Content.GetExpectedHeight(width);
}

void PageRoleIOConfig_PanelEditor_InterconnectPatch::resized()
{
    m_Viewport.setBounds(getLocalBounds());
    // The scroll bar's width is taken off whether or not it shows, so its appearance never changes
    // the width the height was worked out for. The lower limit of 0 covers an editor that has no
    // size yet.
    const int width = juce::jmax(0, getWidth() - m_Viewport.getScrollBarThickness());
    m_Content.setSize(width, m_Content.GetExpectedHeight(width));
}
