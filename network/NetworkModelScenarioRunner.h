#pragma once

#include <memory>

#include "network/NetworkModelDevice.h"

/** What the network model knows of the scenario runner, which lives in a library above it: the model owns one
    runner, made by the factory that library registers at start-up (none registered: no runner), and forwards
    device events to it on the message thread. */
class NetworkModelScenarioRunner
{
public:
    using Factory = std::unique_ptr<NetworkModelScenarioRunner> (*)();

    virtual ~NetworkModelScenarioRunner() = default;

    virtual bool IsScenarioRunning() const = 0;

    /** Device events for the running task. */
    virtual void OnNewRemoteApp(NetworkModelDevice::Ptr device) = 0;
    virtual void OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device) = 0;
    virtual void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) = 0;

    /** Registers the factory the network model uses when it is built; message thread, before the model. */
    static void SetFactory(Factory factory) noexcept { _Factory() = factory; }
    static std::unique_ptr<NetworkModelScenarioRunner> Create() { return _Factory() ? _Factory()() : nullptr; }

private:
    static Factory& _Factory() noexcept
    {
        static Factory factory = nullptr;
        return factory;
    }
};
