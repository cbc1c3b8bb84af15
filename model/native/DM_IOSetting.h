#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/native/DM_KWLANConfig.h"

/** Audio settings of an analog input: a microphone or a rear-panel input. */
struct DM_AnalogInputAudioSettings
{
    bool bandpassFilter = false;
    bool inputLimiter = false;
    uint32_t gain = 0;
    uint32_t VOXreleaseTime = 500;
    int32_t VOXthreshold = -64;
    int32_t outlim = 0;

    /** Appends its six members; the caller appends what follows them. */
    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads its six members from any value; other kinds of value read nothing. */
    void readFrom(const DM_H::Value& object);
};

/** A microphone input: the analog input settings and the electret flag. */
struct DM_MicrophoneInput : public DM_AnalogInputAudioSettings
{
    bool electret = false;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object);
};

/**
    A named set of I/O settings for devices of one kind; the front-side kinds are
    here, the rear panels in DM_IOSettingRear.h. Owned by the root's I/O-settings list.
*/
class DM_IOSetting
{
public:
    virtual ~DM_IOSetting() = default;

    /** Appends "type" and "name", then (in the kinds) their own members; always true. */
    virtual bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    uint32_t type; ///< row of DM_H::s_iosettingsTypeStrings
    std::string name;

    DM_IOSetting(const DM_IOSetting&) = delete;
    DM_IOSetting& operator=(const DM_IOSetting&) = delete;

protected:
    DM_IOSetting(uint32_t settingType, std::string settingName) : type(settingType), name(std::move(settingName)) {}
};

/** The two microphone inputs of a speaker-station or wall-mount beltpack front. */
struct DM_FrontMicrophones
{
    std::array<DM_MicrophoneInput, 2> microphones;

    void writeMicrophones(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readMicrophones(const DM_H::Value& object);
};

class DM_IOSetting_SPST_Front : public DM_IOSetting, public DM_FrontMicrophones
{
public:
    explicit DM_IOSetting_SPST_Front(std::string settingName) : DM_IOSetting(DM_IOT_SPST_Front, std::move(settingName))
    {
    }

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) { readMicrophones(object); }
};

class DM_IOSetting_WMBP_Front : public DM_IOSetting, public DM_FrontMicrophones
{
public:
    explicit DM_IOSetting_WMBP_Front(std::string settingName) : DM_IOSetting(DM_IOT_WMBP_Front, std::move(settingName))
    {
    }

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object) { readMicrophones(object); }
};

class DM_IOSetting_BP : public DM_IOSetting
{
public:
    explicit DM_IOSetting_BP(std::string settingName) : DM_IOSetting(DM_IOT_BP, std::move(settingName)) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object);

    DM_MicrophoneInput microphone;
};

class DM_IOSetting_KWLAN : public DM_IOSetting
{
public:
    explicit DM_IOSetting_KWLAN(std::string settingName) : DM_IOSetting(DM_IOT_KWLAN, std::move(settingName)) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object, const DM_KWLANUserList& systemUsers);

    DM_MicrophoneInput microphone;
    std::vector<const DM_KWLANUser*> users; ///< not owned; users of the same root
};
