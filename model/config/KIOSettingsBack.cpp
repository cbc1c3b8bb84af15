/*
 * Holds the rear-panel settings of one device and carries them through hashing, comparison, XML
 * saving and conversion to the native record. The device type fixes how many sub-objects
 * _PrepareData makes, and the other methods walk those same five lists. Sub-objects refer to
 * program inputs, partylines and other assets by name, and their function decides which name
 * counts, so usage search, deletion and renaming have to agree on that rule. Names become native
 * pointers only in Create_DM_IOSetting, which needs a document in which the native channels and
 * program sources can already be found.
 */
#include "model/config/KIOSettingsBack.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KHash.h"
#include "foundation/QuestionAsker.h"
#include "model/native/DM_IOSettingRear.h"

namespace
{
/** Speaker-station options that enable the rear-panel functions in the native record. */
enum Option
{
    // The values are the indexes handed to KConfigDocument::GetSpeakerStationOption, so
    // renumbering them would make the enables read other options.
    UseInterface1 = 0,
    UseInterface2 = 1,
    UseAnalogInputs = 2,
    UseAnalogOutputs = 3,
    UseGPInputs = 4,
    UseGPOutputs = 5
};

void RemoveAll(juce::StringArray& names, const juce::String& name)
{
    // Runs from the end because a removal shifts the later entries down; going forward, the entry
    // after a removed one would be skipped.
    for (int i = names.size(); --i >= 0;)
        if (names[i] == name)
            names.remove(i);
}

/** A list reference follows a rename by moving to the end under its new name. */
bool RenameInList(juce::StringArray& names, const juce::String& oldName, const juce::String& newName)
{
    // The result tells the caller whether the list changed. Equal names stop here, as the steps
    // below would still move the entry to the end.
    if (oldName == newName || ! names.contains(oldName))
        return false;
    // Renaming A to D in [A, B, C] gives [B, C, D]. Several copies of the old name shrink to one
    // new entry. The changed order also reaches the hash and the comparison, which both depend on
    // list order.
    RemoveAll(names, oldName);
    names.add(newName);
    return true;
}

// Only tells the user; the conversion that calls this goes on and leaves the native pointer null.
void ReportMissing(const juce::String& what, const juce::String& name, const juce::String& where)
{
    QuestionAsker::Message(QuestionAsker::IconError, "ERROR",
                           "The " + what + " '" + name + "' referred from the " + where
                               + "' settings is not present in the native data model.");
}
} // namespace

// Ends in "#" because callers append the index plus one: index 0 becomes "Analog Out #1".
const char* const KIOSettingsBack::analogOutputLabel = "Analog Out #";

// The base class needs the data type before the body runs, hence the static lookup. m_DeviceType
// is set in the initialiser list because _PrepareData reads it to choose the counts.
KIOSettingsBack::KIOSettingsBack(KConfigDocument* document, int deviceType, const juce::String& internalName)
    : KDataListItemWithDefault(document, GetDataTypeForDeviceType(deviceType), internalName), m_DeviceType(deviceType)
{
    _PrepareData(document);
}

// All speaker-station types share one data type, so their settings can be listed together. A
// device type without rear settings gives DT_None.
int KIOSettingsBack::GetDataTypeForDeviceType(int deviceType) noexcept
{
    if (IsSpeakerStationDeviceType(deviceType))
        return DT_SpeakerStationBackIOSettings;
    if (deviceType == DeviceType_Wallmount)
        return DT_WallmountBackIOSettings;
    return DT_None;
}

void KIOSettingsBack::_PrepareData(KConfigDocument* document)
{
    // Emptying the lists first lets the method run again without doubling the sub-objects;
    // whatever the old ones held is lost.
    m_AnalogInputs.clear();
    m_AnalogOutputs.clear();
    m_GPIs.clear();
    m_GPOs.clear();
    m_Interfaces.clear();

    // The counts start at zero, so a device type that neither branch below names ends up with five
    // empty lists, which the loops in the other methods simply pass over.
    int analogInputs = 0, analogOutputs = 0, gpis = 0, gpos = 0, interfaces = 0;
    bool twoFlagMode = false;

    // The 84 shares the speaker stations' lists but has no rear panel of its own.
    if (m_DeviceType == DeviceType_SpeakerStation || m_DeviceType == DeviceType_SpeakerStation79)
    {
        analogInputs = 2;
        analogOutputs = 2;
        gpis = 4;
        gpos = 4;
        interfaces = 2;
    }
    else if (m_DeviceType == DeviceType_Wallmount)
    {
        gpis = 2;
        gpos = 1;
        // Has to be known before the output is made, since the mode is a const member of KGPO.
        twoFlagMode = true;
    }

    // Each sub-object gets its list position as its zero-based index. Hashes, XML and usage texts
    // use that index, with usage texts adding one for display.
    for (int i = 0; i < analogInputs; ++i)
        m_AnalogInputs.add(new KAnalogInput(document, i));
    for (int i = 0; i < analogOutputs; ++i)
        m_AnalogOutputs.add(new KAnalogOutput(document, i));
    for (int i = 0; i < gpis; ++i)
        m_GPIs.add(new KGPI(document, i));
    for (int i = 0; i < gpos; ++i)
        m_GPOs.add(new KGPO(document, i, twoFlagMode));
    for (int i = 0; i < interfaces; ++i)
        m_Interfaces.add(new KInterface(document, i));
}

