#pragma once

#include "hub/jobs/KCP_StepBase.h"
#include "platform/CapturedProcess.h"

/** Runs a batch file the step owns (a temporary file) with the system's command interpreter; its output goes to
    the runner's output channel. The file is deleted with the step, after everything the batch started has
    ended. */
class KCP_Batch : public KCP_StepBase
{
public:
    KCP_Batch(const juce::String& name, const juce::File& batchFile);
    ~KCP_Batch() override;

    const juce::File& GetBatchFile() const noexcept { return m_BatchFile; }

    platform::CapturedProcess m_Process;

private:
    const juce::File m_BatchFile;
};
