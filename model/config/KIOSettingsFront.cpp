/*
 * Keeps the microphones and, for a wireless client, the permitted users of one device type, and
 * turns them into the native record for that type. The device type decides everything: the data
 * type handed to the base class, the microphones that _PrepareData creates and the record class
 * that Create_DM_IOSetting picks. Users are held by internal name only, so FindUsage, AssetDeleted
 * and ChangeInternalName must keep that list in step with the document's wireless users.
 * Microphones are looked up by kind through GetMic when the record is filled.
 */
#include "model/config/KIOSettingsFront.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KHash.h"
#include "model/native/DM_IOSetting.h"

// The data type comes from a static function because the base class is built before m_DeviceType
// exists. _PrepareData runs in the body since it reads that member.
KIOSettingsFront::KIOSettingsFront(KConfigDocument* document, int deviceType, const juce::String& internalName)
    : KDataListItemWithDefault(document, GetDataTypeForDeviceType(deviceType), internalName), m_DeviceType(deviceType)
{
    _PrepareData(document);
}

int KIOSettingsFront::GetDataTypeForDeviceType(int deviceType) noexcept
{
    // Tested by predicate before the switch, so every type it accepts shares one data type.
    if (IsSpeakerStationDeviceType(deviceType))
        return DT_SpeakerStationIOSettings;
    switch (deviceType)
    {
        case DeviceType_Beltpack: return DT_BeltpackIOSettings;
        case DeviceType_Wallmount: return DT_WallmountIOSettings;
        case DeviceType_KWLAN: return DT_KWLANIOSettings;
        default: return DT_None;
    }
}

void KIOSettingsFront::_PrepareData(KConfigDocument* document)
{
    m_Mics.clear();
    if (IsSpeakerStationDeviceType(m_DeviceType) || m_DeviceType == DeviceType_Wallmount)
    {
        // The position counts: GetHash and CompareDLBICustomContent pair microphones by index, so
        // a changed order here makes otherwise equal settings differ.
        m_Mics.add(new KMic(document, DT_HeadsetMic));
        m_Mics.add(new KMic(document, DT_GooseneckMic));
    }
    else if (m_DeviceType == DeviceType_Beltpack)
    {
        m_Mics.add(new KMic(document, DT_HeadsetMic));
    }
    else if (m_DeviceType == DeviceType_KWLAN)
    {
        m_Mics.add(new KMic(document, DT_KWLANMic));
    }
}

KMic* KIOSettingsFront::GetMic(int micKind) const
{
    for (auto* mic : m_Mics)
        if (mic->m_MicKind == micKind)
            return mic;
    return nullptr;
}

void KIOSettingsFront::FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages)
{
    // Gives one line per setting, even if the user is listed twice.
    if (dataType == DT_WirelessUser && m_KWLANUsers.contains(internalName))
        usages.add("I/O Settings '" + ItemIdentity::GetDisplayName(m_InternalName) + "', " + "Wireless user");
}

void KIOSettingsFront::AssetDeleted(int dataType, const juce::String& internalName)
{
    if (dataType != DT_WirelessUser)
        return;
    // Runs backwards so that a removal doesn't shift entries still to be checked; duplicates of
    // the name all go.
    for (int i = m_KWLANUsers.size(); --i >= 0;)
        if (m_KWLANUsers[i] == internalName)
            m_KWLANUsers.remove(i);
}

void KIOSettingsFront::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    if (dataType != DT_WirelessUser)
        return;
    for (auto& user : m_KWLANUsers)
        if (user == oldName)
            user = newName;
}

juce::uint32 KIOSettingsFront::GetHash()
{
    KHash hash;
    hash.AddText(m_InternalName).AddInt(m_DeviceType);
    for (int i = 0; i < m_Mics.size(); ++i)
    {
        const auto* mic = m_Mics.getObjectPointerUnchecked(i);
        hash.AddElement(i, KHash()
                               .AddInt(mic->m_MicKind)
                               .AddFlag(mic->m_Electret)
                               .AddFlag(mic->m_BandpassFilter)
                               .AddFlag(mic->m_InputLimiter)
                               .AddInt(mic->m_Gain)
                               .AddInt(mic->m_VOXThreshold)
                               .AddInt(mic->m_VOXReleaseTime)
                               .AddInt(mic->m_OutputLimit)
                               .Get());
    }
    // Adding the name a second time is what makes the default flag count in the hash.
    if (m_IsDefault)
        hash.AddText(m_InternalName);
    hash.AddTextList(m_KWLANUsers);
    return hash.Get();
}

bool KIOSettingsFront::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* setting = dynamic_cast<KIOSettingsFront*>(other);
    // The equal size checked here is what allows the unchecked index access in the loop below.
    if (setting == nullptr || setting->m_DeviceType != m_DeviceType || setting->m_Mics.size() != m_Mics.size()
        || setting->m_IsDefault != m_IsDefault)
        return false;
    for (int i = 0; i < m_Mics.size(); ++i)
        if (! m_Mics.getObjectPointerUnchecked(i)->Compare(setting->m_Mics.getObjectPointerUnchecked(i)))
            return false;
    return true;
}

std::unique_ptr<DM_IOSetting> KIOSettingsFront::Create_DM_IOSetting(KConfigDocument* document,
                                                                    const DM_KWLANUserList& users)
{
    const auto name = m_InternalName.toStdString();
    // A kind the setting doesn't have leaves its block as the record's constructor set it.
    const auto fill = [this](int micKind, DM_MicrophoneInput& block) {
        if (auto* mic = GetMic(micKind))
            mic->To_DM_MicrophoneInput(block);
    };

    if (IsSpeakerStationDeviceType(m_DeviceType))
    {
        // Only the speaker-station branch needs a document; the other device types produce their
        // record without one.
        if (document == nullptr)
            return nullptr;
        auto record = std::make_unique<DM_IOSetting_SPST_Front>(name);
        // Slot 0 is the headset and slot 1 the gooseneck, fixed by kind and not by the order of
        // m_Mics. The wall-mount record below uses the same slots.
        fill(DT_HeadsetMic, record->microphones[0]);
        fill(DT_GooseneckMic, record->microphones[1]);
        return record;
    }

    switch (m_DeviceType)
    {
        case DeviceType_Beltpack:
        {
            auto record = std::make_unique<DM_IOSetting_BP>(name);
            fill(DT_HeadsetMic, record->microphone);
            return record;
        }
        case DeviceType_Wallmount:
        {
            auto record = std::make_unique<DM_IOSetting_WMBP_Front>(name);
            fill(DT_HeadsetMic, record->microphones[0]);
            fill(DT_GooseneckMic, record->microphones[1]);
            return record;
        }
        case DeviceType_KWLAN:
        {
            auto record = std::make_unique<DM_IOSetting_KWLAN>(name);
            fill(DT_KWLANMic, record->microphone);
            std::vector<std::string> names;
            for (auto& userName : m_KWLANUsers)
                names.push_back(userName.toStdString());
            // The setting holds names only, so the user records themselves come from the list
            // passed in.
            _Append_DM_KWLANUsersNamed(record->users, users, names);
            return record;
        }
        default: return nullptr;
    }
}