//==============================================================================
void KIOSettingsBack::FindUsage(int dataType, const juce::String& name, juce::StringArray& usages)
{
    // Hits are gathered without their common prefix, which is added once at the end of the method.
    juce::StringArray found;

    for (auto* input : m_AnalogInputs)
        if (dataType == DT_ProgramInput && input->m_ProgramSource == name)
            found.add("Analog In #" + juce::String(input->m_Index + 1) + " Program Input");

    for (auto* output : m_AnalogOutputs)
    {
        const auto label = analogOutputLabel + juce::String(output->m_Index + 1);
        // Only public-address and talk-to-many outputs make use of a program source and a channel,
        // so a name held by an output with any other function is not reported as a usage.
        if (output->m_Function != KAnalogOutput::FunctionPAOut && output->m_Function != KAnalogOutput::FunctionTTM)
            continue;
        // The same field holds either kind of channel, so the function tells which data type the
        // name belongs to. A public address and a TTM group with the same name are thus kept
        // apart.
        const int channelType = output->m_Function == KAnalogOutput::FunctionTTM ? DT_TTMGroup : DT_PublicAddress;
        if (dataType == DT_ProgramInput && output->m_ProgramSource == name)
            found.add(label + " Program Input");
        else if (dataType == channelType && output->m_Channel == name)
            found.add(label + (channelType == DT_TTMGroup ? " TTM Group" : " Public Address"));
    }

    // Functions without an asset report DT_None, so without the extra test a search for DT_None
    // would match them by name.
    for (auto* gpi : m_GPIs)
        if (gpi->GetAssetDataType() == dataType && dataType != DT_None && gpi->m_Channel == name)
            found.add("GPI #" + juce::String(gpi->m_Index + 1));

    for (auto* gpo : m_GPOs)
    {
        const auto prefix = "GPO #" + juce::String(gpo->m_Index + 1);
        // The function picks both the data type to match and the wording. A partyline in a call
        // output gives "GPO #1 Call", while the same name in a PA output counts only for a public
        // address.
        switch (gpo->m_Function)
        {
            case KGPO::FunctionCall:
                if (dataType == DT_Channel && gpo->m_Channels.contains(name))
                    found.add(prefix + " Call");
                break;
            case KGPO::FunctionTalk:
                if (dataType == DT_Channel && gpo->m_Channels.contains(name))
                    found.add(prefix + " Talk");
                break;
            case KGPO::FunctionControlOutput:
                if (dataType == DT_Control && gpo->m_ControlOutput == name)
                    found.add(prefix + " Control");
                break;
            case KGPO::FunctionPA:
                if (dataType == DT_PublicAddress && gpo->m_Channels.contains(name))
                    found.add(prefix + " PA");
                break;
            case KGPO::FunctionTTM:
                if (dataType == DT_TTMGroup && gpo->m_Channels.contains(name))
                    found.add(prefix + " TTM GROUP");
                break;
            default: break;
        }
    }

    for (auto* itf : m_Interfaces)
    {
        const auto prefix = "Interface #" + juce::String(itf->m_Index + 1);
        // Each interface adds at most one line, as the two cases need different data types.
        if (dataType == DT_ProgramInput && itf->m_ProgramSource == name)
            found.add(prefix + " Program Input");
        else if (dataType == DT_Channel && itf->m_Partylines.contains(name))
            found.add(prefix + " Channels");
    }

    // With the display name Rack, a hit on the third input becomes "Sys I/O Settings 'Rack', GPI
    // #3". The lines are appended, so usages found earlier by the caller stay in place.
    const auto linePrefix = "Sys I/O Settings '" + ItemIdentity::GetDisplayName(m_InternalName) + "', ";
    for (auto& line : found)
        usages.add(linePrefix + line);
}

