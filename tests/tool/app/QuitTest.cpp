// Quitting through the window's close button with unsaved work: the user is asked, and "No, cancel" keeps the
// tool open, while the window's place has been stored already. Second starts that come while a question is up
// wait for its answer.
#include "foundation/QuestionAsker.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tool/app/TarvikApplication.h"
#include "tool/main/MainComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include "tests/support/X11TestDisplay.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

/** Answers every two-button box with `answer` and keeps what was asked. */
struct Asker : QuestionAsker
{
    void ShowMessageBox(int, const juce::String&, const juce::String&, const juce::String&) override {}
    int ShowOkCancelBox(int, const juce::String& title, const juce::String& text, const juce::String&,
                        const juce::String&, int) override
    {
        asked.add(title + "|" + text);
        return answer;
    }
    int answer = 1;
    juce::StringArray asked;
};

class QuitTest : public ::testing::Test
{
protected:
    QuitTest()
    {
        const auto home = m_Temp.Path() / "home";
        const auto run = m_Temp.Path() / "run";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(run);
        chmod(run.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }

    /** A saved system of that name in the test's folder. */
    juce::File WriteSystem(const juce::String& name) const
    {
        juce::ReferenceCountedObjectPtr<SystemFile> document(new SystemFile());
        document->m_SystemName = name;
        juce::MemoryBlock json;
        document->SaveToJSONString(json, true);
        const auto file = Folder().getChildFile(name + ".rlns");
        EXPECT_TRUE(file.replaceWithData(json.getData(), json.getSize() - 1));
        return file;
    }
    juce::File Folder() const { return juce::File(m_Temp.Path().string()); }

    testsupport::TempFolder m_Temp { "quit" };
    testsupport::MessageLoop m_Loop;
};

TEST_F(QuitTest, UnsavedWorkIsAskedForAndNoKeepsTheToolOpen)
{
    // The application object expects the framework's process entry, which names how it is made.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    {
        // A place stored by an earlier run, lower than the tool may be.
        juce::PropertiesFile stored(TarvikSettings::GetDefaultOptions());
        stored.setValue(TarvikSettings::Keys::MainWindowPosition, "100 80 1300 500");
        ASSERT_TRUE(stored.saveIfNeeded());
    }
    TarvikApplication app;
    app.initialise({});
    auto* window = app.GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getHeight(), TarvikApplication::MinimumWindowHeight);
    EXPECT_EQ(window->getWidth(), 1300);
    EXPECT_EQ(window->getX(), 100) << "the stored place is kept; only the height grows";
    auto* manager = window->GetMainComponent()->GetMultiTarvikManager();
    ASSERT_NE(manager, nullptr);
    m_Loop.RunFor(200);

    Asker asker;
    QuestionAsker::SetInstance(&asker);

    manager->GetSystemFile()->SetModifiedFlag(false);
    ASSERT_TRUE(manager->GetSystemFile()->IsModified());
    asker.answer = 1; // "No, cancel"
    window->closeButtonPressed();
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_EQ(asker.asked[0],
              "Data modified|Configuration file not saved.\n\n" + juce::String(TarvikApplication::QuitQuestion));
    EXPECT_NE(app.GetMainWindow(), nullptr);
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    // The place was stored and written before the question.
    juce::PropertiesFile stored(TarvikSettings::GetDefaultOptions());
    EXPECT_TRUE(stored.getValue(TarvikSettings::Keys::MainWindowPosition).isNotEmpty());

    asker.answer = 0; // "Yes, lose data"
    app.systemRequestedQuit();
    EXPECT_EQ(asker.asked.size(), 2);
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());

    app.shutdown();
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    QuestionAsker::SetInstance(nullptr);
}

/** Scripted answers that run something while their box is up, as a second start arriving meanwhile would. */
struct BusyAsker : Asker
{
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String& first,
                        const juce::String& second, int result) override
    {
        if (whileAsking)
            whileAsking();
        return Asker::ShowOkCancelBox(icon, title, text, first, second, result);
    }
    std::function<void()> whileAsking;
};

