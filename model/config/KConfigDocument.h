#pragma once

#include <juce_core/juce_core.h>

#include "foundation/BaseSystem.h"

template <class T>
class DataList;
class KControlOutput;
class KIOSettingsBack;
class DM_Channel;
class DM_ProgramSource;

/**
    The open configuration document as the configuration items see it (SystemFile implements it): the
    callbacks of BaseSystem (list hooks, the deletion question and the fan-outs) and the few services that
    items need of their document while they are edited or converted into the native model.

    Message thread only (or the one thread that loads a document).
*/
class KConfigDocument : public BaseSystem
{
public:
    //==============================================================================
    // Services for the items.

    /** Speaker-station option i (0 "Use Interface 1" ... 8). */
    virtual bool GetSpeakerStationOption(int option) const = 0;

    /** Every back I/O settings list of the document, each once, in the document's order. */
    virtual juce::Array<DataList<KIOSettingsBack>*> GetIOSettingsBackLists() const = 0;

    /** The document's control output of exactly that internal name, or null. */
    virtual juce::ReferenceCountedObjectPtr<KControlOutput>
    FindControlOutput(const juce::String& internalName) const = 0;

    /** The first channel of that native channel type and name in the native model being built, or null. */
    virtual DM_Channel* Find_DM_Channel(int channelType, const juce::String& internalName) = 0;

    /** The first program source of that name in the native model being built, or null. */
    virtual DM_ProgramSource* Find_DM_ProgramSource(const juce::String& internalName) = 0;

    /** Adds an asset of that data type with a free name; the name, or empty when nothing was added. */
    virtual juce::String AddNewAsset(int dataType) = 0;
};