// Drops references to a deleted asset, choosing them by the same function and data type rules as
// FindUsage. Single references are emptied and list entries removed; inputs and outputs that
// cannot work without their one asset lose their function as well.
void KIOSettingsBack::AssetDeleted(int dataType, const juce::String& name)
{
    for (auto* input : m_AnalogInputs)
        if (dataType == DT_ProgramInput && input->m_ProgramSource == name)
            input->m_ProgramSource.clear();

    for (auto* output : m_AnalogOutputs)
    {
        if (output->m_Function != KAnalogOutput::FunctionPAOut && output->m_Function != KAnalogOutput::FunctionTTM)
            continue;
        const int channelType = output->m_Function == KAnalogOutput::FunctionTTM ? DT_TTMGroup : DT_PublicAddress;
        // Source and channel are cleared separately, so a PA output that loses its program input
        // keeps its public address and its function.
        if (dataType == DT_ProgramInput && output->m_ProgramSource == name)
            output->m_ProgramSource.clear();
        else if (dataType == channelType && output->m_Channel == name)
            output->m_Channel.clear();
    }

    for (auto* gpi : m_GPIs)
        if (gpi->GetAssetDataType() == dataType && dataType != DT_None && gpi->m_Channel == name)
        {
            // The data type above depends on the function, so it is tested before the function is
            // reset here.
            gpi->m_Function = KGPI::FunctionNone;
            gpi->m_Channel.clear();
            _MarkModified();
        }

    for (auto* gpo : m_GPOs)
    {
        if (KGPO::IsListFunction(gpo->m_Function))
        {
            // A list output keeps its function and its remaining channels, even when the last
            // channel goes; only the control-output case below falls back to no function.
            if (KGPO::GetChannelsDataType(gpo->m_Function) == dataType)
                RemoveAll(gpo->m_Channels, name);
        }
        else if (gpo->m_Function == KGPO::FunctionControlOutput && dataType == DT_Control
                 && gpo->m_ControlOutput == name)
        {
            gpo->m_Function = KGPO::FunctionNone;
            gpo->m_ControlOutput.clear();
        }
    }

    for (auto* itf : m_Interfaces)
    {
        if (dataType == DT_Channel)
            RemoveAll(itf->m_Partylines, name);
        else if (dataType == DT_ProgramInput && itf->m_ProgramSource == name)
            itf->m_ProgramSource.clear();
    }
}

// Carries a rename of another asset into the references held here, matching by data type so that
// assets of different kinds may share a name. The item's own m_InternalName is not touched.
void KIOSettingsBack::ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName)
{
    // Without this, follow would mark the document as modified for a rename that changes nothing.
    if (oldName == newName)
        return;

    // Marks the document only when a reference really held the old name, so unrelated renames
    // leave it unmarked.
    const auto follow = [this, &oldName, &newName](juce::String& reference) {
        if (reference == oldName)
        {
            reference = newName;
            _MarkModified();
        }
    };

    for (auto* input : m_AnalogInputs)
        if (dataType == DT_ProgramInput)
            follow(input->m_ProgramSource);

    for (auto* output : m_AnalogOutputs)
    {
        // Same rule as in FindUsage: source and channel matter only for these two functions.
        if (output->m_Function != KAnalogOutput::FunctionPAOut && output->m_Function != KAnalogOutput::FunctionTTM)
            continue;
        const int channelType = output->m_Function == KAnalogOutput::FunctionTTM ? DT_TTMGroup : DT_PublicAddress;
        if (dataType == DT_ProgramInput)
            follow(output->m_ProgramSource);
        else if (dataType == channelType)
            follow(output->m_Channel);
    }

    for (auto* gpi : m_GPIs)
        if (gpi->GetAssetDataType() == dataType && dataType != DT_None)
            follow(gpi->m_Channel);

    for (auto* gpo : m_GPOs)
    {
        if (KGPO::IsListFunction(gpo->m_Function))
        {
            // The renamed channel moves to the end of the list, see RenameInList.
            if (KGPO::GetChannelsDataType(gpo->m_Function) == dataType)
                RenameInList(gpo->m_Channels, oldName, newName);
        }
        else if (gpo->m_Function == KGPO::FunctionControlOutput && dataType == DT_Control)
        {
            follow(gpo->m_ControlOutput);
        }
    }

    for (auto* itf : m_Interfaces)
    {
        if (dataType == DT_ProgramInput)
            follow(itf->m_ProgramSource);
        else if (dataType == DT_Channel && RenameInList(itf->m_Partylines, oldName, newName))
            _MarkModified();
    }
}

