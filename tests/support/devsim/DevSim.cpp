// devsim: a simulated intercom device for tests. One engine on every non-loopback interface
// of the namespace it runs in, announcing ManufacturerCode 2 and the given model code.
//
//   devsim --name NAME --model CODE --system SYSNAME [--serve PURPOSE:INDEX:PATH]... [--gps ID=TEXT]...
//   devsim --help
//
// PURPOSE, INDEX and ID are read like strtoul with base 0. Files are served through the
// file-info and chunk queries: a query for PURPOSE and INDEX is answered with the file given for
// exactly that pair (indexes need not start at 0 nor follow each other). General-purpose string
// queries are answered from defaults per model code (DevSimAnswers), which --gps and --igps
// override; strings a tool writes are stored and answered from then on. Prints "READY" once
// connected and "FOUND <name>" for every instance it discovers; exits 0 on SIGTERM or SIGINT.
//
// --count N runs N devices in this process, named NAME-1 ... NAME-N, each with an engine and an
// instance id of its own (with --instance-id, the last byte counts up from the given id). They share one
// receiver of the discovery group (DevSimGroupReceiver.h) and hear no simulated device, theirs or another
// process's: FOUND lists the other instances only.
// However many devices it runs, the process reads all their sockets on one thread (DevSimReceiveLoop.h) and
// ticks all their engines from one timer (DevSimEngineTimer.h); a device starts a thread of its own only for
// what it is asked to do (a restart, a silence, a file pull, a flash). SIGTERM ends every device at once.
//
// What the device announces besides (numbers read the same way; the id as 32 hexadecimal digits):
//   --brand N (default 2)  --subcode N  --system-id N  --config-hash N  --version N  --instance-id HEX
//   --log-messages 1       prints "RECV <type> <sender>" for every message it receives; for string queries and
//                          writes also the id, "RECV 23 <sender> 0x8000104", and the index of the indexed ones,
//                          "RECV 26 <sender> 0x8000106 4"
//   --heaps N              publishes N heap reports ("MONEXT", 1 to 3) with new values every second (DevSimHeaps.h)
//   --upload MODE          what a file upload request gets (DevSimUpload.h): accept (default), refuse, fail, ignore,
//                          stall; a configuration it holds names its system ("cfgName"), which it
//                          joins at its next restart, printing "SYSTEM <name>"
//   --reset-after MS|never, --reset-address IF=IP/PREFIX   how it restarts on a reset request (DevSimReset.h)
//   --shell-http, --ptp-master, --shell-padding, --shell-stall-ms   its command shell and the shell log it
//                          serves over HTTP (DevSimShell.h); only the first device of a process serves it
//   --firmware MODE, --flash-ms MS   what a firmware update request gets (DevSimFirmware.h)
//   --call 0|1, --alarm 0|1  the call and alarm it publishes in its intercom status ("RLNEXT") from the start
//   --commands 1           reads commands from standard input (DevSimCommands.h); otherwise stdin is not read:
//                          set ID TEXT, iset ID INDEX TEXT, call 0|1, alarm 0|1, status WORD, silent MS,
//                          rln call MASK, rln alarm MASK, rln users PL COUNT, heaps N|off,
//                          each for every device or, after "@N ", for device N; answered "OK <line>" or
//                          "ERROR <reason>"; a silence prints "SILENT <ms>" when it starts and "HEARD" when
//                          the device is heard again (DevSimSilence.h)
//
// Strings a tool writes are printed as received, "GPS <id> <text>" and "IGPS <id> <index> <text>" (id as
// 0x%X), and change the device as they would a real one (DevSimChanges.h): 0x8000001 renames it, 0x800010a
// at slot s disconnects that slot's user, 0x8000101 makes its next restart (a reset request) bring it back from
// the factory (in the factory default configuration's system and hash, no held configuration); a change of a
// polled value toggles its flag bit in the running status word, which is how a tool learns to ask again.
//
// Two devices keep one name only with different --system-id values: with the same one, the device of the
// higher instance id renames itself NAME(1) ("Twin" and "Twin(1)"), as any engine does on a name conflict.

#include "DevSimAnswers.h"

