/*
 * Shows one item as a row with icon and name, plus in-place renaming and a delete button for
 * wireless users. The list reuses rows, so Refresh binds the row to an item, rebuilds the name
 * editor for its kind and lays everything out again. An edited name comes back through OnChange,
 * which cleans and checks it before it is written to the item. A delete click is passed up to the
 * enclosing PageSystemConfig_PanelList, so a row must sit inside one for the button to work.
 */
#include "tool/pages/system/PageSystemConfig_PanelListItem.h"

#include "foundation/ItemIdentity.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/pages/system/PageSystemConfig_PanelList.h"
#include "tool/pages/system/PageSystemLayout.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/look/ColourPalette.h"

namespace
{
struct RowKind
{
    int dataType;
    int iconId;
    int displayType;
    int helpId;
};

// The wireless user is the one kind without DT_ReadOnly. This goes together with _IsUser: a kind
// made editable here would still have its new name dropped by OnChange.
constexpr RowKind kRowKinds[] = {
    { DT_ProgramInput, IMG_ProgramSourceFilled, DT_TwoLines | DT_ReadOnly, 4304 },
    { DT_PublicAddress, IMG_NetworkOutputFilled, DT_TwoLines | DT_ReadOnly, 4403 },
    { DT_Control, IMG_ControlOutputFilled, DT_TwoLines | DT_ReadOnly, 4201 },
    { DT_TTMGroup, IMG_TTMGroupFilled, DT_TwoLines | DT_ReadOnly, 4103 },
    { DT_WirelessUser, IMG_WirelessClientFilled, DT_OneLine, 4501 },
};

const RowKind* FindRowKind(int dataType)
{
    for (const auto& kind : kRowKinds)
        if (kind.dataType == dataType)
            return &kind;
    return nullptr;
}

// One disabled ancestor is enough for false, so a row on a disabled page offers neither deletion
// nor selection by the return key.
bool EnabledWithParents(const juce::Component& component)
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

/** The focus frame's colour: the selected-row colour brightened towards white. */
juce::Colour FocusColour(juce::Colour c)
{
    // Shrinks the distance to 255 to five ninths: 75 becomes 255 - 180 * 5 / 9 = 155, 0 becomes
    // 114 and 255 stays. The sum is done in int, and its result always fits the byte again.
    auto brighten = [](juce::uint8 v) { return (juce::uint8)(255 - (255 - (int) v) * 5 / 9); };
    return juce::Colour(brighten(c.getRed()), brighten(c.getGreen()), brighten(c.getBlue()), c.getAlpha());
}
} // namespace

const char* const PageSystemConfig_PanelListItem::NameErrorTitle = "Name error";
const char* const PageSystemConfig_PanelListItem::EmptyNameText = "The name can't be empty";
const char* const PageSystemConfig_PanelListItem::NameExistsText = "The name '%NAME%' already exists";

PageSystemConfig_PanelListItem::PageSystemConfig_PanelListItem()
    : m_DeleteButton(KLayoutManager::MT_None, IMG_TrashFilled, CPID_WidgetContent_Fg, CPID_SelectedWidgetContent_Fg,
                     CPID_WidgetContent_Fg, CPID_SelectedWidgetContent_Fg, 0)
{
    setName("PageSystemConfig_PanelListItem");
    // Clicks on the icon fall through to the row.
    m_Icon.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Icon);
    m_DeleteButton.addListener(this);
    addChildComponent(m_DeleteButton);
    _SetHelpId(0);
    // The row also hears the mouse over its children, so the delete button reacts while the
    // pointer is over the name editor.
    addMouseListener(this, true);
    setWantsKeyboardFocus(true);
}

PageSystemConfig_PanelListItem::~PageSystemConfig_PanelListItem()
{
    removeMouseListener(this);
    m_DeleteButton.removeListener(this);
}

void PageSystemConfig_PanelListItem::_SetHelpId(int helpId)
{
    if (m_HelpHandler == nullptr || m_HelpHandler->GetHelpId() != helpId)
    {
        // The old handler goes before the new one is made, so two are never attached to the row at
        // once.
        m_HelpHandler.reset();
        m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
    }
}

bool PageSystemConfig_PanelListItem::_IsUser() const
{
    return m_Item != nullptr && m_Item->GetItemType() == DT_WirelessUser;
}

