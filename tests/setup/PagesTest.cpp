// The setup program's three pages in a real window, with a stand-in installer the test steers: the way through
// them, the licence's Accept rule, the error view, the end on success and the missing payload; screenshots of
// each page. One case runs the Linux installer against a blocked program folder.
#include "setup/app/MainComponent.h"
#include "setup/app/MainWindow.h"
#include "setup/installer/LinuxInstaller.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
/** An installer that reports what the test says, when the test says so. */
class FakeInstaller : public BaseInstaller
{
public:
    struct Script
    {
        bool resources = true;
        bool prepare = true;
        bool success = true;
        std::atomic<bool> started { false };
        juce::WaitableEvent release;
    };

    FakeInstaller(Listener* listener, Script& script) : BaseInstaller(listener), m_Script(script) {}
    ~FakeInstaller() override { waitForThreadToExit(-1); }

    bool CheckResources() override { return m_Script.resources; }
    bool Prepare() override { return m_Script.prepare; }
    juce::String GetProductName() override { return "Tarvik"; }
    juce::String GetProductVersion() override { return "2.05.0030"; }
    void RunInstall() override
    {
        m_Script.started = true;
        _ReportProgress(0.4);
        m_Script.release.wait(-1);
        _ReportProgress(1.0);
        _ReportDone(m_Script.success);
    }

private:
    Script& m_Script;
};

/** The relative luminance of a colour, as contrast ratios are measured. */
double Luminance(juce::Colour colour)
{
    auto channel = [](juce::uint8 value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) + 0.0722 * channel(colour.getBlue());
}

