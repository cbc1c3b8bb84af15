/*
 * Edits the password of one wireless user and lists the assets that the user can be matched with
 * in the document. Set and OnSystemConfigDataChange both lead to _UpdateContent, which reloads the
 * password fields, fills the table's columns and lays everything out again. Both password fields
 * report changes to _CommitPasswordIfMatching, which stores a digest only after its checks pass.
 * The table is display only: it draws from names and numRows, which _UpdateContent has to fill
 * before it calls updateContent.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_KWLANUser.h"

#include "foundation/ItemIdentity.h"
#include "widgets/look/ColourPalette.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
constexpr int kMinimumPasswordLength = 4;
constexpr int kTableHelpId = 4504;

const char* const kColumnHeaders[] = { "  CHANNELS", "  TALK TO MANY", "  PROGRAM INPUTS", "  PUBLIC ADDRESSES",
                                       "  CONTROLS" };
} // namespace

// Position c here belongs to kColumnHeaders[c], names[c] and table column id c + 1; reordering one
// means reordering the others.
const std::array<int, PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::NumColumns>&
PageSystemConfig_PanelEditor_KWLANUser::GetColumnKinds()
{
    static const std::array<int, TableOfUsedAssets::NumColumns> kinds { DT_Channel, DT_TTMGroup, DT_ProgramInput,
                                                                        DT_PublicAddress, DT_Control };
    return kinds;
}

PageSystemConfig_PanelEditor_KWLANUser::PageSystemConfig_PanelEditor_KWLANUser()
    : m_NewPassword(*this, juce::translate("New password"), 4502),
      m_ConfirmPassword(*this, juce::translate("Confirm new password"), 4503)
{
    m_NewPassword.SetPassword(true);
    m_ConfirmPassword.SetPassword(true);
    m_Grid.ClearLayout(1);
    addAndMakeVisible(m_Grid);
    addAndMakeVisible(m_Table);
}

PageSystemConfig_PanelEditor_KWLANUser::~PageSystemConfig_PanelEditor_KWLANUser()
{
    m_Grid.ClearLayout(1);
}

juce::String PageSystemConfig_PanelEditor_KWLANUser::DigestOf(const juce::String& password)
{
    return juce::MD5(password.toUTF8()).toHexString();
}

void PageSystemConfig_PanelEditor_KWLANUser::Set(KDataListBaseItem::Ptr item)
{
    // Null for an item of another type; the password is then neither shown nor stored.
    m_User = dynamic_cast<KKWLANUser*>(item.get());
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_KWLANUser::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_KWLANUser::_SetErrors(bool first, bool second)
{
    m_NewPassword.invalid = first;
    m_ConfirmPassword.invalid = second;
    m_NewPassword.repaint();
    m_ConfirmPassword.repaint();
}

void PageSystemConfig_PanelEditor_KWLANUser::_UpdateContent()
{
    // Without a document neither the management mode nor the assets can be read, so both parts are
    // hidden.
    if (m_SystemFile == nullptr)
    {
        m_Grid.setVisible(false);
        m_Table.setVisible(false);
        return;
    }

    // Reloading drops whatever clear text the fields held.
    if (m_User != nullptr)
    {
        m_NewPassword.SetValue(m_User->GetPasswordHash());
        m_ConfirmPassword.SetValue(m_User->GetPasswordHash());
    }
    _SetErrors(false, false);

    const bool strict = m_SystemFile->m_KWLANConfig.m_UserManagementType == KKWLANConfig::UserManagementStrict;
    // The password rows matter only under strict management; otherwise the grid is hidden and
    // GetExpectedHeight counts it as 0.
    if (strict)
    {
        m_Grid.ClearLayout(1);
        m_Grid.AddCellToColumn(0, &m_NewPassword, 1);
        m_Grid.AddCellToColumn(0, &m_ConfirmPassword, 1);
    }
    m_Grid.setVisible(strict);

    // Emptied even when there is no user, so the previous user's assets do not stay in the
    // columns.
    for (auto& column : m_Table.names)
        column.clear();
    m_Table.numRows = 0;

    if (m_User != nullptr)
    {
        m_Table.GetTitleBar().m_Title =
            juce::translate("ASSETS FOR ") + ItemIdentity::GetDisplayName(m_User->GetInternalName());
        m_Table.GetTitleBar().repaint();
        for (size_t c = 0; c < GetColumnKinds().size(); ++c)
        {
            m_Table.names[c] = m_SystemFile->FindDataForUser(GetColumnKinds()[c], m_User->GetInternalName());
            // A role without a program input lists an empty name: no row for it.
            m_Table.names[c].removeEmptyStrings();
            // The longest column sets the row count: columns with 2, 0, 5, 1 and 0 names give 5
            // rows.
            m_Table.numRows = juce::jmax(m_Table.numRows, m_Table.names[c].size());
        }
        m_Table.table.updateContent();
        m_Table.table.repaint();
    }
    m_Table.setVisible(true);
    // The table's height depends on numRows, which may have changed while the editor's own size
    // did not, so the layout is run by hand.
    resized();
}

int PageSystemConfig_PanelEditor_KWLANUser::GetExpectedHeight(int width)
{
    const int grid = m_Grid.isVisible() ? m_Grid.GetExpectedHeight(width) : 0;
    return grid + m_Table.GetHeight();
}

bool PageSystemConfig_PanelEditor_KWLANUser::CanBeDeactivated(juce::String& reason)
{
    // Compared before the user is looked at, so differing fields block leaving even without a
    // user.
    if (m_NewPassword.editor.getText() != m_ConfirmPassword.editor.getText())
    {
        reason = juce::translate("- passwords do not match");
        return false;
    }
    if (m_User == nullptr)
        return true;

    juce::StringArray lines;
    // Looks at the stored digest, not at the typed text: under strict management a user without a
    // password holds the editor open.
    if (m_SystemFile != nullptr
        && m_SystemFile->m_KWLANConfig.m_UserManagementType == KKWLANConfig::UserManagementStrict
        && m_User->GetPasswordHash().isEmpty())
        lines.add(juce::translate("- password too short (minimum 4 characters)"));
    reason = lines.joinIntoString("\n");
    return reason.isEmpty();
}

void PageSystemConfig_PanelEditor_KWLANUser::_CommitPasswordIfMatching()
{
    if (m_User == nullptr)
        return;
    // Marks from an earlier attempt are cleared first, so only the present problem is shown.
    _SetErrors(false, false);

    const auto typed = m_NewPassword.editor.getText();
    // The length is tested before the match: "abc" marks the first field only, while "abcd"
    // against "abce" marks both.
    if (typed.length() < kMinimumPasswordLength)
    {
        _SetErrors(true, false);
        return;
    }
    if (typed != m_ConfirmPassword.editor.getText())
    {
        _SetErrors(true, true);
        return;
    }
    // Decided by whether the user typed, not by the text: "****" is a password one may choose, while the
    // placeholder that stands for the stored one is not.
    if (m_NewPassword.IsPlaceholderShown() || m_ConfirmPassword.IsPlaceholderShown())
        return;

    // The local reference keeps the user alive during Set, even if the change leads to m_User
    // being replaced.
    const KKWLANUser::Ptr user = m_User;
    user->Set(KKWLANUser::ValuePasswordHash, DigestOf(typed));
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_KWLANUser::resized()
{
    const int tableHeight = m_Table.GetHeight();
    // The table sits at the bottom and the grid gets the rest: at height 300 with a table of 120,
    // the table starts at 180 and the grid is 180 high. If the table is taller than the editor, it
    // starts at 0 and the grid shrinks to nothing.
    m_Table.setBounds(0, juce::jmax(0, getHeight() - tableHeight), getWidth(), tableHeight);
    m_Grid.setBounds(0, 0, getWidth(), juce::jmax(0, getHeight() - tableHeight));
}

//==============================================================================
PageSystemConfig_PanelEditor_KWLANUser::GPassword::GPassword(PageSystemConfig_PanelEditor_KWLANUser& owner,
                                                             const juce::String& caption, int helpId)
    : KStringEditorGridCell(this, caption, helpId), m_Owner(owner)
{
}

void PageSystemConfig_PanelEditor_KWLANUser::GPassword::OnChange(EditionCallbackSource*)
{
    // Either field may be completed last, so both run the same check of the pair.
    m_Owner._CommitPasswordIfMatching();
}

//==============================================================================
PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::TableOfUsedAssets()
    : Widget(juce::translate("ASSETS FOR USER"), kTableHelpId)
{
    auto& header = table.getHeader();
    for (int c = 0; c < NumColumns; ++c)
        header.addColumn(juce::translate(kColumnHeaders[c]), c + 1, 100, 30);
    header.setStretchToFitActive(true);
    table.setHeaderHeight(HeaderHeight);
    table.setRowHeight(RowHeight);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, findColour(CPID_StackableList_TitleBar_AltBkg));
    table.setColour(juce::ListBox::backgroundColourId, findColour(CPID_StackableList_TitleBar_Fg));
    addAndMakeVisible(table);
}

PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::~TableOfUsedAssets()
{
    // Detached first, so the table cannot call back into its model while the members are being
    // destroyed.
    table.setModel(nullptr);
}

int PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::GetHeight() const
{
    // Computed from numRows rather than from the current bounds, so the editor can ask for it
    // before the table is laid out. Three more rows add 3 * RowHeight.
    return 24 + HeaderHeight + numRows * RowHeight + 2;
}

void PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::OnResized(juce::Rectangle<int> contentArea)
{
    table.setBounds(contentArea);
}

void PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::paintRowBackground(juce::Graphics& g, int row,
                                                                                   int width, int height, bool)
{
    // Even rows, starting with row 0, take the first colour and odd rows the second.
    g.fillAll(findColour(row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
    g.setColour(findColour(CPID_WidgetTitle_Bkg));
    g.drawVerticalLine(width - 1, 0.0f, (float) height);
}

// JUCE hands over the component now in the cell: it must be returned for reuse or deleted here,
// and the returned one then belongs to the table.
juce::Component*
PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::refreshComponentForCell(int row, int columnId, bool,
                                                                                   juce::Component* existing)
{
    juce::String name;
    if (columnId >= 1 && columnId <= NumColumns)
        name = names[(size_t) (columnId - 1)][row];
    if (name.isEmpty())
    {
        delete existing;
        return nullptr;
    }
    auto* cell = dynamic_cast<CellComponent*>(existing);
    if (cell == nullptr)
    {
        // Reached with null or a component of another type; deleting null does nothing.
        delete existing;
        cell = new CellComponent();
    }
    cell->text.value = name;
    cell->text.Reset();
    cell->text._UpdateColours();
    cell->text.setVisible(true);
    // A reused cell may keep its bounds while its text changes, and JUCE would then not call
    // resized itself.
    cell->resized();
    return cell;
}

PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::CellComponent::CellComponent()
{
    addAndMakeVisible(text);
}

void PageSystemConfig_PanelEditor_KWLANUser::TableOfUsedAssets::CellComponent::resized()
{
    // Leaves 10 pixels at the sides and 7 above and below: a cell of 100 by 30 passes 80 by 16 to
    // CalcSize. A new cell still has size 0, so the limits are kept from going negative.
    float w = (float) juce::jmax(0, getWidth() - 20), h = (float) juce::jmax(0, getHeight() - 14);
    text.CalcSize(w, h);
    text.setBounds(juce::Rectangle<int>((int) w, (int) h).withCentre(getLocalBounds().getCentre()));
}
