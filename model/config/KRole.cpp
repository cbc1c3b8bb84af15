/*
 * Builds a role's key sets for its device type, keeps its references to other assets up to date
 * and converts it into a native record. The device type drives the work: it selects the data type,
 * the kinds of key set and the class of the native record. Other assets are referred to by
 * internal name, so deleting or renaming one has to pass through the program source, the wireless
 * users and the keys. Hashing and comparing walk the key sets by position, which relies on the
 * fixed order in which they are created.
 */
#include "model/config/KRole.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KControlOutput.h"
#include "model/config/KHash.h"
#include "foundation/QuestionAsker.h"
#include "model/native/DM_Role.h"

namespace
{
/** A constant list of key-set kinds. */
struct KeySetKinds
{
    // Two null pointers form an empty list, over which a range-for runs zero times.
    const int* first = nullptr;
    const int* last = nullptr;

    const int* begin() const noexcept { return first; }
    const int* end() const noexcept { return last; }
};

/** The key-set kinds of a device type, in the order a role holds them: constant lists, as every role of a
    loaded document asks for them. */
KeySetKinds KeySetKindsForDeviceType(int deviceType)
{
    // The arrays have static storage, so the pointers returned below stay valid after the function
    // ends.
    static constexpr int speakerStation[] = { DT_SpeakerStationMain2WaysKeySet, DT_SpeakerStationMain1WayKeySet,
                                              DT_SpeakerStationAltKeySet };
    static constexpr int beltpack[] = { DT_BeltpackMainKeySet, DT_BeltpackAltKeySet };
    static constexpr int wireless[] = { DT_KWLANMainKeySet, DT_KWLANAltKeySet };
    if (IsSpeakerStationDeviceType(deviceType))
        return { std::begin(speakerStation), std::end(speakerStation) };
    // Beltpacks and wallmounts share the same kinds of key set, although their role data types and
    // native records differ.
    if (deviceType == DeviceType_Beltpack || deviceType == DeviceType_Wallmount)
        return { std::begin(beltpack), std::end(beltpack) };
    if (deviceType == DeviceType_KWLAN)
        return { std::begin(wireless), std::end(wireless) };
    return {};
}

// Copies keys by position up to the shorter of both sides: with six keys and four native slots,
// keys 0 to 3 are written. Native slots beyond the set's count, or the whole block for a null set,
// stay untouched.
void KeysToNative(KKeySet* keySet, DM_BaseChannelsKeySet& native)
{
    if (keySet == nullptr)
        return;
    for (int n = 0; n < keySet->GetCount() && n < (int) native.keys.size(); ++n)
        keySet->GetKey(n)->To_DM_KeySetConfig(native.keys[(size_t) n]);
}
} // namespace

KRole::KRole(KConfigDocument* document, int deviceType, const juce::String& internalName)
    : KDataListItemWithDefault(document, GetDataTypeForDeviceType(deviceType), internalName), m_DeviceType(deviceType)
{
    // This reads m_DeviceType, which the initialiser list has already set.
    _PrepareData(document);
}

// A device type added here also needs its entry in KeySetKindsForDeviceType and a branch in
// Create_DM_Role, otherwise its roles have no keys or yield no native record.
int KRole::GetDataTypeForDeviceType(int deviceType) noexcept
{
    if (IsSpeakerStationDeviceType(deviceType))
        return DT_SpeakerStationRole;
    switch (deviceType)
    {
        case DeviceType_Beltpack: return DT_BeltpackRole;
        case DeviceType_Wallmount: return DT_WallmountRole;
        case DeviceType_KWLAN: return DT_KWLANRole;
        default: return DT_None;
    }
}

void KRole::_PrepareData(KConfigDocument* document)
{
    // Without clearing first, a second call would append another group of key sets. Plain pointers
    // obtained earlier from FindKeySet must not be used after this.
    m_KeySets.clear();
    m_KWLANUsers.clear();
    for (int kind : KeySetKindsForDeviceType(m_DeviceType))
        m_KeySets.add(new KKeySet(document, kind));
}

