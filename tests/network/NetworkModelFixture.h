#pragma once

#include <map>
#include <memory>
#include <vector>

#include "foundation/NSLogger.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

namespace networktest
{
/** Answers the model's questions as the shell would and counts the clearing of the selection. */
class ScriptedHandler : public NetworkModelHandler
{
public:
    juce::uint32 GetLastFirmwareVersion(int) override { return 0; }
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice* device) override { tooOld.push_back(device); }
    juce::uint32 GetMandatoryFirmwareVersion(int deviceType) override
    {
        const auto found = mandatory.find(deviceType);
        return found != mandatory.end() ? found->second : 0;
    }
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override { return selected; }
    void ClearSelectedNetworkInterfacesFullNames() override
    {
        ++cleared;
        selected.clear();
    }
    int GetFileTransferChunkDelayMs() override { return 0; }

    juce::StringArray selected;
    int cleared = 0;
    std::map<int, juce::uint32> mandatory;   ///< the mandatory firmware version per device type
    std::vector<NetworkModelDevice*> tooOld; ///< the devices reported below it, in order
};

/** The services a network model stands on, as the tool creates them: the log, the settings store with a
    library folder, the working-mode monitor, the bus and the timers, all in a temporary folder. */
class NetworkModelTest : public BusTest
{
protected:
    NetworkModelTest()
    {
        m_Logger = std::make_unique<NSLogger>(Folder(), "NetworkModelTest", "2.05.0030");
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = Folder().getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
        TarvikSettings::SetLibraryDirectory(Library().getFullPathName());
        SetWorkingMode(WM_Production);
    }

    ~NetworkModelTest() override
    {
        m_Model.reset();
        m_Monitor.reset();
        m_Logger.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }
    juce::File Library() const { return Folder().getChildFile("library"); }

    void SetWorkingMode(WorkingMode mode)
    {
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
    }

    /** The logged lines whose event field is `event`, as "source;event;details". */
    juce::StringArray LogLines(const juce::String& event)
    {
        m_Logger->Flush(5000);
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines(m_Logger->getLogFile().loadFileAsString()))
            if (line.contains(";" + event + ";"))
                found.add(line.fromFirstOccurrenceOf(";", false, false).fromFirstOccurrenceOf(";", false, false));
        return found;
    }

    testsupport::TempFolder m_Folder { "network" };
    std::unique_ptr<NSLogger> m_Logger;
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    ScriptedHandler m_Handler;
    std::unique_ptr<NetworkModel> m_Model;
};
} // namespace networktest