//==============================================================================
juce::uint32 KIOSettingsBack::GetHash()
{
    // Levels enter as integers, truncated toward zero.
    const auto level = [](float value) { return (int) value; };

    // The seed, the order of the calls and the choice of fields all shape the result. As item
    // hashes feed the hashes in saved files, adding, dropping or reordering a field here would
    // change the hash of unchanged settings.
    KHash hash;
    hash.AddText(m_InternalName);

    // Each sub-object is hashed on its own from a fresh seed and then mixed in under its index, so
    // moving the same settings from input 1 to input 2 counts as a change.
    for (auto* input : m_AnalogInputs)
        hash.AddElement(input->m_Index, KHash()
                                            .AddFlag(input->m_BandpassFilter)
                                            .AddInt(input->m_Gain)
                                            .AddInt(input->m_VOXThreshold)
                                            .AddInt(input->m_VOXReleaseTime)
                                            .AddText(input->m_ProgramSource)
                                            .Get());

    for (auto* output : m_AnalogOutputs)
    {
        KHash part;
        part.AddInt(output->m_Function);
        // A range test, so it relies on the enum values from FunctionExtSpeaker to FunctionMicTalk
        // being consecutive. These functions use the master volume only, and the other levels stay
        // out of the hash.
        if (output->m_Function >= KAnalogOutput::FunctionExtSpeaker
            && output->m_Function <= KAnalogOutput::FunctionMicTalk)
            part.AddInt(level(output->m_MasterVolume));
        else if (output->m_Function == KAnalogOutput::FunctionPAOut || output->m_Function == KAnalogOutput::FunctionTTM)
            part.AddInt(level(output->m_MasterVolume))
                .AddInt(level(output->m_OutputFader))
                .AddInt(level(output->m_ProgramFader))
                .AddInt(level(output->m_IFBDim))
                .AddText(output->m_Channel)
                .AddText(output->m_ProgramSource);
        // Outputs with a function outside both groups enter with the function number alone.
        hash.AddElement(output->m_Index, part.Get());
    }

    for (auto* gpi : m_GPIs)
    {
        KHash part;
        part.AddInt(gpi->m_Function).AddFlag(gpi->m_ActiveLow);
        // Either the button index or the channel name enters, whichever the function uses; a value
        // left in the other field does not affect the hash.
        if (KGPI::UsesButtonIndex(gpi->m_Function))
            part.AddInt(gpi->m_ButtonIndex);
        else if (gpi->m_Function == KGPI::FunctionControlOutput || gpi->m_Function == KGPI::FunctionCallPartyline)
            part.AddText(gpi->m_Channel);
        hash.AddElement(gpi->m_Index, part.Get());
    }

    for (auto* gpo : m_GPOs)
    {
        KHash part;
        part.AddInt(gpo->m_Function).AddFlag(gpo->m_ActiveLow);
        // The texts enter with their list positions, so the same channels in another order give
        // another hash.
        if (KGPO::IsListFunction(gpo->m_Function))
            part.AddTextList(gpo->m_Channels);
        else if (gpo->m_Function == KGPO::FunctionControlOutput)
            part.AddText(gpo->m_ControlOutput);
        hash.AddElement(gpo->m_Index, part.Get());
    }

    // Interfaces have no function that hides fields, so all of these values enter every time.
    for (auto* itf : m_Interfaces)
        hash.AddElement(itf->m_Index, KHash()
                                          .AddInt(itf->m_GPIFunction)
                                          .AddFlag(itf->m_GPIActiveLow)
                                          .AddInt(itf->m_GPOFunction)
                                          .AddFlag(itf->m_GPOActiveLow)
                                          .AddFlag(itf->m_BandpassFilter)
                                          .AddFlag(itf->m_SplitMode)
                                          .AddInt(itf->m_Gain)
                                          .AddInt(itf->m_VOXThreshold)
                                          .AddInt(itf->m_VOXReleaseTime)
                                          .AddInt(itf->m_MasterVolume)
                                          .AddInt(itf->m_OutputFader)
                                          .AddInt(itf->m_ProgramFader)
                                          .AddInt(itf->m_IFBDim)
                                          .AddText(itf->m_ProgramSource)
                                          .AddTextList(itf->m_Partylines)
                                          .Get());

    // The default flag enters by mixing the name in a second time; a non-default item adds
    // nothing, so its hash is the same as if the flag did not exist.
    if (m_IsDefault)
        hash.AddText(m_InternalName);
    return hash.Get();
}

