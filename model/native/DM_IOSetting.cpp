/*
 * Copies front-side I/O settings between their records and JSON objects. On writing, each kind
 * first lets DM_IOSetting add type and name, then appends its own microphones and users. The
 * readFrom methods never read type or name: both are set by the constructor, so a setting is built
 * with its name before it is filled. A settings member that cannot be read keeps the value the
 * record already has. Users are stored by name, so the system's user list must be filled before a
 * KWLAN setting is read.
 */
#include "model/native/DM_IOSetting.h"

#include "model/native/DM_Write.h"

using namespace DM_Write;

void DM_AnalogInputAudioSettings::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_bpFlt, bandpassFilter, allocator);
    put(object, DMT_inLim, inputLimiter, allocator);
    put(object, DMT_gain, gain, allocator);
    put(object, DMT_VOXRT, VOXreleaseTime, allocator);
    put(object, DMT_VOXThd, VOXthreshold, allocator);
    put(object, DMT_outlim, outlim, allocator);
}

void DM_AnalogInputAudioSettings::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_bpFlt, bandpassFilter);
    DM_H::__jget(object, DMT_inLim, inputLimiter);
    DM_H::__jget(object, DMT_gain, gain);
    DM_H::__jget(object, DMT_VOXRT, VOXreleaseTime);
    DM_H::__jget(object, DMT_VOXThd, VOXthreshold);
    DM_H::__jget(object, DMT_outlim, outlim);
}

void DM_MicrophoneInput::writeTo(Value& object, Allocator& allocator) const
{
    // The shared settings go into the same object as the electret flag, not into a nested one, so
    // their keys must stay distinct.
    DM_AnalogInputAudioSettings::writeTo(object, allocator);
    put(object, DMT_el, electret, allocator);
}

void DM_MicrophoneInput::readFrom(const Value& object)
{
    DM_AnalogInputAudioSettings::readFrom(object);
    DM_H::__jget(object, DMT_el, electret);
}

bool DM_IOSetting::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_type, type, DM_H::s_iosettingsTypeStrings, allocator);
    put(object, DMT_name, name, allocator);
    return true;
}

void DM_FrontMicrophones::writeMicrophones(Value& object, Allocator& allocator) const
{
    auto& array = putArray(object, DMT_mics, allocator);
    for (const auto& microphone : microphones)
        microphone.writeTo(pushObject(array, allocator), allocator);
}

void DM_FrontMicrophones::readMicrophones(const Value& object)
{
    const auto& array = DM_H::jget(object, DMT_mics);
    if (! array.IsArray())
        return;

    // Position pairs elements with microphones. With three elements the third is ignored; with
    // one, microphones[1] keeps its settings.
    for (rapidjson::SizeType i = 0; i < array.Size() && i < microphones.size(); ++i)
        microphones[i].readFrom(array[i]);
}

bool DM_IOSetting_SPST_Front::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);
    writeMicrophones(object, allocator);
    return true;
}

bool DM_IOSetting_WMBP_Front::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);
    writeMicrophones(object, allocator);
    return true;
}

bool DM_IOSetting_BP::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);
    microphone.writeTo(putObject(object, DMT_mic, allocator), allocator);
    return true;
}

void DM_IOSetting_BP::readFrom(const Value& object)
{
    const auto& mic = DM_H::jget(object, DMT_mic);
    if (mic.IsObject())
        microphone.readFrom(mic);
}

bool DM_IOSetting_KWLAN::writeTo(Value& object, Allocator& allocator) const
{
    DM_IOSetting::writeTo(object, allocator);
    microphone.writeTo(putObject(object, DMT_mic, allocator), allocator);

    std::vector<std::string> names;
    for (auto* user : users)
        names.push_back(nameOf(user));
    put(object, DMT_users, names, allocator);
    return true;
}

void DM_IOSetting_KWLAN::readFrom(const Value& object, const DM_KWLANUserList& systemUsers)
{
    // Without a mic member, jget gives a null value in which no member is found, so the microphone
    // stays unchanged without the IsObject test used for BP.
    microphone.readFrom(DM_H::jget(object, DMT_mic));

    std::vector<std::string> names;
    DM_H::__jget(object, DMT_users, names);
    // Runs even when no names were read, then with an empty list.
    _Fill_DM_KWLANUsers(users, systemUsers, names);
}
