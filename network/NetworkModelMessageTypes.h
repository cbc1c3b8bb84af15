#pragma once

/** The bus type ids and categories of the network model: the engine bridge's messages (0x30xx) and the
    model events (0x40xx). Every sender and receiver names them from here. */
namespace NetworkModelMessageTypes
{
enum TypeId
{
    CNMTestMessage = 0x3000,
    CNMNewRemoteApp = 0x3001,
    CNMRemoteAppLost = 0x3002,
    CNMRemoteAppPresenceConfirmation = 0x3003,
    CNMRemoteAppPresenceStatus = 0x3004,
    CNMDiscovery = 0x3005,
    CNMDescriptor = 0x3006,
    CNMRLNUsedPartylineChange = 0x3007,
    CNMRLNCallStatusChange = 0x3008,
    CNMRLNAlarmStatusChange = 0x3009,
    CNMRLNFlagsStatusChange = 0x300a,
    CNMRLNSystemGPOStatesChange = 0x300b,
    CNMRLNKillPartyline = 0x300c,
    CNMTakeControl = 0x300d,
    CNMFileDownloaded = 0x300e,
    CNMRemoteAppVersionInfoReply = 0x300f,

    RemoteCacheUpdated = 0x4000,
    OnConnect = 0x4001,
    OnUpAndRunning = 0x4002,
    OnDisconnect = 0x4003,
    OnNewDeviceType = 0x4004,
    OnDeviceTypeLost = 0x4005,
    OnNetworkTopologyChange = 0x4006,
    OnRemoteAppIdentityChange = 0x4007, // reserved: handled by the go-online page, posted by nobody
    OnRemoteAppPresenceStatusChange = 0x4008,
    OnDeviceStatusChange = 0x4009,
    Reserved400A = 0x400a, // reserved: registered for, posted by nobody
    OnTarvikStatusChange = 0x400b,
    OnDeviceParameterChange = 0x400c,
    OnDeviceCallAlarmFlagChange = 0x400d,
    OnScenarioStart = 0x400e,
    OnScenarioEnd = 0x400f,
    OnScenarioProgress = 0x4010,
    OnRemoteTakeOver = 0x4011,
    OnFileDownloaded = 0x4012,

    NetworkAdapterChangeDetectorOnChange = 0x5000 // the host's adapters changed, handled by the network model
};

enum Category
{
    CategoryCommand = 0,
    CategoryNetworkSpy = 2,
    CategoryTest = 3,
    CategoryRemoteApps = 4,
    CategoryEngineStatus = 5,
    CategoryControl = 6,
    CategoryRemoteCache = 7,
    CategoryConnection = 8,
    CategoryDeviceTypes = 9,
    CategoryPresence = 10,
    CategoryDeviceStatus = 11,
    CategoryScenario = 12,
    CategoryAdapters = 13
};
} // namespace NetworkModelMessageTypes
