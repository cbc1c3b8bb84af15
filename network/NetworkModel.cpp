/*
 * Owns the protocol engine and ties it to the host's network adapters, the device list and the
 * cache of remote files. The constructor configures the engine but opens no connection; _Connect
 * chooses the interfaces, drops an existing connection and tries to build a new one, and
 * _Disconnect takes it down. A periodic timer callback reports when a connection has lasted long
 * enough, frees lost devices and turns collected topology changes into one message. The static log
 * methods depend on the global instance pointer, which is set late in the constructor and cleared
 * at the end of the destructor.
 */
#include "network/NetworkModel.h"

#include "foundation/KTime.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/TarvikSettings.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelMessages.h"
#include "platform/FreedMemory.h"

// Set once the model is configured and cleared after the engine has shut down. The log methods and
// the timer callback test it for null.
NetworkModel* NetworkModel::m_pInstance = nullptr;
const char* const NetworkModel::DiscoveryGroup = "239.255.255.250";

namespace
{
namespace Texts
{
const char* const engineSource = "Engine";
const char* const statusSource = "NerworkModel"; // as the log has always spelled it
const char* const networkInterfaces = "Network interfaces";
const char* const connecting = "Connect...";
const char* const connectFailed = "Connect failed";
const char* const connectSucceeded = "Connect succeeded";
const char* const disconnect = "Disconnect";
const char* const beforeConnect = "before connect";
const char* const cancelFileDownload = "Cancel file download";
const char* const status = "Status";
const char* const upAndRunning = "Up and running";
} // namespace Texts

// Drops the entry when no model exists, so the static log methods may be called before
// construction and after destruction.
void writeLog(const char* level, const juce::String& source, const juce::String& event, const juce::String& details)
{
    if (NetworkModel::m_pInstance != nullptr)
        NSLogger::Write(level, source, event, details);
}

// Lets the public constructor read the host once and give the same list to the adapter watch, the
// physical networks and the engine, which therefore start from the same state.
CNM::NetworkInterfaceList HostInterfaces()
{
    CNM::NetworkInterfaceList hosts;
    hosts.Reset();
    return hosts;
}
} // namespace

NetworkModel::NetworkModel(NetworkModelHandler* handler) : NetworkModel(handler, HostInterfaces()) {}

NetworkModel::NetworkModel(NetworkModelHandler* handler, const CNM::NetworkInterfaceList& hosts)
    : SharedTimer("NetworkModel"),
      MessageHandler(
          { NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange, NetworkModelMessageTypes::CNMNewRemoteApp,
            NetworkModelMessageTypes::CNMRemoteAppLost, NetworkModelMessageTypes::CNMRemoteAppPresenceConfirmation,
            NetworkModelMessageTypes::CNMRemoteAppPresenceStatus, NetworkModelMessageTypes::CNMDescriptor,
            NetworkModelMessageTypes::CNMDiscovery, NetworkModelMessageTypes::CNMRLNCallStatusChange,
            NetworkModelMessageTypes::CNMRLNAlarmStatusChange, NetworkModelMessageTypes::CNMTakeControl,
            NetworkModelMessageTypes::CNMFileDownloaded, NetworkModelMessageTypes::CNMRemoteAppVersionInfoReply }),
      // The registry must exist before the engine creates its first thread.
      m_pThreadRegistry(CNM::WorkingThreadManager::getInstance()), m_pHandler(handler), m_AdapterChangeDetector(hosts),
      m_PhysicalNetworks(hosts), m_FloodWatch(platform::ReturnFreedMemory)
{
    // Filled before the engine receives the list's address below. Later changes assign into this
    // same list, so the address stays good.
    m_Engine.GetInterfaces() = hosts;
    // The devices listen to their remote applications and query through them: the engine must make full ones.
    m_Engine.GetRemoteApps().m_FullObjects = true;
    m_Engine.SetDiscoveryAddress(&m_Engine.GetInterfaces(), CNM::IPAddress(DiscoveryGroup), DiscoveryPort);
    _SetUpIdentity();
    _SetUpExtensions();

    m_pScenarios = NetworkModelScenarioRunner::Create();
    // The result is dropped on purpose: taking the flag here keeps the setup from being announced
    // as a topology change on the first timer tick.
    m_Devices.TakeTopologyChanged();
    m_RemoteSystemFileCache.SetFolder(TarvikSettings::GetRemoteConfigurationCacheDirectory(),
                                      TarvikSettings::GetLibraryFolder());

    m_Connected = false;
    // Must come before the LogInfo call below, which would write nothing while the pointer is
    // null.
    m_pInstance = this;

    startTimeLoop(MainTimerPeriodMs);
    m_AdapterChangeDetector.startTimeLoop(2000);
    LogInfo(Texts::engineSource, Texts::networkInterfaces,
            NetworkModelDevice::TextFromDevice(m_AdapterChangeDetector.GetInterfaces().ToString()));
}

