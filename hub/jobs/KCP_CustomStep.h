#pragma once

#include "hub/jobs/KCP_StepBase.h"

/** A step whose work is code: Run answers true on success. Runs on the runner's thread. */
class KCP_CustomStep : public KCP_StepBase
{
public:
    explicit KCP_CustomStep(const juce::String& name) : KCP_StepBase(name, Kind_Custom) {}

    virtual bool Run() = 0;
};
