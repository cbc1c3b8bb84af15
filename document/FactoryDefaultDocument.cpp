/*
 * Hands out the embedded default configuration and can build the same kind of document afresh
 * through SystemFile's own switches and add methods, so that its items come from the same code as
 * a user's.
 */
#include "document/FactoryDefaultDocument.h"

#include "DocumentResources.h"

const char* FactoryDefaultDocument::GetData()
{
    return DocumentResources::FactoryDefault_rlns;
}

size_t FactoryDefaultDocument::GetSize()
{
    return (size_t) DocumentResources::FactoryDefault_rlnsSize;
}

juce::String FactoryDefaultDocument::GetFileName()
{
    return juce::String(SystemFile::factoryDefaultName) + ".rlns";
}

SystemFile::Ptr FactoryDefaultDocument::Create()
{
    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = SystemFile::factoryDefaultName;

    // Switching a family on also adds its missing role and I/O settings. The wireless family is no
    // case of SetUsingDevice; its option below does that work.
    for (int deviceType : { (int) DeviceType_Beltpack, (int) DeviceType_SpeakerStation, (int) DeviceType_Wallmount })
        document->SetUsingDevice(deviceType, true);
    document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);

    // No talk-to-many group: a new one lists no partyline, which the sanity check reports.
    for (int dataType : { (int) DT_Channel, (int) DT_ProgramInput, (int) DT_PublicAddress, (int) DT_Control })
        document->AddNewAsset(dataType);

    return document;
}