NetworkModel::~NetworkModel()
{
    // Stopped first, so that no adapter change is detected while the engine is being taken down.
    m_AdapterChangeDetector.stop();
    // Disconnecting waits until every port's receive threads have ended; then the engine timer stops. Only
    // after that may the parts the callbacks reach (downloads, extensions, listeners) go.
    m_Engine.Disconnect();
    m_Engine.Shutdown();
    stop();
    // Cleared last, so that log calls made during the shutdown are still written.
    m_pInstance = nullptr;
}

void NetworkModel::_SetUpIdentity()
{
    CNM::Identity identity;
    identity.ApplicationKind = 3;
    identity.InstanceName = "Controller";
    // A new random id for each model object, so other instances see a restarted tool as a
    // different instance.
    identity.InstanceID = CNM::InstanceID::CreateRandom();
    identity.ManufacturerName = "Korvane";
    identity.ManufacturerCode = CNMWrapper::MakerBrand;
    identity.ModelName = "Tarvik";
    identity.ModelCode = CNMWrapper::ToolDeviceType;
    identity.ModelSubCode = 1;
    identity.SystemName = "";
    identity.SystemID = 0;
    identity.SystemSubID = 0;
    // SetIdentity stores it under the engine's identity lock and flags it for the next discovery record.
    m_Engine.SetIdentity(identity);
}

void NetworkModel::_SetUpExtensions()
{
    // Ownership moves to the engine with the unique_ptr. The registration below fetches the object
    // back from the engine, so the extension must be set before it is registered; the election
    // extension follows the same order.
    m_Engine.SetRLNExtension(std::make_unique<CNM::RLNExtension>());
    m_Engine.RegisterApplicationExtension(m_Engine.GetRLNExtension());
    m_Engine.SetElectionExtension(std::make_unique<CNM::SystemControllerElectionExtension>());
    m_Engine.RegisterApplicationExtension(m_Engine.GetElectionExtension());
}

