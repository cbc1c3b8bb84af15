// Shows the warning note of the network audio output editor in the markup viewer (under the
// test's own X server) and keeps a screenshot in the build folder (screenshots/html/).
#include "tests/support/MessageLoop.h"
#include "tests/widgets/HTMLEditor_TestSupport.h"
#include "widgets/markup/EnhancedTextViewer.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
struct Panel : juce::Component
{
    Panel() { addAndMakeVisible(viewer); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffe4e8ea)); }
    void resized() override { viewer.setBounds(getLocalBounds().reduced(20)); }

    EnhancedTextViewer viewer { 0.7f };
};
} // namespace

TEST(EnhancedTextViewerScreenshot, TheWarningNoteIsCentredBothWays)
{
    testsupport::MessageLoop loop;
    KLayoutManager layoutManager;
    KLookAndFeel lookAndFeel(&layoutManager);

    Panel panel;
    panel.viewer.SetCentreVertically(true);
    panel.setSize(520, 200);
    panel.viewer.SetContent("<h4 style='text-align:center'>Warning<br><b>!</b>&nbsp;This output sends audio to "
                            "every device of the group, also to those that are switched off.</h4>");

    panel.setVisible(true);
    loop.RunFor(300);

    const auto shot = panel.createComponentSnapshot(panel.getLocalBounds());
    const auto* build = std::getenv("TARVIK_BUILD_DIR");
    auto folder = juce::File(build != nullptr ? build : ".").getChildFile("screenshots/html");
    folder.createDirectory();
    const auto file = folder.getChildFile("markup_warning.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }

    // The text is drawn in the info-text colour and sits in the middle of the panel.
    const auto text = htmltest::BoundsOf(shot, juce::Colour(0xff475c66), 40);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.getCentreX(), 260, 12);
    EXPECT_NEAR(text.getCentreY(), 100, 12);
}