TEST_F(QuitTest, SecondStartsWaitForTheOpenQuestionThenRunInOrder)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const auto folder = Folder();
    const auto first = WriteSystem("First");
    const auto second = WriteSystem("Second");

    TarvikApplication app;
    app.initialise({});
    ASSERT_NE(app.GetMainWindow(), nullptr);
    auto* manager = app.GetMainWindow()->GetMainComponent()->GetMultiTarvikManager();
    ASSERT_NE(manager, nullptr);
    m_Loop.RunFor(200);

    BusyAsker asker;
    QuestionAsker::SetInstance(&asker);
    auto asked = manager->GetSystemFile();
    asked->SetModifiedFlag(false);

    // Two second starts come while the new-file question is up: neither opens underneath it.
    asker.whileAsking = [&] {
        app.QueueSecondStart(first.getFullPathName(), folder);
        app.QueueSecondStart(second.getFileName(), folder);
        EXPECT_EQ(app.GetPendingSecondStartCount(), 2u);
        EXPECT_EQ(manager->GetSystemFile(), asked);
    };
    asker.answer = 1; // "No, cancel": the asked-about document stays
    manager->NewFile();
    asker.whileAsking = nullptr;
    EXPECT_EQ(manager->GetSystemFile(), asked);
    asker.answer = 0; // the first of them asks in turn about the unsaved document: "Yes, lose data"

    // Once no question is open they run, in the order they came: the last one is the open document.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return app.GetPendingSecondStartCount() == 0; }));
    ASSERT_NE(manager->GetSystemFile(), nullptr);
    EXPECT_EQ(manager->GetSystemFile()->m_SystemName, "Second");
    EXPECT_EQ(TarvikSettings::m_pInstance->getUserSettings()->getValue(TarvikSettings::Keys::LastFile),
              second.getFullPathName());

    // Without a question a second start runs at once.
    app.QueueSecondStart(first.getFullPathName(), folder);
    EXPECT_EQ(app.GetPendingSecondStartCount(), 0u);
    EXPECT_EQ(manager->GetSystemFile()->m_SystemName, "First");

    QuestionAsker::SetInstance(nullptr);
    app.shutdown();
}

// A second start may come while the user works: unsaved changes are not replaced unless the user lets them go.
TEST_F(QuitTest, ASecondStartAsksBeforeItReplacesUnsavedWork)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const auto folder = Folder();
    const auto other = WriteSystem("Other");
    ASSERT_FALSE(HasFailure());

    TarvikApplication app;
    app.initialise({});
    ASSERT_NE(app.GetMainWindow(), nullptr);
    auto* manager = app.GetMainWindow()->GetMainComponent()->GetMultiTarvikManager();
    ASSERT_NE(manager, nullptr);
    m_Loop.RunFor(200);
    Asker asker;
    QuestionAsker::SetInstance(&asker);

    auto working = manager->GetSystemFile();
    working->SetModifiedFlag(false);
    asker.answer = 1; // "No, cancel"
    app.QueueSecondStart(other.getFullPathName(), folder);
    ASSERT_EQ(asker.asked.size(), 1);
    EXPECT_TRUE(asker.asked[0].contains("Do you really want to load a file and lose modifications?")) << asker.asked[0];
    EXPECT_EQ(manager->GetSystemFile(), working);

    asker.answer = 0; // "Yes, lose data"
    app.QueueSecondStart(other.getFullPathName(), folder);
    EXPECT_EQ(asker.asked.size(), 2);
    EXPECT_EQ(manager->GetSystemFile()->m_SystemName, "Other");

    // Nothing unsaved: nothing to ask.
    app.QueueSecondStart(other.getFullPathName(), folder);
    EXPECT_EQ(asker.asked.size(), 2);

    QuestionAsker::SetInstance(nullptr);
    app.shutdown();
}
} // namespace
