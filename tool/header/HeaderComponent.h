#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/PageIDs.h"
#include "widgets/base/ShadowedComponent.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/help/HelpHandler.h"

/** The bar across the top of the main window: the menu button, the save and take-over buttons, the five page
    buttons, the help button and the maker's name. It never acts itself: every click becomes a bus message
    for the main component. It follows the document (save and take-over buttons) and the network model (the
    online page's button). The main component owns one. Message thread only. */
class HeaderComponent : public ShadowedComponent, public KButtonBase::Listener, public MessageHandler
{
public:
    HeaderComponent();
    ~HeaderComponent() override;

    /** Marks the page's button; a page without a visible button gives way to the first visible one. */
    void SetCurrentPage(PageIDs page);
    int GetCurrentPage() const noexcept { return m_CurrentPage; }

    void buttonClicked(KButtonBase* button) override;
    void buttonShiftClicked(KButtonBase* button) override;
    void OnMessage(MessageBaseClass* message) override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    /** The maker's name drawn as a logo, right of the help button. */
    class KorvaneLogo : public juce::Component
    {
    public:
        explicit KorvaneLogo(HeaderComponent* header);
        void paint(juce::Graphics& g) override;

    private:
        HelpHandler m_HelpHandler;
    };

    SVGButton& GetMenuButton() noexcept { return m_MenuButton; }
    SVGButton& GetSaveButton() noexcept { return m_SaveButton; }
    SVGButton& GetTakeOverButton() noexcept { return m_TakeOverButton; }
    SVGButton& GetHelpButton() noexcept { return m_HelpButton; }
    /** The button of a page, or null. */
    SVGButton* GetPageButton(int pageId) const { return m_PageButtonsById[pageId]; }

    /** The name of the component property that holds a page button's page id. */
    static const juce::Identifier PageIDProperty;

    struct Texts
    {
        static const char* const TakeOver;
    };

private:
    juce::Label m_EmptyLabel;
    HelpHandler m_EmptyLabelHelp;
    SVGButton m_MenuButton;
    juce::OwnedArray<SVGButton> m_PageButtons;
    juce::HashMap<int, SVGButton*> m_PageButtonsById;
    KorvaneLogo m_Logo;
    SVGButton m_SaveButton;
    SVGButton m_TakeOverButton;
    SVGButton m_HelpButton;
    int m_CurrentPage = 0;

    JUCE_DECLARE_NON_COPYABLE(HeaderComponent)
};
