#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/native/DM_H.h"

/**
    A program audio feed: an AES67 stream (SDP text), a SAP or RAVENNA stream, or a
    multicast stream of one of the system's own devices. Owned by the root's
    program-source list; roles, interfaces and interconnects point at it by name.
*/
class DM_ProgramSource
{
public:
    virtual ~DM_ProgramSource() = default;

    /** Appends "type", "name" and "ch". */
    virtual void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads the members every program source has; the type is 0 when missing or unknown
        (short texts only), name and channel keep their values when missing. */
    static void getFrom(const DM_H::Value& object, DM_ProgramSourceType& sourceType, std::string& sourceName,
                        uint32_t& sourceChannel);

    /** Reads the elements of a "pgmSrcs" array into an emptied list; elements of an
        unknown type are skipped. */
    static void readList(const DM_H::Value& array, std::vector<std::unique_ptr<DM_ProgramSource>>& sources);

    /** The first program source of any type with exactly this name, or nullptr. */
    static DM_ProgramSource* find(const std::vector<std::unique_ptr<DM_ProgramSource>>& sources,
                                  const std::string& name);

    /** Instance counter shared by all program-source classes. */
    static int32_t s_id;

    DM_ProgramSourceType type;
    std::string name;
    int32_t id; ///< instance number; never written
    uint32_t channel;

    DM_ProgramSource(const DM_ProgramSource&) = delete;
    DM_ProgramSource& operator=(const DM_ProgramSource&) = delete;

protected:
    DM_ProgramSource(DM_ProgramSourceType sourceType, std::string sourceName, uint32_t sourceChannel)
        : type(sourceType), name(std::move(sourceName)), id(s_id++), channel(sourceChannel)
    {
    }
};

using DM_ProgramSourceList = std::vector<std::unique_ptr<DM_ProgramSource>>;

class DM_AES67ProgramSource : public DM_ProgramSource
{
public:
    DM_AES67ProgramSource(std::string sourceName, uint32_t sourceChannel = 0, std::string sdp = {})
        : DM_ProgramSource(DM_PST_AES67, std::move(sourceName), sourceChannel), SDP(std::move(sdp))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    std::string SDP;
};

class DM_SAPProgramSource : public DM_ProgramSource
{
public:
    DM_SAPProgramSource(std::string sourceName, uint32_t sourceChannel = 0, std::string stream = {})
        : DM_ProgramSource(DM_PST_SAP, std::move(sourceName), sourceChannel), streamName(std::move(stream))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    std::string streamName;
};

class DM_RavennaProgramSource : public DM_ProgramSource
{
public:
    DM_RavennaProgramSource(std::string sourceName, uint32_t sourceChannel = 0, std::string stream = {})
        : DM_ProgramSource(DM_PST_Ravenna, std::move(sourceName), sourceChannel), streamName(std::move(stream))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    std::string streamName;
};

class DM_KorvaneDeviceProgramSource : public DM_ProgramSource
{
public:
    DM_KorvaneDeviceProgramSource(std::string sourceName, KIP address = KIP::FromIP32(0), uint32_t sourceChannel = 0)
        : DM_ProgramSource(DM_PST_Korvane, std::move(sourceName), sourceChannel), multicastAddress(std::move(address))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    KIP multicastAddress;
};
