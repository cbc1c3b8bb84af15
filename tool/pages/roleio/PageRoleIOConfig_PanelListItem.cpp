/*
 * Drives one row of the list: it shows an item's name for inline editing and reveals the duplicate
 * and delete buttons while the mouse is over the row. Refresh hands the row its item, document and
 * selected state, and rebuilds the name editor when the item changes. A committed name reaches
 * OnChange, which cleans and checks it before the document renames the item. Button clicks go
 * through the enclosing PanelList, so the row has to sit inside one for them to act.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelListItem.h"

#include "foundation/QuestionAsker.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/popups/PopupInfo.h"

namespace
{
struct RowKind
{
    int helpId;
    KTextEditorDisplayTypes displayType;
};

/** Help id and name-editor type of a row by its item's data type; false for a kind the list does not show. */
bool FindRowKind(int dataType, RowKind& kind)
{
    // The three interconnect and back-side groups differ from roles only in help id and in using
    // an editor without a dot; a kind that falls to the default leaves the caller's RowKind
    // untouched.
    switch (dataType)
    {
        case DT_BeltpackRole:
        case DT_WallmountRole:
        case DT_SpeakerStationRole:
        case DT_KWLANRole: kind = { 5001, DT_OneLineWithDot }; return true;
        case DT_BeltpackIOSettings:
        case DT_WallmountIOSettings:
        case DT_SpeakerStationIOSettings:
        case DT_KWLANIOSettings: kind = { 5101, DT_OneLineWithDot }; return true;
        case DT_WallmountBackIOSettings:
        case DT_SpeakerStationBackIOSettings: kind = { 5106, DT_OneLine }; return true;
        case DT_VantorInterconnectPatch:
        case DT_OltrixInterconnectPatch: kind = { 5401, DT_OneLine }; return true;
        default: return false;
    }
}

// True as soon as one key in one of the role's key sets has quiet mode set. An item that is not a
// role, or a null item, fails the cast and gives false.
bool HasQuietKey(const KDataListBaseItem* item)
{
    if (const auto* role = dynamic_cast<const KRole*>(item))
        for (const auto* keySet : role->m_KeySets)
            for (int k = 0; k < keySet->GetCount(); ++k)
                if (keySet->GetKey(k)->m_QuietMode)
                    return true;
    return false;
}

/** The focus frame's colour: the selected-row colour brightened towards white. */
juce::Colour FocusColour(juce::Colour c)
{
    // Takes five ninths of each channel's distance to 255, in integers: 75 is 180 away, 180 * 5 /
    // 9 is 100, so it becomes 155. A channel at 255 stays there, and alpha is passed through
    // unchanged.
    auto brighten = [](juce::uint8 v) { return (juce::uint8)(255 - (255 - (int) v) * 5 / 9); };
    return juce::Colour(brighten(c.getRed()), brighten(c.getGreen()), brighten(c.getBlue()), c.getAlpha());
}
} // namespace

const char* const PageRoleIOConfig_PanelListItem::NameErrorTitle = "Name error";
const char* const PageRoleIOConfig_PanelListItem::EmptyNameText = "The name can't be empty";
const char* const PageRoleIOConfig_PanelListItem::NameExistsText = "The name '%NAME%' already exists";

PageRoleIOConfig_PanelListItem::PageRoleIOConfig_PanelListItem()
    : m_DeleteButton(KLayoutManager::MT_None, IMG_TrashFilled, CPID_WidgetContent_Fg, CPID_Transparent,
                     CPID_WidgetContent_Fg, CPID_Transparent, 0),
      m_DuplicateButton(KLayoutManager::MT_None, IMG_CopyItem, CPID_WidgetContent_Fg, CPID_Transparent,
                        CPID_WidgetContent_Fg, CPID_Transparent, 0)
{
    _SetHelpId(-1);
    for (auto* button : { &m_DeleteButton, &m_DuplicateButton })
    {
        button->addListener(this);
        // Added without being made visible; the mouse handlers show the buttons later.
        addChildComponent(*button);
    }
    // Listening to itself including nested children lets the row hear mouse moves over the name
    // editor and buttons too, which would otherwise go to those children alone.
    addMouseListener(this, true);
    setWantsKeyboardFocus(true);
}

