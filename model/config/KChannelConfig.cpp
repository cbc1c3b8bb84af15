/*
 * Converts a key to and from its native form and keeps its talk mode in line with its destination.
 * On the way out, the destination name is looked up among the channels of the native model being
 * built, so those channels have to be there before the keys are converted. On the way back, the
 * type of the native channel selects the destination kind. The setters mark the document modified
 * when something changes, while the conversions and the talk mode check leave that flag alone.
 */
#include "model/config/KChannelConfig.h"

#include "model/config/KControlOutput.h"
#include "model/native/DM_KeySet.h"

namespace
{
/** The talk mode of a control-output key follows the button type of its control output. */
bool ControlOutputTalkMode(KConfigDocument* document, const juce::String& name, int& talkMode)
{
    if (document == nullptr)
        return false;
    auto output = document->FindControlOutput(name);
    if (output == nullptr)
        return false;
    // A type that is neither push nor toggle leaves talkMode as the caller passed it. The result
    // is still true, because it reports that the output exists, not that the mode changed.
    if (output->m_ControlOutputType == KControlOutput::PushButton)
        talkMode = KChannelConfig::TalkPush;
    else if (output->m_ControlOutputType == KControlOutput::ToggleButton)
        talkMode = KChannelConfig::TalkToggle;
    return true;
}

DM_Channel* FindChannel(KConfigDocument* document, DM_ChannelType type, const juce::String& name)
{
    // Null, for want of a document or a match, is passed on as the channel of the new
    // configuration.
    return document != nullptr ? document->Find_DM_Channel(type, name) : nullptr;
}
} // namespace

void KChannelConfig::To_DM_KeySetConfig(DM_KeySetConfig& key)
{
    key.talkMode = (uint32_t) m_TalkMode;
    // Cleared first, so that a destination without a case below, or a control output that is not
    // found, leaves the native key with no configuration instead of its previous one.
    key.channelConfig.reset();

    switch (m_DestinationType)
    {
        case DT_Channel:
        {
            auto config =
                std::make_unique<DM_PartylineConfig>(FindChannel(m_pDocument, DM_CT_Partyline, m_DestinationName));
            config->talkEnabled = m_TalkEnabled;
            config->callEnabled = m_CallButton;
            // Isolate and IFB go out only together with talk. With talk off and m_Isolate true,
            // the native key gets false while this key keeps true, so switching talk on again
            // brings the option back.
            config->isolate = m_TalkEnabled && m_Isolate;
            config->IFBEnabled = m_TalkEnabled && m_IFB;
            config->quietEnabled = m_QuietMode;
            config->rolePriority = (uint32_t) m_RolePriority;
            key.channelConfig = std::move(config);
            break;
        }
        case DT_PublicAddress:
        {
            auto config = std::make_unique<DM_PublicAddressConfig>(
                FindChannel(m_pDocument, DM_CT_PublicAddress, m_DestinationName));
            config->isolate = m_Isolate;
            key.channelConfig = std::move(config);
            break;
        }
        case DT_TTMGroup:
        {
            auto config = std::make_unique<DM_TalkToMultiplePartylinesConfig>(
                FindChannel(m_pDocument, DM_CT_TalkToMultiple, m_DestinationName));
            config->isolate = m_Isolate;
            key.channelConfig = std::move(config);
            break;
        }
        case DT_Control:
        {
            // Starts from the key's own mode, which stays in force for an output of unknown type.
            // A latch key (1) on a toggle output has already written 1 to the native key; it then
            // holds 3 itself, and the next conversion writes 3.
            int talkMode = m_TalkMode;
            if (ControlOutputTalkMode(m_pDocument, m_DestinationName, talkMode))
            {
                key.channelConfig = std::make_unique<DM_ControlOutputConfig>(
                    FindChannel(m_pDocument, DM_CT_ControlOutput, m_DestinationName));
                // Only the key follows its control output; the native key keeps the mode it took above.
                m_TalkMode = talkMode;
            }
            break;
        }
        case DT_MicKill:
            key.channelConfig =
                std::make_unique<DM_ControlOutputConfig>(FindChannel(m_pDocument, DM_CT_MicKill, m_DestinationName));
            break;
        case DT_SystemSilent:
            key.channelConfig = std::make_unique<DM_ControlOutputConfig>(
                FindChannel(m_pDocument, DM_CT_SystemSilent, m_DestinationName));
            break;
        case DT_SystemMute:
            key.channelConfig =
                std::make_unique<DM_ControlOutputConfig>(FindChannel(m_pDocument, DM_CT_SystemMute, m_DestinationName));
            break;
        case DT_FastRoleSwitch:
            // The destination is a role name, so no channel is looked up: a new one is made and
            // its ownership moves into the configuration.
            key.channelConfig = std::make_unique<DM_FastRoleSwitchConfig>(
                std::make_unique<DM_FastRoleSwitch>(m_DestinationName.toStdString()), m_AltText.toStdString());
            break;
        default: break;
    }
}

const juce::String& KChannelNames::NameOf(const DM_Channel& channel)
{
    // One lookup both finds and inserts, and the text is converted only on first sight of a
    // channel. The returned reference survives later insertions because the map never moves its
    // elements.
    const auto [found, added] = m_Names.try_emplace(&channel);
    if (added)
        found->second = juce::String::fromUTF8(channel.name.c_str());
    return found->second;
}

