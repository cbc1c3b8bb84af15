// devsim: a simulated intercom device for tests. One engine on every non-loopback interface
// of the namespace it runs in, announcing ManufacturerCode 2 and the given model code.
//
//   devsim --name NAME --model CODE --system SYSNAME [--serve PURPOSE:INDEX:PATH]... [--gps ID=TEXT]...
//   devsim --help
//
// PURPOSE, INDEX and ID are read like strtoul with base 0. Files are served through the
// file-info and chunk queries: a query for PURPOSE and INDEX is answered with the file given for
// exactly that pair (indexes need not start at 0 nor follow each other); general-purpose string
// queries for the given ids are answered with the given texts. Prints "READY" once connected
// and "FOUND <name>" for every instance it discovers; exits 0 on SIGTERM or SIGINT.
//
// What the device announces besides (numbers read the same way; the id as 32 hexadecimal digits):
//   --brand N (default 2)  --subcode N  --system-id N  --config-hash N  --version N  --instance-id HEX
//   --log-messages 1       prints "RECV <type> <sender>" for every message it receives
// Its command shell and the shell log it serves over HTTP: see DevSimShell.h.

#include "DevSimShell.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMUDPSession.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

using namespace CNM;

namespace
{
struct ServedFile
{
    uint32_t purpose = 0, index = 0;
    std::string path;
    std::vector<uint8_t> bytes;
};

class DevSimEngine : public Engine
{
public:
    ~DevSimEngine() override { Shutdown(); }

    void OnConnect() override {}
    void OnDisconnect() override {}

    void OnNewRemoteApp(ReferenceCountedObjectPointer<BaseRemoteApp> app) override
    {
        std::printf("FOUND %s\n", app->GetIdentity().InstanceName.c_str());
        std::fflush(stdout);
    }

    void OnQueryGeneralPurposeString(uint32_t id, String& text) override
    {
        auto found = strings.find(id);
        if (found != strings.end())
            text = found->second;
    }

    void OnGeneralPurposeString(uint32_t id, const String& text) override
    {
        if (shell != nullptr)
            shell->OnGeneralPurposeString(id, text.std());
    }

    bool OnIncomingMessage(NetworkInterface* itf, BaseSession* session, BaseMsg* msg) override
    {
        // The engine counts a purpose's files in the order they were registered; the simulator
        // serves each file under the index its command line gave, so it names the file itself.
        if (auto* query = dynamic_cast<MsgQueryFileInfo*>(msg); query != nullptr && query->m_Form == 2)
        {
            auto found = fileIDs.find({ query->m_FirstParameter, query->m_SecondParameter });
            if (found == fileIDs.end())
            {
                if (logMessages)
                    PrintReceived(session, msg);
                return true; // unknown: no answer, as the engine gives none
            }
            query->m_Form = 1;
            query->m_FirstParameter = found->second;
            query->m_SecondParameter = 0;
        }
        const bool result = Engine::OnIncomingMessage(itf, session, msg);
        if (logMessages && msg != nullptr)
            PrintReceived(session, msg);
        return result;
    }

    std::map<uint32_t, String> strings;
    DevSimShell* shell = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> fileIDs; // (purpose, index) -> file id

    // With --log-messages: one line per received message, "RECV <type> <sender>", so that a test can see
    // what a tool sent. The sender is the instance name when known, else its id or host.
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
        std::printf("RECV %d %s\n", msg->GetType(), sender.c_str());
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
    "  --brand N  --subcode N  --system-id N  --config-hash N  --version N  --instance-id HEX32\n"
    "                              what the device announces besides (brand 2 by default)\n"
    "  --log-messages 1            print RECV <type> <sender> for every message received\n"
    "Numbers are decimal, 0x hexadecimal or 0 octal. Prints READY once connected and FOUND <name>\n"
    "for every instance it discovers; exits 0 on SIGTERM or SIGINT.\n";

// What a device announces beyond its name, model and system: the tool's admission rule and its later tasks
// read these.
struct DeviceOptions
{
    uint32_t brand = 2;
    uint32_t subCode = 0;
    uint32_t systemID = 0;
    uint32_t configHash = 0;
    uint32_t version = 0;
    InstanceID instanceID;
    bool logMessages = false;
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
        { "--version", &DeviceOptions::version },
    };
    for (auto& n : numbers)
        if (arg == n.name)
            return ParseNumber(value, options.*n.field) ? 1 : -1;
    if (arg == "--instance-id")
        return ParseInstanceID(value, options.instanceID) ? 1 : -1;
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
    engine.logMessages = options.logMessages;
}

int Usage(const char* problem)
{
    std::fprintf(stderr, "devsim: %s\n%s%s", problem, kUsage, DevSimShell::Usage());
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::string name, system;
    uint32_t model = 0;
    bool haveName = false, haveModel = false, haveSystem = false;
    std::vector<ServedFile> files;
    std::map<uint32_t, String> strings;
    DeviceOptions deviceOptions;
    DevSimShell shell;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs(kUsage, stdout);
            std::fputs(DevSimShell::Usage(), stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (const int option = shell.ParseOption(arg, value); option != 0)
        {
            if (option < 0)
                return Usage(("bad " + arg).c_str());
            continue;
        }
        if (const int device = ParseDeviceOption(arg, value, deviceOptions); device != 0)
        {
            if (device < 0)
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
            strings[id] = String(value.substr(eq + 1));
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

    NetworkInterfaceList interfaces;
    interfaces.Reset();

    auto engine = std::make_unique<DevSimEngine>();
    engine->strings = strings;
    engine->shell = &shell;
    Identity identity;
    identity.ApplicationKind = 1;
    identity.InstanceName = String(name);
    identity.InstanceID = InstanceID::CreateRandom();
    identity.ManufacturerName = "Korvane";
    identity.ManufacturerCode = 2;
    identity.ModelName = "DevSim";
    identity.ModelCode = model;
    identity.SystemName = String(system);
    ApplyDeviceOptions(deviceOptions, identity, *engine);
    engine->SetIdentity(identity);
    engine->GetRemoteApps().m_FullObjects = true;
    engine->SetDiscoveryAddress(&interfaces, IPAddress("239.255.255.250"), 10201);

    uint32_t nextFileID = 0x1001;
    for (auto& f : files)
    {
        engine->fileIDs[{ f.purpose, f.index }] = nextFileID;
        engine->SetFileInfo(f.purpose, nextFileID++, (uint32_t) f.bytes.size(), f.bytes.data());
    }

    bool connected = engine->Connect();
    for (int attempt = 0; ! connected && attempt < 50; ++attempt)
    {
        timespec pause { 0, 200 * 1000000L };
        nanosleep(&pause, nullptr);
        interfaces.Reset();
        connected = engine->Connect();
    }
    if (! connected)
    {
        std::fprintf(stderr, "devsim: no interface could be connected\n");
        return 1;
    }
    if (! shell.Start())
        return 1;
    std::printf("READY\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    engine.reset();
    return 0;
}