bool PageSystemConfig_PanelListItem::_CanDelete() const
{
    // Refresh enables the button for wireless users only, so this is false for the other kinds in
    // the table.
    return EnabledWithParents(m_DeleteButton);
}

void PageSystemConfig_PanelListItem::Refresh(KDataListBaseItem::Ptr item, SystemFile* system, bool selected)
{
    m_Item = std::move(item);
    m_pSystemFile = system;
    m_Selected = selected;

    if (const auto* kind = m_Item != nullptr ? FindRowKind(m_Item->GetItemType()) : nullptr)
    {
        m_Icon.SetImageID(kind->iconId, CPID_WidgetContent_Fg);
        // The display type is fixed when the editor is constructed, so a row bound to an item gets
        // a new editor each time. The old one is destroyed first.
        m_NameEditor.reset();
        m_NameEditor = std::make_unique<KTextEditor>(this, static_cast<KTextEditorDisplayTypes>(kind->displayType));
        HelpHandler::PreventTriggerFrom(m_NameEditor.get());
        m_DeleteButton.setEnabled(_IsUser());
        _SetHelpId(kind->helpId);
        m_Icon.setVisible(true);
        addAndMakeVisible(*m_NameEditor);
    }
    // A reused row may still show the button from when the pointer was over it with a wireless
    // user.
    if (! m_DeleteButton.isEnabled())
        m_DeleteButton.setVisible(false);

    const int colour = selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg;
    // A negative id means that no image has been set yet, so there is nothing to recolour.
    if (m_Icon.GetImageID() >= 0)
        m_Icon.SetImageID(m_Icon.GetImageID(), colour);
    if (m_NameEditor != nullptr)
    {
        m_NameEditor->value = m_Item != nullptr ? m_Item->GetInternalName() : juce::String();
        m_NameEditor->selected = selected;
        m_NameEditor->_UpdateColours();
        m_NameEditor->Reset();
    }
    m_DeleteButton.SetColourIds(colour, colour);
    m_DeleteButton.repaint();
    // A newly made name editor has no bounds yet, and the row's own size may not have changed.
    resized();

    // Only a wireless user's name can be typed into, so the other kinds leave the keyboard focus
    // where it is.
    if (selected && isShowing() && m_NameEditor != nullptr && _IsUser())
        m_NameEditor->AsyncGrabKeyboardFocus();
    repaint();
}

//==============================================================================
void PageSystemConfig_PanelListItem::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int iconY = (h - PageSystemLayout::RowIconSize) / 2;
    m_Icon.setBounds(PageSystemLayout::RowIconX, iconY, PageSystemLayout::RowIconSize, PageSystemLayout::RowIconSize);
    m_DeleteButton.setBounds(w - PageSystemLayout::RowDeleteFromRight, iconY, PageSystemLayout::RowIconSize,
                             PageSystemLayout::RowIconSize);
    if (m_NameEditor == nullptr)
        return;

    // A user's editor fills the space between icon and delete button with a gap of 10 on either
    // side, hence the 20 taken off.
    if (_IsUser())
    {
        const int x = m_Icon.getRight() + 10;
        m_NameEditor->setBounds(x, iconY, juce::jmax(0, m_DeleteButton.getX() - m_Icon.getRight() - 20),
                                PageSystemLayout::RowIconSize);
        return;
    }
    float editorWidth = (float) juce::jmax(0, w - 100);
    float editorHeight = (float) juce::jmax(0, h - 14);
    m_NameEditor->CalcSize(editorWidth, editorHeight);
    const int ew = (int) editorWidth;
    const int eh = (int) editorHeight;
    // The read-only names are centred at their own size, but never start left of RowEditorMinX.
    m_NameEditor->setBounds(juce::jmax(PageSystemLayout::RowEditorMinX, (w - ew) / 2), (h - eh) / 2, ew, eh);
}

void PageSystemConfig_PanelListItem::mouseMove(const juce::MouseEvent&)
{
    m_DeleteButton.setVisible(_CanDelete() && _IsUser());
}

void PageSystemConfig_PanelListItem::mouseExit(const juce::MouseEvent&)
{
    // Moving from the row onto one of its children also counts as an exit; the check that includes
    // children keeps the button visible then.
    m_DeleteButton.setVisible(_CanDelete() && isMouseOver(true));
}

