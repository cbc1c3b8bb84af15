// The repaint fallback beside a toolkit whose display-refresh signal works (the X11 half): it waits for windows,
// hands the painting back to the toolkit at the first refresh signal, and windows that come and go on the way
// leave it sound.
#include "tests/support/MessageLoop.h"
#include "tests/support/X11TestDisplay.h"
#include "widgets/base/VBlankFallback.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

std::unique_ptr<juce::Component> ShowWindow()
{
    auto window = std::make_unique<juce::Component>();
    window->setBounds(50, 50, 200, 100);
    window->addToDesktop(0);
    window->setVisible(true);
    return window;
}

using VBlankFallbackTest = testsupport::MessageLoopTest;
} // namespace

TEST_F(VBlankFallbackTest, TheFirstRefreshSignalHandsThePaintingBackToTheToolkit)
{
    VBlankFallback fallback;
    // No window, no signal: it waits.
    m_Loop.RunFor(300);
    EXPECT_TRUE(fallback.IsPainting());

    // A window that goes before any signal reached it.
    ShowWindow().reset();
    m_Loop.RunFor(50);

    auto window = ShowWindow();
    EXPECT_TRUE(m_Loop.RunUntil([&] { return ! fallback.IsPainting(); }, 30000));
    window.reset();
    m_Loop.RunFor(100);
    EXPECT_FALSE(fallback.IsPainting());
}

TEST_F(VBlankFallbackTest, AFallbackThatGoesFirstLeavesItsWindowsSound)
{
    auto window = ShowWindow();
    {
        VBlankFallback fallback;
        m_Loop.RunFor(100);
    }
    // The window's refresh signals now reach no listener that is gone.
    window->repaint();
    m_Loop.RunFor(200);
    EXPECT_TRUE(window->isShowing());
}
