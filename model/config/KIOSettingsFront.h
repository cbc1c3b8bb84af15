#pragma once

#include <memory>

#include "model/config/KDataListItemWithDefault.h"
#include "model/config/KDataTypes.h"
#include "model/config/KMic.h"
#include "model/native/DM_KWLANConfig.h"

class DM_IOSetting;

/**
    A front I/O setting: the microphone settings of one device kind and, for the wireless client, the
    wireless users that may use it. Lives in the document's front I/O settings list of its device type.
    Message thread only.
*/
class KIOSettingsFront : public KDataListItemWithDefault
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KIOSettingsFront>;

    KIOSettingsFront(KConfigDocument* document, int deviceType, const juce::String& internalName);

    /** Front I/O data type of a device type: speaker station 11, beltpack 9, wall-mount 10, wireless 12, else 24. */
    static int GetDataTypeForDeviceType(int deviceType) noexcept;

    /** Replaces the microphones by fresh ones of the device type; the users stay. */
    void _PrepareData(KConfigDocument* document);

    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    juce::uint32 GetHash() override;

    /** Device type, microphones and default flag; the wireless users are not compared. */
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    /** The native front I/O record, or null for a device type without one. The wireless record lists
        those of the given native users that the setting names, in the setting's order. */
    std::unique_ptr<DM_IOSetting> Create_DM_IOSetting(KConfigDocument* document, const DM_KWLANUserList& users);

    /** The first microphone of that kind, or null. */
    KMic* GetMic(int micKind) const;

    int GetDeviceType() const noexcept { return m_DeviceType; }

    const int m_DeviceType;
    juce::ReferenceCountedArray<KMic> m_Mics;
    juce::StringArray m_KWLANUsers; ///< wireless users (internal names) of the wireless client's setting
};