double Contrast(juce::Colour a, juce::Colour b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class SetupPagesTest : public testsupport::MessageLoopTest
{
protected:
    ~SetupPagesTest() override
    {
        m_Script.release.signal();
        m_Window.reset();
    }

    void Open(MainComponent::InstallerFactory factory = {})
    {
        if (! factory)
            factory = [this](BaseInstaller::Listener* listener) {
                return std::make_unique<FakeInstaller>(listener, m_Script);
            };
        m_pContent = new MainComponent(factory, [this] { ++m_Quits; });
        m_Window = std::make_unique<MainWindow>("Ludrin", m_pContent);
        m_Loop.RunUntil([&] { return m_Window->isShowing(); }, 5000);
    }

    void Screenshot(const char* name)
    {
        m_Loop.RunFor(200);
        const auto image = m_pContent->createComponentSnapshot(m_pContent->getLocalBounds());
        const auto png = testsupport::ScreenshotFolder("setup").getChildFile(name);
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
    }

    /** The window is centred on its display at its content's size. */
    void ExpectCentred(int width, int height)
    {
        EXPECT_EQ(m_pContent->getWidth(), width);
        EXPECT_EQ(m_pContent->getHeight(), height);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(m_Window->getBounds());
        ASSERT_NE(display, nullptr);
        EXPECT_NEAR(m_Window->getBounds().getCentreX(), display->userArea.getCentreX(), 1);
        EXPECT_NEAR(m_Window->getBounds().getCentreY(), display->userArea.getCentreY(), 1);
    }

    /** Where a window lies among the screen's top-level windows, the topmost last; -1 when it is not there. */
    static int StackingPosition(juce::Component& window)
    {
        auto* peer = window.getPeer();
        return peer != nullptr
                   ? testsupport::X11StackingIndex((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle())
                   : -1;
    }

    void Click(juce::Button& button)
    {
        button.triggerClick();
        m_Loop.RunFor(50);
    }

    FakeInstaller::Script m_Script;
    std::unique_ptr<MainWindow> m_Window;
    MainComponent* m_pContent = nullptr;
    std::atomic<int> m_Quits { 0 };
};
} // namespace

TEST_F(SetupPagesTest, FromWelcomeThroughTheLicenceToTheErrorView)
{
    Open();
    ASSERT_NE(m_Window, nullptr);
    EXPECT_TRUE(m_Window->isAlwaysOnTop());
    EXPECT_FALSE(m_Window->isResizable());
    auto& welcome = m_pContent->GetMainPanel();
    auto& licence = m_pContent->GetLicensePanel();
    auto& installing = m_pContent->GetInstallingPanel();
    EXPECT_TRUE(welcome.isVisible());
    EXPECT_FALSE(licence.isVisible() || installing.isVisible());
    EXPECT_EQ(welcome.GetTitle().getText(), "Welcome to Tarvik installer\n\nV2.05.0030");
    ExpectCentred(480, 380);
    EXPECT_EQ(welcome.GetInstallButton().getBounds(), juce::Rectangle<int>(140, 260, 200, 40));
    // The link sits right of the notice, the pair centred on the footer line.
    const auto link = welcome.GetLink().getBounds();
    EXPECT_EQ(link.getY(), 350);
    EXPECT_GT(link.getX(), 240);
    EXPECT_LT(link.getRight(), 480);
    Screenshot("setup_welcome.png");

    Click(welcome.GetInstallButton());
    ASSERT_TRUE(licence.isVisible());
    EXPECT_FALSE(welcome.isVisible());
    ExpectCentred(800, 700);
    auto& accept = licence.GetAcceptButton();
    EXPECT_EQ(accept.getBounds(), juce::Rectangle<int>(300, 600, 200, 40));
    EXPECT_EQ(licence.GetViewer().getBounds(), juce::Rectangle<int>(20, 84, 760, 496));
    // A second "Install" changes nothing.
    m_pContent->ShowLicense();
    EXPECT_FALSE(accept.isEnabled());
    EXPECT_TRUE(licence.isVisible());
    Screenshot("setup_licence.png");
    {
        // Dark text on white, where the text is: the page behind the viewer and the text's own pixels.
        const auto viewerArea = licence.GetViewer().getBounds();
        const auto image = licence.createComponentSnapshot(viewerArea);
        // Beside the text: the margin left of the viewer and the gap right of the title.
        const auto margin = licence.createComponentSnapshot({ 0, viewerArea.getY(), viewerArea.getX(), 100 });
        const auto background = image.getPixelAt(image.getWidth() - 30, 2);
        EXPECT_EQ(background, juce::Colours::white) << background.toDisplayString(false);
        EXPECT_EQ(margin.getPixelAt(margin.getWidth() / 2, 50), juce::Colours::white);
        juce::Colour darkest = background;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (Luminance(image.getPixelAt(x, y)) < Luminance(darkest))
                    darkest = image.getPixelAt(x, y);
        EXPECT_GE(Contrast(darkest, background), 4.5) << darkest.toDisplayString(false);
    }

    // Read to its end, the licence can be accepted, and stays so.
    auto& bar = licence.GetViewer().GetScrollBar();
    ASSERT_TRUE(bar.isVisible()) << "the licence is taller than its view";
    bar.setCurrentRangeStart(bar.getMaximumRangeLimit() / 2);
    m_Loop.RunFor(50);
    EXPECT_FALSE(accept.isEnabled());
    bar.setCurrentRangeStart(bar.getMaximumRangeLimit());
    m_Loop.RunFor(50);
    EXPECT_TRUE(accept.isEnabled());
    bar.setCurrentRangeStart(0);
    m_Loop.RunFor(50);
    EXPECT_TRUE(accept.isEnabled());
    Screenshot("setup_licence_read.png");

    Click(accept);
    ASSERT_TRUE(installing.isVisible());
    EXPECT_FALSE(licence.isVisible());
    ExpectCentred(480, 380);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Script.started.load() && installing.GetProgress() == 0.4; }, 10000));
    EXPECT_EQ(installing.GetMessage().getText(), "Installing Tarvik ...");
    EXPECT_TRUE(installing.GetProgressBar().isVisible());
    EXPECT_FALSE(installing.GetQuitButton().isVisible());
    EXPECT_EQ(installing.GetProgressBar().getBounds(), juce::Rectangle<int>(40, 200, 400, 30));
    // The bar moves towards its value by itself.
    m_Loop.RunFor(1500);
    Screenshot("setup_installing.png");

    m_Script.success = false;
    m_Script.release.signal();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return installing.IsShowingError(); }, 10000));
    EXPECT_EQ(installing.GetMessage().getText(), "Oooops, something went wrong...");
    EXPECT_FALSE(installing.GetProgressBar().isVisible());
    EXPECT_TRUE(installing.GetQuitButton().isVisible());
    EXPECT_EQ(installing.GetQuitButton().getBounds(), juce::Rectangle<int>(140, 280, 200, 40));
    Screenshot("setup_error.png");
    // The error view stays until the user quits.
    m_Loop.RunFor(200);
    EXPECT_TRUE(installing.IsShowingError());
    EXPECT_EQ(m_Quits, 0);
    Click(installing.GetQuitButton());
    EXPECT_EQ(m_Quits, 1);
}