// Fills the list with the interfaces to use: those of the host, narrowed to the user's selection,
// less the excluded ones. With A, B and C present, A and B selected and B excluded, A remains.
// Names are matched with their case. Without a handler there is neither selection nor exclusion,
// and the host's whole list is used.
void NetworkModel::_SelectInterfaces(CNM::NetworkInterfaceList& list)
{
    list.Reset();
    const auto selected =
        m_pHandler != nullptr ? m_pHandler->GetSelectedNetworkInterfacesFullNames() : juce::StringArray();
    // An empty selection means no restriction, not that no interface is wanted.
    if (! selected.isEmpty())
    {
        CNM::NetworkInterfaceList chosen;
        for (int i = 0; i < list.GetInterfaceCount(); ++i)
            if (selected.contains(NetworkModelDevice::TextFromDevice(list.GetInterface(i)->GetAdapterFullName()),
                                  false))
                chosen.Add(*list.GetInterface(i));
        list = chosen;
    }
    const auto excluded =
        m_pHandler != nullptr ? m_pHandler->GetExcludedNetworkInterfacesFullNames() : juce::StringArray();
    // Works on what the selection left, so an adapter that is both selected and excluded is
    // dropped.
    if (! excluded.isEmpty())
    {
        CNM::NetworkInterfaceList kept;
        for (int i = 0; i < list.GetInterfaceCount(); ++i)
            if (! excluded.contains(NetworkModelDevice::TextFromDevice(list.GetInterface(i)->GetAdapterFullName()),
                                    false))
                kept.Add(*list.GetInterface(i));
        list = kept;
    }
    // Nothing of the selection exists any more (or there is no interface at all): use every interface.
    if (list.GetInterfaceCount() == 0)
    {
        // Reads the host again, because the filters have emptied the list. If A alone was selected
        // and is now unplugged, all the present adapters are used and the stored selection is
        // cleared, so the next call does not look for A again. The stored exclusions are not
        // touched.
        list.Reset();
        if (m_pHandler != nullptr)
            m_pHandler->ClearSelectedNetworkInterfacesFullNames();
    }
}

// Compares the list with the one the engine holds, by full adapter name and regardless of order.
// _Connect uses it to leave a running connection alone.
bool NetworkModel::_HasSameInterfaces(CNM::NetworkInterfaceList& list)
{
    auto& current = m_Engine.GetInterfaces();
    if (list.GetInterfaceCount() != current.GetInterfaceCount())
        return false;
    for (int i = 0; i < list.GetInterfaceCount(); ++i)
    {
        const auto name = list.GetInterface(i)->GetAdapterFullName().std();
        bool found = false;
        for (int j = 0; j < current.GetInterfaceCount() && ! found; ++j)
            found = current.GetInterface(j)->GetAdapterFullName().std() == name;
        if (! found)
            return false;
    }
    return true;
}

// Connects the engine with the interfaces chosen at this moment. With keepWhenUnchanged a live
// connection over the same interfaces is left as it is; without it the connection is rebuilt in
// any case. The call blocks its thread while it disconnects, tries and waits.
void NetworkModel::_Connect(bool keepWhenUnchanged)
{
    CNM::NetworkInterfaceList list;
    _SelectInterfaces(list);
    if (keepWhenUnchanged && m_Engine.IsConnected() && _HasSameInterfaces(list))
        return;

    // The preferences, where the library may move, hold the model disconnected: the readers of the cache look in
    // the library it names now.
    if (! m_RemoteSystemFileCache.IsStarted())
        _FollowLibraryFolder();

    // Taken once, so that the log entries for the attempt and for its outcome name the same
    // interfaces.
    const auto names = NetworkModelDevice::TextFromDevice(list.ToString());
    LogInfo(Texts::engineSource, Texts::connecting, names);
    if (m_Engine.IsConnected())
        _Disconnect(true);

    // Replaced after the old connection is down, so the engine does not have its interface list
    // changed while it is connected.
    m_Engine.GetInterfaces() = list;

    bool connected = false;
    // Stops at the first success. Failed attempts are spaced by a sleep on the calling thread,
    // which adds up to at most ConnectAttempts times ConnectRetryDelayMs.
    for (int attempt = 0; attempt < ConnectAttempts && ! connected; ++attempt)
    {
        connected = m_Engine.Connect();
        if (! connected)
            juce::Thread::sleep(ConnectRetryDelayMs);
    }

    if (! connected)
    {
        LogError(Texts::engineSource, Texts::connectFailed, names);
    }
    else
    {
        // _Disconnect stops the cache, so a rebuilt connection comes through here. Entries and
        // downloads left from the old connection are dropped before the cache starts again, so
        // that it begins empty.
        if (! m_RemoteSystemFileCache.IsStarted())
        {
            m_RemoteSystemFileCache.ClearEntries();
            m_Engine.GetFileDownloader().CancelAll();
            LogWarning(Texts::engineSource, Texts::cancelFileDownload, {});
            m_RemoteSystemFileCache.Start();
        }
        LogInfo(Texts::engineSource, Texts::connectSucceeded, names);
    }
    m_Connected = true;
}

