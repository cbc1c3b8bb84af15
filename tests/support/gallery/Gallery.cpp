// The widget gallery: one window showing a page of toolkit widgets, for screenshots under Xvfb.
// Usage: widget_gallery [standard|form|chrome|lists]. The window's title gains " - ready" once the page shows all it
// should: its popup open, its focus or selection set.
#include "tests/support/gallery/GalleryPages.h"

#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The toolkit started as the programs start it: look-and-feel first (it becomes the default), then the
    layout manager, which builds its fonts from it. */
struct Toolkit
{
    Toolkit()
    {
        m_Layout.m_LayoutWidth = 800;
        m_Layout.m_LayoutHeight = 600;
        m_Layout._CalcLayout();
        m_Layout._UpdateFonts();
    }

    KLookAndFeel m_LookAndFeel { &m_Layout };
    KLayoutManager m_Layout;
};

class GalleryWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    GalleryWindow(std::unique_ptr<juce::Component> page, bool toolkitTitleBar)
        : juce::DocumentWindow("Widget gallery", juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(! toolkitTitleBar);
        if (toolkitTitleBar)
            setTitleBarHeight(32);
        setContentOwned(page.release(), true);
        setTopLeftPosition(0, 0);
        setVisible(true);
        startTimer(500);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    void timerCallback() override
    {
        // The page's popup opens on the first tick. The title says ready one tick after the page shows all it
        // should (so the window has been painted), and only while it still does; an open that did not take is
        // tried again now and then.
        auto& page = *getContentComponent();
        if (m_Step++ == 0)
        {
            gallery::OnPageShown(page);
            return;
        }
        if (! gallery::IsPageComplete(page))
        {
            m_CompleteTicks = 0;
            if (m_Step % 6 == 0 && ! gallery::IsPopupShowing(page))
                gallery::OnPageShown(page);
            return;
        }
        if (++m_CompleteTicks < 2)
            return;
        stopTimer();
        setName("Widget gallery - ready");
    }

    int m_Step = 0;
    int m_CompleteTicks = 0;
};

class GalleryApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Widget gallery"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override
    {
        m_Toolkit = std::make_unique<Toolkit>();
        const juce::String page = commandLine.trim();
        if (page == "form")
            m_Window = std::make_unique<GalleryWindow>(gallery::CreateFormPage(), false);
        else if (page == "lists")
            m_Window = std::make_unique<GalleryWindow>(gallery::CreateListsPage(), false);
        else if (page == "chrome")
            m_Window = std::make_unique<GalleryWindow>(gallery::CreateChromePage(), true);
        else
            m_Window = std::make_unique<GalleryWindow>(gallery::CreateStandardWidgetsPage(), false);
    }

    void shutdown() override
    {
        m_Window.reset();
        m_Toolkit.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<Toolkit> m_Toolkit;
    std::unique_ptr<GalleryWindow> m_Window;
};
} // namespace

START_JUCE_APPLICATION(GalleryApplication)
