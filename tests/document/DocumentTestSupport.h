#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/SystemFile.h"
#include "document/SystemFileMessages.h"
#include "foundation/MessageHandler.h"
#include "foundation/MessageQueue.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "foundation/ThrottledNotificationManager.h"
#include "foundation/WorkingModeMonitor.h"
#include "foundation/QuestionAsker.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

namespace documenttest
{
/** Answers the message boxes as a test scripts it and records what they showed. */
class ScriptedAsker : public QuestionAsker
{
public:
    struct Box
    {
        int icon;
        juce::String title, text, first, second;
    };

    ScriptedAsker() { QuestionAsker::SetInstance(this); }
    ~ScriptedAsker() override { QuestionAsker::SetInstance(nullptr); }

    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text,
                        const juce::String& button) override
    {
        boxes.push_back({ icon, title, text, button, {} });
    }

    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String& first,
                        const juce::String& second, int) override
    {
        boxes.push_back({ icon, title, text, first, second });
        return answer;
    }

    int answer = 1; ///< 0 "Yes, delete it", 1 "No, cancel"
    std::vector<Box> boxes;
};

/** The tool's settings store with its file and the library folder in a temporary folder. */
class LibrarySettings
{
public:
    explicit LibrarySettings(const juce::File& folder) : library(folder)
    {
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = folder.getSiblingFile("settings").getFullPathName();
        m_Store.setStorageParameters(options);
        TarvikSettings::SetLibraryDirectory(library.getFullPathName());
    }

    /** The last file recorded and the recent-files list, as the store keeps them. */
    juce::String LastFile() { return m_Store.getUserSettings()->getValue(TarvikSettings::Keys::LastFile); }
    const juce::StringArray& RecentFiles() const { return m_Store.GetRecentFiles(); }

    /** Forgets the recorded files, so that a test can see whether a step records one. */
    void ForgetLastFile()
    {
        m_Store.getUserSettings()->removeValue(TarvikSettings::Keys::LastFile);
        m_Store.getUserSettings()->removeValue(TarvikSettings::Keys::RecentFiles);
        m_Store.ReadRecentFiles();
    }

    juce::File library;

private:
    TarvikSettings m_Store;
};

/** Counts the bus messages a test cares about, per type id and per document. */
class BusRecorder : public MessageHandler
{
public:
    BusRecorder()
        : MessageHandler({ SystemFileMessage_OnLoadOrNewFile::TypeId, SystemFileMessage_OnChange::TypeId, 0x100E })
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        SystemFile* document = nullptr;
        if (auto* change = dynamic_cast<SystemFileMessage_OnChange*>(message))
            document = change->m_pSystemFile.get();
        else if (auto* loaded = dynamic_cast<SystemFileMessage_OnLoadOrNewFile*>(message))
            document = loaded->m_pSystemFile.get();
        received.push_back({ message->GetTypeId(), document });
    }

    int Count(int typeId, const SystemFile* document = nullptr) const
    {
        int n = 0;
        for (auto& r : received)
            if (r.typeId == typeId && (document == nullptr || r.document == document))
                ++n;
        return n;
    }

    struct Received
    {
        int typeId;
        SystemFile* document;
    };
    std::vector<Received> received;
};

/** The services a document stands on, in the order the programs create them, on a message loop; a library
    folder and a working-mode marker in a temporary folder; scripted message boxes. */
class DocumentTest : public ::testing::Test
{
protected:
    DocumentTest()
    {
        m_Timers = std::make_unique<SharedTimerManager>();
        m_Throttles = std::make_unique<ThrottledNotificationManager>();
        m_Bus = std::make_unique<MessageQueue>();
        SetWorkingMode(WM_Test);
        m_Recorder = std::make_unique<BusRecorder>();
    }

    ~DocumentTest() override
    {
        m_Recorder.reset();
        m_Monitor.reset();
        m_Bus.reset();
        m_Throttles.reset();
        m_Timers.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }
    juce::File Library() const { return m_Settings.library; }

    /** Makes the working-mode monitor read a marker for the mode. */
    void SetWorkingMode(WorkingMode mode)
    {
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
        ASSERT_EQ(m_Monitor->GetWorkingMode(), mode);
    }

    /** Lets every pending throttled notification fire and the bus deliver it. The shared timers may serve a
        trigger up to a second late when they were idle. */
    void Settle(int milliseconds = 1300) { m_Loop.RunFor(milliseconds); }

    /** Runs the loop until a message of the type (for the document, if given) arrived. */
    bool WaitFor(int typeId, const SystemFile* document = nullptr, int count = 1)
    {
        return m_Loop.RunUntil([&] { return m_Recorder->Count(typeId, document) >= count; });
    }

    testsupport::MessageLoop m_Loop;
    testsupport::TempFolder m_Folder { "document" };
    LibrarySettings m_Settings { Folder().getChildFile("library") };
    ScriptedAsker m_Asker;
    std::unique_ptr<SharedTimerManager> m_Timers;
    std::unique_ptr<ThrottledNotificationManager> m_Throttles;
    std::unique_ptr<MessageQueue> m_Bus;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    std::unique_ptr<BusRecorder> m_Recorder;
};

/** The directory of the committed fixture documents. */
inline juce::File FixtureFolder()
{
    return juce::File(DOCUMENT_FIXTURE_DIR);
}

inline juce::String FileText(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), (int) block.getSize());
}

/** The text of a saved document without its time stamp value, for comparisons across saves. */
inline juce::String WithoutTimeStamp(const juce::String& json)
{
    const int key = json.indexOf("\"modTim\":\"");
    if (key < 0)
        return json;
    const int start = key + 10;
    const int end = json.indexOf(start, "\"");
    return json.substring(0, start) + json.substring(end);
}
/** The internal names of a list's items, in order. */
template <class List>
juce::StringArray NamesOf(const List& list)
{
    juce::StringArray names;
    for (auto* item : list)
        names.add(item->GetInternalName());
    return names;
}
} // namespace documenttest
