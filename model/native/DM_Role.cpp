/*
 * Writes the roles of each device kind to a document and reads them back. The entry writeTo wraps
 * the target object in a DM_TreeWriter and calls the virtual write, which puts the common members
 * first and then the kind's own. Reading mirrors this: readFrom runs the base part, then reads the
 * key sets and, for the KWLAN kind, the users. Program sources and users are saved as names and
 * turned back into pointers on reading, so the lists handed in must already be filled.
 */
#include "model/native/DM_Role.h"

#include "model/native/DM_TreeWriter.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

// Type and name are settled here, which is why readFrom leaves them alone. A kind without a role
// class gives nullptr, so the caller has to check.
std::unique_ptr<DM_Role> DM_Role::create(uint32_t deviceKind, std::string roleName)
{
    switch (deviceKind)
    {
        case DM_DK_SPST: return std::make_unique<DM_Role_SPST>(std::move(roleName));
        case DM_DK_BP: return std::make_unique<DM_Role_BP>(std::move(roleName));
        case DM_DK_KWLAN: return std::make_unique<DM_Role_KWLAN>(std::move(roleName));
        case DM_DK_WMBP: return std::make_unique<DM_Role_WMBP>(std::move(roleName));
        default: return nullptr;
    }
}

bool DM_Role::writeTo(Value& object, Allocator& allocator) const
{
    DM_TreeWriter tree(object, allocator);
    write(tree);
    return true;
}

// Members appear in the document in the order of these calls.
void DM_Role::write(DM_Writer& out) const
{
    out.put(DMT_name, name);
    out.putEnum(DMT_type, type, DM_H::s_deviceDefaultStrings);
    out.put(DMT_IFBdim, IFBdim);
    out.putEnum(DMT_lckm, lockMode, DM_H::s_lockmodeStrings);
    out.put(DMT_pin, pin);
    // Only the name is saved; baseReadFrom looks the source up again.
    out.put(DMT_pgmSrc, nameOf(programSource));
    out.putEnum(DMT_dspBrn, displayBrightness, DM_H::s_displayBrightnessStrings);
    out.put(DMT_ScrSav, screenSaver);
    out.put(DMT_msgrec, msgrec);
    out.put(DMT_mnuAcs, menuAccess);
    out.putEnum(DMT_rolePrty, rolePriority, DM_H::s_rolePriorityStrings);
}

void DM_Role::baseReadFrom(const Value& object, const DM_ChannelList&, const DM_ProgramSourceList& sources)
{
    DM_H::__jget(object, DMT_IFBdim, IFBdim);
    lockMode = DM_H::readEnum(object, DMT_lckm, DM_H::s_lockmodeStrings);
    // The PIN has to be read before the lock mode is settled: with mode 0, a PIN of 0 or 1234
    // makes it mode 1, while a PIN of -1 leaves it at 0. A mode of 2 stays 2 whatever the PIN.
    DM_H::__jget(object, DMT_pin, pin);

    // A document with a PIN but without a lock mode locks with the PIN.
    if (lockMode == 0 && pin >= 0)
        lockMode = 1;

    DM_H::__jget(object, DMT_ScrSav, screenSaver);
    DM_H::__jget(object, DMT_msgrec, msgrec);
    DM_H::__jget(object, DMT_mnuAcs, menuAccess);
    displayBrightness = DM_H::readEnum(object, DMT_dspBrn, DM_H::s_displayBrightnessStrings);

    // Cleared first, so that a role read a second time does not keep its old source when the
    // document names none. A name that is not in the list also ends as nullptr.
    programSource = nullptr;
    std::string sourceName;
    DM_H::__jget(object, DMT_pgmSrc, sourceName);
    if (! sourceName.empty())
        programSource = DM_ProgramSource::find(sources, sourceName);

    rolePriority = DM_H::readEnum(object, DMT_rolePrty, DM_H::s_rolePriorityStrings);
}

// The users are left unnamed because only the KWLAN kind refers to them.
void DM_Role::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                       const DM_KWLANUserList&)
{
    baseReadFrom(object, channels, sources);
}

