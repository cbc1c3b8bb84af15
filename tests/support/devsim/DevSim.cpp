// devsim: a simulated intercom device for tests. One engine on every non-loopback interface
// of the namespace it runs in, announcing ManufacturerCode 2 and the given model code.
//
//   devsim --name NAME --model CODE --system SYSNAME [--serve PURPOSE:INDEX:PATH]... [--gps ID=TEXT]...
//
// PURPOSE, INDEX and ID are read like strtoul with base 0. Files are served through the
// file-info and chunk queries (within a purpose in INDEX order); general-purpose string queries
// for the given ids are answered with the given texts. Prints "READY" once connected and
// "FOUND <name>" for every instance it discovers; exits 0 on SIGTERM or SIGINT.

#include "protocol/CNMEngine.h"

#include <algorithm>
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

    std::map<uint32_t, String> strings;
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

int Usage (const char* problem)
{
    std::fprintf (stderr, "devsim: %s\nusage: devsim --name NAME --model CODE --system SYSNAME "
                          "[--serve PURPOSE:INDEX:PATH]... [--gps ID=TEXT]...\n", problem);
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

    // Within a purpose the index-th published file is the index-th registered one.
    std::stable_sort (files.begin(), files.end(), [] (const ServedFile& a, const ServedFile& b) {
        return a.purpose != b.purpose ? a.purpose < b.purpose : a.index < b.index;
    });
    uint32_t nextFileID = 0x1001;
    for (auto& f : files)
        engine->SetFileInfo (f.purpose, nextFileID++, (uint32_t) f.bytes.size(), f.bytes.data());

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