PageRoleIOConfig_PanelListItem::~PageRoleIOConfig_PanelListItem()
{
    removeMouseListener(this);
    m_DeleteButton.removeListener(this);
    m_DuplicateButton.removeListener(this);
}

void PageRoleIOConfig_PanelListItem::_SetHelpId(int helpId)
{
    if (m_HelpHandler == nullptr || m_HelpHandler->GetHelpId() != helpId)
    {
        // The old handler is destroyed before the new one is built, so two handlers never serve
        // the row at the same time.
        m_HelpHandler.reset();
        m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
    }
}

void PageRoleIOConfig_PanelListItem::Refresh(KDataListBaseItem::Ptr item, SystemFile* system, bool selected,
                                             bool onlyItem)
{
    m_Selected = selected;
    m_pSystemFile = system;

    RowKind kind { 0, DT_OneLine };
    if (item != nullptr && FindRowKind(item->GetItemType(), kind))
    {
        // The display type is given to the editor at construction, so another item needs a new
        // editor. The same item keeps its editor. The new one has no bounds yet, and as the row's
        // own size need not change, resized() is called by hand.
        if (m_Item == nullptr || m_Item != item)
        {
            m_Item = item;
            m_NameEditor.reset();
            m_NameEditor = std::make_unique<KTextEditor>(this, kind.displayType);
            addAndMakeVisible(*m_NameEditor);
            resized();
        }
        // The range test relies on the role kinds being consecutive in the data type enumeration.
        // The quiet state shows as the editor's alternate look.
        if (item->GetItemType() >= DT_BeltpackRole && item->GetItemType() <= DT_KWLANRole)
        {
            m_NameEditor->alternate = HasQuietKey(item.get());
            m_NameEditor->_UpdateColours();
        }
        m_DuplicateButton.setEnabled(true);
        _SetHelpId(kind.helpId);
    }
    else
    {
        _SetHelpId(0);
    }

    if (m_NameEditor != nullptr)
    {
        HelpHandler::PreventTriggerFrom(m_NameEditor.get());
        // Takes the name from the item again, so a rename made elsewhere shows up here, and typed
        // text that was not committed is replaced.
        _ShowItemName();
        m_NameEditor->selected = selected;
        m_NameEditor->_UpdateColours();
        const int colour = selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg;
        for (auto* button : { &m_DeleteButton, &m_DuplicateButton })
            button->SetColourIds(colour, colour);
        m_DeleteButton.setEnabled(! onlyItem);
        // Hides a delete button that was already showing under the mouse when its item became the
        // only one; mouseMove will not show it again while it is disabled.
        if (! m_DeleteButton.isEnabled())
            m_DeleteButton.setVisible(false);
        m_NameEditor->dot = m_Item != nullptr && m_Item->ShowDot();
        m_NameEditor->repaint();
        repaint();
    }
}

void PageRoleIOConfig_PanelListItem::_ShowItemName()
{
    if (m_NameEditor == nullptr)
        return;
    m_NameEditor->value = m_Item != nullptr ? m_Item->GetInternalName() : juce::String();
    m_NameEditor->_UpdateColours();
    m_NameEditor->Reset();
}

//==============================================================================
void PageRoleIOConfig_PanelListItem::mouseMove(const juce::MouseEvent&)
{
    if (m_DeleteButton.isEnabled() && m_Item != nullptr)
        m_DeleteButton.setVisible(true);
    if (m_Item != nullptr)
        m_DuplicateButton.setVisible(true);
}

void PageRoleIOConfig_PanelListItem::mouseExit(const juce::MouseEvent&)
{
    // Moving from the row onto one of its children also counts as an exit. Asking with children
    // included keeps the buttons visible then, so they can be clicked.
    const bool over = isMouseOver(true);
    m_DeleteButton.setVisible(over && m_DeleteButton.isEnabled());
    m_DuplicateButton.setVisible(over);
}

