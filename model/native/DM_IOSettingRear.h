#pragma once

#include <array>
#include <vector>

#include "model/native/DM_Channel.h"
#include "model/native/DM_IOSetting.h"
#include "model/native/DM_ProgramSource.h"

/** A general-purpose input of a rear panel. */
struct DM_GPI
{
    bool GPIFunctionalityEnabled = false;
    uint32_t function = 0; ///< row of DM_H::s_gpiFunctionStrings
    bool activeLow = false;
    int32_t buttonIndex = 0; ///< for the key functions 6 to 9
    const DM_Channel* channel = nullptr;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);
};

/**
    A general-purpose output of a rear panel, in one of two forms: the speaker station's
    carries a list of channels, the wall-mount beltpack's (wmbpForm) two flags instead.
*/
struct DM_GPO
{
    bool GPOFunctionalityEnabled = false;
    bool activeLow = false;
    uint32_t function = 0; ///< row of DM_H::s_gpoFunctionStrings
    std::vector<const DM_Channel*> channels;
    bool chAL = false;
    bool chAR = false;
    const DM_ControlOutput* controlOutput = nullptr;

    void writeTo(bool wmbpForm, DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(bool wmbpForm, const DM_H::Value& object, const DM_ChannelList& systemChannels);
};

/** Output levels of an analog output or interface. */
struct DM_AnalogOutputAudioSettings
{
    int32_t masterVolume = 0;
    int32_t outputFader = 0;
    int32_t programFader = -12;
    int32_t IFBdim = -12;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object);
};

/** An interface of the speaker-station rear panel to external equipment. */
struct DM_Interface
{
    bool interfaceFunctionalityEnabled = false;
    uint32_t interfaceGPI = 0; ///< row of DM_H::s_itfGPIFunctionStrings
    bool interfaceGPIActiveLow = false;
    uint32_t interfaceGPO = 0; ///< row of DM_H::s_itfGPOFunctionStrings
    bool interfaceGPOActiveLow = false;
    DM_AnalogInputAudioSettings inputAudio;
    DM_AnalogOutputAudioSettings outputAudio;
    const DM_ProgramSource* programSource = nullptr;
    int32_t stlevel = -63;
    std::vector<const DM_Partyline*> partylines;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);
};

/** An analog output of the speaker-station rear panel. */
struct DM_AnalogOutput
{
    bool analogOutputFunctionalityEnabled = false;
    uint32_t function = 0; ///< row of DM_H::s_outputFunctionStrings
    DM_AnalogOutputAudioSettings audio;
    const DM_Channel* channel = nullptr;
    const DM_ProgramSource* programSource = nullptr;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);
};

/** An analog program input of the speaker-station rear panel; it feeds one of the
    system's own device streams. */
struct DM_PGMAnalogInput
{
    bool analogInputFunctionalityEnabled = false;
    bool enabled = false;
    DM_AnalogInputAudioSettings audio;
    const DM_KorvaneDeviceProgramSource* programSource = nullptr;

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void readFrom(const DM_H::Value& object, const DM_ProgramSourceList& sources);
};

/** The rear panel of a speaker station. */
class DM_IOSetting_SPST_Back : public DM_IOSetting
{
public:
    explicit DM_IOSetting_SPST_Back(std::string settingName) : DM_IOSetting(DM_IOT_SPST_Back, std::move(settingName)) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels, const DM_ProgramSourceList& sources);

    std::array<DM_GPI, 4> gpis;
    std::array<DM_GPO, 4> gpos;
    std::array<DM_Interface, 2> interfaces;
    std::array<DM_AnalogOutput, 2> analogOutputs;
    std::array<DM_PGMAnalogInput, 2> analogInputs;
};

/** The rear panel of a wall-mount beltpack. */
class DM_IOSetting_WMBP_Back : public DM_IOSetting
{
public:
    explicit DM_IOSetting_WMBP_Back(std::string settingName) : DM_IOSetting(DM_IOT_WMBP_Back, std::move(settingName)) {}

    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);

    std::array<DM_GPI, 2> gpis;
    DM_GPO gpo;
};
