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

#include "protocol/CNMEngine.h"
#include "protocol/CNMMessages.h"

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

    void OnNewRemoteApp (ReferenceCountedObjectPointer<BaseRemoteApp> app) override
    {
        std::printf ("FOUND %s\n", app->GetIdentity().InstanceName.c_str());
        std::fflush (stdout);
    }

    void OnQueryGeneralPurposeString (uint32_t id, String& text) override
    {
        auto found = strings.find (id);
        if (found != strings.end())
            text = found->second;
    }

    bool OnIncomingMessage (NetworkInterface* itf, BaseSession* session, BaseMsg* msg) override
    {
        // The engine counts a purpose's files in the order they were registered; the simulator
        // serves each file under the index its command line gave, so it names the file itself.
        if (auto* query = dynamic_cast<MsgQueryFileInfo*> (msg); query != nullptr && query->m_Form == 2)
        {
            auto found = fileIDs.find ({ query->m_FirstParameter, query->m_SecondParameter });
            if (found == fileIDs.end())
                return true;        // unknown: no answer, as the engine gives none
            query->m_Form = 1;
            query->m_FirstParameter = found->second;
            query->m_SecondParameter = 0;
        }
        return Engine::OnIncomingMessage (itf, session, msg);
    }

    std::map<uint32_t, String> strings;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> fileIDs;     // (purpose, index) -> file id
};

bool ParseNumber (const std::string& text, uint32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul (text.c_str(), &end, 0);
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
    "Numbers are decimal, 0x hexadecimal or 0 octal. Prints READY once connected and FOUND <name>\n"
    "for every instance it discovers; exits 0 on SIGTERM or SIGINT.\n";

int Usage (const char* problem)
{
    std::fprintf (stderr, "devsim: %s\n%s", problem, kUsage);
    return 2;
}
}

int main (int argc, char** argv)
{
    std::string name, system;
    uint32_t model = 0;
    bool haveName = false, haveModel = false, haveSystem = false;
    std::vector<ServedFile> files;
    std::map<uint32_t, String> strings;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::fputs (kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return Usage (("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--name")
        {
            name = value;
            haveName = true;
        }
        else if (arg == "--model")
        {
            if (! ParseNumber (value, model))
                return Usage ("bad --model");
            haveModel = true;
        }
        else if (arg == "--system")
        {
            system = value;
            haveSystem = true;
        }
        else if (arg == "--serve")
        {
            const auto first = value.find (':');
            const auto second = first == std::string::npos ? std::string::npos : value.find (':', first + 1);
            ServedFile f;
            if (second == std::string::npos || ! ParseNumber (value.substr (0, first), f.purpose)
                || ! ParseNumber (value.substr (first + 1, second - first - 1), f.index))
                return Usage ("bad --serve, expected PURPOSE:INDEX:PATH");
            f.path = value.substr (second + 1);
            for (auto& other : files)
                if (other.purpose == f.purpose && other.index == f.index)
                    return Usage ("two files for one --serve PURPOSE:INDEX");
            std::ifstream in (f.path, std::ios::binary);
            if (! in)
                return Usage (("cannot read " + f.path).c_str());
            f.bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
            files.push_back (std::move (f));
        }
        else if (arg == "--gps")
        {
            const auto eq = value.find ('=');
            uint32_t id = 0;
            if (eq == std::string::npos || ! ParseNumber (value.substr (0, eq), id))
                return Usage ("bad --gps, expected ID=TEXT");
            strings[id] = String (value.substr (eq + 1));
        }
        else
        {
            return Usage (("unknown option " + arg).c_str());
        }
    }
    if (! haveName || ! haveModel || ! haveSystem)
        return Usage ("--name, --model and --system are required");

    // Every thread inherits this mask, so only the wait below receives the stop signals.
    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGTERM);
    sigaddset (&stopSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);

    NetworkInterfaceList interfaces;
    interfaces.Reset();

    auto engine = std::make_unique<DevSimEngine>();
    engine->strings = strings;
    Identity identity;
    identity.ApplicationKind = 1;
    identity.InstanceName = String (name);
    identity.InstanceID = InstanceID::CreateRandom();
    identity.ManufacturerName = "Korvane";
    identity.ManufacturerCode = 2;
    identity.ModelName = "DevSim";
    identity.ModelCode = model;
    identity.SystemName = String (system);
    engine->SetIdentity (identity);
    engine->GetRemoteApps().m_FullObjects = true;
    engine->SetDiscoveryAddress (&interfaces, IPAddress ("239.255.255.250"), 10201);

    uint32_t nextFileID = 0x1001;
    for (auto& f : files)
    {
        engine->fileIDs[{ f.purpose, f.index }] = nextFileID;
        engine->SetFileInfo (f.purpose, nextFileID++, (uint32_t) f.bytes.size(), f.bytes.data());
    }

    bool connected = engine->Connect();
    for (int attempt = 0; ! connected && attempt < 50; ++attempt)
    {
        timespec pause { 0, 200 * 1000000L };
        nanosleep (&pause, nullptr);
        interfaces.Reset();
        connected = engine->Connect();
    }
    if (! connected)
    {
        std::fprintf (stderr, "devsim: no interface could be connected\n");
        return 1;
    }
    std::printf ("READY\n");
    std::fflush (stdout);

    int signal = 0;
    sigwait (&stopSignals, &signal);
    engine.reset();
    return 0;
}
