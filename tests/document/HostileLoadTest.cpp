// Documents made to be slow to load and save: names that need repair and long lists of references. The time
// bound only catches a hang; the cost per name is measured by bench/document.
#include <chrono>
#include <set>

#include "tests/document/DocumentTestSupport.h"
#include "tests/document/HostileDocuments.h"

using namespace documenttest;

namespace
{
/** Far above what any of these loads takes, even in an instrumented build; far below the hours of a hang. */
constexpr double hangBoundSeconds = 120.0;

class HostileLoadTest : public DocumentTest
{
protected:
    /** Loads the document from a file and answers the seconds it took. */
    double Load(SystemFile& document, Hostile kind, int count)
    {
        const auto text = MakeHostileDocument(kind, count);
        EXPECT_LE((juce::int64) text.size(), SystemFile::maxDocumentFileSize);
        const auto file = Folder().getChildFile("hostile.rlns");
        file.replaceWithData(text.data(), text.size());

        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(document.LoadFromJSONFile(file, false)) << document.GetLastLoadError();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

/** True when no two names are equal. */
bool Unique(const juce::StringArray& names)
{
    return std::set<juce::String>(names.begin(), names.end()).size() == (size_t) names.size();
}
} // namespace

TEST_F(HostileLoadTest, LoadsInTimeWithEveryNameRepairedAndEveryReferenceResolved)
{
    struct Case
    {
        Hostile kind;
        int count;
    };
    // 170,000 equal names is about what the file size limit lets through.
    const Case cases[] = { { Hostile::EqualDirtyNames, 170000 }, { Hostile::DistinctDirtyNames, 100000 },
                           { Hostile::TakenNumbers, 100000 },    { Hostile::DirtySources, 100000 },
                           { Hostile::LongGroup, 80000 },        { Hostile::KeyedRoles, 50000 },
                           { Hostile::ManyUsers, 50000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(HostileName(c.kind));
        SystemFile::Ptr document = new SystemFile();
        EXPECT_LT(Load(*document, c.kind, c.count), hangBoundSeconds);
        EXPECT_FALSE(document->IsModified());

        // What loads must save as well: the build resolves the same references again.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(document->SaveToJSONFile(Folder().getChildFile("Saved.rlns"), false));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), hangBoundSeconds);

        switch (c.kind)
        {
            case Hostile::EqualDirtyNames:
            {
                const auto names = NamesOf(document->m_Partylines);
                ASSERT_EQ(names.size(), c.count);
                EXPECT_EQ(names[0], "P");
                EXPECT_EQ(names[1], "P1");
                EXPECT_EQ(names[c.count - 1], "P" + juce::String(c.count - 1));
                EXPECT_TRUE(Unique(names));
                break;
            }
            case Hostile::DistinctDirtyNames:
            {
                const auto names = NamesOf(document->m_Partylines);
                ASSERT_EQ(names.size(), c.count);
                EXPECT_EQ(names[12345], "N12345");
                EXPECT_TRUE(Unique(names));
                break;
            }
            case Hostile::TakenNumbers:
            {
                const auto names = NamesOf(document->m_Partylines);
                ASSERT_EQ(names.size(), c.count);
                const int half = c.count / 2;
                EXPECT_EQ(names[half - 1], "P" + juce::String(half));
                EXPECT_EQ(names[half], "P");
                EXPECT_EQ(names[half + 1], "P" + juce::String(half + 1));
                EXPECT_TRUE(Unique(names));
                break;
            }
            case Hostile::DirtySources:
            {
                const auto names = NamesOf(document->m_ProgramSources);
                ASSERT_EQ(names.size(), c.count);
                EXPECT_EQ(names[2], "S2");
                EXPECT_TRUE(Unique(names));
                EXPECT_EQ(document->m_ProgramSources.GetItem(300)->GetChannel(), 300 % 251);
                break;
            }
            case Hostile::LongGroup:
                ASSERT_EQ(document->m_TTMGroups.GetCount(), 1);
                EXPECT_EQ(document->m_TTMGroups.GetItem(0)->m_Partylines.size(), c.count);
                EXPECT_EQ(document->m_TTMGroups.GetItem(0)->m_Partylines[c.count - 1],
                          "PL " + juce::String(c.count - 1));
                break;
            case Hostile::KeyedRoles:
            {
                auto* roles = document->GetRoleList(78);
                ASSERT_EQ(roles->GetCount(), c.count);
                auto keys = roles->GetItem(c.count - 1)->GetKeyset(DT_BeltpackMainKeySet);
                EXPECT_EQ(keys->GetKey(0)->m_DestinationName, "PL " + juce::String(c.count - 1));
                EXPECT_EQ(keys->GetKey(1)->m_DestinationName, "");
                break;
            }
            case Hostile::ManyUsers:
                ASSERT_EQ(document->m_KWLANConfig.m_Users.GetCount(), c.count);
                EXPECT_EQ(document->GetRoleList(255)->GetItem(0)->m_KWLANUsers.size(), c.count);
                EXPECT_EQ(document->GetIOSettingsFrontList(255)->GetItem(0)->m_KWLANUsers.size(), c.count);
                break;
        }
    }
}

TEST_F(HostileLoadTest, TheRepairOfALoadEqualsTheSingleItemRepair)
{
    // Short names from a small alphabet, so that cleaned names, numbered candidates and display names (bars
    // become blanks, tabs are trimmed) collide often. The reference repairs item by item with the document's
    // single-item repair, which asks the lists for every candidate.
    const juce::juce_wchar alphabet[] = { 'P', '1', '2', '0', '!', '|', ' ', '\t' };
    juce::Random random(29);
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::StringArray names;
        const int count = 1 + random.nextInt(12);
        for (int i = 0; i < count; ++i)
        {
            juce::String name;
            const int length = 1 + random.nextInt(4);
            for (int k = 0; k < length; ++k)
                name << juce::String::charToString(alphabet[random.nextInt((int) std::size(alphabet))]);
            names.add(name);
        }

        SystemFile::Ptr reference = new SystemFile();
        for (auto& name : names)
            reference->m_Partylines.Add(new KPartyline(reference.get(), name));
        juce::Array<KDataListBaseItem*> items;
        for (auto* item : reference->m_Partylines)
            items.add(item);
        for (auto* item : items)
            reference->_FixChannelNamesWithInvalidCharacters_Loop(DT_Channel, item);

        juce::String json("{\"chs\":[");
        for (int i = 0; i < names.size(); ++i)
            json << (i > 0 ? "," : "") << "{\"name\":\"" << names[i].replace("\t", "\\t") << "\",\"type\":\"PL\"}";
        json << "]}";
        const auto file = Folder().getChildFile("names.rlns");
        file.replaceWithText(json);
        SystemFile::Ptr loaded = new SystemFile();
        ASSERT_TRUE(loaded->LoadFromJSONFile(file, false));

        ASSERT_EQ(NamesOf(loaded->m_Partylines), NamesOf(reference->m_Partylines))
            << "names: " << names.joinIntoString("/").replace("\t", "\\t");
    }
}
