#pragma once

#include "widgets/popups/BlurOverlayComponent.h"
#include "widgets/popups/PopupContentBase.h"
#include "widgets/popups/PopupInfoManager.h"
#include "widgets/buttons/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The popup layer: one full-window view over the main component that shows the top page of a stack of popup
    pages with a title bar and a footer of buttons, runs the modal loops of modal pages, logs every page shown
    and tells its listeners when the view is shown and hidden. The main component owns the one manager
    (m_pInstance). Message thread only. */
class PopupManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A page has become the top page (the view is visible). */
        virtual void OnPopupOverlayVisible() = 0;
        /** The last page was popped (the view is hidden). */
        virtual void OnPopupOverlayHidden() = 0;
    };

    /** The view over the main component: a semi-transparent background, the top page in the middle with the
        title bar above it (title, help button, optional close button) and the footer below (buttons, note). */
    class View : public BlurOverlayComponent, public KButtonBase::Listener, public juce::Button::Listener
    {
    public:
        View(PopupManager& owner, juce::Component* mainComponent);
        ~View() override;

        /** Stacks the page on top and shows it, unless it is anywhere in the stack already. */
        void StackContentIfNotPresent(PopupContentBase* page);
        /** Shows the last stack entry as the top page (or pops it when it asked to be popped). */
        void SetupTopPopupLayout();
        /** Rebuilds the footer buttons from the top page's count and texts. */
        void UpdateFooterButtonLayout();
        /** Closes the top page and shows the one beneath, or hides the view. */
        void Pop();

        void paint(juce::Graphics& g) override;
        void resized() override;

        void buttonClicked(KButtonBase* button) override;
        void buttonShiftClicked(KButtonBase* button) override;
        void buttonClicked(juce::Button* button) override;

        PopupContentBase* GetTopPage() const { return m_TopPage.getComponent(); }
        int GetStackSize() const { return m_Stack.size(); }
        PopupContentBase* GetStackEntry(int index) const;
        int GetFooterButtonCount() const { return m_FooterButtons.size(); }
        juce::TextButton* GetFooterButton(int index) const { return m_FooterButtons[index]; }
        SVGButton& GetCloseButton() { return m_CloseButton; }
        SVGButton& GetHelpButton() { return m_HelpButton; }
        juce::Rectangle<int> GetTitleArea() const { return m_TitleArea; }
        juce::Rectangle<int> GetContentArea() const { return m_ContentArea; }
        juce::Rectangle<int> GetFooterArea() const { return m_FooterArea; }

        /** Sets every footer button's enabled state from the top page's flags. */
        void _ApplyFooterButtonStates();

        /** One modal show waiting for its own page to close. */
        struct ModalRun
        {
            juce::Component::SafePointer<PopupContentBase> page;
            bool finished = false;
            int result = 0;
        };

        /** Registers a modal show and puts the view into its modal state. */
        void _BeginModalRun(ModalRun& run);
        /** Ends the waiting modal shows of a page with the result; the view leaves its modal state with the
            last of them. */
        void _FinishRunsOf(PopupContentBase* page, int result);
        /** A modal show that nobody waits for (the view stays modal until the page closes). */
        void _BeginAsyncModal(PopupContentBase* page);
        /** Takes a run out (its loop has returned). */
        void _EndModalRun(ModalRun& run);
        bool _HasModalRuns() const { return ! m_ModalRuns.isEmpty(); }

    private:
        void _DeleteFooterButtons();

        PopupManager& m_Owner;
        juce::Array<juce::Component::SafePointer<PopupContentBase>> m_Stack;
        // A page may be deleted by its owner while shown, so the top page is held safely.
        juce::Component::SafePointer<PopupContentBase> m_TopPage;
        juce::Rectangle<int> m_TitleArea;
        juce::Rectangle<int> m_ContentArea;
        juce::Rectangle<int> m_FooterArea;
        SVGButton m_CloseButton;
        juce::OwnedArray<juce::TextButton> m_FooterButtons;
        SVGButton m_HelpButton;
        juce::Array<ModalRun*> m_ModalRuns; // unfinished runs, oldest first; waited ones live in their callers' frames
        juce::OwnedArray<ModalRun> m_AsyncRuns; // the runs nobody waits for

        JUCE_DECLARE_NON_COPYABLE(View)
    };

    /** Builds the (hidden) view over the main component and becomes the instance. */
    explicit PopupManager(juce::Component* mainComponent);
    ~PopupManager();

    /** Shows a page without waiting. */
    static void ShowPopup(PopupContentBase* page);

    /** Shows a page and waits in a loop of its own until that page closes; its result (0 without a manager). */
    static int ShowModalPopup(PopupContentBase* page);

    void AddListener(Listener* listener) { m_Listeners.add(listener); }
    void RemoveListener(Listener* listener) { m_Listeners.remove(listener); }

    View& GetView() { return m_View; }
    PopupInfoManager& GetMessageBoxes() { return m_MessageBoxes; }

    /** The steps before a page is shown: the log line and the help layer quietened. */
    static void _LogAndQuietHelp(PopupContentBase* page, bool modal);

    static PopupManager* m_pInstance;

private:
    friend class View;

    juce::ListenerList<Listener> m_Listeners;
    View m_View;
    PopupInfoManager m_MessageBoxes;

    JUCE_DECLARE_NON_COPYABLE(PopupManager)
};
