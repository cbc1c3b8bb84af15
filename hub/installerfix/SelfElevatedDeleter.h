#pragma once

#include "hub/installerfix/ElevatedDeleter.h"

/** Starts the running program again with administrator rights in its deleting mode (ProgramFolderDeleter) and
    waits a limited time for it. Nothing is reported: refused rights or a failure leave the files for the next
    start. */
class SelfElevatedDeleter : public ElevatedDeleter
{
public:
    static constexpr int WaitMs = 60000;

    void DeleteNames(const juce::StringArray& names) override;
};
