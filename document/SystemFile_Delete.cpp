// Deleting items, and passing deletions, renames and control-output changes on to every item.
#include "document/SystemFile.h"

#include "document/KHelpers.h"
#include "foundation/ItemIdentity.h"
#include "foundation/QuestionAsker.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"

namespace
{
// Null entries are skipped, so the functions passed in need no check of their own. The count is
// read again on each step, which ends the loop in time if the list gets shorter.
template <class T, class Function>
void ForEachItem(const DataList<T>& list, const Function& function)
{
    // By index: an item's reaction may not change the list, but a stale iterator would be fatal if it did.
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* item = list.GetItem(i))
            function(item);
}

// Compares addresses, not names, so it finds this very object even where two items share a name. A
// null item, or one that is not in the list, gives -1.
template <class T>
int PositionOf(const DataList<T>& list, const T* item)
{
    for (int i = 0; item != nullptr && i < list.GetCount(); ++i)
        if (list.GetItem(i) == item)
            return i;
    return -1;
}

// Tries the four device types that carry partyline faders in turn. The pointer leads into the
// defaults object itself, so a change through it alters the stored levels, and it is valid only as
// long as that object lives. Defaults of another type give null, and so does a null argument,
// because dynamic_cast passes null on.
KDeviceDefaults::PartylineFaders* FadersOf(KDeviceDefaults* defaults)
{
    if (auto* beltpack = dynamic_cast<KBeltpackDefault*>(defaults))
        return &beltpack->m_PartylineFaders;
    if (auto* wallmount = dynamic_cast<KWMBeltpackDefault*>(defaults))
        return &wallmount->m_PartylineFaders;
    if (auto* station = dynamic_cast<KSpeakerStationDefault*>(defaults))
        return &station->m_PartylineFaders;
    if (auto* wireless = dynamic_cast<KWLANDefault*>(defaults))
        return &wireless->m_PartylineFaders;
    return nullptr;
}

/** Drops the level at the position; the later ones move down one place and the last becomes 0. */
void ShiftFadersAfterDeletion(KDeviceDefaults::PartylineFaders& faders, int position)
{
    // A partyline beyond the stored levels has none to drop. In an empty container every position
    // is out of range, which keeps back() below from being called on it, where it would be
    // undefined.
    if (position < 0 || position >= (int) faders.size())
        return;
    // With levels 10, 20, 30, 40 and position 1 the loop leaves 10, 30, 40, 40, and the last step
    // turns that into 10, 30, 40, 0. The bound i + 1 keeps the read of the next level inside the
    // container.
    for (size_t i = (size_t) position; i + 1 < faders.size(); ++i)
        faders[i] = faders[i + 1];
    faders.back() = 0;
}
} // namespace

//==============================================================================
void SystemFile::_ForEachDeviceSetting(const std::function<void(KDataListBaseItem*)>& function) const
{
    // Deletions, renames, control-output changes and the search for uses all come through here, so
    // a further group of device lists has to be added in this method to be reached by them.
    for (auto* list : m_RoleLists)
        ForEachItem(*list, function);
    for (auto* list : m_FrontLists)
        ForEachItem(*list, function);
    for (auto* list : m_BackLists)
        ForEachItem(*list, function);
}