bool KIOSettingsBack::CompareDLBICustomContent(KDataListBaseItem* other)
{
    // A null pointer or an item of another class gives null here and so compares unequal. The
    // names of the two items are not compared at all.
    auto* setting = dynamic_cast<KIOSettingsBack*>(other);
    // The size checks must come first: the loops below index both items' lists without bounds
    // checks, using this item's sizes.
    if (setting == nullptr || setting->m_DeviceType != m_DeviceType || setting->m_IsDefault != m_IsDefault
        || setting->m_AnalogInputs.size() != m_AnalogInputs.size()
        || setting->m_AnalogOutputs.size() != m_AnalogOutputs.size() || setting->m_GPIs.size() != m_GPIs.size()
        || setting->m_GPOs.size() != m_GPOs.size() || setting->m_Interfaces.size() != m_Interfaces.size())
        return false;

    for (int i = 0; i < m_AnalogInputs.size(); ++i)
    {
        const auto* a = m_AnalogInputs.getObjectPointerUnchecked(i);
        const auto* b = setting->m_AnalogInputs.getObjectPointerUnchecked(i);
        if (a->m_BandpassFilter != b->m_BandpassFilter || a->m_Gain != b->m_Gain
            || a->m_VOXReleaseTime != b->m_VOXReleaseTime || a->m_VOXThreshold != b->m_VOXThreshold
            || a->m_ProgramSource != b->m_ProgramSource)
            return false;
    }

    for (int i = 0; i < m_AnalogOutputs.size(); ++i)
    {
        const auto* a = m_AnalogOutputs.getObjectPointerUnchecked(i);
        const auto* b = setting->m_AnalogOutputs.getObjectPointerUnchecked(i);
        // Exact float equality, as stored by the sliders; a NaN never compares equal.
        if (a->m_Function != b->m_Function || ! (a->m_MasterVolume == b->m_MasterVolume)
            || ! (a->m_OutputFader == b->m_OutputFader) || ! (a->m_ProgramFader == b->m_ProgramFader)
            || ! (a->m_IFBDim == b->m_IFBDim) || a->m_Channel != b->m_Channel
            || a->m_ProgramSource != b->m_ProgramSource)
            return false;
    }

    for (int i = 0; i < m_GPIs.size(); ++i)
    {
        const auto* a = m_GPIs.getObjectPointerUnchecked(i);
        const auto* b = setting->m_GPIs.getObjectPointerUnchecked(i);
        // The button index and the channel both count here, even for a function that uses neither.
        if (a->m_Function != b->m_Function || a->m_ActiveLow != b->m_ActiveLow || a->m_ButtonIndex != b->m_ButtonIndex
            || a->m_Channel != b->m_Channel)
            return false;
    }

    for (int i = 0; i < m_GPOs.size(); ++i)
    {
        const auto* a = m_GPOs.getObjectPointerUnchecked(i);
        const auto* b = setting->m_GPOs.getObjectPointerUnchecked(i);
        if (a->m_Function != b->m_Function || a->m_ActiveLow != b->m_ActiveLow
            || a->m_ControlOutput != b->m_ControlOutput || a->m_TwoFlagMode != b->m_TwoFlagMode
            || a->m_Channels != b->m_Channels || a->m_ChannelFlags != b->m_ChannelFlags)
            return false;
    }

    for (int i = 0; i < m_Interfaces.size(); ++i)
        if (! m_Interfaces.getObjectPointerUnchecked(i)->Compare(setting->m_Interfaces.getObjectPointerUnchecked(i)))
            return false;

    return true;
}

//==============================================================================
bool KIOSettingsBack::_IsUsedByGPI(int function, int itemType, const juce::String& itemName, int entryId) const
{
    // Looks for an input that has exactly this function and already refers to the given asset or
    // key; one match is enough.
    for (auto* gpi : m_GPIs)
    {
        if (gpi->m_Function != function)
            continue;
        // Asset functions are matched by type and name, and entryId plays no part for them.
        if ((function == KGPI::FunctionControlOutput || function == KGPI::FunctionCallPartyline)
            && itemType == gpi->GetAssetDataType() && itemName == gpi->m_Channel)
            return true;
        // Key entries count from one and button indexes from zero: entry 3 matches an input whose
        // m_ButtonIndex is 2. Type and name are ignored here.
        if (KGPI::UsesButtonIndex(function) && entryId == gpi->m_ButtonIndex + 1)
            return true;
    }
    return false;
}

