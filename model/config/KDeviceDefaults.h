#pragma once

#include <array>
#include <memory>

#include "model/config/KConfigDocument.h"
#include "model/config/KDataTypes.h"

class DM_DeviceDefault;

/**
    The initial audio levels (and display setting) that devices of one kind take from the configuration.
    One object per device kind in the document; not a configuration item (no name, usages or hash).
    The editors write the fields directly. Message thread only.
*/
class KDeviceDefaults : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDeviceDefaults>;

    static constexpr int numPartylineFaders = 32;
    using PartylineFaders = std::array<int, numPartylineFaders>;

    ~KDeviceDefaults() override = default;

    /** A new native record of the kind, with every field copied. */
    virtual std::unique_ptr<DM_DeviceDefault> Create_DM_DeviceDefault() const = 0;

    int GetDeviceType() const noexcept { return m_DeviceType; }

    KConfigDocument* m_pDocument;

protected:
    KDeviceDefaults(KConfigDocument* document, int deviceType) noexcept
        : m_pDocument(document), m_DeviceType(deviceType)
    {
    }

    const int m_DeviceType;
};