// Collects the uses of the asset, shows them in the question and returns true when the deletion
// may go on. It removes nothing itself.
bool SystemFile::CheckIfAssetReadyToBeDeleted(int dataType, const juce::String& internalName, DataListBaseItem* item,
                                              const juce::String& displayName)
{
    juce::StringArray usages;
    const auto typeText = KHelpers::GetDataTypeString(dataType);

    // A second item with the same type and internal name counts as a use itself, and its own
    // references are then not searched. The remaining items, the one to be deleted included, are
    // asked for the references they hold.
    auto askItem = [&](KDataListBaseItem* other) {
        if (other != item && other->GetItemType() == dataType && other->GetInternalName() == internalName)
            usages.add(typeText + " '" + ItemIdentity::GetDisplayName(other->GetInternalName()) + "'");
        else
            other->FindUsage(dataType, internalName, usages);
    };
    auto askPatch = [&](KDataListBaseItem* patch) { patch->FindUsage(dataType, internalName, usages); };

    ForEachItem(m_TTMGroups, askItem);
    _ForEachDeviceSetting(askItem);
    ForEachItem(m_InterconnectPatches, askPatch);
    ForEachItem(m_KWLANConfig.m_Users, askItem);

    juce::String title, text;
    if (! usages.isEmpty())
    {
        juce::String list;
        for (auto& line : usages)
            list << "\n - " << line;
        // The placeholders are filled in after the translation, so the lookup key stays the same
        // whatever the item, and a translation may put them in another order.
        text = juce::translate(
                   "Do you really want to delete the %TYPE% '%NAME%' which is used in the following list?\n%LIST%")
                   .replace("%TYPE%", typeText)
                   .replace("%NAME%", displayName)
                   .replace("%LIST%", list);
        title = juce::translate("Deleting a used item");
    }
    else
    {
        text = juce::translate("Do you really want to delete the item '%NAME%' ?").replace("%NAME%", displayName);
        title = juce::translate("Deleting an item");
    }

    const int answer = QuestionAsker::OkCancel(QuestionAsker::IconQuestion, title, text,
                                               juce::translate("Yes, delete it"), juce::translate("No, cancel"), 1);
    // Answer 1 gives false, and the caller then leaves the item alone. Any other value lets the
    // deletion go ahead.
    return answer != 1;
}

// Tells more lists than ChangeInternalName does: partylines, program sources, public addresses,
// control outputs and fixed channels hear of a deletion too. The modified flag is set even if no
// item held a reference.
void SystemFile::AssetDeleted(int dataType, const juce::String& internalName)
{
    auto tell = [&](KDataListBaseItem* item) { item->AssetDeleted(dataType, internalName); };

    ForEachItem(m_Partylines, tell);
    ForEachItem(m_ProgramSources, tell);
    ForEachItem(m_PublicAddresses, tell);
    ForEachItem(m_ControlOutputs, tell);
    ForEachItem(m_TTMGroups, tell);
    ForEachItem(m_FixedChannels, tell);
    _ForEachDeviceSetting(tell);
    ForEachItem(m_InterconnectPatches, tell);
    ForEachItem(m_KWLANConfig.m_Users, tell);

    SetModifiedFlag(true);
}

// Reaches the same lists that CheckIfAssetReadyToBeDeleted searches for uses. The modified flag is
// not touched here.
void SystemFile::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    auto tell = [&](KDataListBaseItem* item) { item->ChangeInternalName(dataType, oldName, newName); };

    ForEachItem(m_TTMGroups, tell);
    _ForEachDeviceSetting(tell);
    ForEachItem(m_InterconnectPatches, tell);
    ForEachItem(m_KWLANConfig.m_Users, tell);
}

void SystemFile::ChangeControlOutputType(const juce::String& controlOutputName)
{
    auto tell = [&](KDataListBaseItem* item) { item->ChangeControlOutputType(controlOutputName); };

    _ForEachDeviceSetting(tell);
    ForEachItem(m_InterconnectPatches, tell);
}

