#pragma once

#include <juce_core/juce_core.h>

class EDM_ExtendedRLNSystem;
struct DM_GPI;
struct DM_GPO;
struct DM_Interconnect_InChannel;
struct DM_Interconnect_GPIn;
struct DM_Interconnect_GPOut;

/**
    Inspects the native model of one configuration and reports what is inconsistent: records of a missing or
    unknown kind, empty texts a device needs, multicast addresses outside their kind's block and references
    that point nowhere. A general-purpose input or output, or an interconnect channel, whose function needs
    a target but has none is switched to none on the spot. Never refuses a model.

    Touches only the model it is given, on the thread of its caller.
*/
class SystemFileSanityCheck
{
public:
    /** One line per faulty record, joined with "\n"; empty when nothing was found. */
    static juce::String verify(EDM_ExtendedRLNSystem& model);

    static juce::String _VerifyGPI(juce::uint32 n, DM_GPI& gpi);
    static juce::String _VerifyGPO(juce::uint32 n, DM_GPO& gpo);
    static juce::String _VerifyInterconnectInChannel(juce::uint32 n, DM_Interconnect_InChannel& channel);
    static juce::String _VerifyInterconnectGPIn(juce::uint32 n, DM_Interconnect_GPIn& gpIn);
    static juce::String _VerifyInterconnectGPOut(juce::uint32 n, DM_Interconnect_GPOut& gpOut);

    SystemFileSanityCheck() = delete;
};
