#pragma once

#include "document/SystemFile.h"
#include "widgets/lists/StackableList.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

/** One section of the discovered-systems list: one physical network, with one system card per system name
    that its online devices announce (the open document's first in the first section). Created anew at each
    page rebuild. Message thread only. */
class PGO2_PhysicalNetwork : public StackableList, public VariableHeightItemListBoxModel, public KTitleBar::Listener
{
public:
    PGO2_PhysicalNetwork(juce::int64 signature, SystemFile::Ptr document, bool firstSection, bool bulkEdit,
                         const juce::String& title);
    ~PGO2_PhysicalNetwork() override;

    int GetNumRows() override;
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    void OnTitleBar_ButtonClick(int buttonId) override;
    void OnTitleBar_MouseEnter() override;
    void OnTitleBar_MouseExit() override;

    /** Gathers the system names of the network's online devices again and refreshes the rows. */
    void _RebuildContent();

    /** The names of the physical network's online devices (exactly equal ones once), in natural order; in
        the first section with a document, the document's name first. */
    static juce::StringArray MakeSystemNames(juce::int64 signature, bool firstSection, const SystemFile* document);

    juce::int64 GetSignature() const noexcept { return m_Signature; }
    bool IsFirstSection() const noexcept { return m_FirstSection; }
    void SetFirstSection(bool first) noexcept { m_FirstSection = first; }
    void SetBulkEdit(bool bulkEdit) noexcept { m_BulkEdit = bulkEdit; }
    /** 0: the first section's title colour (63), 1: the others' (64). */
    void SetTitleColourIndex(int index) noexcept { m_TitleBar.m_TextColourIndex = (juce::uint8) index; }
    const juce::StringArray& GetSystemNames() const noexcept { return m_SystemNames; }
    /** Makes the section the one shown when no device is found: its PREFERENCES button stays visible, as the
        way to the interfaces searched. */
    void SetPreferencesAlwaysShown();
    bool IsPreferencesAlwaysShown() const noexcept { return m_PreferencesAlwaysShown; }

    static const char* const PreferencesText;
    static constexpr int PreferencesButtonId = 1;
    static constexpr int PreferencesHelpId = 7054;
    static constexpr int TitleBarHeight = 24;
    static constexpr int ButtonWidth = 120;
    static constexpr int RowMargin = 7;

private:
    const juce::int64 m_Signature;
    SystemFile::Ptr m_SystemFile;
    bool m_FirstSection;
    bool m_BulkEdit;
    juce::StringArray m_SystemNames;
    bool m_PreferencesAlwaysShown = false;

    JUCE_DECLARE_NON_COPYABLE(PGO2_PhysicalNetwork)
};
