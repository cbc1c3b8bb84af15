#pragma once

#include "tests/widgets/ToolkitFixture.h"
#include "widgets/popups/PopupContentBase.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

#include <functional>
#include <memory>

namespace popuptest
{
/** A page whose answers the test sets, counting its shows and closes. */
struct TestPage : PopupContentBase
{
    explicit TestPage(const juce::String& title = "Page", int width = 600, int height = 300)
        : title(title), width(width), height(height)
    {
        setName("TestPage");
    }

    void OnShow() override { ++shows; }
    void OnClose() override { ++closes; }
    juce::String GetTitle() override { return title; }
    void GetExpectedSize(int maxWidth, int maxHeight, int& w, int& h) override
    {
        lastMaxWidth = maxWidth;
        lastMaxHeight = maxHeight;
        if (width > 0)
            w = width;
        if (height > 0)
            h = height;
    }
    int GetFooterButtonCount() override { return buttons.size(); }
    juce::String GetFooterButtonText(int index) override { return buttons[index]; }
    int OnFooterButton(int index) override
    {
        footerClicks.add(index);
        if (onFooter)
            return onFooter(index);
        return juce::isPositiveAndBelow(index, results.size()) ? results[index] : -1;
    }
    int GetHelpOverlayID() override { return helpOverlay; }

    juce::String title;
    int width;
    int height;
    juce::StringArray buttons;
    juce::Array<int> results;
    std::function<int(int)> onFooter;
    int helpOverlay = -1;
    int shows = 0;
    int closes = 0;
    int lastMaxWidth = 0;
    int lastMaxHeight = 0;
    juce::Array<int> footerClicks;
};

/** Counts the view's notifications. */
struct OverlayListener : PopupManager::Listener
{
    void OnPopupOverlayVisible() override { ++visible; }
    void OnPopupOverlayHidden() override { ++hidden; }
    int visible = 0;
    int hidden = 0;
};

/** A main component of 1000 x 800 with a popup manager over it. */
class PopupTest : public widgetstest::ToolkitTest
{
protected:
    PopupTest()
    {
        m_Main.setSize(1000, 800);
        m_Manager = std::make_unique<PopupManager>(&m_Main);
        m_Manager->AddListener(&m_Listener);
        m_Loop.RunFor(10); // the view's first bounds update
    }

    ~PopupTest() override
    {
        if (m_Manager != nullptr)
            m_Manager->RemoveListener(&m_Listener);
        m_Manager.reset();
    }

    PopupManager::View& View() { return m_Manager->GetView(); }

    /** Clicks footer button index of the view the way the mouse does (a disabled button ignores it). */
    void ClickFooter(int index)
    {
        if (auto* button = View().GetFooterButton(index))
        {
            button->triggerClick();
            m_Loop.RunFor(30);
        }
    }

    /** Runs the action once the next modal loop is running. */
    void WhenModal(std::function<void()> action) { juce::MessageManager::callAsync(std::move(action)); }

    /** Runs the action once a message box is the top page (posted again until then, for up to 10 s). */
    void WhenBoxOnTop(std::function<void(PopupInfo&)> action, int triesLeft = 2000)
    {
        juce::MessageManager::callAsync([this, action = std::move(action), triesLeft]() mutable {
            if (auto* box = dynamic_cast<PopupInfo*>(View().GetTopPage()))
                action(*box);
            else if (triesLeft > 0)
            {
                juce::Thread::sleep(5);
                WhenBoxOnTop(std::move(action), triesLeft - 1);
            }
        });
    }

    juce::Component m_Main;
    OverlayListener m_Listener;
    std::unique_ptr<PopupManager> m_Manager;
};
} // namespace popuptest
