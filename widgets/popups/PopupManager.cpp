/*
 * Shows popup pages in a stack over the main window, with the last entry between a title bar and a
 * footer. The static show functions log the page and stack it; SetupTopPopupLayout then builds the
 * footer, calls OnShow and lays out the view. A modal show also registers a ModalRun and
 * dispatches messages until that run is finished. A button click finishes the page's runs with its
 * result and then calls Pop, which returns to the page beneath or hides the view.
 */
#include "widgets/popups/PopupManager.h"

#include "foundation/NSLogger.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/ProgressOverlay.h"

namespace
{
constexpr int kTitleHeight = 24;
constexpr int kFooterHeight = 49;
constexpr int kContentMargin = 14;
constexpr int kCloseButtonSize = 24;
constexpr int kCloseButtonSpace = 51;
constexpr int kTitleRightMargin = 7;
constexpr int kFooterButtonHeight = 24;
constexpr int kFooterButtonMinWidth = 120;
constexpr int kFooterButtonGap = 20;
constexpr int kTextInset = 7;
constexpr int kHelpButtonHelpId = 1012;

const juce::DropShadow kBarShadow { juce::Colours::black.withAlpha((juce::uint8) 0x99), 6, { 0, 2 } };

juce::Font BarFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontBold;
    return juce::Font(17.5f);
}
} // namespace

PopupManager* PopupManager::m_pInstance = nullptr;

//==============================================================================
PopupManager::PopupManager(juce::Component* mainComponent) : m_View(*this, mainComponent)
{
    PopupInfoManager::m_pInstance = &m_MessageBoxes;
    m_pInstance = this;
}

PopupManager::~PopupManager()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    if (PopupInfoManager::m_pInstance == &m_MessageBoxes)
        PopupInfoManager::m_pInstance = nullptr;
    // The instance pointers no longer lead here when the boxes are deleted. m_View still exists at
    // this point, and its safe pointers to the deleted boxes become null.
    m_MessageBoxes.Clear();
}

void PopupManager::_LogAndQuietHelp(PopupContentBase* page, bool modal)
{
    NSLogger::Write(NSLogger::LevelInfo, "Popup", page->getName() + (modal ? " Show modal" : " Show"),
                    page->GetTitle());
    HelpProvider::Quieten();
}

void PopupManager::ShowPopup(PopupContentBase* page)
{
    auto* manager = m_pInstance;
    if (manager == nullptr || page == nullptr)
        return;
    _LogAndQuietHelp(page, false);
    manager->m_View.StackContentIfNotPresent(page);
}

int PopupManager::ShowModalPopup(PopupContentBase* page)
{
    auto* manager = m_pInstance;
    if (manager == nullptr || page == nullptr)
        return 0;

    _LogAndQuietHelp(page, true);
    auto& view = manager->m_View;
    view.StackContentIfNotPresent(page);
    ProgressOverlay::Hide();
    view.toFront(true);

    // Every modal show waits for its own page: a modal page stacked above it runs a further loop of its own,
    // and closing that page ends only that loop.
    View::ModalRun run;
    run.page = page;
    // The close result stands in until the page answers, so a loop left because the application is
    // quitting still returns a defined value.
    run.result = page->m_closeResult;
    view._BeginModalRun(run);

    // The view may be destroyed while messages are dispatched. Its destructor finishes the run,
    // which ends the loop, and the null pointer then skips the call on the view.
    juce::Component::SafePointer<View> safeView(&view);
    while (! run.finished)
    {
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil(20))
            break; // the application is quitting
    }
    // The run lives in this frame, so the view must not keep a pointer to it after the return.
    if (safeView != nullptr)
        safeView->_EndModalRun(run);
    return run.result;
}

//==============================================================================
PopupManager::View::View(PopupManager& owner, juce::Component* mainComponent)
    : BlurOverlayComponent(mainComponent), m_Owner(owner),
      m_CloseButton(KLayoutManager::MT_None, ImageResources::IMG_Cancel, ImageResources::IMG_Cancel,
                    CPID_Popup_Header_Fg, CPID_Popup_Header_Fg, 0),
      m_HelpButton(KLayoutManager::MT_None, ImageResources::IMG_Help, ImageResources::IMG_Help, CPID_TextEditor_Fg,
                   CPID_TextEditor_Fg, kHelpButtonHelpId)
{
    m_CloseButton.addListener(this);
    addAndMakeVisible(m_CloseButton);
    m_HelpButton.addListener(this);
    addAndMakeVisible(m_HelpButton);
    m_backgroundMode = BM_PlainFill;
    setOpaque(false);
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
}

