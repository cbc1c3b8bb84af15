#pragma once

#include <juce_core/juce_core.h>

/** Deletes files of the program folder with administrator rights. It is handed names only; the side that runs
    with those rights finds the folder itself and checks every name against its own table. */
class ElevatedDeleter
{
public:
    virtual ~ElevatedDeleter() = default;
    virtual void DeleteNames(const juce::StringArray& names) = 0;
};