void KRole::FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages)
{
    // The places are collected without a prefix first, so that the role's display name is put in
    // front of each one in a single step at the end.
    juce::StringArray found;
    for (auto* keySet : m_KeySets)
        for (int n = 0; n < keySet->GetCount(); ++n)
        {
            const auto* key = keySet->GetKey(n);
            // Type and name must both match, as assets of different types may carry the same name.
            if (key->m_DestinationType == dataType && key->m_DestinationName == internalName)
                found.add("KetSet #" + juce::String(n + 1));
        }

    if (dataType == DT_ProgramInput && m_ProgramSource == internalName)
        found.add("Program Source");
    else if (dataType == DT_WirelessUser && m_KWLANUsers.contains(internalName))
        found.add("Wireless User");

    const auto prefix = "Role '" + ItemIdentity::GetDisplayName(m_InternalName) + "', ";
    for (auto& line : found)
        usages.add(prefix + line);
}

void KRole::AssetDeleted(int dataType, const juce::String& internalName)
{
    if (dataType == DT_WirelessUser)
    {
        // Counting down keeps the indexes still to be visited valid after a removal: from A, B, A
        // the entries 2 and 0 are removed.
        for (int i = m_KWLANUsers.size(); --i >= 0;)
            if (m_KWLANUsers[i] == internalName)
                m_KWLANUsers.remove(i);
    }
    else if (dataType == DT_ProgramInput && m_ProgramSource == internalName)
    {
        m_ProgramSource.clear();
    }

    // The key sets are told about each deleted asset, including the types handled above, because
    // their keys hold destinations of their own.
    for (auto* keySet : m_KeySets)
        keySet->AssetDeleted(dataType, internalName);
}

void KRole::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    if (dataType == DT_ProgramInput)
    {
        // The second test avoids marking the document when the old and new names are the same.
        if (m_ProgramSource == oldName && m_ProgramSource != newName)
        {
            m_ProgramSource = newName;
            _MarkModified();
        }
    }
    else if (dataType == DT_WirelessUser)
    {
        for (auto& user : m_KWLANUsers)
            if (user == oldName)
                user = newName;
    }

    // Keys follow a renamed role whatever kind of destination they hold, as fast role switches do.
    const bool isRole = dataType >= DT_BeltpackRole && dataType <= DT_KWLANRole;
    // A key normally follows only if its destination type equals the renamed type. A fast role
    // switch has a type of its own but stores a role's name, so for a role the name alone decides.
    // The range test for roles needs the role data types to stay together in the enumeration. Each
    // key keeps its destination type and just takes the new name.
    for (auto* keySet : m_KeySets)
        for (auto* key : keySet->GetKeys())
            if (key->m_DestinationName == oldName && (isRole || key->m_DestinationType == dataType))
                key->SetChannelIdentity(key->m_DestinationType, newName);
}

// Brings the talk mode of the keys that point at this control output into line with the output's
// present type, so it has to be called after the output has changed.
void KRole::ChangeControlOutputType(const juce::String& controlOutputName)
{
    auto* document = GetDocument();
    if (document == nullptr)
        return;

    for (auto* keySet : m_KeySets)
        for (auto* key : keySet->GetKeys())
        {
            if (key->m_DestinationName != controlOutputName)
                continue;
            // If the output is not found, or is neither a push nor a toggle button, the key keeps
            // its talk mode.
            if (auto output = document->FindControlOutput(controlOutputName))
            {
                if (output->m_ControlOutputType == KControlOutput::PushButton)
                    key->m_TalkMode = KChannelConfig::TalkPush;
                else if (output->m_ControlOutputType == KControlOutput::ToggleButton)
                    key->m_TalkMode = KChannelConfig::TalkToggle;
            }
        }
}

void KRole::ToggleMenuAccess(int bits)
{
    // With a mask of binary 0101 and bits 0110, one bit overlaps, so both are cleared and 0001
    // remains; a second call finds none set and gives 0111. Only bits of 0 leave the mask
    // unchanged, and then nothing is marked.
    const int before = m_MenuAccess;
    if ((m_MenuAccess & bits) != 0)
        m_MenuAccess &= ~bits;
    else
        m_MenuAccess |= bits;
    if (m_MenuAccess != before)
        _MarkModified();
}

void KRole::SetProgramSource(const juce::String& internalName)
{
    if (internalName == m_ProgramSource)
        return;
    m_ProgramSource = internalName;
    _MarkModified();
}

