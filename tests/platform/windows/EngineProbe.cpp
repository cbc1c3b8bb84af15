// The protocol engine as the tool runs it, for the namespace test (engine-with-device): discovers the device of
// the given name, reads its status (the status word it announces and a general-purpose string) and pulls its
// configuration file into OUTPUT. Prints one line per step for the test to compare with what the device holds:
//   FOUND <name> <address> model <code> system <system name>
//   STATUS 0x<status word>
//   STRING 0x<id> <text>
//   PULLED <bytes>
// and ends with 0; on a step that fails, "FAILED <step>" on standard error and 1.
//   EngineProbe NAME STRING_ID OUTPUT
#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMRemoteApp.h"
#include "protocol/CNMTime.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Generous waits: only to tell a step that never comes from a slow one on a loaded machine under Wine.
constexpr uint32_t kAdapterWaitMs = 30000;
constexpr uint32_t kDiscoveryWaitMs = 90000;
constexpr uint32_t kReplyWaitMs = 60000;
constexpr uint32_t kPullWaitMs = 120000;

// What the tool's engine announces and where it listens (network/NetworkModel).
const char* const kDiscoveryGroup = "239.255.255.250";
constexpr int kDiscoveryPort = 10201;
constexpr uint32_t kConfigurationFileType = 257;

template <class Predicate>
bool WaitFor(Predicate done, uint32_t timeoutMs)
{
    const uint32_t start = CNM::GetMillisecondCounter();
    while (! done())
    {
        if (CNM::GetMillisecondCounter() - start > timeoutMs)
            return false;
        CNM::SleepMs(20);
    }
    return true;
}

/** The tool's identity on the bus; everything else is the engine's own behaviour. */
class ProbeEngine : public CNM::Engine
{
public:
    ProbeEngine()
    {
        CNM::Identity id;
        id.ApplicationKind = 3;
        id.InstanceName = "Windows probe";
        id.InstanceID = CNM::InstanceID::CreateRandom();
        id.ManufacturerName = "Korvane";
        id.ManufacturerCode = 2;
        id.ModelName = "Tarvik";
        id.ModelCode = 8;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
    }
    ~ProbeEngine() override { Shutdown(); }

    void OnConnect() override {}
    void OnDisconnect() override {}
};

/** The first reply to one general-purpose string query (engine threads). */
class StringReply : public CNM::RemoteAppListener
{
public:
    void RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp*, CNM::MsgGeneralPurposeStringReply* reply) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        if (! m_Text)
            m_Text = reply->m_Text.std();
    }
    std::optional<std::string> Get()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Text;
    }

private:
    std::mutex m_Lock; // guards m_Text
    std::optional<std::string> m_Text;
};

/** The end of the one download (the download thread). */
class PullResult : public CNM::FileDownload::Listener
{
public:
    void OnFileDownloadDone(CNM::FileDownload::Task* task, bool success) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Done = true;
        m_Success = success;
        m_Bytes.assign(task->data.getData(), task->data.getData() + task->received);
    }
    bool IsDone()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Done;
    }
    bool Succeeded(std::vector<uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        bytes = m_Bytes;
        return m_Success;
    }

private:
    std::mutex m_Lock; // guards the result
    bool m_Done = false, m_Success = false;
    std::vector<uint8_t> m_Bytes;
};

int Fail(const char* step)
{
    std::fprintf(stderr, "FAILED %s\n", step);
    return 1;
}

CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> FindByName(ProbeEngine& engine, const std::string& name)
{
    auto& apps = engine.GetRemoteApps();
    for (int i = 0; i < apps.GetCount(); ++i)
    {
        auto app = apps.GetApp(i);
        if (app != nullptr && app->GetIdentity().InstanceName.std() == name
            && app->GetFirstAccessAddress() != CNM::IPAddress())
            return CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get()));
    }
    return nullptr;
}

int Run(const std::string& name, uint32_t stringID, const char* output)
{
    CNM::NetworkInterfaceList interfaces;
    if (! WaitFor(
            [&] {
                interfaces.Reset();
                return interfaces.GetInterfaceCount() > 0;
            },
            kAdapterWaitMs))
        return Fail("adapters: none up");

    ProbeEngine engine;
    engine.SetDiscoveryAddress(&interfaces, CNM::IPAddress(kDiscoveryGroup), kDiscoveryPort);
    if (! engine.Connect())
        return Fail("connect");

    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app;
    if (! WaitFor([&] { return (app = FindByName(engine, name)) != nullptr; }, kDiscoveryWaitMs))
        return Fail("discovery: the device was not found");
    const auto identity = app->GetIdentity();
    std::printf("FOUND %s %s model %u system %s\n", identity.InstanceName.c_str(),
                app->GetFirstAccessAddress().toString().c_str(), identity.ModelCode, identity.SystemName.c_str());

    // The engine records the status word from the device's next record after the one that made it known.
    uint32_t statusWord = 0;
    WaitFor(
        [&] {
            CNM::ScopedLock sl(app->m_Lock);
            statusWord = app->m_StatusWord;
            return statusWord != 0;
        },
        kReplyWaitMs);
    std::printf("STATUS 0x%08X\n", statusWord);

    StringReply reply;
    app->AddListener(&reply);
    // A query lost on the way is asked again, as the tool's polling does.
    const bool answered = WaitFor(
        [&] {
            if (reply.Get())
                return true;
            app->QueryGeneralPurposeString_Async(stringID);
            return WaitFor([&] { return reply.Get().has_value(); }, 3000);
        },
        kReplyWaitMs);
    app->RemoveListener(&reply);
    if (! answered)
        return Fail("status: no reply to the string query");
    std::printf("STRING 0x%X %s\n", stringID, reply.Get()->c_str());

    PullResult result;
    {
        CNM::FileDownload download(&engine, &result);
        engine.SetFileTransferListener(&download);
        const bool queued = download.QueueTask(app->GetInstanceID(), kConfigurationFileType, 0) != 0;
        const bool done = queued && WaitFor([&] { return result.IsDone(); }, kPullWaitMs);
        engine.SetFileTransferListener(nullptr);
        if (! queued)
            return Fail("pull: not queued");
        if (! done)
            return Fail("pull: never ended");
    }
    std::vector<uint8_t> bytes;
    if (! result.Succeeded(bytes))
        return Fail("pull: the download failed");
    FILE* file = std::fopen(output, "wb");
    if (file == nullptr)
        return Fail("pull: the output cannot be written");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || ! written)
        return Fail("pull: the output cannot be written");
    std::printf("PULLED %zu\n", bytes.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: EngineProbe NAME STRING_ID OUTPUT\n");
        return 2;
    }
    const int status = Run(argv[1], (uint32_t) std::strtoul(argv[2], nullptr, 0), argv[3]);
    std::fflush(stdout);
    return status;
}
