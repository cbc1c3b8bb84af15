/*
 * Keeps a program input's typed values and guards the change of its source type. The constructor
 * registers the values by id, and the channel accessors and the comparison fetch them again by
 * that id. The source type decides which values count when two inputs are compared. Leaving the
 * own-device type first searches the back I/O settings for analog inputs that refer to this source
 * by name, since those references have to be cleared along with the change.
 */
#include "model/config/KProgramSource.h"

#include "foundation/ItemIdentity.h"
#include "foundation/KV_Int.h"
#include "foundation/KV_SDP.h"
#include "model/config/DataList.h"
#include "model/config/KHash.h"
#include "model/config/KIOSettingsBack.h"
#include "foundation/QuestionAsker.h"

namespace
{
const int useAnalogInputsOption = 2;
}

KProgramSource::KProgramSource(KConfigDocument* document, const juce::String& internalName)
    : KDataListBaseItem(document, DT_ProgramInput, internalName)
{
    // GetChannel and SetChannel cast the value with this id to KV_Int without a check, so the id
    // must keep this class.
    AddValue(new KV_Int(ValueChannel, 0, 0, 251));
    AddValue(new KV_SDP(ValueSDP));
    AddValue(new KV_String(ValueSAPStream));
    AddValue(new KV_String(ValueRavennaStream));

    // Without a document the source starts as AES67.
    m_SourceType =
        (document != nullptr && document->GetSpeakerStationOption(useAnalogInputsOption)) ? TypeKorvane : TypeAES67;
}

int KProgramSource::GetChannel() const
{
    return static_cast<KV_Int*>(GetValue(ValueChannel))->m_iValue;
}

void KProgramSource::SetChannel(int channel)
{
    auto* value = static_cast<KV_Int*>(GetValue(ValueChannel));
    // Setting the same channel again returns early, so it does not report a modification.
    if (value->m_iValue == channel)
        return;
    value->m_iValue = channel;
    OnValueCollectionModified(value);
}

void KProgramSource::SetProgramSourceType(KConfigDocument* document, int sourceType)
{
    // The type changes at once unless the source is leaving TypeKorvane: going from 1 to 2 passes
    // the second test, while going from 4 to 2 needs the search below. With a null document that
    // search is impossible and the type stays as it is.
    if (sourceType == TypeKorvane || m_SourceType != TypeKorvane)
    {
        m_SourceType = sourceType;
    }
    else if (document != nullptr)
    {
        // The counted pointer keeps each input alive while the question is open.
        struct Use
        {
            KAnalogInput::Ptr input;
            juce::String text;
        };
        juce::Array<Use> uses;

        for (auto* list : document->GetIOSettingsBackLists())
        {
            if (list == nullptr)
                continue;
            // Inputs refer to the source by internal name. The text counts from one, so index 0
            // reads "Analog In 1".
            for (auto* setting : *list)
                for (auto* input : setting->m_AnalogInputs)
                    if (input->m_ProgramSource == m_InternalName)
                        uses.add({ input, "I/O Settings " + ItemIdentity::GetDisplayName(setting->GetInternalName())
                                              + ", Analog In " + juce::String(input->m_Index + 1) });
        }

        if (uses.isEmpty())
        {
            m_SourceType = sourceType;
        }
        else
        {
            auto text = juce::translate("The KORVANE Program Input %PGM% is used. Other input types are not compatible "
                                        "with the Analog In, as a result the Program Input will be unallocated.")
                            .replace("%PGM%", m_InternalName)
                        + "\n";
            for (auto& use : uses)
                text << " - " << use.text << "\n";
            text << juce::translate("Do you confirm the Program Input type change?");

            const int answer =
                QuestionAsker::OkCancel(QuestionAsker::IconQuestion, juce::translate("Program Input type change"), text,
                                        "Yes, confirm", "No, cancel", 1);
            if (answer != 1)
            {
                for (auto& use : uses)
                {
                    if (use.input->m_ProgramSource.isNotEmpty())
                    {
                        use.input->m_ProgramSource.clear();
                        // The flag is set on the input's own document, and only for an input whose
                        // reference was really cleared.
                        if (use.input->m_pDocument != nullptr)
                            use.input->m_pDocument->SetModifiedFlag(true);
                    }
                }
                m_SourceType = sourceType;
            }
        }
    }

    _MarkModified();
}

juce::uint32 KProgramSource::GetHash()
{
    return KHash().AddText(m_InternalName).AddRaw(KHash::ValueCollection(*this)).AddText(m_MulticastAddress).Get();
}

bool KProgramSource::CompareDLBICustomContent(KDataListBaseItem* other)
{
    auto* source = dynamic_cast<KProgramSource*>(other);
    if (source == nullptr || source->m_SourceType != m_SourceType)
        return false;

    // A value missing on either side counts as a difference, even when both sides lack it.
    const auto valuesEqual = [this, source](int id) {
        auto* mine = GetValue(id);
        auto* theirs = source->GetValue(id);
        return mine != nullptr && theirs != nullptr && mine->Compare(theirs);
    };

    // Only the values that the current type uses are compared: two SAP sources with the same
    // channel and stream are equal even if their SDP values differ.
    switch (m_SourceType)
    {
        case TypeAES67: return valuesEqual(ValueChannel) && valuesEqual(ValueSDP);
        case TypeSAP: return valuesEqual(ValueChannel) && valuesEqual(ValueSAPStream);
        case TypeRavenna: return valuesEqual(ValueChannel) && valuesEqual(ValueRavennaStream);
        case TypeKorvane: return source->m_MulticastAddress == m_MulticastAddress;
        default: return true;
    }
}
