#pragma once

#include "tests/tool/header/ShellFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig.h"

#include <gtest/gtest.h>

namespace roleiotest
{
/** An I/O-settings selector for slot 1 with the entries and the visibility rule the page expects of it. */
class TestIOSelector : public SectionSelector
{
public:
    explicit TestIOSelector(SectionSelector::Listener* listener) : SectionSelector(listener)
    {
        SetTitle("DEVICE I/O SETTINGS");
        for (auto [entry, kind] : { std::pair { 8, 77 }, std::pair { 12, 77 }, std::pair { 7, 80 },
                                    std::pair { 11, 80 }, std::pair { 6, 78 }, std::pair { 9, 255 } })
            AddItem(new Item(entry, kind));
    }

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override
    {
        return PageRoleIOConfig_IsDeviceKindUsed(*GetSystemFile(), item->GetDeviceKind());
    }

private:
    struct Item : SectionSelector_Item
    {
        Item(int entry, int kind) : SectionSelector_Item(5100, entry) { m_DeviceKind = kind; }
    };
};

/** The page with the test selector in slot 1, laid out as in a main window 1400 pixels wide, over a document
    the test shapes; the shell's services run in the working mode the test asks for. */
class RoleIOTest : public shelltest::ShellTest
{
protected:
    explicit RoleIOTest(WorkingMode mode = WM_HardProduction) : shelltest::ShellTest(mode)
    {
        QuestionAsker::SetInstance(&m_Asker);
        LayOut(1400, 900);
        m_Page = std::make_unique<PageRoleIOConfig>(
            [](SectionSelector::Listener* listener) { return std::make_unique<TestIOSelector>(listener); });
        m_Page->setBounds(0, 0, 1400, 850);
    }

    ~RoleIOTest() override { m_Page.reset(); }

    /** A document using the families given, with the speaker-station options given on. */
    SystemFile::Ptr MakeDocument(bool beltpacks, bool wallmounts, bool speakerStations,
                                 std::initializer_list<int> options = {})
    {
        SystemFile::Ptr system = new SystemFile();
        system->SetUsingDevice(DeviceType_Beltpack, beltpacks);
        system->SetUsingDevice(DeviceType_Wallmount, wallmounts);
        system->SetUsingDevice(DeviceType_SpeakerStation, speakerStations);
        for (int option = 0; option < SystemFile::NumSpeakerStationOptions; ++option)
            system->SetSpeakerStationOption(option, false);
        for (int option : options)
            system->SetSpeakerStationOption(option, true);
        return system;
    }

    /** What the shell does when it shows the page with a document. */
    void Show(SystemFile::Ptr system)
    {
        m_Page->SetSystemFile(system);
        m_Page->SetActive(true);
        m_Page->OnSystemConfigDataChange();
        m_Page->OnPageActivated();
        m_Page->resized();
    }

    /** What the shell does on a change of the shown page's document. */
    void Rebuild()
    {
        m_Page->OnSystemConfigDataChange();
        m_Page->resized();
    }

    /** The entry ids a selector shows, top to bottom. */
    juce::Array<int> VisibleEntries(int selectorIndex) const
    {
        juce::Array<int> entries;
        if (auto* selector = m_Page->GetSelector(selectorIndex))
            for (auto* item : selector->GetItems())
                if (item->isVisible())
                    entries.add(item->GetEntryID());
        return entries;
    }

    /** The entry of the one selector that has a selection, -1 for none. */
    int SelectedEntry() const
    {
        int entry = -1;
        for (int i = 0; i < PageRoleIOConfig::SI_Count; ++i)
            if (auto* selector = m_Page->GetSelector(i))
                if (auto* item = selector->GetSelectedItem())
                {
                    EXPECT_EQ(entry, -1) << "two selectors hold a selection";
                    entry = item->GetEntryID();
                }
        return entry;
    }

    SectionSelector& Selector(int index) { return *m_Page->GetSelector(index); }

    /** Selects the entry of that id the way a press does. */
    void Choose(int selectorIndex, int entry)
    {
        auto& selector = Selector(selectorIndex);
        for (int i = 0; i < selector.GetItems().size(); ++i)
            if (selector.GetItems()[i]->GetEntryID() == entry)
                selector.SelectIndex(i, true, true);
    }

    shelltest::Asker m_Asker;
    std::unique_ptr<PageRoleIOConfig> m_Page;
};
} // namespace roleiotest
