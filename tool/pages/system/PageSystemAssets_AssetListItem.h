#pragma once

#include "document/SystemFile.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/lists/SingleChildSelectorItem.h"
#include "widgets/look/KIcon.h"

/** A row of the asset list: the kind's icon, the asset's name in a two-line editor that renames the asset, and
    a delete button shown while the mouse is over the row. A program input that the working mode does not allow
    is outlined and cannot be renamed. The list reuses rows and refreshes them. Message thread. */
class PageSystemAssets_AssetListItem : public SingleChildSelectorItem,
                                       public EditionCallback,
                                       public KButtonBase::Listener,
                                       public juce::SettableTooltipClient
{
public:
    PageSystemAssets_AssetListItem();
    ~PageSystemAssets_AssetListItem() override;

    /** Shows the asset of the document (either may be null) in the selected state given. */
    void Refresh(KDataListBaseItem::Ptr asset, SystemFile::Ptr system, bool selected);

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void OnSelectionChanged() override;

    /** The name editor committed: renames the asset when the new name is allowed. */
    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(KButtonBase* button) override;

    const KDataListBaseItem::Ptr& GetAsset() const noexcept { return m_Asset; }
    bool IsInvalid() const noexcept { return m_Invalid; }
    KIcon& GetIcon() noexcept { return m_Icon; }
    KTextEditor& GetEditor() noexcept { return m_Editor; }
    SVGButton& GetDeleteButton() noexcept { return m_DeleteButton; }

    static constexpr int HelpId = 3100;
    static const char* const InvalidTooltip;
    static const char* const NameErrorTitle;
    static const char* const EmptyNameText;
    static const char* const ReservedNameText;
    static const char* const ExistingNameText;

private:
    KDataListBaseItem::Ptr m_Asset;
    SystemFile::Ptr m_SystemFile;
    bool m_Invalid = false;
    bool m_RowSelected = false;
    HelpHandler m_Help { this, HelpId };
    KIcon m_Icon;
    KTextEditor m_Editor { this, DT_TwoLines };
    SVGButton m_DeleteButton;

    JUCE_DECLARE_NON_COPYABLE(PageSystemAssets_AssetListItem)
};