//==============================================================================
namespace
{
// The key set writes into the innermost open container, so it must be called between the begin and
// its matching end.
void writeKeyArray(const DM_BaseChannelsKeySet& keySet, DM_Tag tag, DM_Writer& out)
{
    out.beginArray(tag);
    keySet.write(out);
    out.end();
}

void writeKeySet(const DM_KeySet_BP& keySet, DM_Tag tag, DM_Writer& out)
{
    out.beginObject(tag);
    keySet.write(out);
    out.end();
}
} // namespace

void DM_Role_SPST::write(DM_Writer& out) const
{
    DM_Role::write(out);
    out.put(DMT_dismickill, dismickill);
    writeKeyArray(mainTwoWayKeySet, DMT_main2WKS, out);
    writeKeyArray(mainOneWayKeySet, DMT_main1WKS, out);
    writeKeyArray(alternateOneWayKeySet, DMT_alt1WKS, out);
}

void DM_Role_SPST::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                            const DM_KWLANUserList& users)
{
    DM_Role::readFrom(object, channels, sources, users);
    DM_H::__jget(object, DMT_dismickill, dismickill);
    mainTwoWayKeySet.readFrom(DM_H::jget(object, DMT_main2WKS), channels);
    mainOneWayKeySet.readFrom(DM_H::jget(object, DMT_main1WKS), channels);
    alternateOneWayKeySet.readFrom(DM_H::jget(object, DMT_alt1WKS), channels);
}

// Shared by the BP and WMBP roles. The main key set is an object here, while DM_Role_KWLAN writes
// an array under the same tag, so the shape to expect depends on the role's type.
void DM_BeltpackKeySets::writeKeySets(DM_Writer& out) const
{
    writeKeySet(mainKeySet, DMT_mainKS, out);
    writeKeySet(alternateKeySet1, DMT_altKS1, out);
    writeKeySet(alternateKeySet2, DMT_altKS2, out);
}

// Must use the same three tags as writeKeySets, or a saved key set would not be found again.
void DM_BeltpackKeySets::readKeySets(const Value& object, const DM_ChannelList& channels)
{
    mainKeySet.readFrom(DM_H::jget(object, DMT_mainKS), channels);
    alternateKeySet1.readFrom(DM_H::jget(object, DMT_altKS1), channels);
    alternateKeySet2.readFrom(DM_H::jget(object, DMT_altKS2), channels);
}

void DM_Role_BP::write(DM_Writer& out) const
{
    DM_Role::write(out);
    writeKeySets(out);
}

// The key sets come from the same object as the common members; they are not nested in one of
// their own.
void DM_Role_BP::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                          const DM_KWLANUserList& users)
{
    DM_Role::readFrom(object, channels, sources, users);
    readKeySets(object, channels);
}

void DM_Role_WMBP::write(DM_Writer& out) const
{
    DM_Role::write(out);
    writeKeySets(out);
}

void DM_Role_WMBP::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                            const DM_KWLANUserList& users)
{
    DM_Role::readFrom(object, channels, sources, users);
    readKeySets(object, channels);
}

void DM_Role_KWLAN::write(DM_Writer& out) const
{
    DM_Role::write(out);
    writeKeyArray(mainKeySet, DMT_mainKS, out);
    writeKeyArray(alternateKeySet, DMT_altKS, out);

    // The names keep the order of the role's user list.
    std::vector<std::string> names;
    for (auto* user : users)
        names.push_back(nameOf(user));
    out.put(DMT_users, names);
}

// The parameter is not called users, so that this name still means the role's own list below.
void DM_Role_KWLAN::readFrom(const Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                             const DM_KWLANUserList& systemUsers)
{
    DM_Role::readFrom(object, channels, sources, systemUsers);
    mainKeySet.readFrom(DM_H::jget(object, DMT_mainKS), channels);
    alternateKeySet.readFrom(DM_H::jget(object, DMT_altKS), channels);

    std::vector<std::string> names;
    DM_H::__jget(object, DMT_users, names);
    // The role ends up with pointers to the system's users, not copies, so those records must
    // outlive its use of them.
    _Fill_DM_KWLANUsers(users, systemUsers, names);
}
