/*
 * Checks the type of a program source: which one it starts with, what a change of type does to
 * analog inputs that use the source, and how the type steers comparison. Inputs refer to a source
 * by name only, so a change away from the own-device type has to search the document's settings
 * and ask before it frees them. ScriptedAsker gives the answer and records the boxes shown; the
 * tests then read the type, the input names and the modified count.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "foundation/KV_Int.h"

using configtest::RecordingDocument;
using configtest::ScriptedAsker;

namespace
{
/** An own-device source that feeds analog input 1 of one setting and analog input 2 of another. */
struct UsedSource : public ::testing::Test
{
    void SetUp() override
    {
        // The option has to be set before the source is constructed, because the constructor reads
        // it to choose the initial type.
        document.options[2] = true; // "Use Analog Inputs": new sources are own-device ones
        source = new KProgramSource(&document, "Program|1");
        document.programSources.Add(source.get());

        auto first = new KIOSettingsBack(&document, DeviceType_SpeakerStation, "SPST B IO Setting");
        auto second = new KIOSettingsBack(&document, DeviceType_SpeakerStation, "Rear|2");
        first->m_AnalogInputs[0]->m_ProgramSource = "Program|1";
        second->m_AnalogInputs[1]->m_ProgramSource = "Program|1";
        document.backSpst.Add(first);
        document.backSpst.Add(second);
        // Building the fixture may mark the document as well, so the tests compare with this count
        // instead of 0.
        modifiedBefore = document.modifiedCount;
    }

    // Flattens the inputs in the order of the settings, two for each one. The used inputs, first
    // of the first setting and second of the second, are therefore entries 0 and 3.
    juce::StringArray inputSources() const
    {
        juce::StringArray sources;
        for (auto* setting : document.backSpst)
            for (auto* input : setting->m_AnalogInputs)
                sources.add(input->m_ProgramSource);
        return sources;
    }

    RecordingDocument document;
    KProgramSource::Ptr source;
    int modifiedBefore = 0;
};
} // namespace

TEST_F(UsedSource, TypeChangeCancelledKeepsEverything)
{
    // The question arises only when leaving the own-device type, so the rest of the test would
    // prove nothing from another start type.
    ASSERT_EQ(source->GetProgramSourceType(), (int) KProgramSource::TypeKorvane);
    ScriptedAsker asker;
    asker.answer = 1; // "No, cancel"

    source->SetProgramSourceType(&document, KProgramSource::TypeSAP);

    EXPECT_EQ(source->GetProgramSourceType(), (int) KProgramSource::TypeKorvane);
    EXPECT_EQ(inputSources(), juce::StringArray({ "Program|1", "", "", "Program|1" }));
    ASSERT_EQ(asker.boxes.size(), 1u);
    const auto& box = asker.boxes[0];
    EXPECT_EQ(box.icon, (int) QuestionAsker::IconQuestion);
    EXPECT_EQ(box.title, "Program Input type change");
    EXPECT_EQ(box.first, "Yes, confirm");
    EXPECT_EQ(box.second, "No, cancel");
    // One box lists all uses, one line each. Setting names are shown with the bar as a space,
    // "Rear|2" as "Rear 2", while the source's own name keeps it. Inputs are numbered from 1, so
    // index 1 reads "Analog In 2".
    EXPECT_EQ(box.text, "The KORVANE Program Input Program|1 is used. Other input types are not compatible with the "
                        "Analog In, as a result the Program Input will be unallocated.\n"
                        " - I/O Settings SPST B IO Setting, Analog In 1\n"
                        " - I/O Settings Rear 2, Analog In 2\n"
                        "Do you confirm the Program Input type change?");
    EXPECT_EQ(document.modifiedCount, modifiedBefore + 1); // marked even though nothing changed
}

