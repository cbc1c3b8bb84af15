#pragma once

#include "foundation/MessageBaseClass.h"
#include "protocol/CNMInstanceID.h"

/** Asks the main component to open the advanced network settings for these devices (those that need a fixed
    address; may be none). A request for the same devices, in the same order, while one is pending is
    dropped. */
class MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1007;

    explicit MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(const juce::Array<CNM::InstanceID>& deviceIDs);

    const juce::Array<CNM::InstanceID> m_DeviceIDs;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};
