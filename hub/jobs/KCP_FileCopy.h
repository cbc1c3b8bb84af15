/*
 * Carries just the two paths of a copy; the runner's task does the copying when it meets
 * Kind_FileCopy, and a missing source fails the step.
 */
#pragma once

#include "hub/jobs/KCP_StepBase.h"

/** Copies a file over its destination. */
class KCP_FileCopy : public KCP_StepBase
{
public:
    KCP_FileCopy(const juce::String& name, const juce::File& source, const juce::File& destination);

    const juce::File& GetSource() const noexcept { return m_Source; }
    const juce::File& GetDestination() const noexcept { return m_Destination; }

private:
    const juce::File m_Source;
    const juce::File m_Destination;
};