#include "tests/support/devsim/DevSimChanges.h"
#include "tests/support/devsim/DevSimCommands.h"
#include "tests/support/devsim/DevSimEngineTimer.h"
#include "tests/support/devsim/DevSimHeaps.h"
#include "tests/support/devsim/DevSimShell.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMUDPSession.h"
#include "tests/support/devsim/DevSimFirmware.h"
#include "tests/support/devsim/DevSimGroupReceiver.h"
#include "tests/support/devsim/DevSimUpload.h"
#include "tests/support/devsim/DevSimNetwork.h"
#include "tests/support/devsim/DevSimReceiveLoop.h"
#include "tests/support/devsim/DevSimReset.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace CNM;

namespace
{
const char* const kDiscoveryGroup = "239.255.255.250";
constexpr int kDiscoveryPort = 10201;

struct ServedFile
{
    uint32_t purpose = 0, index = 0;
    std::string path;
    std::vector<uint8_t> bytes;
};

class DevSimEngine : public Engine
{
public:
    ~DevSimEngine() override
    {
        if (changes != nullptr)
            changes->Stop(); // a silence's thread connects the engine
        Shutdown();
        SetFileTransferListener(nullptr);
        upload.reset(); // its download thread uses the engine
        firmware.reset();
    }

    void OnConnect() override {}
    void OnDisconnect() override {}

    void OnNewRemoteApp(ReferenceCountedObjectPointer<BaseRemoteApp> app) override
    {
        if (! printFound)
            return;
        std::printf("FOUND %s\n", app->GetIdentity().InstanceName.c_str());
        std::fflush(stdout);
    }

    void OnQueryGeneralPurposeString(uint32_t id, String& text) override
    {
        if (network != nullptr && network->Answer(id, text))
            return;
        if (answers != nullptr)
            answers->Answer(id, -1, text);
    }

    void OnQueryIndexedGeneralPurposeString(uint32_t id, uint32_t index, String& text) override
    {
        if (answers != nullptr && index <= 0xFFFF)
            answers->Answer(id, (int) index, text);
    }

    void OnGeneralPurposeString(uint32_t id, const String& text) override
    {
        devsim::Changes::PrintReceived(id, -1, text.std());
        if (shell != nullptr)
            shell->OnGeneralPurposeString(id, text.std());
        if (network != nullptr && network->OnGeneralPurposeString(id, text.std()))
            return;
        if (changes != nullptr)
            changes->OnWrite(id, -1, text.std());
        else if (answers != nullptr)
            answers->Store(id, -1, text);
    }

    void OnIndexedGeneralPurposeString(uint32_t id, uint32_t index, const String& text) override
    {
        devsim::Changes::PrintReceived(id, (int) index, text.std());
        if (index > 0xFFFF)
            return;
        if (changes != nullptr)
            changes->OnWrite(id, (int) index, text.std());
        else if (answers != nullptr)
            answers->Store(id, (int) index, text);
    }

    std::unique_ptr<devsim::Changes> changes; // made before the engine connects

    /** The status word of a device that runs: running with no change flagged, or not configured while it is in
        no system. */
    static uint32_t StateWord(const Identity& identity)
    {
        return (identity.SystemName.isEmpty() ? 0x0001u : 0x0002u) << 16;
    }

    /** A factory reset: the configuration a tool uploaded is no longer served. */
    void DropHeldConfiguration()
    {
        uint32_t fileID = 0;
        {
            std::lock_guard<std::mutex> l(fileIDsLock);
            heldSystemName.reset();
            auto held = fileIDs.find({ 257, 0 });
            if (held == fileIDs.end())
                return;
            fileID = held->second;
            fileIDs.erase(held);
        }
        RemoveFileInfo(fileID);
    }

    /** On a restart: a device runs the configuration it was sent, and so joins that configuration's system. */
    void JoinHeldSystem()
    {
        std::optional<std::string> name;
        {
            std::lock_guard<std::mutex> l(fileIDsLock);
            name = heldSystemName;
        }
        if (! name.has_value())
            return;
        auto identity = GetIdentity();
        if (identity.SystemName.std() == *name)
            return;
        identity.SystemName = String(*name);
        SetIdentity(identity);
        std::printf("SYSTEM %s\n", name->c_str());
        std::fflush(stdout);
    }

    /** The address and mask of the first interface the device is connected on. */
    devsim::DevSimAnswers::Network CurrentNetwork()
    {
        devsim::DevSimAnswers::Network network;
        auto port = GetPorts().GetPort(0);
        if (port != nullptr && port->GetInterface() != nullptr)
        {
            network.address = port->GetInterface()->m_Address.toString().std();
            network.mask = port->GetInterface()->m_Mask.toString().std();
        }
        return network;
    }

