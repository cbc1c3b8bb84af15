#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/native/DM_Channel.h"
#include "model/native/DM_DeviceDefault.h"
#include "model/native/DM_IOSetting.h"
#include "model/native/DM_Interconnect.h"
#include "model/native/DM_KWLANConfig.h"
#include "model/native/DM_ProgramSource.h"
#include "model/native/DM_Role.h"
#include "model/native/DM_Stream.h"

/**
    The native model of one intercom system, exactly as a ".rlns" document carries
    it: the system-wide values and the lists of every record kind, which the root
    owns. Records refer to each other by plain pointers into these lists.

    The root takes no locks and the instance counters of its records are
    process-wide: one thread at a time reads, writes or resets a model.
*/
class DM_FandorRLNSystem
{
public:
    /** Bits of the device-kind mask of readFrom: a record kind is read only when its bit is set. */
    static constexpr uint32_t maskBeltpack = 0x01;
    static constexpr uint32_t maskWMBeltpack = 0x02;
    static constexpr uint32_t maskSpeakerStation = 0x04;
    static constexpr uint32_t maskKWLAN = 0x08;
    static constexpr uint32_t maskVantor = 0x10;
    static constexpr uint32_t maskOltrix = 0x20;
    static constexpr uint32_t maskAll = 0xffff;

    /** The version of the documents this model writes. */
    static constexpr uint32_t currentVersion = 0x02040000;

    /** Documents of this version or lower carry their I/O settings in "deviceConfigs". */
    static constexpr uint32_t lastLegacyVersion = 0x01FFFFFF;

    DM_FandorRLNSystem() = default;
    virtual ~DM_FandorRLNSystem();

    /** Resets the values and deletes every record; the network auto configuration flag stays. */
    void localCleanup();

    virtual void cleanup() { localCleanup(); }

    /** Appends the whole document to an empty object. */
    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Hands the whole document to the stream, one top-level value or array element at a time. */
    virtual void writeTo(DM_Stream& stream) const;

    /** Replaces the whole content by what the object holds; never fails. */
    virtual bool readFrom(uint32_t deviceKindMask, const DM_H::Value& object);

    /** Fills the I/O-settings list from "IOSettings" or, with legacyLayout, "deviceConfigs". */
    void createIOSettings(uint32_t deviceKindMask, const DM_H::Value& array, bool legacyLayout);

    uint32_t version = 0;
    uint32_t comparisonHash = 0;
    uint32_t conformanceHash = 0;
    std::string configName;
    bool externalPTPMaster = false;
    uint32_t PTPDomain = 0;
    bool DHCP = true;
    KIP networkAddr = KIP::FromIP32(0);
    KIP networkMask = KIP::FromIP32(0);
    KIP gatewayAddr = KIP::FromIP32(0);
    KIP IPStart = KIP::FromIP32(0);
    KIP IPEnd = KIP::FromIP32(0);
    bool networkAutoConfig = true;
    DM_ChannelList channels;
    DM_ProgramSourceList programSources;
    DM_KWLANConfig KWLANConfig;
    std::vector<std::unique_ptr<DM_Role>> roles;
    std::vector<std::unique_ptr<DM_IOSetting>> IOSettings;
    std::vector<std::unique_ptr<DM_Interconnect>> interConnects;
    std::vector<std::unique_ptr<DM_DeviceDefault>> deviceDefaults;

    DM_FandorRLNSystem(const DM_FandorRLNSystem&) = delete;
    DM_FandorRLNSystem& operator=(const DM_FandorRLNSystem&) = delete;

private:
    void _releaseRecords();
    void _readRoles(uint32_t deviceKindMask, const DM_H::Value& array);
    void _readInterconnects(uint32_t deviceKindMask, const DM_H::Value& array);
    void _readDeviceDefaults(uint32_t deviceKindMask, const DM_H::Value& array);
};
