#pragma once

#include "tests/support/NetNamespace.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/online/OnlineFixture.h"
#include "tool/pages/online/PGO2_Device.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace onlinetest
{
/** The online page's fixture with its network model connected inside a test host: simulated devices run in the
    other hosts. */
class OnlineNamespaceTest : public OnlineTest
{
protected:
    /** Makes `hosts` hosts and enters host 0, where the model is made again: it reads the host's interfaces when
        it is built. Skips without namespaces or a display; call from SetUp and stop on a skip or failure. */
    void EnterTestHost(int hosts)
    {
        std::string reason;
        if (! testsupport::TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        if (testsupport::X11TestDisplay() == nullptr)
            GTEST_SKIP() << "no X display";
        m_Net = std::make_unique<testsupport::TestNetwork>(hosts);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<testsupport::TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
        m_Model.reset();
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
        Folder().getChildFile("Log").createDirectory();
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
    }

    void TearDown() override
    {
        // Tiles and the engine's sockets and threads go before the host does.
        m_Page.reset();
        m_Devices.clear();
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
        NetworkModelDevice::SetFolders({}, {});
    }

    bool WaitFor(std::function<bool()> condition, int ms = 30000) { return m_Loop.RunUntil(condition, ms); }

    /** The tile of the device of that name on the page now (tiles are rebuilt with the page). */
    PGO2_Device* FindTile(const juce::String& name)
    {
        if (m_Page == nullptr)
            return nullptr;
        for (auto* section : m_Page->GetDiscoveredOnlineSystems().GetSections())
            for (auto* card : Cards(*section))
                for (int i = 0; i < card->GetList().m_ListBox.GetNumRowComponents(); ++i)
                    if (auto* tile = dynamic_cast<PGO2_Device*>(card->GetList().m_ListBox.GetRowComponent(i)))
                        if (tile->GetDevice() != nullptr && tile->GetDevice()->GetInstanceName() == name)
                            return tile;
        return nullptr;
    }

    std::unique_ptr<testsupport::TestNetwork> m_Net;
    std::unique_ptr<testsupport::TestNetwork::ScopedEnter> m_Enter;
};
} // namespace onlinetest
