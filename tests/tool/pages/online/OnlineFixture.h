#pragma once

#include "foundation/BlinkingTimerManager.h"
#include "network/NetworkModel.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/pages/online/PGO2_PhysicalNetwork.h"
#include "tool/pages/online/PGO2_System.h"
#include "tool/pages/online/PageGoOnlineV2.h"

#include <gtest/gtest.h>

#include <optional>

namespace onlinetest
{
/** Two adapters of the test's own naming, as the model lists them. */
inline const juce::String adapterA = "vtA Ethernet [Fixed IP, 10.77.1.1]";
inline const juce::String adapterB = "vtB Ethernet [Fixed IP, 10.77.2.1]";

/** The network model's questions to the shell, answered as a shell without firmware would. */
struct Handler : NetworkModelHandler
{
    juce::uint32 GetLastFirmwareVersion(int) override { return lastFirmware; }
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) override {}
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override { return {}; }
    void ClearSelectedNetworkInterfacesFullNames() override {}
    int GetFileTransferChunkDelayMs() override { return 0; }

    juce::uint32 lastFirmware = 0;
};

/** The page on a millisecond counter the test moves once it has set it. */
class ClockedPage : public PageGoOnlineV2
{
public:
    std::optional<juce::uint32> now;

protected:
    juce::uint32 _GetMillisecondCounter() const override
    {
        return now.has_value() ? *now : PageGoOnlineV2::_GetMillisecondCounter();
    }
};

/** A bus message of one type id and nothing else. */
struct Bare : MessageBaseClass
{
    explicit Bare(int typeId) : MessageBaseClass(0, typeId, "test") {}
};

/** The shell's services, a network model that is never connected, and devices put into it by hand: each
    one heard through a named adapter, so that the model groups them into physical networks. */
class OnlineTest : public shelltest::ShellTest
{
protected:
    OnlineTest() : shelltest::ShellTest(WM_Development)
    {
        QuestionAsker::SetInstance(&m_Asker);
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
    }

    ~OnlineTest() override
    {
        m_Page.reset();
        m_Devices.clear();
        m_Model.reset();
    }

    /** A device announcing a system, heard through an adapter; `idByte` makes its instance id. */
    NetworkModelDevice::Ptr AddDevice(const char* name, uint32_t type, const juce::String& system,
                                      const juce::String& adapter, uint8_t idByte, uint32_t configHash = 0)
    {
        CNM::Identity identity;
        identity.ApplicationKind = 1;
        identity.InstanceName = name;
        identity.InstanceID.m_Bytes[0] = idByte;
        identity.InstanceID.m_Bytes[15] = 0x5a;
        identity.ManufacturerName = "Korvane";
        identity.ManufacturerCode = 2;
        identity.ModelName = "Device";
        identity.ModelCode = type;
        identity.SystemName = system.toRawUTF8();
        identity.SystemSubID = configHash;
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(new CNM::RemoteApp(
            1, identity, "host", CNM::IPAddress(10, 77, 1, idByte), 10201, nullptr, nullptr, nullptr));
        NetworkModelDevice::Ptr device = new NetworkModelDevice(app);
        m_Model->GetDevices().AddDevice(device);
        m_Model->GetPhysicalNetworks().OnDiscovery(identity.InstanceID, adapter);
        m_Devices.add(device);
        return device;
    }

    void Regroup() { m_Model->GetPhysicalNetworks().Regroup(); }

    /** The signature of the physical network an adapter belongs to (0 when none). */
    juce::int64 SignatureOf(const juce::String& adapter)
    {
        for (const auto& record : m_Model->GetPhysicalNetworks().GetPhysicalNetworks())
            if (record.names.contains(adapter))
                return record.signature;
        return 0;
    }

    /** A document of that name using beltpacks (roles and front settings for type 78 only). */
    static SystemFile::Ptr MakeDocument(const juce::String& name)
    {
        SystemFile::Ptr document = new SystemFile();
        document->SetUsingDevice(78, true);
        document->m_SystemName = name;
        document->ClearModifiedFlag();
        return document;
    }

    /** The page shown with the document, rebuilt now. */
    ClockedPage& ShowPage(SystemFile::Ptr document)
    {
        if (m_Page == nullptr)
        {
            m_Page = std::make_unique<ClockedPage>();
            m_Page->setBounds(0, 0, 1200, 800);
        }
        m_Page->SetSystemFile(document);
        m_Page->SetActive(true);
        Rebuild();
        return *m_Page;
    }

    /** Runs a rebuild now, as the timer does once the delay has passed. */
    void Rebuild()
    {
        m_Page->now = m_Now;
        m_Page->OnPageActivated();
        m_Now += PageGoOnlineV2::RebuildDelayMs;
        m_Page->now = m_Now;
        m_Page->GetRebuildTimer().timerCallback();
        m_Page->GetRebuildTimer().stopTimer();
        // The cards load their devices on their asynchronous update.
        for (auto* section : m_Page->GetDiscoveredOnlineSystems().GetSections())
            for (auto* card : Cards(*section))
                card->handleAsyncUpdate();
    }

    static juce::Array<PGO2_System*> Cards(PGO2_PhysicalNetwork& section)
    {
        juce::Array<PGO2_System*> cards;
        for (int i = 0; i < section.m_ListBox.GetNumRowComponents(); ++i)
            if (auto* card = dynamic_cast<PGO2_System*>(section.m_ListBox.GetRowComponent(i)))
                cards.add(card);
        return cards;
    }

    /** The card of a system name in the section of the given stack position, or null. */
    PGO2_System* FindCard(int sectionIndex, const juce::String& name)
    {
        auto* section = m_Page->GetDiscoveredOnlineSystems().GetSections()[sectionIndex];
        if (section == nullptr)
            return nullptr;
        for (auto* card : Cards(*section))
            if (card->GetSystemName() == name)
                return card;
        return nullptr;
    }

    Handler m_Handler;
    shelltest::Asker m_Asker;
    // The tiles blink through it; it outlives them.
    BlinkingTimerManager m_Blinking;
    std::unique_ptr<NetworkModel> m_Model;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    std::unique_ptr<ClockedPage> m_Page;
    juce::uint32 m_Now = 1000000;
};
} // namespace onlinetest
