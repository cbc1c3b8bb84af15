/*
 * Sets Kind_CommandLine, by which the runner's task casts the step back.
 */
#include "hub/jobs/KCP_CommandLine.h"

KCP_CommandLine::KCP_CommandLine(const juce::String& name, const juce::String& commandLine)
    : KCP_StepBase(name, Kind_CommandLine), m_CommandLine(commandLine)
{
}
