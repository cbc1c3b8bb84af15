#pragma once

#include "document/SystemFile.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/help/HelpHandler.h"

#include <memory>

/** One row of the item list: the item's name in an inline editor, and under the mouse a duplicate button at the
    left and a delete button at the right (none for the only item of its list). A committed name is checked
    and stored through the document; Return selects the row. Message thread. */
class PageRoleIOConfig_PanelListItem : public juce::Component, public EditionCallback, public KButtonBase::Listener
{
public:
    PageRoleIOConfig_PanelListItem();
    ~PageRoleIOConfig_PanelListItem() override;

    /** Shows the item (null: none) as the row of a list of that document; `onlyItem` keeps the row from
        offering to delete it. */
    void Refresh(KDataListBaseItem::Ptr item, SystemFile* system, bool selected, bool onlyItem);

    const KDataListBaseItem::Ptr& GetItem() const noexcept { return m_Item; }
    bool IsSelected() const noexcept { return m_Selected; }
    int GetHelpId() const noexcept { return m_HelpHandler != nullptr ? m_HelpHandler->GetHelpId() : -1; }
    KTextEditor* GetNameEditor() const noexcept { return m_NameEditor.get(); }
    SVGButton& GetDeleteButton() noexcept { return m_DeleteButton; }
    SVGButton& GetDuplicateButton() noexcept { return m_DuplicateButton; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    /** The name editor committed a new text. */
    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(KButtonBase* button) override;

    static constexpr int ButtonSize = 25;
    static constexpr int ButtonGap = 10;

    static const char* const NameErrorTitle;
    static const char* const EmptyNameText;
    static const char* const NameExistsText;

private:
    void _SetHelpId(int helpId);
    /** Shows the item's current name in the editor again. */
    void _ShowItemName();

    KDataListBaseItem::Ptr m_Item;
    SystemFile* m_pSystemFile = nullptr;
    bool m_Selected = false;
    std::unique_ptr<HelpHandler> m_HelpHandler;
    std::unique_ptr<KTextEditor> m_NameEditor;
    SVGButton m_DeleteButton;
    SVGButton m_DuplicateButton;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelListItem)
};
