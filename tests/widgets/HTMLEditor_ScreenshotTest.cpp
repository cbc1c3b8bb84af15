// Shows an HTML page in the viewer (under the test's own X server) and keeps a screenshot of it in the
// build folder (screenshots/html/), to be looked at by a person.
#include "tests/widgets/HTMLEditor_TestSupport.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
juce::File ScreenshotFolder()
{
    const auto* build = std::getenv("TARVIK_BUILD_DIR");
    auto folder = juce::File(build != nullptr ? build : juce::File::getCurrentWorkingDirectory().getFullPathName())
                      .getChildFile("screenshots/html");
    folder.createDirectory();
    return folder;
}

bool SavePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

/** A small picture for the page: a framed badge with a disc. */
juce::Image Badge()
{
    juce::Image image(juce::Image::ARGB, 160, 60, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff1f2426));
    g.setColour(juce::Colour(0xffbfd941));
    g.drawRect(image.getBounds(), 2);
    g.fillEllipse(12.0f, 12.0f, 36.0f, 36.0f);
    g.setColour(juce::Colour(0xffb3b3b3));
    g.fillRect(60, 20, 84, 6);
    g.fillRect(60, 34, 60, 6);
    return image;
}

struct Page : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff252b2e)); }
};
} // namespace

TEST(HTMLEditorScreenshot, APageWithHeadingsListLinkImageAndRule)
{
    testsupport::MessageLoop loop;
    KLayoutManager layoutManager;
    KLookAndFeel lookAndFeel(&layoutManager);

    htmltest::TestImageCache cache;
    cache.m_Images.SetPng(20, Badge());

    Page page;
    HTMLEditor viewer(&cache, false, nullptr);
    viewer.style = HTMLEditor_Style(18, juce::Colour(0xffb3b3b3));
    viewer.style.SetupFonts(lookAndFeel.GetTypeface(KLookAndFeel::TF_Regular), 18);
    page.addAndMakeVisible(viewer);
    page.setSize(560, 600);
    viewer.setBounds(20, 20, 520, 560);
    viewer.SetDocument("<h1 style='text-align:center;'>Release notes</h1>"
                       "<p>This update brings <b>faster discovery</b> and a few fixes. Read the "
                       "<a href='https://example.com/notes'>full notes</a> online.</p>"
                       "<hr>"
                       "<h3>Changes</h3>"
                       "<ul><li>Devices appear <i>within seconds</i></li>"
                       "<li>Key sets copy between roles</li>"
                       "<li>Fewer restarts &amp; clearer messages</li></ul>"
                       "<img src='hres://20'><br>"
                       "<p>Questions? Write to <a href='mailto:support@example.com'>support@example.com</a></p>");

    page.setVisible(true);
    loop.RunFor(300);

    const auto shot = page.createComponentSnapshot(page.getLocalBounds());
    EXPECT_TRUE(SavePng(shot, ScreenshotFolder().getChildFile("html_page.png")));

    // The picture keeps its size and is centred in the page's container, which the rule made as wide as the
    // content (510: the viewer less the scroll bar's room); the links are drawn in link blue.
    const auto badge = htmltest::BoundsOf(shot, juce::Colour(0xffbfd941), 10);
    EXPECT_EQ(badge.getWidth(), 160);
    EXPECT_EQ(badge.getHeight(), 60);
    EXPECT_EQ(badge.getX(), 20 + 5 + (510 - 160) / 2);
    EXPECT_FALSE(htmltest::BoundsOf(shot, juce::Colour(0xffadd8e6), 10).isEmpty());

    int ruleRow = -1;
    for (int y = 0; y < shot.getHeight() && ruleRow < 0; ++y)
        if (shot.getPixelAt(25, y) == juce::Colour(0xff7f7f7f) && shot.getPixelAt(534, y) == juce::Colour(0xff7f7f7f)
            && shot.getPixelAt(535, y) != juce::Colour(0xff7f7f7f))
            ruleRow = y;
    EXPECT_GE(ruleRow, 0) << "a rule from the content's left edge across its 510 pixels";

    // The heading after the rule starts on the next line, at the left.
    const auto below = shot.getClippedImage({ 0, ruleRow + 1, 560, 40 });
    EXPECT_LT(htmltest::BoundsOf(below, juce::Colour(0xffb3b3b3), 10).getX(), 40);
}
