/*
 * Only stores the paths; the source has to exist when the step runs.
 */
#include "hub/jobs/KCP_FileCopy.h"

KCP_FileCopy::KCP_FileCopy(const juce::String& name, const juce::File& source, const juce::File& destination)
    : KCP_StepBase(name, Kind_FileCopy), m_Source(source), m_Destination(destination)
{
}
