#pragma once

#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KStringEditorGridCell.h"
#include "widgets/lists/Widget.h"

#include <array>

/** The hosted editor of a wireless user: sets its password, stored only as a digest, and lists the assets the
    user reaches through the wireless-app roles that name it. The clear password stays in the two fields only
    until it is stored or another user is shown. Message thread. */
class PageSystemConfig_PanelEditor_KWLANUser : public PageSystemConfig_PanelEditor_Base
{
public:
    PageSystemConfig_PanelEditor_KWLANUser();
    ~PageSystemConfig_PanelEditor_KWLANUser() override;

    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void resized() override;

    void _UpdateContent();
    /** Stores the typed password when both fields hold the same one of at least 4 characters. */
    void _CommitPasswordIfMatching();

    /** The stored form of a password: the MD5 digest of its UTF-8 bytes in lower-case hexadecimal. */
    static juce::String DigestOf(const juce::String& password);

    class GPassword : public KStringEditorGridCell, public EditionCallback
    {
    public:
        GPassword(PageSystemConfig_PanelEditor_KWLANUser& owner, const juce::String& caption, int helpId);
        int GetExpectedHeight(int) override { return 39; }
        void OnChange(EditionCallbackSource* source) override;

    private:
        PageSystemConfig_PanelEditor_KWLANUser& m_Owner;
    };

    /** The assets the user reaches, one column per kind. */
    class TableOfUsedAssets : public Widget, public juce::TableListBoxModel
    {
    public:
        TableOfUsedAssets();
        ~TableOfUsedAssets() override;

        /** Title bar, header and rows. */
        int GetHeight() const;
        void OnResized(juce::Rectangle<int> contentArea) override;

        int getNumRows() override { return numRows; }
        void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
        juce::Component* refreshComponentForCell(int row, int columnId, bool selected,
                                                 juce::Component* existing) override;

        /** One name, '|' shown as a line break. */
        class CellComponent : public juce::Component
        {
        public:
            CellComponent();
            void resized() override;
            KTextEditor text { nullptr, (KTextEditorDisplayTypes) (DT_ReadOnly | DT_TwoLines) };
        };

        static constexpr int NumColumns = 5;
        static constexpr int HeaderHeight = 28;
        static constexpr int RowHeight = 44;

        juce::TableListBox table { {}, this };
        std::array<juce::StringArray, NumColumns> names;
        int numRows = 0;
    };

    const KKWLANUser::Ptr& GetUser() const noexcept { return m_User; }
    GPassword& GetNewPassword() noexcept { return m_NewPassword; }
    GPassword& GetConfirmPassword() noexcept { return m_ConfirmPassword; }
    KGrid& GetGrid() noexcept { return m_Grid; }
    TableOfUsedAssets& GetTable() noexcept { return m_Table; }

    /** The asset kinds of the table's columns, in column order. */
    static const std::array<int, TableOfUsedAssets::NumColumns>& GetColumnKinds();

private:
    void _SetErrors(bool first, bool second);

    SystemFile::Ptr m_SystemFile;
    KKWLANUser::Ptr m_User;
    GPassword m_NewPassword;
    GPassword m_ConfirmPassword;
    KGrid m_Grid;
    TableOfUsedAssets m_Table;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_KWLANUser)
};
