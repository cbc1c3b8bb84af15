#pragma once

#include "foundation/MessageHandler.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/QuestionAsker.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"
#include "tool/pages/look/MyLookAndFeel.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace shelltest
{
/** Keeps the bus messages of the ids it was made for, by type id. */
struct Recorder : MessageHandler
{
    explicit Recorder(std::initializer_list<int> ids) : MessageHandler(ids) {}
    void OnMessage(MessageBaseClass* message) override { seen.add(message->GetTypeId()); }
    juce::Array<int> seen;
};

/** Scripted answers to the tool's questions. */
struct Asker : QuestionAsker
{
    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text, const juce::String&) override
    {
        asked.add(juce::String(icon) + "|" + title + "|" + text);
    }
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String&,
                        const juce::String&, int) override
    {
        asked.add(juce::String(icon) + "|" + title + "|" + text);
        return answer;
    }
    int answer = 1;
    juce::StringArray asked;
};

/** The services the tool's shell runs on, as the application object starts them, with the settings, the
    library and the log in a temporary folder, in the working mode the test asks for. */
class ShellTest : public testsupport::MessageLoopTest
{
protected:
    explicit ShellTest(WorkingMode mode = WM_HardProduction)
    {
        // The shell writes its help file into the user's application-data folder: a temporary one here.
        if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
            m_PreviousConfigHome = previous;
        ::setenv("XDG_CONFIG_HOME", Folder().getChildFile("config").getFullPathName().toRawUTF8(), 1);
        m_Logger = std::make_unique<NSLogger>(Folder().getChildFile("data"), "Tarvik", "2.05.0030");
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = Folder().getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
        TarvikSettings::SetLibraryDirectory(Library().getFullPathName());
        SetWorkingMode(mode);
        juce::LookAndFeel::setDefaultLookAndFeel(m_LookAndFeel.get());
    }

    ~ShellTest() override
    {
        QuestionAsker::SetInstance(nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        if (m_PreviousConfigHome.has_value())
            ::setenv("XDG_CONFIG_HOME", m_PreviousConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    void SetWorkingMode(WorkingMode mode)
    {
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
    }

    juce::File Folder() const { return juce::File(m_Temp.Path().string()); }
    juce::File Library() const { return Folder().getChildFile("library"); }

    /** Lays the tool's header sizes out for a main component of that width. */
    void LayOut(int width, int height)
    {
        auto& layout = m_LookAndFeel->GetMyLayoutManager();
        layout.m_LayoutWidth = width;
        layout.m_LayoutHeight = height;
        layout._CalcLayout();
        layout._UpdateFonts();
    }

    testsupport::TempFolder m_Temp { "shell" };
    std::optional<std::string> m_PreviousConfigHome;
    std::unique_ptr<SharedTimerManager> m_Timers = std::make_unique<SharedTimerManager>();
    std::unique_ptr<ThrottledNotificationManager> m_Throttles = std::make_unique<ThrottledNotificationManager>();
    std::unique_ptr<MessageQueue> m_Bus = std::make_unique<MessageQueue>();
    std::unique_ptr<NSLogger> m_Logger;
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    std::unique_ptr<MyLookAndFeel> m_LookAndFeel = std::make_unique<MyLookAndFeel>();
};
} // namespace shelltest
