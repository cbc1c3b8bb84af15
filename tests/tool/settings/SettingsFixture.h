#pragma once

#include "foundation/MessageQueue.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"
#include "tests/tool/ToolLookFixture.h"
#include "tool/settings/PopupSettings.h"
#include "widgets/popups/PopupManager.h"

namespace juce
{
/** Lists print as their texts in failure messages. */
inline void PrintTo(const StringArray& lines, std::ostream* out)
{
    *out << "{ " << lines.joinIntoString(" | ").toStdString() << " }";
}
} // namespace juce

namespace settingstest
{
/** A list of texts from literals and strings alike. */
inline juce::StringArray Lines(std::initializer_list<juce::String> items)
{
    juce::StringArray lines;
    for (const auto& item : items)
        lines.add(item);
    return lines;
}

/** Counts the popup's calls of the main component's suspend and resume steps; each may also act. */
struct Owner : PopupSettings::Owner
{
    void OnAppSuspended() override
    {
        ++suspended;
        if (onSuspend)
            onSuspend();
    }
    void OnAppResumed() override
    {
        ++resumed;
        if (onResume)
            onResume();
    }

    int suspended = 0, resumed = 0;
    std::function<void()> onSuspend, onResume;
};

/** The tool's look, the bus, a settings store and working mode in a temporary folder, a main component with
    the popup layer over it, and the preferences popup, as the main component holds them. */
class SettingsTest : public tooltest::ToolLookTest
{
protected:
    SettingsTest()
    {
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = Folder().getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
        TarvikSettings::SetLibraryDirectory(Library().getFullPathName());
        SetWorkingMode(WM_Production);
        m_Main.setSize(1000, 760);
        m_Popups = std::make_unique<PopupManager>(&m_Main);
        m_Popup = std::make_unique<PopupSettings>(&m_Owner);
    }

    ~SettingsTest() override
    {
        while (m_Popups->GetView().GetStackSize() > 0)
            m_Popups->GetView().Pop();
        m_Popup.reset();
        m_Popups.reset();
        m_Monitor.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }
    juce::File Library() const { return Folder().getChildFile("library"); }

    void SetWorkingMode(WorkingMode mode)
    {
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
    }

    PopupManager::View& View() { return m_Popups->GetView(); }

    /** Clicks the popup's CLOSE button and lets the click arrive. */
    void ClickClose()
    {
        ASSERT_EQ(View().GetTopPage(), m_Popup.get());
        ASSERT_EQ(View().GetFooterButtonCount(), 1);
        View().GetFooterButton(0)->triggerClick();
        m_Loop.RunFor(100);
    }

    /** Types into a text field one character at a time, as a user does, letting each change arrive. */
    void Type(juce::TextEditor& editor, const juce::String& text, bool replace = true)
    {
        if (replace)
        {
            editor.setText({}, true);
            m_Loop.RunFor(20);
        }
        for (auto c : text)
        {
            editor.insertTextAtCaret(juce::String::charToString(c));
            m_Loop.RunFor(5);
        }
        m_Loop.RunFor(30);
    }

    /** Paints the main component with the popup layer into a PNG under screenshots/settings/. */
    juce::File Screenshot(const juce::String& name)
    {
        juce::Image image(juce::Image::RGB, m_Main.getWidth(), m_Main.getHeight(), true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colour(0xff1b2023));
            m_Main.paintEntireComponent(g, false);
        }
        const auto file = testsupport::ScreenshotFolder("settings").getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out));
        return file;
    }

    static juce::StringArray Rows(FlatList& list)
    {
        juce::StringArray rows;
        for (auto* item : list.GetRows())
            rows.add(item->displayText
                     + (item->selectedStatus == KDropdownListItem::Selected         ? " [x]"
                        : item->selectedStatus == KDropdownListItem::PartlySelected ? " [-]"
                                                                                    : " [ ]"));
        return rows;
    }

    testsupport::TempFolder m_Folder { "settings" };
    MessageQueue m_Bus;
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Popups;
    Owner m_Owner;
    std::unique_ptr<PopupSettings> m_Popup;
};
} // namespace settingstest