void KRole::SetKWLANUsers(const juce::StringArray& users)
{
    // The lists are compared in order, so the same users in another sequence count as a change.
    if (users == m_KWLANUsers)
        return;
    m_KWLANUsers = users;
    _MarkModified();
}

void KRole::AddKWLANUser(const juce::String& userName)
{
    // Keeps the list free of duplicates; the test is case-sensitive, so "user1" and "User1" are
    // two entries.
    if (m_KWLANUsers.contains(userName))
        return;
    m_KWLANUsers.add(userName);
    _MarkModified();
}

KKeySet::Ptr KRole::GetKeyset(int kind) const
{
    // Wrapping the plain pointer adds a reference, so the caller's key set outlives a later
    // _PrepareData.
    return FindKeySet(kind);
}

KKeySet* KRole::FindKeySet(int kind) const noexcept
{
    for (auto* keySet : m_KeySets)
        if (keySet->GetKind() == kind)
            return keySet;
    return nullptr;
}

bool KRole::_IsDestinationUsed(int dataType, const juce::String& internalName) const
{
    for (auto* keySet : m_KeySets)
        for (auto* key : keySet->GetKeys())
            if (key->m_DestinationType == dataType && key->m_DestinationName == internalName)
                return true;
    return false;
}

juce::uint32 KRole::GetHash()
{
    KHash hash;
    hash.AddText(m_InternalName)
        .AddInt(m_LockFrontPanelMode)
        .AddInt(m_LockFrontPanelPin)
        .AddInt(m_MenuAccess)
        .AddInt(m_DisplayBrightness)
        .AddFlag(m_DarkScreenSaver)
        .AddText(m_ProgramSource)
        .AddInt(m_IFBDim)
        .AddInt(m_RolePriority)
        .AddFlag(m_DisableMicKill);
    // The index goes in with each key set's hash, tying the hash to its position.
    for (int i = 0; i < m_KeySets.size(); ++i)
        hash.AddElement(i, m_KeySets.getObjectPointerUnchecked(i)->GetHash());
    // The name is added a second time for a default role, which sets it apart from an ordinary
    // role with the same content.
    if (m_IsDefault)
        hash.AddText(m_InternalName);
    hash.AddTextList(m_KWLANUsers);
    return hash.Get();
}

bool KRole::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* role = dynamic_cast<KRole*>(other);
    if (role == nullptr)
        return false;

    // The number of key sets is compared here because the loop below reads both arrays without
    // bounds checks.
    if (role->m_DeviceType != m_DeviceType || role->m_LockFrontPanelMode != m_LockFrontPanelMode
        || role->m_LockFrontPanelPin != m_LockFrontPanelPin || role->m_MenuAccess != m_MenuAccess
        || role->m_DisplayBrightness != m_DisplayBrightness || role->m_DarkScreenSaver != m_DarkScreenSaver
        || role->m_ProgramSource != m_ProgramSource || role->m_IFBDim != m_IFBDim
        || role->m_RolePriority != m_RolePriority || role->m_KWLANUsers != m_KWLANUsers
        || role->m_IsDefault != m_IsDefault || role->m_KeySets.size() != m_KeySets.size())
        return false;

    for (int i = 0; i < m_KeySets.size(); ++i)
        if (! m_KeySets.getObjectPointerUnchecked(i)->Compare(role->m_KeySets.getObjectPointerUnchecked(i)))
            return false;
    return true;
}

