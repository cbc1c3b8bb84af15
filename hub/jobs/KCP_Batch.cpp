#include "hub/jobs/KCP_Batch.h"

KCP_Batch::KCP_Batch(const juce::String& name, const juce::File& batchFile)
    : KCP_StepBase(name, Kind_Batch), m_BatchFile(batchFile)
{
}

KCP_Batch::~KCP_Batch()
{
    // A child still reading the file would keep it open (Windows) or run on without it.
    m_Process.Kill();
    m_BatchFile.deleteFile();
}