TEST_F(UsedSource, TypeChangeConfirmedFreesTheInputs)
{
    ScriptedAsker asker;
    asker.answer = 0; // "Yes, confirm"

    source->SetProgramSourceType(&document, KProgramSource::TypeSAP);

    EXPECT_EQ(source->GetProgramSourceType(), (int) KProgramSource::TypeSAP);
    EXPECT_EQ(inputSources(), juce::StringArray({ "", "", "", "" }));
    EXPECT_EQ(document.modifiedCount, modifiedBefore + 3); // each freed input, then the item
}

TEST_F(UsedSource, NoQuestionWithoutDocumentOrForOtherChanges)
{
    ScriptedAsker asker;
    // Without a document the uses cannot be searched, and an own-device source then refuses the
    // change instead of leaving inputs with a source they cannot take.
    source->SetProgramSourceType(nullptr, KProgramSource::TypeAES67); // cannot look: nothing changes
    EXPECT_EQ(source->GetProgramSourceType(), (int) KProgramSource::TypeKorvane);

    // Off the own-device type the inputs do not matter.
    source->m_SourceType = KProgramSource::TypeAES67;
    source->SetProgramSourceType(&document, KProgramSource::TypeSAP);
    EXPECT_EQ(source->GetProgramSourceType(), (int) KProgramSource::TypeSAP);
    EXPECT_TRUE(asker.boxes.empty());

    // An own-device source that nothing uses changes at once.
    KProgramSource unused(&document, "Program|2");
    // The option is still on, so this source starts as an own-device one too; no input names
    // "Program|2", hence no question.
    unused.SetProgramSourceType(&document, KProgramSource::TypeAES67);
    EXPECT_EQ(unused.GetProgramSourceType(), (int) KProgramSource::TypeAES67);
    EXPECT_TRUE(asker.boxes.empty());
}

TEST(ProgramSource, InitialTypeFollowsTheAnalogInputsOption)
{
    RecordingDocument document;
    EXPECT_EQ(KProgramSource(&document, "P").GetProgramSourceType(), (int) KProgramSource::TypeAES67);
    EXPECT_EQ(KProgramSource(nullptr, "P").GetProgramSourceType(), (int) KProgramSource::TypeAES67);
    document.options[2] = true;
    EXPECT_EQ(KProgramSource(&document, "P").GetProgramSourceType(), (int) KProgramSource::TypeKorvane);
}

TEST(ProgramSource, ComparisonByTypeAndHashOverAllValues)
{
    // Without a document both sources start as AES67, which decides the fields the first
    // comparison looks at.
    KProgramSource a(nullptr, "P"), b(nullptr, "P");
    a.Set(KProgramSource::ValueSDP, "v=0");
    b.Set(KProgramSource::ValueSDP, "v=0");
    b.Set(KProgramSource::ValueSAPStream, "other");
    EXPECT_TRUE(a.Compare(&b));          // AES67 compares channel and SDP only
    EXPECT_NE(a.GetHash(), b.GetHash()); // but every value is hashed

    a.m_SourceType = b.m_SourceType = KProgramSource::TypeKorvane;
    a.m_MulticastAddress = b.m_MulticastAddress = "239.0.1.2";
    // For the own-device type a differing channel no longer matters, whereas under AES67 it would
    // make the two sources unequal.
    b.SetChannel(7);
    EXPECT_TRUE(a.Compare(&b));
    b.m_SourceType = KProgramSource::TypeSAP;
    EXPECT_FALSE(a.Compare(&b));

    // GetValue returns the general value type; the cast holds only because the channel is stored
    // as a KV_Int. Writing m_iValue directly lets the test step over the upper limit: 250 is still
    // valid, 251 is not.
    auto* channel = static_cast<KV_Int*>(a.GetValue(KProgramSource::ValueChannel));
    channel->m_iValue = 250;
    EXPECT_TRUE(channel->IsValid());
    channel->m_iValue = 251;
    EXPECT_FALSE(channel->IsValid());
}