    /** The interface the device is connected on first, with its name (the network settings change it). */
    devsim::Network::Interface CurrentInterface()
    {
        devsim::Network::Interface current;
        auto port = GetPorts().GetPort(0);
        if (port != nullptr && port->GetInterface() != nullptr)
        {
            // The engine names an interface by its device name and then its kind ("veth0 Ethernet").
            current.name = port->GetInterface()->m_Name.std();
            current.name = current.name.substr(0, current.name.find(' '));
            current.address = port->GetInterface()->m_Address.toString().std();
            current.mask = port->GetInterface()->m_Mask.toString().std();
        }
        return current;
    }

    std::unique_ptr<devsim::Network> network; // with --network-settings apply

    void OnResetRequest() override
    {
        if (auto* restart = reset.load())
            restart->OnResetRequest();
    }

    std::atomic<DevSimReset*> reset { nullptr }; // set while the restart behaviour exists

    bool OnIncomingMessage(NetworkInterface* itf, BaseSession* session, BaseMsg* msg) override
    {
        // The engine counts a purpose's files in the order they were registered; the simulator
        // serves each file under the index its command line gave, so it names the file itself.
        if (auto* query = dynamic_cast<MsgQueryFileInfo*>(msg); query != nullptr && query->m_Form == 2)
        {
            uint32_t fileID = 0;
            {
                std::lock_guard<std::mutex> l(fileIDsLock);
                auto found = fileIDs.find({ query->m_FirstParameter, query->m_SecondParameter });
                if (found != fileIDs.end())
                    fileID = found->second;
            }
            if (fileID == 0)
            {
                if (logMessages)
                    PrintReceived(session, msg);
                return true; // unknown: no answer, as the engine gives none
            }
            query->m_Form = 1;
            query->m_FirstParameter = fileID;
            query->m_SecondParameter = 0;
        }
        const bool result = Engine::OnIncomingMessage(itf, session, msg);
        if (logMessages && msg != nullptr)
            PrintReceived(session, msg);
        return result;
    }

    std::unique_ptr<devsim::DevSimAnswers> answers;
    bool printFound = true; // only the first of several devices in one process reports what it finds

    // Uploads: the hooks of DevSimUpload.
    bool SendToInstanceID(const InstanceID& target, BaseMsg& msg, bool forceMulticast, bool noPacing) override
    {
        if (upload != nullptr && ! upload->BeforeSend(msg))
            return true; // held back, as a hung device would
        if (firmware != nullptr && ! firmware->BeforeSend(msg))
            return true; // held back, as a hung device would
        return Engine::SendToInstanceID(target, msg, forceMulticast, noPacing);
    }
    void OnFileUploadRequest(FilePurposes purpose, uint32_t size, uint32_t check, uint32_t fileID,
                             const InstanceID& source) override
    {
        if (upload != nullptr)
            upload->OnFileUploadRequest(purpose, size, check, fileID, source);
    }
    void OnFirmwareUpdate(uint32_t version, uint32_t deviceType, uint32_t size, uint32_t check, uint32_t fileID,
                          const InstanceID& source) override
    {
        if (upload != nullptr)
            upload->OnFirmwareUpdate(version, deviceType, size, check, fileID);
        if (firmware != nullptr)
            firmware->OnFirmwareUpdate(version, deviceType, size, check, fileID, source);
    }
    void OnFileInfoReply(const InstanceID&, uint32_t fileID, uint32_t size) override
    {
        if (upload != nullptr)
            upload->OnFileInfoReply(fileID, size);
    }
    void OnFileChunkReply(const InstanceID&, uint32_t fileID, uint32_t offset, const MemoryBlock& data) override
    {
        if (upload != nullptr)
            upload->OnFileChunkReply(fileID, offset, (uint32_t) data.getSize());
        if (firmware != nullptr)
            firmware->OnFileChunkReply(fileID, offset, (uint32_t) data.getSize());
    }

