#pragma once

#include "hub/jobs/KCP_StepBase.h"
#include "platform/CapturedProcess.h"

/** Runs a command line (no shell reads it); its output is captured and drained, not shown. */
class KCP_CommandLine : public KCP_StepBase
{
public:
    KCP_CommandLine(const juce::String& name, const juce::String& commandLine);

    const juce::String& GetCommandLine() const noexcept { return m_CommandLine; }

    platform::CapturedProcess m_Process;

private:
    const juce::String m_CommandLine;
};