// Points the cache at the folder the settings name now. When the folder is unchanged it returns
// early and keeps the entries and running downloads.
void NetworkModel::_FollowLibraryFolder()
{
    const auto folder = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    if (folder == m_RemoteSystemFileCache.GetFolder())
        return;
    // A download still on its way into the old folder ends unowned: entries are matched by path, and every new
    // entry names the new folder.
    m_RemoteSystemFileCache.ClearEntries();
    // Cancelled before the folder changes, so that downloads requested for the old folder are not
    // carried over to the new one.
    m_Engine.GetFileDownloader().CancelAll();
    m_RemoteSystemFileCache.SetFolder(folder, TarvikSettings::GetLibraryFolder());
}

// Stops the file cache before the engine drops its connection. The flag changes just the log text:
// _Connect passes true when it is about to build a new connection.
void NetworkModel::_Disconnect(bool beforeConnect)
{
    LogInfo(Texts::engineSource, Texts::disconnect, beforeConnect ? Texts::beforeConnect : "");
    m_RemoteSystemFileCache.Stop();
    m_Connected = false;
    m_PhysicalNetworks.Enable(false);
    m_Engine.Disconnect();
}

// The periodic work of the model. The order matters in one place: lost devices are released before
// the device count is passed on and before a topology change is announced.
void NetworkModel::sharedTimerCallback()
{
    // Remembers the state seen at the last tick, so that the message goes out on the change to
    // true and not at each tick. Being static, it belongs to the function and not to one model
    // object.
    static bool prevUpAndRunning = false;

    const auto connectTime = m_Engine.GetConnectTime();
    if (m_pInstance != nullptr && connectTime != 0)
    {
        // Measures from the latest connect. After a quick reconnect the difference is small again,
        // the state falls back to false, and the new connection gets its own announcement once the
        // delay has passed.
        const bool upAndRunning = KTime::WallClockMs() - connectTime >= UpAndRunningDelayMs;
        if (upAndRunning != prevUpAndRunning)
        {
            prevUpAndRunning = upAndRunning;
            if (upAndRunning)
            {
                NSLogger::Write(NSLogger::LevelInfo, Texts::statusSource, Texts::status, Texts::upAndRunning);
                MessageQueue::QueueMessage(new NetworkModelMessages_OnUpAndRunning());
            }
        }
    }
    else
    {
        // A connect time of 0 counts as no connection; clearing the state lets the next connection
        // be announced.
        prevUpAndRunning = false;
    }

    // Lost devices are destroyed here, never inside the handler that removed them.
    m_Devices.ReleaseLostDevices();
    // Uses the millisecond counter rather than the wall clock, so setting the system time does not
    // disturb the intervals.
    m_FloodWatch.OnDeviceCount(m_Devices.GetDeviceCount(), (juce::int64) juce::Time::getMillisecondCounterHiRes());

    SendResetIfPending();

    // Taking the flag also clears it, so several changes between two ticks lead to one message.
    if (m_Devices.TakeTopologyChanged())
        MessageQueue::QueueMessage(new NetworkModelMessages_OnNetworkTopologyChange());
}

// Static, so callers need no model object. Like the two methods below, it writes nothing while no
// model exists; the three differ in level alone.
void NetworkModel::LogInfo(const juce::String& source, const juce::String& event, const juce::String& details)
{
    writeLog(NSLogger::LevelInfo, source, event, details);
}

void NetworkModel::LogError(const juce::String& source, const juce::String& event, const juce::String& details)
{
    writeLog(NSLogger::LevelError, source, event, details);
}

void NetworkModel::LogWarning(const juce::String& source, const juce::String& event, const juce::String& details)
{
    writeLog(NSLogger::LevelWarning, source, event, details);
}
