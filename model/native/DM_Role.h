#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/native/DM_KWLANConfig.h"
#include "model/native/DM_KeySet.h"
#include "model/native/DM_ProgramSource.h"

/**
    The settings a device takes on when it is logged into a role: name, talk keys,
    lock and display settings, program source and menu access. One class per device
    kind. A role owns its key sets; its program source and users belong to the root.
*/
class DM_Role
{
public:
    virtual ~DM_Role() = default;

    /** Appends what write() writes to the object; always true. */
    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Writes the members common to all roles, then (in the kinds) their own. */
    virtual void write(DM_Writer& out) const;

    /** Reads the common members except "name" and "type". */
    void baseReadFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);

    /** baseReadFrom, then the kind's own members. */
    virtual void readFrom(const DM_H::Value& object, const DM_ChannelList& channels,
                          const DM_ProgramSourceList& sources, const DM_KWLANUserList& users);

    /** A new role of this device kind (row of DM_H::s_deviceDefaultStrings), or nullptr. */
    static std::unique_ptr<DM_Role> create(uint32_t deviceKind, std::string roleName);

    uint32_t type; ///< row of DM_H::s_deviceDefaultStrings
    std::string name;
    int32_t IFBdim = -12;
    uint32_t lockMode = 0; ///< row of DM_H::s_lockmodeStrings
    int32_t pin = -1;      ///< negative: no PIN
    const DM_ProgramSource* programSource = nullptr;
    uint32_t displayBrightness = 2; ///< row of DM_H::s_displayBrightnessStrings: "bright"
    bool screenSaver = false;
    bool msgrec = true;
    uint32_t menuAccess = 1933; ///< DM_MenuAccessBits, stored as given
    uint32_t rolePriority = 1;  ///< row of DM_H::s_rolePriorityStrings: "normal"

    DM_Role(const DM_Role&) = delete;
    DM_Role& operator=(const DM_Role&) = delete;

protected:
    DM_Role(uint32_t deviceKind, std::string roleName) : type(deviceKind), name(std::move(roleName)) {}
};

class DM_Role_SPST : public DM_Role
{
public:
    explicit DM_Role_SPST(std::string roleName) : DM_Role(DM_DK_SPST, std::move(roleName)) {}

    void write(DM_Writer& out) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                  const DM_KWLANUserList& users) override;

    bool dismickill = false;
    DM_KeySet_SPST mainTwoWayKeySet;
    DM_KeySet_SPST mainOneWayKeySet;
    DM_KeySet_SPST alternateOneWayKeySet;
};

/** The three left/right key sets of the beltpack kinds. */
struct DM_BeltpackKeySets
{
    DM_KeySet_BP mainKeySet;
    DM_KeySet_BP alternateKeySet1;
    DM_KeySet_BP alternateKeySet2;

    void writeKeySets(DM_Writer& out) const;
    void readKeySets(const DM_H::Value& object, const DM_ChannelList& channels);
};

class DM_Role_BP : public DM_Role, public DM_BeltpackKeySets
{
public:
    explicit DM_Role_BP(std::string roleName) : DM_Role(DM_DK_BP, std::move(roleName)) {}

    void write(DM_Writer& out) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                  const DM_KWLANUserList& users) override;
};

class DM_Role_WMBP : public DM_Role, public DM_BeltpackKeySets
{
public:
    explicit DM_Role_WMBP(std::string roleName) : DM_Role(DM_DK_WMBP, std::move(roleName)) {}

    void write(DM_Writer& out) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                  const DM_KWLANUserList& users) override;
};

class DM_Role_KWLAN : public DM_Role
{
public:
    explicit DM_Role_KWLAN(std::string roleName) : DM_Role(DM_DK_KWLAN, std::move(roleName)) {}

    void write(DM_Writer& out) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                  const DM_KWLANUserList& users) override;

    DM_KeySet_2Ch mainKeySet;
    DM_KeySet_4Ch alternateKeySet;
    std::vector<const DM_KWLANUser*> users; ///< not owned; users of the same root
};
