#pragma once

#include "document/SystemFile.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KIcon.h"

#include <memory>

/** One row of a system configuration panel list: the item's icon and name. Talk-to-many groups, controls,
    program inputs and public addresses are shown read-only; a wireless user can be renamed in place and, under
    the mouse, deleted. Return selects the row. Message thread. */
class PageSystemConfig_PanelListItem : public juce::Component, public EditionCallback, public KButtonBase::Listener
{
public:
    PageSystemConfig_PanelListItem();
    ~PageSystemConfig_PanelListItem() override;

    /** Shows the item (null: none) of that document as a selected or unselected row. */
    void Refresh(KDataListBaseItem::Ptr item, SystemFile* system, bool selected);

    const KDataListBaseItem::Ptr& GetItem() const noexcept { return m_Item; }
    bool IsSelected() const noexcept { return m_Selected; }
    int GetHelpId() const noexcept { return m_HelpHandler != nullptr ? m_HelpHandler->GetHelpId() : -1; }
    KIcon& GetIcon() noexcept { return m_Icon; }
    KTextEditor* GetNameEditor() const noexcept { return m_NameEditor.get(); }
    SVGButton& GetDeleteButton() noexcept { return m_DeleteButton; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    /** The name editor committed a new text (wireless users only). */
    void OnChange(EditionCallbackSource* source) override;
    void buttonClicked(KButtonBase* button) override;

    static const char* const NameErrorTitle;
    static const char* const EmptyNameText;
    static const char* const NameExistsText;

private:
    void _SetHelpId(int helpId);
    bool _IsUser() const;
    static bool _NameTakenByAnotherUser(const SystemFile& system, const KDataListBaseItem& user,
                                        const juce::String& name);
    /** The delete button and all its parents are enabled. */
    bool _CanDelete() const;

    KDataListBaseItem::Ptr m_Item;
    SystemFile* m_pSystemFile = nullptr;
    bool m_Selected = false;
    KIcon m_Icon;
    std::unique_ptr<KTextEditor> m_NameEditor;
    SVGButton m_DeleteButton;
    std::unique_ptr<HelpHandler> m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelListItem)
};