PopupManager::View::~View()
{
    // Modal shows still waiting (the program is closing) end with their pages' close results.
    for (auto* run : m_ModalRuns)
    {
        run->finished = true;
        if (run->page != nullptr)
            run->result = run->page->m_closeResult;
    }
    // The raw list goes first, because it also points to the runs that m_AsyncRuns deletes on the
    // next line.
    m_ModalRuns.clear();
    m_AsyncRuns.clear();
    if (isCurrentlyModal(false))
        exitModalState(0);

    m_CloseButton.removeListener(this);
    m_HelpButton.removeListener(this);
    _DeleteFooterButtons();
    // Pages belong to their creators: they only leave the view.
    for (auto& entry : m_Stack)
        if (entry != nullptr)
            removeChildComponent(entry.getComponent());
    m_Stack.clear();
    m_TopPage = nullptr;
}

PopupContentBase* PopupManager::View::GetStackEntry(int index) const
{
    return juce::isPositiveAndBelow(index, m_Stack.size()) ? m_Stack.getReference(index).getComponent() : nullptr;
}

void PopupManager::View::StackContentIfNotPresent(PopupContentBase* page)
{
    if (page == nullptr)
        return;
    for (auto& entry : m_Stack)
        if (entry.getComponent() == page)
            return;
    m_Stack.add(juce::Component::SafePointer<PopupContentBase>(page));
    SetupTopPopupLayout();
}

void PopupManager::View::SetupTopPopupLayout()
{
    m_TopPage = m_Stack.isEmpty() ? nullptr : m_Stack.getLast().getComponent();
    auto* top = m_TopPage.getComponent();
    if (top == nullptr)
        return;

    // A page marked for popping is closed when it reaches the top instead of being shown. Pop
    // calls this method again for the page beneath, so several marked pages unwind one after
    // another.
    if (top->m_popRequested)
    {
        top->m_popRequested = false;
        Pop();
        return;
    }

    if (top->getParentComponent() == nullptr)
        addChildComponent(top);

    UpdateFooterButtonLayout();

    for (auto& entry : m_Stack)
        if (entry != nullptr && entry.getComponent() != top)
            entry->setVisible(false);

    m_CloseButton.setVisible(top->m_showCloseButton);
    top->setVisible(true);
    top->OnShow();

    // OnShow may have changed or closed the page.
    top = m_TopPage.getComponent();
    if (top == nullptr)
        return;
    _ApplyFooterButtonStates();
    // A negative close result means that the page cannot be closed with this button: at -1 the
    // button is disabled, and buttonClicked ignores it as well.
    m_CloseButton.setEnabled(! top->m_closeLocked && top->m_closeResult >= 0);

    setVisible(true);
    m_Owner.m_Listeners.call([](PopupManager::Listener& l) { l.OnPopupOverlayVisible(); });

    // Called directly because a new page changes the title, content and footer areas even when the
    // view keeps its size.
    resized();
    repaint();
    toFront(true);
}

void PopupManager::View::_DeleteFooterButtons()
{
    for (auto* button : m_FooterButtons)
        button->removeListener(this);
    m_FooterButtons.clear();
}

void PopupManager::View::UpdateFooterButtonLayout()
{
    _DeleteFooterButtons();
    auto* top = m_TopPage.getComponent();
    if (top == nullptr)
        return;

    const int count = top->GetFooterButtonCount();
    // The buttons are created in the page's order, so a position in m_FooterButtons is also the
    // index that buttonClicked passes to OnFooterButton.
    for (int i = 0; i < count; ++i)
    {
        auto* button = m_FooterButtons.add(new juce::TextButton(top->GetFooterButtonText(i)));
        button->addListener(this);
        addAndMakeVisible(button);
    }
}

void PopupManager::View::_ApplyFooterButtonStates()
{
    auto* top = m_TopPage.getComponent();
    if (top == nullptr)
        return;
    for (int i = 0; i < m_FooterButtons.size(); ++i)
        m_FooterButtons.getUnchecked(i)->setEnabled(top->IsFooterButtonEnabled(i));
}

void PopupManager::View::Pop()
{
    juce::Component::SafePointer<PopupContentBase> popped = m_TopPage;
    if (auto* top = m_TopPage.getComponent())
    {
        top->setVisible(false);
        top->OnClose();
        removeChildComponent(top);
    }
    _DeleteFooterButtons();
    // The entry goes even if its page has already been deleted, so that a null top does not block
    // the pages beneath.
    if (! m_Stack.isEmpty())
        m_Stack.removeLast();

    // A modal page closed from code (not by a button) ends its wait with its close result.
    if (popped != nullptr)
        _FinishRunsOf(popped.getComponent(), popped->m_closeResult);

    if (! m_Stack.isEmpty())
    {
        // The page beneath goes through the same steps as a newly stacked one: its footer is
        // rebuilt and its OnShow is called again.
        SetupTopPopupLayout();
    }
    else
    {
        m_TopPage = nullptr;
        setVisible(false);
        m_Owner.m_Listeners.call([](PopupManager::Listener& l) { l.OnPopupOverlayHidden(); });
    }
    repaint();
}

