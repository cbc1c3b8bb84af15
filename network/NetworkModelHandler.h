#pragma once

#include <juce_core/juce_core.h>

class NetworkModelDevice;

/** What the network model asks of the application shell that owns it. Called on the message thread. */
class NetworkModelHandler
{
public:
    virtual ~NetworkModelHandler() = default;

    /** The newest firmware version the tool has for a device type code. */
    virtual juce::uint32 GetLastFirmwareVersion(int deviceType) = 0;
    /** A device of the active physical network runs firmware older than the mandatory version of its type. */
    virtual void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice* device) = 0;
    /** The version of the mandatory firmware image of a device type (the firmware updater's); 0 when there is
        none, so that no device counts as older. */
    virtual juce::uint32 GetMandatoryFirmwareVersion(int /*deviceType*/) { return 0; }
    /** The adapter full names the user chose; empty means every interface. */
    virtual juce::StringArray GetSelectedNetworkInterfacesFullNames() = 0;
    /** The adapter full names the user turned off: never searched, whatever the list above says. */
    virtual juce::StringArray GetExcludedNetworkInterfacesFullNames() { return {}; }
    /** Forgets the chosen interfaces, after none of them was found. */
    virtual void ClearSelectedNetworkInterfacesFullNames() = 0;
    virtual int GetFileTransferChunkDelayMs() = 0;
    /** Shows a modal message box (icon type as the popups number them, 2 = error) with one button, and
        returns once the user has closed it. Texts arrive translated. */
    virtual void ShowMessageBox(int /*iconType*/, const juce::String& /*title*/, const juce::String& /*text*/,
                                const juce::String& /*button*/)
    {
    }
};
