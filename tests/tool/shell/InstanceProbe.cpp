// One tool instance for the take-over test: the common services in working mode 3, the tool's look-and-feel,
// a window whose colours come from the palette, the network model and a MultiTarvikManager with a document.
//   InstanceProbe <data folder> <document>
// It reads commands on stdin, one a line: "claim", "popup", "close", "state", "shot <png path>", "quit";
// and answers on stdout: "READY", "STATE taken=<0|1> grey=<0|1> popups=<n> holdoff=<n>", "SHOT <path>".
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/TarvikSettings.h"
#include "foundation/ThrottledNotificationManager.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessages.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMSystemControllerElectionExtension.h"
#include "tests/support/WorkingModeMarker.h"
#include "tool/pages/look/CF_TextButton.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "tool/shell/MultiTarvikManager.h"
#include "widgets/popups/PopupContentBase.h"
#include "widgets/popups/PopupManager.h"

#include <cstdio>
#include <iostream>
#include <thread>

namespace
{
void Say(const juce::String& line)
{
    std::printf("%s\n", line.toRawUTF8());
    std::fflush(stdout);
}

struct Handler : NetworkModelHandler
{
    juce::uint32 GetLastFirmwareVersion(int) override { return 0; }
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) override {}
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override { return {}; }
    void ClearSelectedNetworkInterfacesFullNames() override {}
    int GetFileTransferChunkDelayMs() override { return 0; }
};

/** Turns the engine's accepted claim into the take-over message, as the network model does in the tool. */
struct TakeOverBridge : MessageHandler
{
    TakeOverBridge() : MessageHandler({ NetworkModelMessageTypes::CNMTakeControl }) {}
    void OnMessage(MessageBaseClass*) override
    {
        NSLogger::Write(NSLogger::LevelInfo, "Probe", "Taken over", {});
        MessageQueue::QueueMessage(new NetworkModelMessages_OnRemoteTakeOver("peer", "user"));
    }
};

/** A stand-in for the main component: header, document name and state in the palette's colours. */
class MainView : public juce::Component
{
public:
    MainView() : m_Button("TAKE OVER")
    {
        addAndMakeVisible(m_Button);
        setSize(520, 300);
    }

    void SetDocument(const juce::String& name, bool taken)
    {
        m_Name = name;
        m_Taken = taken;
        repaint();
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(CPID_WidgetOptionContent_Bkg0));
        g.setColour(findColour(CPID_Header_Bkg));
        g.fillRect(0, 0, getWidth(), 42);
        g.setColour(findColour(CPID_Header_Fg));
        g.setFont(22.0f);
        g.drawText("TARVIK  " + m_Name, 12, 0, getWidth() - 24, 42, juce::Justification::centredLeft);
        g.setColour(findColour(CPID_Orange));
        g.fillRect(12, 60, 200, 40);
        g.setColour(findColour(CPID_Error));
        g.fillRect(224, 60, 200, 40);
        g.setColour(findColour(CPID_WidgetContent_Fg));
        g.setFont(18.0f);
        g.drawText(m_Taken ? "Taken over by another instance" : "In control", 12, 120, getWidth() - 24, 30,
                   juce::Justification::centredLeft);
    }

    void resized() override { m_Button.setBounds(12, 170, 160, 34); }

private:
    CF_TextButton m_Button;
    juce::String m_Name;
    bool m_Taken = false;
};

struct ProbePopup : PopupContentBase
{
    void OnClose() override {}
    juce::String GetTitle() override { return "Probe popup"; }
    void GetExpectedSize(int, int, int& width, int& height) override
    {
        width = 200;
        height = 60;
    }
};

class Probe : public MultiTarvikManager::Owner, public PopupManager::Listener
{
public:
    Probe(const juce::File& data, const juce::File& document)
        : m_Logger(data, "Tarvik", "2.05.0030"),
          m_Monitor(MakeWorkingModeMonitor(data.getChildFile("marker"), WM_Development))
    {
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = data.getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
        TarvikSettings::SetLibraryDirectory(data.getChildFile("library").getFullPathName());

        m_Window.setContentNonOwned(&m_View, true);
        m_Window.setUsingNativeTitleBar(true);
        m_Window.setTopLeftPosition(20, 20);
        m_Window.setVisible(true);
        m_Popups = std::make_unique<PopupManager>(&m_View);
        m_Popups->AddListener(this);

        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Manager = std::make_unique<MultiTarvikManager>(*this);
        m_Manager->OpenFile(document, false, true);
        m_Model->_Connect(false);
    }

    ~Probe() override
    {
        m_Popups->RemoveListener(this);
        m_Manager.reset();
        m_Model.reset();
        m_Popups.reset();
        m_Window.clearContentComponent();
    }

    bool CheckIFRiskOfDataLost(const juce::String&) override { return true; }
    juce::File FindNewestRemoteCopyForName(const juce::String&) override { return {}; }
    void OnPopupOverlayVisible() override { m_Manager->SetBusy(true); }
    void OnPopupOverlayHidden() override { m_Manager->SetBusy(false); }

    void Run(const juce::String& command)
    {
        NSLogger::Write(NSLogger::LevelInfo, "Probe", "Command", command);
        if (command == "claim")
            m_Manager->QueryControl(true);
        else if (command == "popup")
            PopupManager::ShowPopup(&m_Popup);
        else if (command == "close")
            m_Popups->GetView().Pop();
        else if (command == "state")
            _SayState();
        else if (command.startsWith("shot "))
        {
            _Refresh();
            const juce::File file(command.fromFirstOccurrenceOf("shot ", false, false).trim());
            const juce::Image image = m_View.createComponentSnapshot(m_View.getLocalBounds());
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
            Say("SHOT " + file.getFullPathName());
        }
    }

private:
    void _Refresh()
    {
        auto document = m_Manager->GetSystemFile();
        m_View.SetDocument(document != nullptr ? document->m_SystemName : juce::String(),
                           document != nullptr && document->m_ControlledElsewhere);
    }

    void _SayState()
    {
        _Refresh();
        auto document = m_Manager->GetSystemFile();
        auto* election = m_Model->GetEngine().GetElectionExtension();
        const bool grey = m_LookAndFeel.GetPalette().IsGrey();
        Say(juce::String("STATE taken=") + (document != nullptr && document->m_ControlledElsewhere ? "1" : "0")
            + " grey=" + (grey ? "1" : "0") + " popups=" + juce::String(m_Popups->GetView().GetStackSize())
            + " holdoff=" + juce::String(election != nullptr ? election->GetHoldOff() : -1));
    }

    SharedTimerManager m_Timers;
    ThrottledNotificationManager m_Throttles;
    MessageQueue m_Bus;
    NSLogger m_Logger;
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    MyLookAndFeel m_LookAndFeel;
    MainView m_View;
    juce::DocumentWindow m_Window { "Tarvik", juce::Colours::black, 0 };
    std::unique_ptr<PopupManager> m_Popups;
    ProbePopup m_Popup;
    Handler m_Handler;
    TakeOverBridge m_Bridge;
    std::unique_ptr<NetworkModel> m_Model;
    std::unique_ptr<MultiTarvikManager> m_Manager;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    auto probe = std::make_unique<Probe>(juce::File(juce::String::fromUTF8(argv[1])),
                                         juce::File(juce::String::fromUTF8(argv[2])));
    Say("READY");

    std::atomic<bool> quit { false };
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line) && line != "quit")
            juce::MessageManager::callAsync([&probe, command = juce::String(line)] { probe->Run(command); });
        quit = true;
    });
    while (! quit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    reader.join();
    probe.reset();
    return 0;
}
