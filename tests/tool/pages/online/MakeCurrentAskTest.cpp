// MAKE CURRENT with the main component in the test's process: opening another system drops the open document,
// so a modified one is asked about first, and "No, cancel" keeps it.
#include "network/NetworkModel.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/main/MainComponent.h"
#include "tool/pages/online/PGO2_System.h"

#include <gtest/gtest.h>

namespace
{
// Before main, so that the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

const juce::String adapter = "vtA Ethernet [Fixed IP, 10.77.1.1]";

class MakeCurrentAskTest : public shelltest::ShellTest
{
protected:
    MakeCurrentAskTest() : shelltest::ShellTest(WM_Development)
    {
        testsupport::X11TestDisplay();
        QuestionAsker::SetInstance(&m_Asker);
        m_pMain = std::make_unique<MainComponent>();
        QuestionAsker::SetInstance(&m_Asker); // the component installs its own asker
        ProgressOverlay::Hide();
    }

    ~MakeCurrentAskTest() override
    {
        m_Card.reset();
        m_Device = nullptr;
        m_pMain.reset();
    }

    SystemFile::Ptr Document() { return m_pMain->GetMultiTarvikManager()->GetSystemFile(); }

    /** A card of the system "Tour" with one online device, made as its section makes it. */
    void MakeTourCard()
    {
        auto* model = NetworkModel::m_pInstance;
        ASSERT_NE(model, nullptr);
        CNM::Identity identity;
        identity.ApplicationKind = 1;
        identity.InstanceName = "BP-1";
        identity.InstanceID.m_Bytes[0] = 7;
        identity.ManufacturerCode = 2;
        identity.ModelCode = 78;
        identity.SystemName = "Tour";
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(
            new CNM::RemoteApp(1, identity, "host", CNM::IPAddress(10, 77, 1, 7), 10201, nullptr, nullptr, nullptr));
        m_Device = new NetworkModelDevice(app);
        model->GetDevices().AddDevice(m_Device);
        model->GetPhysicalNetworks().OnDiscovery(identity.InstanceID, adapter);
        model->GetPhysicalNetworks().Regroup();
        const auto signature = model->GetPhysicalNetworks().GetPhysicalNetworkSignatureForDevice(identity.InstanceID);
        m_Card = std::make_unique<PGO2_System>();
        m_Card->Update(signature, "Tour", false, false, false, Document(), 1, 0);
        m_Card->handleAsyncUpdate();
        ASSERT_EQ(m_Card->GetDevices().size(), 1);
    }

    shelltest::Asker m_Asker;
    std::unique_ptr<MainComponent> m_pMain;
    NetworkModelDevice::Ptr m_Device;
    std::unique_ptr<PGO2_System> m_Card;
};

TEST_F(MakeCurrentAskTest, AModifiedDocumentIsAskedAboutAndCancelKeepsIt)
{
    SystemFile::Ptr tour = new SystemFile();
    tour->m_SystemName = "Tour";
    ASSERT_TRUE(tour->SaveToJSONFile(Library().getChildFile("Tour.rlns"), true));

    auto document = Document();
    ASSERT_NE(document, nullptr);
    document->m_SystemName = "Show";
    document->SetModifiedFlag(false);
    MakeTourCard();

    m_Asker.answer = 1; // "No, cancel"
    m_Card->OnTitleBar_ButtonClick(PGO2_System::MakeCurrentButtonId);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Asker.asked.size() == 1; }, 500));
    m_Loop.RunFor(20);
    EXPECT_TRUE(m_Asker.asked[0].contains(MainComponent::Texts::LoadQuestion)) << m_Asker.asked[0];
    EXPECT_EQ(Document(), document);
    EXPECT_EQ(Document()->m_SystemName, "Show");
    EXPECT_TRUE(Document()->IsModified());

    m_Asker.answer = 0; // "Yes, lose data"
    m_Card->OnTitleBar_ButtonClick(PGO2_System::MakeCurrentButtonId);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return Document() != nullptr && Document()->m_SystemName == "Tour"; }, 500));
    EXPECT_EQ(m_Asker.asked.size(), 2);
}
} // namespace
