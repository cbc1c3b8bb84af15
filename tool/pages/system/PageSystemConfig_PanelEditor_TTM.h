#pragma once

#include "tool/pages/look/CF_OnOffButton.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"
#include "widgets/lists/MultiColumnList.h"

/** The hosted editor of a talk-to-many group: the "Talk To All (TTA)" switch and one tick per channel of the
    system. A group that talks to all shows every channel ticked, its grid disabled, and is named "TTA"; only one
    group of a system can be it. Every edit goes straight into the group. Message thread. */
class PageSystemConfig_PanelEditor_TTM : public PageSystemConfig_PanelEditor_Base,
                                         public MultiColumnListBoxModel,
                                         public KButtonBase::Listener
{
public:
    PageSystemConfig_PanelEditor_TTM();
    ~PageSystemConfig_PanelEditor_TTM() override;

    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;

    /** Shows the group's stored state (only with a group and a document). */
    void _UpdateContent();

    void resized() override;
    void buttonClicked(KButtonBase* button) override;

    int getListBoxItemCount() override;
    void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                          bool selected) override;
    juce::Component* refreshListBoxItemComponent(int index, bool selected, juce::Component* existing,
                                                 int& groupId) override;

    CF_OnOffButton& GetSwitch() noexcept { return m_Switch; }
    MultiColumnList& GetGrid() noexcept { return m_Grid; }
    const KTTMGroup::Ptr& GetGroup() const noexcept { return m_Group; }

    static constexpr int RowHeight = 70;
    static constexpr int ColumnWidth = 295;
    static const char* const TalkToAllName;

private:
    SystemFile::Ptr m_SystemFile;
    KTTMGroup::Ptr m_Group;
    CF_OnOffButton m_Switch;
    MultiColumnList m_Grid { this };

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_TTM)
};