    /** Serves an uploaded configuration as the device's own (file 257, index 0) and announces its hash. */
    static void HoldConfiguration(void* context, const std::vector<uint8_t>& bytes, uint32_t hash)
    {
        auto& engine = *static_cast<DevSimEngine*>(context);
        uint32_t fileID = 0;
        {
            std::lock_guard<std::mutex> l(engine.fileIDsLock);
            // Earlier configurations stay in memory: a peer may still be pulling one.
            engine.heldFiles.push_back(bytes);
            fileID = engine.nextFileID++;
            engine.fileIDs[{ 257, 0 }] = fileID;
        }
        engine.SetFileInfo(257, fileID, (uint32_t) engine.heldFiles.back().size(), engine.heldFiles.back().data());
        // Its system it takes only when it restarts with it.
        std::string systemName;
        {
            std::lock_guard<std::mutex> l(engine.fileIDsLock);
            if (devsim::Upload::FindSystemName(bytes, systemName))
                engine.heldSystemName = systemName;
            else
                engine.heldSystemName.reset();
        }
        auto identity = engine.GetIdentity();
        identity.SystemSubID = hash;
        engine.SetIdentity(identity);
    }

    std::unique_ptr<DevSimShell> shell;                        // the device's command shell and its log
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> fileIDs; // (purpose, index) -> file id
    std::mutex fileIDsLock; // guards fileIDs, heldFiles, heldSystemName and nextFileID once the engine runs
    std::list<std::vector<uint8_t>> heldFiles;
    std::optional<std::string> heldSystemName; // of the configuration held last, taken on the next restart
    uint32_t nextFileID = 0x1001;
    std::unique_ptr<devsim::Upload> upload;
    std::unique_ptr<devsim::Firmware> firmware;