TEST_F(SetupPagesTest, SuccessEndsTheProgramWithoutAFinalPage)
{
    Open();
    m_pContent->ShowLicense();
    m_pContent->StartInstallation();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Script.started.load(); }, 10000));
    m_Script.release.signal();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Quits > 0; }, 10000));
    m_Loop.RunFor(100);
    EXPECT_FALSE(m_pContent->GetInstallingPanel().IsShowingError());
    EXPECT_EQ(m_pContent->GetInstallingPanel().GetProgress(), 1.0);
}

TEST_F(SetupPagesTest, AFailedPrepareShowsTheErrorViewAndStartsNothing)
{
    m_Script.prepare = false;
    Open();
    m_pContent->ShowLicense();
    m_pContent->StartInstallation();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pContent->GetInstallingPanel().IsShowingError(); }, 10000));
    EXPECT_FALSE(m_Script.started.load());
    EXPECT_FALSE(m_pContent->GetInstaller().isThreadRunning());
    EXPECT_EQ(m_Quits, 0);
}

TEST_F(SetupPagesTest, AMissingPayloadShowsABuildErrorThenEnds)
{
    m_Script.resources = false;
    Open();
    ASSERT_TRUE(m_Loop.RunUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 5000));
    auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Build error");
    EXPECT_EQ(box->getNumButtons(), 1);
    EXPECT_EQ(m_Quits, 0);
    // The box is the one thing the user can act on: it must lie above the window, not under it.
    EXPECT_GT(StackingPosition(*box), StackingPosition(*m_Window));
    box->exitModalState(0);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Quits > 0; }, 5000));
    EXPECT_FALSE(m_Script.started.load());
}

TEST_F(SetupPagesTest, TheLinuxInstallerBlockedByAFileEndsInTheErrorView)
{
    testsupport::TempFolder home("setup-pages");
    home.WriteFile("payload/Tarvik", "tool\n");
    home.WriteFile("payload/Dovrel", "hub\n");
    home.WriteFile("payload/Tarvik.version", "2.05.0030\n");
    // A file where the program folder goes: no user, root included, could put a folder there.
    home.WriteFile(".local/share/Korvane", "in the way\n");
    const juce::File homeFolder(home.Path().string());
    Open([&](BaseInstaller::Listener* listener) {
        return std::make_unique<LinuxInstaller>(listener, homeFolder.getChildFile("payload"),
                                                LinuxInstaller::Places::ForHome(homeFolder, 0));
    });
    m_pContent->ShowLicense();
    m_pContent->StartInstallation();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pContent->GetInstallingPanel().IsShowingError(); }, 30000));
    EXPECT_EQ(m_Quits, 0);
    EXPECT_FALSE(homeFolder.getChildFile(".config/Korvane/installedtool.xml").exists());
}