void PageRoleIOConfig_PanelListItem::paintOverChildren(juce::Graphics& g)
{
    // Only focus on the row itself counts, not focus in its name editor. The frame is drawn over
    // the children so that they cannot cover it.
    if (! hasKeyboardFocus(false))
        return;
    g.setColour(FocusColour(findColour(CPID_SelectedWidgetOptionContent_Bkg)));
    g.drawRect(2, 2, juce::jmax(0, getWidth() - 4), juce::jmax(0, getHeight() - 4), 1);
}

bool PageRoleIOConfig_PanelListItem::keyPressed(const juce::KeyPress& key)
{
    // Other keys, and Return on a disabled row, are left unhandled for the parent components.
    if (key != juce::KeyPress::returnKey || ! isEnabled())
        return false;
    if (auto* list = findParentComponentOfClass<MultiColumnList>())
        list->SelectItemOwningComponent(this);
    return true;
}

void PageRoleIOConfig_PanelListItem::focusGained(FocusChangeType)
{
    repaint();
}

void PageRoleIOConfig_PanelListItem::focusLost(FocusChangeType)
{
    repaint();
}

void PageRoleIOConfig_PanelListItem::resized()
{
    const int y = (getHeight() - ButtonSize) / 2;
    m_DuplicateButton.setBounds(ButtonSize, y, ButtonSize, ButtonSize);
    m_DeleteButton.setBounds(getWidth() - 2 * ButtonSize, y, ButtonSize, ButtonSize);
    if (m_NameEditor != nullptr)
    {
        // The editor fills what the buttons leave, so their bounds must be set first. In a row 295
        // wide the duplicate button ends at 50 and the delete button starts at 245, which gives
        // the editor 60 to 235.
        const int left = m_DuplicateButton.getRight() + ButtonGap;
        m_NameEditor->setBounds(left, y, juce::jmax(0, m_DeleteButton.getX() - ButtonGap - left), ButtonSize);
    }
}

//==============================================================================
void PageRoleIOConfig_PanelListItem::OnChange(EditionCallbackSource*)
{
    if (m_NameEditor == nullptr)
        return;

    // "Desk||" becomes "Desk"; a text of bars alone becomes empty and is refused below.
    juce::String name = m_NameEditor->value.trim();
    while (name.endsWithChar('|'))
        name = name.dropLastCharacters(1);

    if (name.isEmpty())
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(EmptyNameText));
        // The item keeps its name, and the field shows it again rather than an empty name.
        _ShowItemName();
        return;
    }
    // An unchanged name ends here, before the duplicate check could find the item's own name.
    if (m_Item == nullptr || m_pSystemFile == nullptr || name == m_Item->GetInternalName())
        return;

    if (m_pSystemFile->AssetNameExists(m_Item->GetItemType(), name))
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(NameExistsText).replace("%NAME%", PopupInfo::EscapeText(name)));
        _ShowItemName();
        // Puts the user back in the field to try another name.
        m_NameEditor->AsyncGrabKeyboardFocus();
        return;
    }
    // The document changes every reference to the old name, then marks itself modified.
    const KDataListBaseItem::Ptr item = m_Item;
    item->SetInternalName(m_pSystemFile, name);
}

void PageRoleIOConfig_PanelListItem::buttonClicked(KButtonBase* button)
{
    auto* list = findParentComponentOfClass<PageRoleIOConfig_PanelList>();
    if (list == nullptr)
        return;

    // Own references to the item and, below, to the document keep both alive through the calls,
    // even if the row is given another item meanwhile.
    const KDataListBaseItem::Ptr item = m_Item;
    if (button == &m_DeleteButton)
    {
        if (m_pSystemFile != nullptr)
        {
            const SystemFile::Ptr system = m_pSystemFile;
            system->DeleteDataListItem(item, juce::ModifierKeys::currentModifiers.isCtrlDown());
        }
        // Clearing the selection lays the rows out again, which may delete this row: not inside its own click.
        juce::MessageManager::callAsync([safeList = juce::Component::SafePointer<PageRoleIOConfig_PanelList>(list)] {
            // The list may be gone by the time the message arrives; the safe pointer is null then.
            if (safeList != nullptr)
                safeList->SelectItem({});
        });
    }
    else if (button == &m_DuplicateButton)
    {
        list->DuplicateItem(item);
    }
}