    // With --log-messages: one line per received message, "RECV <type> <sender>", so that a test can see
    // what a tool sent. The sender is the instance name when known, else its id or host. String queries and
    // writes (23, 24) add the string id as 0x%X, the indexed ones (26, 27) the id and the index.
    bool logMessages = false;

private:
    void PrintReceived(BaseSession* session, BaseMsg* msg)
    {
        std::string sender = "?";
        if (auto* discovery = dynamic_cast<MsgDiscovery*>(msg))
            sender = discovery->m_Identity.InstanceName.std();
        else if (session != nullptr && session->m_Kind == BaseSession::kUDP)
        {
            const auto& id = static_cast<UDPSession*>(session)->m_Sender;
            auto app = GetRemoteApps().FindDevice(id);
            sender = app != nullptr ? app->GetIdentity().InstanceName.std() : id.ToString().std();
        }
        else if (session != nullptr)
        {
            auto app = GetRemoteApps().FindDeviceFromHostName(session->GetHostName());
            sender = app != nullptr ? app->GetIdentity().InstanceName.std() : session->GetHostName().std();
        }
        // String queries and writes also say which string (and index) they are about.
        std::string about;
        char text[48];
        if (auto* q = dynamic_cast<MsgQueryGeneralPurposeString*>(msg))
            std::snprintf(text, sizeof(text), " 0x%X", q->m_StringID), about = text;
        else if (auto* w = dynamic_cast<MsgGeneralPurposeString*>(msg))
            std::snprintf(text, sizeof(text), " 0x%X", w->m_StringID), about = text;
        else if (auto* iq = dynamic_cast<MsgQueryIndexedGeneralPurposeString*>(msg))
            std::snprintf(text, sizeof(text), " 0x%X %u", iq->m_StringID, iq->m_Index), about = text;
        else if (auto* iw = dynamic_cast<MsgIndexedGeneralPurposeString*>(msg))
            std::snprintf(text, sizeof(text), " 0x%X %u", iw->m_StringID, iw->m_Index), about = text;
        std::printf("RECV %d %s%s\n", msg->GetType(), sender.c_str(), about.c_str());
        std::fflush(stdout);
    }
};

bool ParseNumber(const std::string& text, uint32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    value = (uint32_t) v;
    return true;
}

const char* const kUsage =
    "usage: devsim --name NAME --model CODE --system SYSNAME [--serve PURPOSE:INDEX:PATH]... [--gps ID=TEXT]...\n"
    "       devsim --help\n"
    "A simulated device: one protocol engine on every non-loopback interface.\n"
    "  --serve PURPOSE:INDEX:PATH  serve the file at PATH as file INDEX of PURPOSE\n"
    "  --gps ID=TEXT               answer the general-purpose string query ID with TEXT\n"
    "  --igps ID:INDEX=TEXT        answer the indexed query ID at INDEX with TEXT\n"
    "  --status-word N             the device status word announced (state << 16 | flags) until its\n"
    "                              first restart; by default, and after every restart, 0x20000\n"
    "                              (running), or 0x10000 (not configured) while in no system\n"
    "  --count N                   run N devices, NAME-1 ... NAME-N, each with its own engine and\n"
    "                              instance id. One address serves at most 100 devices: each takes\n"
    "                              a TCP port pair of its own (10210 + 2i, i < 100); a 101st still\n"
    "                              announces itself but offers no device connection, so run more\n"
    "                              in further namespaces (200 devices: two hosts of 100).\n"
    "                              They hear no other simulated device, of this run or another.\n"
    "  --brand N  --subcode N  --system-id N  --config-hash N  --version N  --instance-id HEX32\n"
    "                              what the device announces besides (brand 2 by default)\n"
    "  --log-messages 1            print RECV <type> <sender> for every message received; string queries\n"
    "                              and writes (23, 24) add the id as 0x%X, the indexed ones (26, 27) the id\n"
    "                              and the index: RECV 23 <sender> 0x8000104, RECV 27 <sender> 0x8000102 4\n"
    "  --upload MODE               what a file upload request gets: accept (default), refuse, fail, ignore,\n"
    "                              stall (hang halfway through the pull)\n"
    "                              A configuration it was sent it runs from its next restart on, in the\n"
    "                              system the configuration names (printed as SYSTEM <name>).\n"
    "  --call 0|1  --alarm 0|1     the call and alarm published in the intercom status from the start\n"
    "Numbers are decimal, 0x hexadecimal or 0 octal. Prints READY once connected and FOUND <name>\n"
    "for every instance it discovers; exits 0 on SIGTERM or SIGINT.\n"
    "Strings a tool writes are printed as GPS <id> <text> and IGPS <id> <index> <text> (id as 0x%X,\n"
    "a line break in the text as \\n) and act as on a device: 0x8000001 renames it, 0x800010a at slot s\n"
    "disconnects that slot's user, 0x8000101 makes the next reset bring it back from the factory\n"
    "(in the system \"factory default configuration\" with its hash 0x589B7C48, holding no\n"
    "configuration); a changed polled value toggles its flag bit (bit 0, or the member slot) in a\n"
    "running status word (state 0x0002), e.g. --status-word 0x20000.\n"
    "Two devices keep one name only with different --system-id values: with the same one, the device\n"
    "of the higher instance id renames itself NAME(1), e.g. Twin and Twin(1).\n";

// What a device announces beyond its name, model and system: the tool's admission rule and its later tasks
// read these.
struct DeviceOptions
{
    uint32_t brand = 2;
    uint32_t subCode = 0;
    uint32_t systemID = 0;
    uint32_t configHash = 0;
    uint32_t version = 0;
    std::optional<uint32_t> statusWord; // else running, or not configured while in no system
    uint32_t count = 1;
    uint32_t call = 0, alarm = 0;
    int heaps = 0;
    InstanceID instanceID;
    bool logMessages = false;
    devsim::Upload::Mode uploadMode = devsim::Upload::Mode::Accept;
    devsim::Firmware::Options firmware;
};

bool ParseInstanceID(const std::string& text, InstanceID& id)
{
    if (text.size() != 32)
        return false;
    for (size_t i = 0; i < 16; ++i)
    {
        uint32_t byte = 0;
        if (! ParseNumber("0x" + text.substr(2 * i, 2), byte) || text[2 * i] == '-' || text[2 * i] == '+')
            return false;
        id.m_Bytes[i] = (uint8_t) byte;
    }
    return ! id.isNull();
}

// 1 when the option is one of these and was read, 0 when it is not one of these, -1 when its value is bad.
int ParseDeviceOption(const std::string& arg, const std::string& value, DeviceOptions& options)
{
    struct NumberOption
    {
        const char* name;
        uint32_t DeviceOptions::*field;
    };
    static const NumberOption numbers[] = {
        { "--brand", &DeviceOptions::brand },        { "--subcode", &DeviceOptions::subCode },
        { "--system-id", &DeviceOptions::systemID }, { "--config-hash", &DeviceOptions::configHash },
        { "--version", &DeviceOptions::version },    { "--count", &DeviceOptions::count },
    };
    for (auto& n : numbers)
        if (arg == n.name)
            return ParseNumber(value, options.*n.field) ? 1 : -1;
    if (arg == "--status-word")
    {
        uint32_t word = 0;
        if (! ParseNumber(value, word))
            return -1;
        options.statusWord = word;
        return 1;
    }
    if (arg == "--instance-id")
        return ParseInstanceID(value, options.instanceID) ? 1 : -1;
    if (arg == "--call" || arg == "--alarm")
    {
        if (value != "0" && value != "1")
            return -1;
        (arg == "--call" ? options.call : options.alarm) = value == "1" ? 1 : 0;
        return 1;
    }
    if (arg == "--upload")
        return devsim::Upload::ParseMode(value, options.uploadMode) ? 1 : -1;
    if (const int heaps = devsim::Heaps::ParseOption(arg, value, options.heaps); heaps != 0)
        return heaps;
    if (const int firmware = devsim::Firmware::ParseOption(arg, value, options.firmware); firmware != 0)
        return firmware;
    if (arg == "--log-messages")
    {
        options.logMessages = value == "1";
        return value == "0" || value == "1" ? 1 : -1;
    }
    return 0;
}

void ApplyDeviceOptions(const DeviceOptions& options, Identity& identity, DevSimEngine& engine)
{
    identity.ManufacturerCode = options.brand;
    identity.ModelSubCode = options.subCode;
    identity.SystemID = options.systemID;
    identity.SystemSubID = options.configHash;
    if (! options.instanceID.isNull())
        identity.InstanceID = options.instanceID;
    engine.SetVersionInfo(options.version);
    engine.SetStatusWord(options.statusWord.value_or(DevSimEngine::StateWord(identity)));
    engine.logMessages = options.logMessages;
    engine.upload = std::make_unique<devsim::Upload>(engine, options.uploadMode);
    engine.upload->SetHoldCallback(&DevSimEngine::HoldConfiguration, &engine);
    engine.firmware =
        std::make_unique<devsim::Firmware>(engine, identity.ModelCode, options.firmware, engine.upload->GetDownload());
    engine.upload->SetListenerForTag(devsim::Firmware::kDownloadTag, engine.firmware.get());
    engine.SetFileTransferListener(&engine.upload->GetDownload());
}

/** Each device's teardown waits for its own threads to end; side by side, a process of hundreds ends at once. */
void DestroyEngines(std::vector<std::unique_ptr<DevSimEngine>>& engines)
{
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> workers;
    for (size_t w = 0; w < std::min<size_t>(engines.size(), 16); ++w)
        workers.emplace_back([&engines, &next] {
            pthread_setname_np(pthread_self(), "devsim stop");
            for (size_t i = next++; i < engines.size(); i = next++)
                engines[i].reset();
        });
    for (auto& w : workers)
        w.join();
    engines.clear();
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "devsim: %s\n%s%s%s%s%s%s%s", problem, kUsage, kDevSimResetUsage, DevSimShell::Usage(),
                 devsim::Network::Usage(), devsim::Firmware::Usage(), devsim::Heaps::Usage(),
                 devsim::Commands::Usage());
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::string name, system;
    uint32_t model = 0;
    bool haveName = false, haveModel = false, haveSystem = false;
    std::vector<ServedFile> files;
    std::map<std::pair<uint32_t, int>, std::string> strings; // (id, index or -1) -> answer
    DeviceOptions deviceOptions;
    DevSimResetOptions resetOptions;
    bool applyNetworkSettings = false;
    bool readCommands = false;
    // The shell's options, applied to each device's shell in turn.
    std::vector<std::pair<std::string, std::string>> shellOptions;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            std::fputs(kDevSimResetUsage, stdout);
            std::fputs(DevSimShell::Usage(), stdout);
            std::fputs(devsim::Network::Usage(), stdout);
            std::fputs(devsim::Firmware::Usage(), stdout);
            std::fputs(devsim::Heaps::Usage(), stdout);
            std::fputs(devsim::Commands::Usage(), stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (const int option = DevSimShell().ParseOption(arg, value); option != 0)
        {
            if (option < 0)
                return Usage(("bad " + arg).c_str());
            shellOptions.emplace_back(arg, value);
            continue;
        }
        if (const int device = ParseDeviceOption(arg, value, deviceOptions); device != 0)
        {
            if (device < 0)
                return Usage(("bad " + arg).c_str());
            continue;
        }
        if (const int settings = devsim::Network::ParseOption(arg, value, applyNetworkSettings); settings != 0)
        {
            if (settings < 0)
                return Usage(("bad " + arg).c_str());
            continue;
        }
        if (const int commands = devsim::Commands::ParseOption(arg, value, readCommands); commands != 0)
        {
            if (commands < 0)
                return Usage(("bad " + arg).c_str());
            continue;
        }
        if (const int restart = ParseResetOption(arg, value, resetOptions); restart != 0)
        {
            if (restart < 0)
                return Usage(("bad " + arg).c_str());
            continue;
        }
        if (arg == "--name")
        {
            name = value;
            haveName = true;
        }
        else if (arg == "--model")
        {
            if (! ParseNumber(value, model))
                return Usage("bad --model");
            haveModel = true;
        }
        else if (arg == "--system")
        {
            system = value;
            haveSystem = true;
        }
        else if (arg == "--serve")
        {
            const auto first = value.find(':');
            const auto second = first == std::string::npos ? std::string::npos : value.find(':', first + 1);
            ServedFile f;
            if (second == std::string::npos || ! ParseNumber(value.substr(0, first), f.purpose)
                || ! ParseNumber(value.substr(first + 1, second - first - 1), f.index))
                return Usage("bad --serve, expected PURPOSE:INDEX:PATH");
            f.path = value.substr(second + 1);
            for (auto& other : files)
                if (other.purpose == f.purpose && other.index == f.index)
                    return Usage("two files for one --serve PURPOSE:INDEX");
            std::ifstream in(f.path, std::ios::binary);
            if (! in)
                return Usage(("cannot read " + f.path).c_str());
            f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            files.push_back(std::move(f));
        }
        else if (arg == "--gps")
        {
            const auto eq = value.find('=');
            uint32_t id = 0;
            if (eq == std::string::npos || ! ParseNumber(value.substr(0, eq), id))
                return Usage("bad --gps, expected ID=TEXT");
            strings[{ id, -1 }] = value.substr(eq + 1);
        }
        else if (arg == "--igps")
        {
            const auto colon = value.find(':');
            const auto eq = value.find('=');
            uint32_t id = 0, index = 0;
            if (colon == std::string::npos || eq == std::string::npos || eq < colon
                || ! ParseNumber(value.substr(0, colon), id)
                || ! ParseNumber(value.substr(colon + 1, eq - colon - 1), index) || index > 0xFFFF)
                return Usage("bad --igps, expected ID:INDEX=TEXT");
            strings[{ id, (int) index }] = value.substr(eq + 1);
        }
        else
        {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (! haveName || ! haveModel || ! haveSystem)
        return Usage("--name, --model and --system are required");

    // Every thread inherits this mask, so only the wait below receives the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (deviceOptions.count < 1 || deviceOptions.count > 10000)
        return Usage("bad --count");

    // The devices' sockets are all read on one thread and their engines ticked by one timer; both outlive the
    // engines (the timer stops before them).
    devsim::ReceiveLoop receiveLoop;
    if (! receiveLoop.Start())
    {
        std::fprintf(stderr, "devsim: the receive loop could not start\n");
        return 1;
    }
    // One engine per simulated device, each with its own interface list.
    std::vector<std::unique_ptr<NetworkInterfaceList>> interfaceLists;
    std::vector<std::unique_ptr<DevSimEngine>> engines;
    std::vector<std::unique_ptr<DevSimReset>> resets;
    // Several devices share one receiver of the discovery group; declared after the engines, so that it stops
    // before they go.
    NetworkInterfaceList groupInterfaces;
    std::unique_ptr<devsim::GroupReceiver> groupReceiver;
    devsim::EngineTimer engineTimer;
    engineTimer.Start();
    if (deviceOptions.count > 1)
    {
        groupReceiver = std::make_unique<devsim::GroupReceiver>(IPAddress(kDiscoveryGroup), kDiscoveryPort);
        groupInterfaces.Reset();
        bool started = groupReceiver->Start(groupInterfaces, receiveLoop);
        for (int attempt = 0; ! started && attempt < 50; ++attempt)
        {
            timespec pause { 0, 200 * 1000000L };
            nanosleep(&pause, nullptr);
            groupInterfaces.Reset();
            started = groupReceiver->Start(groupInterfaces, receiveLoop);
        }
        if (! started)
        {
            std::fprintf(stderr, "devsim: the discovery group could not be joined\n");
            return 1;
        }
    }
    for (uint32_t n = 1; n <= deviceOptions.count; ++n)
    {
        auto& interfaces = *interfaceLists.emplace_back(std::make_unique<NetworkInterfaceList>());
        interfaces.Reset();
        auto& engine = *engines.emplace_back(std::make_unique<DevSimEngine>());
        engine.printFound = n == 1;
        auto* self = &engine;
        engine.answers = std::make_unique<devsim::DevSimAnswers>(model, [self] { return self->CurrentNetwork(); });
        for (auto& [key, text] : strings)
            engine.answers->Override(key.first, key.second, text);

        Identity identity;
        identity.ApplicationKind = 1;
        identity.InstanceName = String(deviceOptions.count == 1 ? name : name + "-" + std::to_string(n));
        identity.InstanceID = InstanceID::CreateRandom();
        identity.ManufacturerName = "Korvane";
        identity.ManufacturerCode = 2;
        identity.ModelName = devsim::GroupReceiver::kModelName;
        identity.ModelCode = model;
        identity.SystemName = String(system);
        ApplyDeviceOptions(deviceOptions, identity, engine);
        if (! deviceOptions.instanceID.isNull())
            identity.InstanceID.m_Bytes[15] = (uint8_t) (identity.InstanceID.m_Bytes[15] + (n - 1));
        engine.SetIdentity(identity);
        engine.GetRemoteApps().m_FullObjects = true;
        engine.SetDiscoveryAddress(&interfaces, IPAddress(kDiscoveryGroup), kDiscoveryPort);
        engine.SetSocketLoop(&receiveLoop);
        engineTimer.Add(engine);
        if (groupReceiver != nullptr)
            groupReceiver->Add(engine);

        for (auto& f : files)
        {
            const uint32_t fileID = engine.nextFileID++;
            engine.fileIDs[{ f.purpose, f.index }] = fileID;
            engine.SetFileInfo(f.purpose, fileID, (uint32_t) f.bytes.size(), f.bytes.data());
        }

        engine.reset = resets.emplace_back(std::make_unique<DevSimReset>(engine, interfaces, resetOptions)).get();
        if (applyNetworkSettings)
            engine.network = std::make_unique<devsim::Network>([self] { return self->CurrentInterface(); });
        engine.changes = std::make_unique<devsim::Changes>(
            engine, interfaces, *engine.answers, devsim::Changes::Hooks { [self] { self->DropHeldConfiguration(); } });
        engine.changes->SetCall(deviceOptions.call != 0);
        engine.changes->SetAlarm(deviceOptions.alarm != 0);
        engine.changes->SetHeaps(deviceOptions.heaps);
        resets.back()->SetBeforeReconnect([self] {
            // A factory reset (in the changes' restart) then puts it in the factory default's system.
            self->answers->Restarted();
            self->JoinHeldSystem();
            const bool updateDone = self->firmware->OnRestart();
            self->changes->OnRestart();
            if (self->network != nullptr)
                self->network->ApplyOnRestart();
            if (updateDone)
                self->SetStatusWord(DevSimEngine::StateWord(self->GetIdentity()));
        });

        engine.shell = std::make_unique<DevSimShell>();
        for (auto& [option, text] : shellOptions)
            engine.shell->ParseOption(option, text);
        // Port 80 of the namespace's addresses can be served once: the other devices keep a shell without it.
        if (n > 1)
            engine.shell->ParseOption("--shell-http", "0");

        bool connected = engine.Connect();
        for (int attempt = 0; ! connected && attempt < 50; ++attempt)
        {
            timespec pause { 0, 200 * 1000000L };
            nanosleep(&pause, nullptr);
            interfaces.Reset();
            connected = engine.Connect();
        }
        if (! connected)
        {
            std::fprintf(stderr, "devsim: no interface could be connected\n");
            return 1;
        }
        if (engine.network != nullptr)
            engine.network->Remember();
    }
    for (auto& engine : engines)
        if (! engine->shell->Start())
            return 1;
    std::printf("READY\n");
    std::fflush(stdout);
    std::unique_ptr<devsim::Commands> commands;
    if (readCommands)
    {
        std::vector<devsim::Changes*> devices;
        for (auto& engine : engines)
            devices.push_back(engine->changes.get());
        commands = std::make_unique<devsim::Commands>(std::move(devices));
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    commands.reset();
    engineTimer.Stop();
    groupReceiver.reset();
    for (auto& engine : engines)
        engine->reset = nullptr;
    resets.clear();
    DestroyEngines(engines);
    return 0;
}
