#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "network/NetworkModelDevice.h"

/** One tab panel of the diagnostics window. The window starts every panel when it is shown and stops every
    panel when it is closed or destroyed; a panel also detaches itself in its own destructor, so no call of
    the engine, the bus or a timer reaches it once it is gone. Message thread only. */
class Diag_Base : public juce::Component
{
public:
    ~Diag_Base() override = default;

    /** Begins live updates: listeners, timers, recording. */
    virtual void StartMonitoring() = 0;
    /** Ends them; harmless when monitoring is already off. */
    virtual void StopMonitoring() = 0;

    /** The panel's splitter positions, owned by the caller; none by default. */
    virtual std::unique_ptr<juce::XmlElement> GetGridSettings() { return nullptr; }
    /** Applies splitter positions written by GetGridSettings; null or a foreign element changes nothing. */
    virtual void RestoreGridSettings(const juce::XmlElement* /*settings*/) {}

    /** A device was chosen in the device list (null when none). */
    virtual void OnDeviceSelected(NetworkModelDevice::Ptr /*device*/) {}
};

/** The panel of a tab whose content is not built yet: monitors nothing. */
class Diag_EmptyPanel : public Diag_Base
{
public:
    void StartMonitoring() override {}
    void StopMonitoring() override {}
};
