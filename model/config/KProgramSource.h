#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/**
    A program input: audio that devices can play, either from the analog input of one of the system's
    own devices (sent on a multicast address of the system) or a network stream described by AES67
    SDP, announced by SAP or by RAVENNA. Roles and back I/O settings refer to it by internal name.
*/
class KProgramSource : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KProgramSource>;

    /** Native program-source types. */
    enum SourceType
    {
        TypeAES67 = 1,
        TypeSAP = 2,
        TypeRavenna = 3,
        TypeKorvane = 4 ///< a program of one of the system's own devices
    };

    /** Ids of the typed values. */
    enum ValueId
    {
        ValueChannel = 0,      ///< KV_Int, 0 to 250
        ValueSDP = 1,          ///< KV_SDP of an AES67 stream
        ValueSAPStream = 2,    ///< KV_String
        ValueRavennaStream = 3 ///< KV_String
    };

    /** Own-device type when the document uses the speaker stations' analog inputs, else AES67. */
    KProgramSource(KConfigDocument* document, const juce::String& internalName);

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    /** Changes the source type. Leaving the own-device type frees the analog inputs that this source
        feeds, after the user confirmed it; cancelling keeps everything. Always marks the document. */
    void SetProgramSourceType(KConfigDocument* document, int sourceType);

    int GetProgramSourceType() const noexcept { return m_SourceType; }

    /** The channel value (id 0). */
    int GetChannel() const;
    void SetChannel(int channel);

    int m_SourceType = TypeAES67;
    juce::String m_MulticastAddress; ///< dotted IPv4 text; meaningful for the own-device type
};
