#pragma once

#include <juce_core/juce_core.h>

class KChildProcess;

/** One step of a job runner's list: a name for the log, its kind and whether its process was started. Steps
    are owned by the runner and run on its thread. */
class KCP_StepBase
{
public:
    enum Kind
    {
        Kind_CommandLine = 0,
        Kind_FileCopy = 1,
        Kind_Custom = 2,
        Kind_Batch = 3
    };

    KCP_StepBase(const juce::String& name, int kind) : m_Name(name), m_iKind(kind) {}
    virtual ~KCP_StepBase() = default;

    const juce::String& GetName() const noexcept { return m_Name; }
    int GetKind() const noexcept { return m_iKind; }

    bool m_bStarted = false;
    KChildProcess* m_pOwner = nullptr;

private:
    const juce::String m_Name;
    const int m_iKind;

    JUCE_DECLARE_NON_COPYABLE(KCP_StepBase)
};