// Works in three steps: it creates the record class for the device type, fills the fields common
// to the roles, then fills the key sets through the typed pointer set at creation. The caller owns
// the result.
std::unique_ptr<DM_Role> KRole::Create_DM_Role(KConfigDocument* document, const DM_KWLANUserList& users,
                                               bool messageRecording)
{
    // This writes into the role's own keys, not into copies, and happens before they are converted
    // below.
    for (auto* keySet : m_KeySets)
        for (auto* key : keySet->GetKeys())
            key->m_RolePriority = m_RolePriority;

    std::unique_ptr<DM_Role> role;
    const auto name = m_InternalName.toStdString();
    const bool isKWLAN = m_DeviceType == DeviceType_KWLAN;

    // The kind is known here: its parts are filled below without asking the record for its class.
    DM_Role_SPST* spst = nullptr;
    // At most one of these three pointers is set, and it decides which branch fills the key sets.
    // Beltpack and wallmount records both go through DM_BeltpackKeySets, so one branch serves
    // both.
    DM_BeltpackKeySets* beltpackKeys = nullptr;
    DM_Role_KWLAN* kwlan = nullptr;
    // The typed pointer is taken before the move, since the moved-from owner is null afterwards.
    // It stays valid because the object itself does not move; role owns it from then on.
    const auto make = [&role](auto record) {
        auto* made = record.get();
        role = std::move(record);
        return made;
    };
    if (IsSpeakerStationDeviceType(m_DeviceType))
        spst = make(std::make_unique<DM_Role_SPST>(name));
    else if (m_DeviceType == DeviceType_Beltpack)
        beltpackKeys = make(std::make_unique<DM_Role_BP>(name));
    else if (m_DeviceType == DeviceType_Wallmount)
        beltpackKeys = make(std::make_unique<DM_Role_WMBP>(name));
    else if (isKWLAN)
        kwlan = make(std::make_unique<DM_Role_KWLAN>(name));
    else
        return nullptr;

    if (isKWLAN)
    {
        // The wireless client has no front panel of its own: its lock and display settings are fixed.
        role->pin = 0;
        role->displayBrightness = 2;
        role->screenSaver = false;
    }
    else
    {
        role->lockMode = (uint32_t) m_LockFrontPanelMode;
        role->pin = m_LockFrontPanelPin;
        role->displayBrightness = (uint32_t) m_DisplayBrightness;
        role->screenSaver = m_DarkScreenSaver;
    }
    role->menuAccess = (uint32_t) m_MenuAccess;
    role->IFBdim = m_IFBDim;
    role->rolePriority = (uint32_t) m_RolePriority;

    // The lookup is made in the native model, so the program sources must already be there when
    // roles are converted.
    role->programSource = document != nullptr ? document->Find_DM_ProgramSource(m_ProgramSource) : nullptr;
    // An empty name means that no source was chosen and raises no message. After a failed lookup
    // the conversion still goes on, with a null program source.
    if (m_ProgramSource.isNotEmpty() && role->programSource == nullptr)
        QuestionAsker::Message(QuestionAsker::IconError, "ERROR",
                               "The Program Input '" + m_ProgramSource + "' referred from the Role '"
                                   + ItemIdentity::GetDisplayName(m_InternalName)
                                   + "' is not present in the native data model.");

    if (spst != nullptr)
    {
        spst->dismickill = m_DisableMicKill;
        KeysToNative(FindKeySet(DT_SpeakerStationMain2WaysKeySet), spst->mainTwoWayKeySet);
        KeysToNative(FindKeySet(DT_SpeakerStationMain1WayKeySet), spst->mainOneWayKeySet);
        KeysToNative(FindKeySet(DT_SpeakerStationAltKeySet), spst->alternateOneWayKeySet);
    }
    else if (beltpackKeys != nullptr)
    {
        if (auto* main = FindKeySet(DT_BeltpackMainKeySet))
            main->To_DM_KeySet_BP(beltpackKeys->mainKeySet);
        // The single alternate key set is spread over two native sets.
        if (auto* alternate = FindKeySet(DT_BeltpackAltKeySet))
            alternate->To_DM_BeltpackAltKeySet(beltpackKeys->alternateKeySet1, beltpackKeys->alternateKeySet2);
    }
    else if (kwlan != nullptr)
    {
        KeysToNative(FindKeySet(DT_KWLANMainKeySet), kwlan->mainKeySet);
        KeysToNative(FindKeySet(DT_KWLANAltKeySet), kwlan->alternateKeySet);

        // The role stores only names, so they are handed over together with the native user list
        // to fill the record's users.
        std::vector<std::string> names;
        for (auto& userName : m_KWLANUsers)
            names.push_back(userName.toStdString());
        _Append_DM_KWLANUsersNamed(kwlan->users, users, names);
    }

    // This comes from the caller and not from the role, and applies to each kind of record.
    role->msgrec = messageRecording;
    return role;
}