void PopupManager::View::_BeginModalRun(ModalRun& run)
{
    m_ModalRuns.add(&run);
    // All runs share one modal state. The first run enters it, and it is left when m_ModalRuns
    // becomes empty, so a nested modal page does not enter it twice.
    if (! isCurrentlyModal(false))
        enterModalState(isShowing()); // focus can only go to a view on screen
}

void PopupManager::View::_BeginAsyncModal(PopupContentBase* page)
{
    // No caller's frame holds this run, so m_AsyncRuns owns it until _FinishRunsOf deletes it.
    auto* run = m_AsyncRuns.add(new ModalRun());
    run->page = page;
    run->result = page != nullptr ? page->m_closeResult : 0;
    _BeginModalRun(*run);
}

void PopupManager::View::_FinishRunsOf(PopupContentBase* page, int result)
{
    bool any = false;
    for (int i = m_ModalRuns.size(); --i >= 0;)
    {
        auto* run = m_ModalRuns.getUnchecked(i);
        // A run whose page has been deleted can no longer be matched by page, so it ends here too,
        // with the result of the page now closing.
        if (run->page.getComponent() == page || run->page == nullptr)
        {
            run->finished = true;
            run->result = result;
            m_ModalRuns.remove(i);
            // Deletes the run if it is an asynchronous one and does nothing for a run in a
            // caller's frame; run must not be used after this line.
            m_AsyncRuns.removeObject(run);
            any = true;
        }
    }
    if (any && m_ModalRuns.isEmpty() && isCurrentlyModal(false))
        exitModalState(result);
}

void PopupManager::View::_EndModalRun(ModalRun& run)
{
    // Finds nothing after a normal close, as _FinishRunsOf has already taken the run out; a run
    // interrupted by quitting is still listed.
    m_ModalRuns.removeFirstMatchingValue(&run);
    if (m_ModalRuns.isEmpty() && isCurrentlyModal(false))
        exitModalState(run.result);
}

void PopupManager::View::resized()
{
    BlurOverlayComponent::resized();

    const int w = getWidth();
    const int h = getHeight();
    // Half the window is the size without a page. A page gets these values by reference and may
    // replace them, with nine tenths of the window as its limits.
    int width = (int) (w * 0.5);
    int height = (int) (h * 0.5);
    auto* top = m_TopPage.getComponent();
    if (top != nullptr)
        top->GetExpectedSize((int) (w * 0.9), (int) (h * 0.9), width, height);
    width += kContentMargin;
    height += kContentMargin;

    // Only the content is centred; the bars are attached outside it. In a 1000 x 800 view, a page
    // asking for 500 x 300 gets 514 x 314 at (243, 243), with the title bar at y 219 and the
    // footer at y 557.
    m_ContentArea = { (w - width) / 2, (h - height) / 2, width, height };
    m_TitleArea = { m_ContentArea.getX(), m_ContentArea.getY() - kTitleHeight, m_ContentArea.getWidth(), kTitleHeight };
    m_FooterArea = { m_ContentArea.getX(), m_ContentArea.getBottom(), m_ContentArea.getWidth(), kFooterHeight };

    int right = m_TitleArea.getRight();
    if (m_CloseButton.isVisible())
    {
        m_CloseButton.setBounds(right - kCloseButtonSpace,
                                m_TitleArea.getY() + (m_TitleArea.getHeight() - kCloseButtonSize) / 2, kCloseButtonSize,
                                kCloseButtonSize);
        right -= kCloseButtonSpace;
    }
    else
    {
        right -= kTitleRightMargin;
    }
    // The help button is 19 pixels at a title height of 24 and ends where the close button begins.
    // With the title bar's right edge at 757, it starts at 687 beside a close button and at 731
    // without one.
    const int helpSize = (int) ((float) m_TitleArea.getHeight() / 24.0f * 19.0f);
    m_HelpButton.setBounds(right - helpSize, m_TitleArea.getY() + (m_TitleArea.getHeight() - helpSize) / 2, helpSize,
                           helpSize);

    const int n = m_FooterButtons.size();
    if (n > 0)
    {
        int buttonWidth = kFooterButtonMinWidth;
        for (auto* button : m_FooterButtons)
            buttonWidth = juce::jmax(buttonWidth, button->getBestWidthForHeight(kFooterButtonHeight));
        // All buttons share the widest one's width and are centred as a group. Two buttons of 120
        // in a footer 514 wide leave (514 - 240 - 20) / 2 = 127 pixels on either side.
        int x = m_FooterArea.getX() + (m_FooterArea.getWidth() - n * buttonWidth - kFooterButtonGap * (n - 1)) / 2;
        const int y = m_FooterArea.getY() + (m_FooterArea.getHeight() - kFooterButtonHeight) / 2;
        for (auto* button : m_FooterButtons)
        {
            button->setBounds(x, y, buttonWidth, kFooterButtonHeight);
            x += buttonWidth + kFooterButtonGap;
        }
    }

    if (top != nullptr)
    {
        top->setBounds(m_ContentArea);
        // setBounds calls resized only when the size changes, so this call makes the page lay
        // itself out again in an unchanged area.
        top->resized();
    }
}