//==============================================================================
void SystemFile::DeleteDataListItem(KDataListBaseItem::Ptr item, bool force)
{
    if (item == nullptr)
        return;

    // This may refer to a string inside the item. The item parameter is an owning pointer held by
    // value, so the string stays valid until the method returns, even after a list has dropped the
    // item.
    const auto& name = item->GetInternalName();
    switch (item->GetItemType())
    {
        case DT_Channel:
        {
            // The defaults hold one fader level per partyline position: the levels after it move up with the
            // partylines, or each later partyline would take its predecessor's level.
            const KPartyline::Ptr partyline = m_Partylines.Find(name);
            // The position has to be read before Delete, since a removed partyline has none. The
            // local pointer keeps the object alive, so the second search still compares against a
            // valid address.
            const int position = PositionOf(m_Partylines, partyline.get());
            m_Partylines.Delete(name, force);
            // Delete can leave the partyline in the list, and then no level may move. If the
            // partyline at position 2 goes, the one from position 3 takes its place, and its level
            // moves from 3 to 2 with it.
            if (position >= 0 && PositionOf(m_Partylines, partyline.get()) < 0)
                for (auto* defaults : m_DeviceDefaults)
                    if (auto* faders = FadersOf(defaults))
                        ShiftFadersAfterDeletion(*faders, position);
            break;
        }
        case DT_ProgramInput: m_ProgramSources.Delete(name, force); break;
        case DT_PublicAddress: m_PublicAddresses.Delete(name, force); break;
        case DT_Control: m_ControlOutputs.Delete(name, force); break;
        case DT_TTMGroup: m_TTMGroups.Delete(name, force); break;
        case DT_VantorInterconnectPatch:
        case DT_OltrixInterconnectPatch: m_InterconnectPatches.Delete(name, force); break;
        case DT_DeviceInstance: m_DeviceInstances.Delete(name, force); break;
        case DT_WirelessUser: m_KWLANConfig.m_Users.Delete(name, force); break;

        // The role's device type, not the item type, selects the list. An item whose class does
        // not match its type fails the cast and stays where it is.
        case DT_BeltpackRole:
        case DT_WallmountRole:
        case DT_SpeakerStationRole:
        case DT_KWLANRole:
            if (auto* role = dynamic_cast<KRole*>(item.get()))
                _DeleteItemWithDefault(GetRoleList(role->GetDeviceType()), role, force);
            break;

        case DT_BeltpackIOSettings:
        case DT_WallmountIOSettings:
        case DT_SpeakerStationIOSettings:
        case DT_KWLANIOSettings:
            if (auto* setting = dynamic_cast<KIOSettingsFront*>(item.get()))
                _DeleteItemWithDefault(GetIOSettingsFrontList(setting->GetDeviceType()), setting, force);
            break;

        case DT_WallmountBackIOSettings:
        case DT_SpeakerStationBackIOSettings:
            if (auto* setting = dynamic_cast<KIOSettingsBack*>(item.get()))
                _DeleteItemWithDefault(GetIOSettingsBackList(setting->GetDeviceType()), setting, force);
            break;

        // Types without a case of their own, such as DT_MicKill, are ignored without a message.
        default: break;
    }
}

// Works by name: the first item so named is removed, even if the argument is a later one. The
// order matters: the question comes first, then a new default and the references are settled while
// the item is still in the list, and the removal comes last.
void SystemFile::_DeleteItemWithDefault(DataListHandle* list, KDataListItemWithDefault* item, bool force)
{
    if (list == nullptr || item == nullptr)
        return;

    // A copy, because the string is still in use while the lists remove the item that owns the
    // original.
    const auto name = item->GetInternalName();
    const int dataType = item->GetItemType();

    const auto findFirst = [list, &name]() -> int {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetPointer(i)->GetInternalName() == name)
                return i;
        return -1;
    };

    int index = findFirst();
    if (index < 0)
        return;

    {
        // Held while asking: the first item of that name is the one that goes.
        const DataListBaseItem::Ptr first(list->GetPointer(index));
        if (! force && ! CheckIfAssetReadyToBeDeleted(dataType, name, first.get(), ItemIdentity::GetDisplayName(name)))
            return;
    }

    // The index from before the question may be out of date, so it is looked up again. If the name
    // has gone in the meantime, nothing is left to do.
    index = findFirst();
    if (index < 0)
        return;

    auto* deleted = dynamic_cast<KDataListItemWithDefault*>(list->GetPointer(index));
    if (deleted != nullptr && deleted->IsDefault())
    {
        // The default passes to the following item, or to the one before if the last is deleted.
        // Of three items, index 0 hands over to 1 and index 2 to 1. A single item gives -1, and no
        // heir is set.
        const int heir = index + 1 < list->GetCount() ? index + 1 : index - 1;
        if (heir >= 0)
            if (auto* next = dynamic_cast<KDataListItemWithDefault*>(list->GetPointer(heir)))
                next->SetDefault(true);
    }

    auto* roles = dynamic_cast<DataList<KRole>*>(list);
    // Keys can point to a role through a fast role switch that carries the role's name. The roles
    // of this list are told under that type, the one about to go included.
    if (roles != nullptr)
        for (auto* role : *roles)
            for (auto* keySet : role->m_KeySets)
                keySet->AssetDeleted(DT_FastRoleSwitch, name);

    // The question has been answered or skipped by now, so the lists are told to force the removal
    // whatever the caller passed. The casts find out which element type the handle stands for.
    if (roles != nullptr)
        roles->Delete(name, true);
    else if (auto* fronts = dynamic_cast<DataList<KIOSettingsFront>*>(list))
        fronts->Delete(name, true);
    else if (auto* backs = dynamic_cast<DataList<KIOSettingsBack>*>(list))
        backs->Delete(name, true);

    if (roles != nullptr)
        SetModifiedFlag(true);
}