void KChannelConfig::From_DM_KeySetConfig(const DM_KeySetConfig& key, KChannelNames* names)
{
    // Mode and IFB are set before the early return, so a key without a channel gets them too but
    // keeps its old destination. IFB has to be cleared because it defaults to true and only a
    // partyline sets it again.
    m_TalkMode = (int) key.talkMode;
    m_IFB = false;

    if (key.channelConfig == nullptr || key.channelConfig->channel == nullptr)
        return;

    const auto* config = key.channelConfig.get();
    const auto* channel = config->channel;
    // The shared name is only referred to: the key takes its one reference to the text below.
    juce::String ownName;
    // Both branches yield an existing string, so nothing temporary is bound; ownName is declared
    // outside the expression to live as long as the reference.
    const auto& name =
        names != nullptr ? names->NameOf(*channel) : (ownName = juce::String::fromUTF8(channel->name.c_str()));
    // Only the kinds that have an isolate option ask for it: most keys talk to a partyline.
    const auto talkConfig = [config] { return dynamic_cast<const DM_TalkChannelConfig*>(config); };

    switch (channel->type)
    {
        case DM_CT_Partyline:
            m_DestinationType = DT_Channel;
            m_DestinationName = name;
            if (auto* partyline = dynamic_cast<const DM_PartylineConfig*>(config))
            {
                m_TalkEnabled = partyline->talkEnabled;
                m_CallButton = partyline->callEnabled;
                m_QuietMode = partyline->quietEnabled;
                // Relies on m_TalkEnabled having been read just above: native isolate with talk
                // off is read as false.
                m_Isolate = m_TalkEnabled && partyline->isolate;
                m_IFB = m_TalkEnabled && partyline->IFBEnabled;
            }
            break;
        case DM_CT_TalkToMultiple:
            m_DestinationType = DT_TTMGroup;
            m_DestinationName = name;
            if (const auto* talk = talkConfig())
                m_Isolate = talk->isolate;
            break;
        case DM_CT_PublicAddress:
            m_DestinationType = DT_PublicAddress;
            m_DestinationName = name;
            if (const auto* talk = talkConfig())
                m_Isolate = talk->isolate;
            break;
        case DM_CT_ControlOutput:
            m_DestinationType = DT_Control;
            m_DestinationName = name;
            break;
        case DM_CT_MicKill:
            m_DestinationType = DT_MicKill;
            m_DestinationName = name;
            break;
        case DM_CT_SystemSilent:
            m_DestinationType = DT_SystemSilent;
            m_DestinationName = name;
            break;
        case DM_CT_SystemMute:
            m_DestinationType = DT_SystemMute;
            m_DestinationName = name;
            break;
        case DM_CT_FastRoleSwitch:
            m_DestinationType = DT_FastRoleSwitch;
            m_DestinationName = name;
            if (auto* roleSwitch = dynamic_cast<const DM_FastRoleSwitchConfig*>(config))
                m_AltText = juce::String::fromUTF8(roleSwitch->alttext.c_str());
            break;
        default: break;
    }
}

void KChannelConfig::SetChannelIdentity(int destinationType, const juce::String& destinationName)
{
    // Choosing the same partyline again must not put a key set to latch back to auto.
    if (destinationType == m_DestinationType && destinationName == m_DestinationName)
        return;

    m_DestinationType = destinationType;
    m_DestinationName = destinationName;
    // Isolate, IFB, call button and alt text carry over from the previous destination.
    m_TalkEnabled = true;
    m_QuietMode = false;

    switch (destinationType)
    {
        case DT_Channel: m_TalkMode = TalkAuto; break;
        case DT_PublicAddress:
        case DT_Control:
        case DT_TTMGroup:
        case DT_MicKill:
        // A control output starts as push whatever its type; _CheckTalkModeValue or the conversion
        // to native adapts it later.
        case DT_SystemMute: m_TalkMode = TalkPush; break;
        case DT_SystemSilent: m_TalkMode = TalkToggle; break;
        case DT_FastRoleSwitch: m_TalkMode = TalkRoleChange; break;
        default: break;
    }
    _MarkModified();
}

void KChannelConfig::_CheckTalkModeValue()
{
    // Values 0 to 4 pass; -1 or 7, for example, becomes 2 (auto) before the destination has its
    // say.
    if (m_TalkMode < TalkPush || m_TalkMode > TalkRoleChange)
        m_TalkMode = TalkAuto;

    switch (m_DestinationType)
    {
        case DT_Control:
            // The result can be ignored: if the output is missing, the mode is unchanged and the
            // next test turns latch, auto and role change into push, while toggle stays.
            ControlOutputTalkMode(m_pDocument, m_DestinationName, m_TalkMode);
            if (m_TalkMode != TalkPush && m_TalkMode != TalkToggle)
                m_TalkMode = TalkPush;
            break;
        case DT_MicKill:
        case DT_SystemMute: m_TalkMode = TalkPush; break;
        case DT_SystemSilent: m_TalkMode = TalkToggle; break;
        default: break;
    }
}

void KChannelConfig::SetAltText(const juce::String& text)
{
    // Setting equal text must not mark the document modified.
    if (text == m_AltText)
        return;
    m_AltText = text;
    _MarkModified();
}

void KChannelConfig::_MarkModified()
{
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}