void PageSystemConfig_PanelListItem::paintOverChildren(juce::Graphics& g)
{
    // Only focus on the row itself counts: while the name is being edited the focus is in a child
    // and no frame is drawn.
    if (! hasKeyboardFocus(false))
        return;
    g.setColour(FocusColour(findColour(CPID_SelectedWidgetOptionContent_Bkg)));
    g.drawRect(2, 2, juce::jmax(0, getWidth() - 4), juce::jmax(0, getHeight() - 4), 1);
}

bool PageSystemConfig_PanelListItem::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets the key travel on to the parent components.
    if (key != juce::KeyPress::returnKey || ! EnabledWithParents(*this))
        return false;
    if (auto* list = findParentComponentOfClass<MultiColumnList>())
        list->SelectItemOwningComponent(this);
    return true;
}

void PageSystemConfig_PanelListItem::focusGained(FocusChangeType)
{
    repaint();
}

void PageSystemConfig_PanelListItem::focusLost(FocusChangeType)
{
    repaint();
}

//==============================================================================
void PageSystemConfig_PanelListItem::OnChange(EditionCallbackSource*)
{
    if (m_NameEditor == nullptr)
        return;
    // For "Anna | " the first pass leaves "Anna ", the second "Anna", and as the next one changes
    // nothing the loop ends.
    juce::String name = m_NameEditor->value;
    // No surrounding white space and no empty lines at the end, whichever way they are mixed.
    for (auto cleaned = name.trim().trimCharactersAtEnd("|"); cleaned != name;
         cleaned = name.trim().trimCharactersAtEnd("|"))
        name = cleaned;
    if (name.isEmpty())
    {
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(EmptyNameText));
        return;
    }
    // Compared after cleaning, so a name that gained only trailing blanks counts as unchanged and
    // isn't written.
    if (m_Item == nullptr || m_pSystemFile == nullptr || ! _IsUser() || name == m_Item->GetInternalName())
        return;

    // The message box runs a loop in which the list may refresh this row with another item.
    const KDataListBaseItem::Ptr item = m_Item;
    const SystemFile::Ptr system = m_pSystemFile;
    if (_NameTakenByAnotherUser(*system, *item, name))
    {
        juce::Component::SafePointer<PageSystemConfig_PanelListItem> self(this);
        QuestionAsker::Message(QuestionAsker::IconError, juce::translate(NameErrorTitle),
                               juce::translate(NameExistsText).replace("%NAME%", ItemIdentity::GetDisplayName(name)));
        // The row may have been deleted while the box was open, so self is tested before any
        // member is touched. The item is compared next, as the old name must not land in the
        // editor of another item.
        if (self != nullptr && m_Item == item && m_NameEditor != nullptr)
        {
            m_NameEditor->value = item->GetInternalName();
            m_NameEditor->Reset();
            m_NameEditor->AsyncGrabKeyboardFocus();
        }
        return;
    }
    item->SetInternalName(system.get(), name);
}

bool PageSystemConfig_PanelListItem::_NameTakenByAnotherUser(const SystemFile& system, const KDataListBaseItem& user,
                                                             const juce::String& name)
{
    // Compared in display form: "A|B" and "A B" look alike everywhere they are shown.
    const auto shown = ItemIdentity::GetDisplayName(name);
    // The user being renamed is skipped, so changing its own "A|B" to "A B" is allowed although
    // both look the same.
    for (auto* other : system.m_KWLANConfig.m_Users)
        if (other != &user
            && (other->GetInternalName() == name || ItemIdentity::GetDisplayName(other->GetInternalName()) == shown))
            return true;
    return false;
}

void PageSystemConfig_PanelListItem::buttonClicked(KButtonBase* button)
{
    if (button != &m_DeleteButton)
        return;
    // Holding Ctrl during the click deletes without asking.
    const bool skipConfirmation = juce::ModifierKeys::getCurrentModifiers().isCtrlDown();
    // DeleteItem takes its own counted reference, so the item outlives m_Item if the row is
    // deleted during the call.
    if (auto* list = findParentComponentOfClass<PageSystemConfig_PanelList>())
        list->DeleteItem(m_Item, skipConfirmation); // this row may be gone when it returns
}
