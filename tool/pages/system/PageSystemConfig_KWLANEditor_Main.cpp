/*
 * Lets the user choose how wireless users are managed and stores the choice in the document.
 * Refresh selects the stored mode in the radio buttons; a click travels from the cell's OnChange
 * to _OnModeChosen, which may ask for confirmation before it changes the document.
 */
#include "tool/pages/system/PageSystemConfig_KWLANEditor_Main.h"

#include "foundation/ItemIdentity.h"
#include "foundation/QuestionAsker.h"

namespace
{
constexpr int kUserManagementRowHeight = 25;
} // namespace

PageSystemConfig_KWLANEditor_Main::PageSystemConfig_KWLANEditor_Main()
    : Widget(juce::translate("WIRELESS CONFIGURATION"), 0)
{
    m_UserManagement.radioButtons.AddOption(KKWLANConfig::UserManagementNone, juce::translate("None"));
    m_UserManagement.radioButtons.AddOption(KKWLANConfig::UserManagementStrict, juce::translate("User & PW"));
    m_Grid.ClearLayout(1);
    m_Grid.AddCellToColumn(0, &m_UserManagement, 1);
    addAndMakeVisible(m_Grid);
}

PageSystemConfig_KWLANEditor_Main::~PageSystemConfig_KWLANEditor_Main()
{
    // The grid holds a pointer to the member cell, so it lets go of it before the members are
    // destroyed.
    m_Grid.ClearLayout(1);
}

void PageSystemConfig_KWLANEditor_Main::Refresh(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    // The two options never change: they stay built, so that a refresh from within a click deletes no button.
    if (m_SystemFile != nullptr)
        m_UserManagement.radioButtons.SetSelectedOption(m_SystemFile->m_KWLANConfig.m_UserManagementType);
}

void PageSystemConfig_KWLANEditor_Main::OnResized(juce::Rectangle<int> contentArea)
{
    m_Grid.setBounds(contentArea);
    m_Grid.resized();
}

void PageSystemConfig_KWLANEditor_Main::_OnModeChosen(int type)
{
    if (m_SystemFile == nullptr)
        return;
    // The local reference keeps the document, and with it config, alive even if m_SystemFile is
    // replaced while the question is open.
    const SystemFile::Ptr system = m_SystemFile;
    auto& config = system->m_KWLANConfig;
    // Asks only when leaving the current mode for a non-strict one with users present. Strict to
    // None with two users asks; with no users, or when None is chosen again, it does not.
    if (type != KKWLANConfig::UserManagementStrict && config.m_UserManagementType != type
        && config.m_Users.GetCount() > 0)
    {
        // Every user and password goes at once: as with any other deletion, the user confirms first.
        juce::String list;
        for (auto* user : config.m_Users)
            list << "\n - " << ItemIdentity::GetDisplayName(user->GetInternalName());
        const int answer = QuestionAsker::OkCancel(
            QuestionAsker::IconQuestion, juce::translate("Deleting the wireless users"),
            juce::translate("Switching the user management to \"None\" deletes every wireless user and its "
                            "password:")
                + list + "\n\n" + juce::translate("Do you really want to delete them?"),
            juce::translate("Yes, delete them"), juce::translate("No, cancel"), 1);
        // Only 0 confirms; with any other answer the document stays untouched.
        if (answer != 0)
        {
            // The buttons already show the rejected choice, so they are set back to the stored
            // mode.
            m_UserManagement.radioButtons.SetSelectedOption(config.m_UserManagementType);
            return;
        }
    }
    config.SetUserManagementType(type);
}

//==============================================================================
PageSystemConfig_KWLANEditor_Main::GUserManagement::GUserManagement(PageSystemConfig_KWLANEditor_Main& owner)
    : radioButtons(this, nullptr, juce::translate("User management"), 4500), m_Owner(owner)
{
    addAndMakeVisible(radioButtons);
}

void PageSystemConfig_KWLANEditor_Main::GUserManagement::resized()
{
    // Centres the row vertically with 20 pixels at each side: in a cell 39 high it starts at (39 -
    // 25) / 2 = 7.
    radioButtons.setBounds(20, (getHeight() - kUserManagementRowHeight) / 2, getWidth() - 40, kUserManagementRowHeight);
}

void PageSystemConfig_KWLANEditor_Main::GUserManagement::OnChange(EditionCallbackSource* source)
{
    if (source == &radioButtons)
        m_Owner._OnModeChosen(radioButtons.GetSelectedOption());
}