bool KIOSettingsBack::_IsControlUsedByGPO(int itemType, const juce::String& itemName) const
{
    // A name kept by an output with another function does not count as use.
    for (auto* gpo : m_GPOs)
        if (gpo->m_Function == KGPO::FunctionControlOutput && itemType == DT_Control
            && itemName == gpo->m_ControlOutput)
            return true;
    return false;
}

//==============================================================================
std::unique_ptr<DM_IOSetting> KIOSettingsBack::Create_DM_IOSetting(KConfigDocument* document)
{
    // Without a document there are neither options nor a native model to point into.
    if (document == nullptr)
        return nullptr;

    // Options belong to the document and not to this item, so every settings item converted with
    // the same document gets the same enables.
    const auto option = [document](int index) { return document->GetSpeakerStationOption(index); };

    const auto convertGPI = [document](KGPI& gpi, DM_GPI& record, bool enabled) {
        record.GPIFunctionalityEnabled = enabled;
        record.function = (uint32_t) gpi.m_Function;
        record.activeLow = gpi.m_ActiveLow;
        record.buttonIndex = gpi.m_ButtonIndex;
        // Starts from null so that functions without an asset leave no channel behind; for the two
        // asset functions, the name is looked up among the native channels.
        record.channel = nullptr;
        if (gpi.m_Function == KGPI::FunctionControlOutput)
            record.channel = document->Find_DM_Channel(DM_CT_ControlOutput, gpi.m_Channel);
        else if (gpi.m_Function == KGPI::FunctionCallPartyline)
            record.channel = document->Find_DM_Channel(DM_CT_Partyline, gpi.m_Channel);
    };

    if (m_DeviceType == DeviceType_SpeakerStation || m_DeviceType == DeviceType_SpeakerStation79)
    {
        auto record = std::make_unique<DM_IOSetting_SPST_Back>(m_InternalName.toStdString());

        // Stops at the shorter of the two lists, so neither side is read or written past its end.
        for (int i = 0; i < m_AnalogInputs.size() && i < (int) record->analogInputs.size(); ++i)
        {
            auto* input = m_AnalogInputs.getObjectPointerUnchecked(i);
            auto& native = record->analogInputs[(size_t) i];
            native.analogInputFunctionalityEnabled = option(UseAnalogInputs);
            // Follows the name and not the lookup: an input whose source cannot be found is still
            // enabled, with a null source and a message to the user.
            native.enabled = input->m_ProgramSource.isNotEmpty();
            native.audio.bandpassFilter = input->m_BandpassFilter;
            native.audio.gain = (uint32_t) input->m_Gain;
            native.audio.VOXreleaseTime = (uint32_t) input->m_VOXReleaseTime;
            native.audio.VOXthreshold = input->m_VOXThreshold;
            native.programSource =
                dynamic_cast<DM_KorvaneDeviceProgramSource*>(document->Find_DM_ProgramSource(input->m_ProgramSource));
            // An empty name means that no source was chosen, which is valid and gives no message.
            if (input->m_ProgramSource.isNotEmpty() && native.programSource == nullptr)
                ReportMissing("Program Input", input->m_ProgramSource, "Analog Input " + juce::String(i + 1));
        }

        for (int i = 0; i < m_AnalogOutputs.size() && i < (int) record->analogOutputs.size(); ++i)
        {
            auto* output = m_AnalogOutputs.getObjectPointerUnchecked(i);
            auto& native = record->analogOutputs[(size_t) i];
            const auto where = "Analog Output " + juce::String(i + 1);
            native.analogOutputFunctionalityEnabled = option(UseAnalogOutputs);
            // Written for every output, while the levels and pointers below are set only for
            // functions that use them; otherwise the record keeps the values it was made with.
            native.function = (uint32_t) output->m_Function;

            if (output->m_Function >= KAnalogOutput::FunctionExtSpeaker
                && output->m_Function <= KAnalogOutput::FunctionMicTalk)
            {
                // The native levels are integers, so the fraction is cut off toward zero: -3.7
                // becomes -3.
                native.audio.masterVolume = (int) output->m_MasterVolume;
            }
            else if (output->m_Function == KAnalogOutput::FunctionPAOut
                     || output->m_Function == KAnalogOutput::FunctionTTM)
            {
                native.audio.masterVolume = (int) output->m_MasterVolume;
                native.audio.outputFader = (int) output->m_OutputFader;
                native.audio.programFader = (int) output->m_ProgramFader;
                native.audio.IFBdim = (int) output->m_IFBDim;

                // The function decides in which kind of native channel the name is looked up, and
                // the cast then checks the class of what was found.
                if (output->m_Function == KAnalogOutput::FunctionPAOut)
                {
                    native.channel = dynamic_cast<DM_PublicAddress*>(
                        document->Find_DM_Channel(DM_CT_PublicAddress, output->m_Channel));
                    if (output->m_Channel.isNotEmpty() && native.channel == nullptr)
                        ReportMissing("Public Address", output->m_Channel, where);
                }
                else
                {
                    native.channel = dynamic_cast<DM_TalkToMultiplePartylines*>(
                        document->Find_DM_Channel(DM_CT_TalkToMultiple, output->m_Channel));
                    if (output->m_Channel.isNotEmpty() && native.channel == nullptr)
                        ReportMissing("TTM", output->m_Channel, where);
                }

                // Taken without a cast, so an output may use any kind of program source, while the
                // analog inputs above accept one kind only.
                native.programSource = document->Find_DM_ProgramSource(output->m_ProgramSource);
                if (output->m_ProgramSource.isNotEmpty() && native.programSource == nullptr)
                    ReportMissing("Program Input", output->m_ProgramSource, where);
            }
        }

        for (int i = 0; i < m_GPIs.size() && i < (int) record->gpis.size(); ++i)
            convertGPI(*m_GPIs.getObjectPointerUnchecked(i), record->gpis[(size_t) i], option(UseGPInputs));

        // Each output fills its own record and looks up its channels through the document it was
        // made with, not through the one passed in here.
        for (int i = 0; i < m_GPOs.size() && i < (int) record->gpos.size(); ++i)
            m_GPOs.getObjectPointerUnchecked(i)->To_DM_GPO(record->gpos[(size_t) i], option(UseGPOutputs));

        // Each interface has its own option, so one can be enabled without the other. The array's
        // operator[] gives null for an index out of range.
        if (auto* itf = m_Interfaces[0].get())
            itf->To_DM_Interface(record->interfaces[0], option(UseInterface1));
        if (auto* itf = m_Interfaces[1].get())
            itf->To_DM_Interface(record->interfaces[1], option(UseInterface2));

        return record;
    }

    if (m_DeviceType == DeviceType_Wallmount)
    {
        // The desktop / wall-mount station takes its enables from the speaker-station options too.
        auto record = std::make_unique<DM_IOSetting_WMBP_Back>(m_InternalName.toStdString());
        for (int i = 0; i < m_GPIs.size() && i < (int) record->gpis.size(); ++i)
            convertGPI(*m_GPIs.getObjectPointerUnchecked(i), record->gpis[(size_t) i], option(UseGPInputs));
        // This record has a single output and not a list, so only the first one is written.
        if (auto* gpo = m_GPOs[0].get())
            gpo->To_DM_GPO(record->gpo, option(UseGPOutputs));
        return record;
    }

    // Reached by the 84, which has a data type but no rear panel, and by device types without rear
    // settings; callers must expect null.
    return nullptr;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> KIOSettingsBack::SaveToXml(const juce::String& tagName) const
{
    // The caller owns the returned tree. The five group elements are written even when their lists
    // are empty, so the layout is the same for every device type.
    auto root = std::make_unique<juce::XmlElement>(tagName);
    root->setAttribute("name", m_InternalName);
    // The type determines how many sub-objects exist, so it is stored next to the name.
    root->setAttribute("devtype", m_DeviceType);

    auto* inputs = root->createNewChildElement("analoginputs");
    for (auto* input : m_AnalogInputs)
    {
        auto* element = inputs->createNewChildElement("analoginput");
        // The zero-based index is stored with each element, so an entry can be matched to its
        // sub-object without counting elements.
        element->setAttribute("index", input->m_Index);
        // Flags are written as the numbers 1 and 0 throughout.
        element->setAttribute("bandpassfilter", input->m_BandpassFilter ? 1 : 0);
        element->setAttribute("gain", input->m_Gain);
        element->setAttribute("voxthreshold", input->m_VOXThreshold);
        element->setAttribute("voxreleasetime", input->m_VOXReleaseTime);
        element->setAttribute("programsource", input->m_ProgramSource);
    }

    auto* outputs = root->createNewChildElement("analogoutputs");
    for (auto* output : m_AnalogOutputs)
    {
        auto* element = outputs->createNewChildElement("analogoutput");
        element->setAttribute("index", output->m_Index);
        element->setAttribute("function", output->m_Function);
        // Only the attributes that the function uses are written, in the same grouping as GetHash;
        // values held for other functions are not saved.
        if (output->m_Function >= KAnalogOutput::FunctionExtSpeaker
            && output->m_Function <= KAnalogOutput::FunctionMicTalk)
        {
            // Levels keep their fraction in the file, whereas the hash and the native record cut
            // it off.
            element->setAttribute("mastervolume", (double) output->m_MasterVolume);
        }
        else if (output->m_Function == KAnalogOutput::FunctionPAOut || output->m_Function == KAnalogOutput::FunctionTTM)
        {
            element->setAttribute("mastervolume", (double) output->m_MasterVolume);
            element->setAttribute("outputfader", (double) output->m_OutputFader);
            element->setAttribute("programfader", (double) output->m_ProgramFader);
            element->setAttribute("ifbdim", (double) output->m_IFBDim);
            element->setAttribute("channelname", output->m_Channel);
            element->setAttribute("programsource", output->m_ProgramSource);
        }
    }

    auto* gpis = root->createNewChildElement("gpis");
    for (auto* gpi : m_GPIs)
    {
        auto* element = gpis->createNewChildElement("gpi");
        element->setAttribute("index", gpi->m_Index);
        element->setAttribute("function", gpi->m_Function);
        element->setAttribute("activelow", gpi->m_ActiveLow ? 1 : 0);
        // Button index and name are written for every function, even when the function uses
        // neither.
        element->setAttribute("buttonindex", gpi->m_ButtonIndex);
        element->setAttribute("name", gpi->m_Channel);
    }

    auto* gpos = root->createNewChildElement("gpos");
    for (auto* gpo : m_GPOs)
    {
        auto* element = gpos->createNewChildElement("gpo");
        element->setAttribute("index", gpo->m_Index);
        element->setAttribute("function", gpo->m_Function);
        element->setAttribute("activelow", gpo->m_ActiveLow ? 1 : 0);
        // A list output stores one child per channel in list order, which matters because hash and
        // comparison depend on that order. A control output stores a single attribute instead, and
        // other functions store neither.
        if (KGPO::IsListFunction(gpo->m_Function))
            for (auto& channel : gpo->m_Channels)
                element->createNewChildElement("channel")->setAttribute("name", channel);
        else if (gpo->m_Function == KGPO::FunctionControlOutput)
            element->setAttribute("controlOutput", gpo->m_ControlOutput);
    }

    auto* interfaces = root->createNewChildElement("interfaces");
    for (auto* itf : m_Interfaces)
    {
        auto* element = interfaces->createNewChildElement("interface");
        element->setAttribute("index", itf->m_Index);
        element->setAttribute("gpifunction", itf->m_GPIFunction);
        element->setAttribute("gpiactivelow", itf->m_GPIActiveLow ? 1 : 0);
        element->setAttribute("gpofunction", itf->m_GPOFunction);
        element->setAttribute("gpoactivelow", itf->m_GPOActiveLow ? 1 : 0);
        element->setAttribute("bandpassfilter", itf->m_BandpassFilter ? 1 : 0);
        element->setAttribute("splitmode", itf->m_SplitMode ? 1 : 0);
        element->setAttribute("gain", itf->m_Gain);
        element->setAttribute("voxthreshold", itf->m_VOXThreshold);
        element->setAttribute("voxreleasetime", itf->m_VOXReleaseTime);
        element->setAttribute("mastervolume", itf->m_MasterVolume);
        element->setAttribute("outputfader", itf->m_OutputFader);
        element->setAttribute("programfader", itf->m_ProgramFader);
        element->setAttribute("ifbdim", itf->m_IFBDim);
        element->setAttribute("programsource", itf->m_ProgramSource);
        // The group element is made before the loop, so an interface without partylines still has
        // an empty one.
        auto* partylines = element->createNewChildElement("partylines");
        for (auto& partyline : itf->m_Partylines)
            partylines->createNewChildElement("partyline")->setAttribute("name", partyline);
    }

    root->setAttribute("default", m_IsDefault ? 1 : 0);
    return root;
}
