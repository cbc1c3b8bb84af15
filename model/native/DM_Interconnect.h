#pragma once

#include <array>
#include <memory>
#include <string>

#include "model/native/DM_Channel.h"
#include "model/native/DM_ProgramSource.h"

/** Audio from the external installation into the system. */
struct DM_Interconnect_InChannel
{
    uint32_t type = DM_ICT_None;                     ///< DM_InterconnectChannelType
    const DM_Channel* channel = nullptr;             ///< a partyline, for "PL"
    const DM_ProgramSource* programSource = nullptr; ///< for "PGM"
    int32_t id = 0;                                  ///< for "AN"
    bool quiet = false;
    bool bandpassFilter = false;
    uint32_t VOXreleaseTime = 500;
    int32_t VOXthreshold = -64;
    int32_t volumeIn = 0;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);
};

/** Audio from the system to the external installation. */
struct DM_Interconnect_OutChannel
{
    uint32_t type = DM_ICT_None;         ///< DM_InterconnectChannelType
    const DM_Channel* channel = nullptr; ///< a public address, for "PA"
    int32_t id = 0;
    int32_t buzzerFader = -63;
    int32_t volumeOut = 0;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);
};

/** A general-purpose input of the patch. */
struct DM_Interconnect_GPIn
{
    uint32_t function = 0; ///< row of DM_H::s_itfInterconnectGPIFunctionStrings
    const DM_Channel* channel = nullptr;
    bool activeState = true;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);
};

/** A general-purpose output of the patch. */
struct DM_Interconnect_GPOut
{
    uint32_t function = 0; ///< row of DM_H::s_itfInterconnectGPOFunctionStrings
    const DM_Channel* channel = nullptr;
    bool activeState = true;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);
};

/**
    A named patch through a speaker station to an external intercom installation:
    six channels in, six out, six general-purpose inputs and outputs. Owned by the
    root's interconnect list; its entries point at channels and sources of the root.
*/
class DM_Interconnect
{
public:
    virtual ~DM_Interconnect() = default;

    /** Appends "type" and "name", then (in the kinds) the patch; always true. */
    virtual bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads the patch entries (and the kind's own members). */
    virtual void readFrom(const DM_H::Value& object, const DM_ChannelList& channels,
                          const DM_ProgramSourceList& sources) = 0;

    /** A new interconnect of this type, or nullptr for another value. */
    static std::unique_ptr<DM_Interconnect> create(uint32_t interconnectType, std::string interconnectName);

    uint32_t type; ///< DM_InterconnectType
    std::string name;

    DM_Interconnect(const DM_Interconnect&) = delete;
    DM_Interconnect& operator=(const DM_Interconnect&) = delete;

protected:
    DM_Interconnect(uint32_t interconnectType, std::string interconnectName)
        : type(interconnectType), name(std::move(interconnectName))
    {
    }
};

/** The patch entries both interconnect kinds have. */
struct DM_InterconnectPatch
{
    static constexpr size_t numEntries = 6;

    std::array<DM_Interconnect_InChannel, numEntries> inChannels;
    std::array<DM_Interconnect_OutChannel, numEntries> outChannels;
    std::array<DM_Interconnect_GPIn, numEntries> gpIns;
    std::array<DM_Interconnect_GPOut, numEntries> gpOuts;

    void writePatch(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readPatch(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);
};

class DM_Interconnect_Vantor : public DM_Interconnect, public DM_InterconnectPatch
{
public:
    explicit DM_Interconnect_Vantor(std::string interconnectName)
        : DM_Interconnect(DM_IT_Vantor, std::move(interconnectName))
    {
    }

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels,
                  const DM_ProgramSourceList& sources) override;
};

class DM_Interconnect_Oltrix : public DM_Interconnect, public DM_InterconnectPatch
{
public:
    explicit DM_Interconnect_Oltrix(std::string interconnectName)
        : DM_Interconnect(DM_IT_Oltrix, std::move(interconnectName))
    {
    }

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels,
                  const DM_ProgramSourceList& sources) override;

    uint32_t patchId = 0;
};
