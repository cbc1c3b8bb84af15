#pragma once

#include <array>
#include <memory>

#include "model/native/DM_H.h"

/**
    The default volumes and faders that devices of one kind start with; one record
    per device kind in the root's "devDefs" array. Volumes are signed levels.
*/
class DM_DeviceDefault
{
public:
    static constexpr int numPartylineFaders = 32;
    using Faders = std::array<int32_t, numPartylineFaders>;

    virtual ~DM_DeviceDefault() = default;

    /** Appends "type" and then the kind's members; always true. */
    virtual bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads the kind's members; missing or mistyped members keep their values. */
    virtual void readFrom(const DM_H::Value& object) = 0;

    /** The record of this device kind with its defaults, or nullptr for another value. */
    static std::unique_ptr<DM_DeviceDefault> create(uint32_t deviceKind);

    uint32_t type; ///< row of DM_H::s_deviceDefaultStrings

    DM_DeviceDefault(const DM_DeviceDefault&) = delete;
    DM_DeviceDefault& operator=(const DM_DeviceDefault&) = delete;

protected:
    explicit DM_DeviceDefault(uint32_t kind) : type(kind) {}

    static void writeFaders(const Faders& faders, DM_H::Value& object, DM_H::Allocator& allocator);
    static void readFaders(Faders& faders, const DM_H::Value& object);
};

class DM_DeviceDefault_SPST : public DM_DeviceDefault
{
public:
    DM_DeviceDefault_SPST() : DM_DeviceDefault(DM_DK_SPST) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) override;

    int32_t masterOutputSpeaker = -12;
    int32_t masterOutputHeadset = -12;
    int32_t masterOutputExtSpeaker1 = -12;
    int32_t masterOutputExtSpeaker2 = -12;
    Faders partylineFaders {};
    int32_t sidetoneFader = -12;
    int32_t programFader = -18;
    int32_t buzzerFader = -24;
};

class DM_DeviceDefault_BP : public DM_DeviceDefault
{
public:
    DM_DeviceDefault_BP() : DM_DeviceDefault(DM_DK_BP) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) override;

    int32_t masterOutput = -12;
    Faders partylineFaders {};
    int32_t sidetoneFader = -12;
    int32_t programFader = -18;
    int32_t buzzerFader = -24;
    bool screenFlipped = false;
};

class DM_DeviceDefault_KWLAN : public DM_DeviceDefault
{
public:
    DM_DeviceDefault_KWLAN() : DM_DeviceDefault(DM_DK_KWLAN) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) override;

    Faders partylineFaders {};
    int32_t sidetoneFader = -63;
    int32_t programFader = -18;
    int32_t buzzerFader = -24;
};

class DM_DeviceDefault_WMBP : public DM_DeviceDefault
{
public:
    DM_DeviceDefault_WMBP() : DM_DeviceDefault(DM_DK_WMBP) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) override;

    int32_t masterOutputSpeaker = -12;
    int32_t masterOutputHeadset = -12;
    Faders partylineFaders {};
    int32_t sidetoneFader = -12;
    int32_t programFader = -18;
    int32_t buzzerFader = -24;
    bool screenFlipped = false;
};