void PopupManager::View::paint(juce::Graphics& g)
{
    BlurOverlayComponent::paint(g);

    g.setColour(findColour(CPID_Popup_Content_Bkg));
    g.fillRect(m_ContentArea);

    kBarShadow.drawForRectangle(g, m_TitleArea);
    g.setColour(findColour(CPID_Popup_Header_Bkg));
    g.fillRect(m_TitleArea);

    auto* top = m_TopPage.getComponent();
    if (top != nullptr)
    {
        g.setColour(findColour(CPID_Popup_Header_Fg));
        g.setFont(BarFont());
        g.drawText(top->GetTitle(),
                   juce::Rectangle<float>((float) (m_TitleArea.getX() + kTextInset), (float) m_TitleArea.getY(),
                                          (float) m_TitleArea.getWidth(), (float) m_TitleArea.getHeight()),
                   juce::Justification::centredLeft, true);
    }

    if (m_FooterButtons.isEmpty())
        return;

    kBarShadow.drawForRectangle(g, m_FooterArea);
    g.setColour(findColour(CPID_Popup_Footer_Bkg));
    g.fillRect(m_FooterArea);

    if (top != nullptr && top->m_footerNote.isNotEmpty())
    {
        const int firstButtonX = m_FooterButtons.getFirst()->getX();
        // The note fills the space left of the first button. With the footer at 243 and the button
        // at 370 it starts at 250 and is 113 wide; the minimum keeps the width from going negative
        // when the button lies close to the edge.
        const int x0 = juce::jmin(m_FooterArea.getX() + kTextInset, firstButtonX - kTextInset);
        g.setColour(findColour(CPID_Popup_Header_Fg));
        g.setFont(BarFont());
        g.drawFittedText(top->m_footerNote, x0, m_FooterArea.getY(), firstButtonX - kTextInset - x0,
                         m_FooterArea.getHeight(), juce::Justification::centredLeft, 2, 0.0f);
    }
}

void PopupManager::View::buttonClicked(KButtonBase* button)
{
    auto* top = m_TopPage.getComponent();
    if (button == &m_CloseButton)
    {
        if (top == nullptr || top->m_closeResult < 0)
            return;
        _FinishRunsOf(top, top->m_closeResult);
        Pop();
    }
    else if (button == &m_HelpButton)
    {
        if (top != nullptr)
            HelpProvider::ShowOverlay(top->GetHelpOverlayID());
    }
}

void PopupManager::View::buttonShiftClicked(KButtonBase* button)
{
    if (button == &m_HelpButton)
        HelpProvider::ShowIDsOverlay(this);
}

void PopupManager::View::buttonClicked(juce::Button* button)
{
    int index = -1;
    for (int i = 0; i < m_FooterButtons.size(); ++i)
        if (m_FooterButtons.getUnchecked(i) == button)
            index = i;
    auto* top = m_TopPage.getComponent();
    if (index < 0 || top == nullptr)
        return;

    juce::Component::SafePointer<PopupContentBase> page(top);
    const int result = top->OnFooterButton(index);
    // A negative answer keeps the page open and its modal runs waiting.
    if (result < 0)
        return;
    // OnFooterButton may have shown or closed pages itself; only the page that answered is closed here.
    if (page == nullptr || m_TopPage.getComponent() != page.getComponent())
    {
        // The page has answered but is no longer on top, so its waiting shows get the result while
        // the stack stays as OnFooterButton left it.
        if (page != nullptr)
            _FinishRunsOf(page.getComponent(), result);
        return;
    }
    // The runs must end before Pop, which would finish them with m_closeResult. If the button
    // returns 1 and the close result is 0, the waiting ShowModalPopup returns 1 and Pop finds no
    // run left for the page.
    _FinishRunsOf(page.getComponent(), result);
    Pop();
}
