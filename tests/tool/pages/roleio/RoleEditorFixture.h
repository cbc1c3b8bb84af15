#pragma once

#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role.h"

namespace roleiotest
{
/** A role editor of its own over a document with every device family, the wireless app and three program
    sources; the test reloads it where the page would after a document change. */
class RoleEditorTest : public RoleIOTest
{
protected:
    using Settings = PageRoleIOConfig_PanelEditor_Role_Settings;

    RoleEditorTest() { m_Editor.setBounds(0, 0, 1000, 700); }

    /** A document using all families, with the speaker-station options given on (the wireless app always). */
    SystemFile::Ptr MakeRoleDocument(std::initializer_list<int> options = {})
    {
        auto system = MakeDocument(true, true, true, { SystemFile::UseWirelessApp });
        for (int option : options)
            system->SetSpeakerStationOption(option, true);
        if (system->GetRoleList(DeviceType_KWLAN)->GetCount() == 0)
            system->AddNewRole(DeviceType_KWLAN);
        for (auto* name : { "Program|1", "Program|2", "Program|3" })
            system->m_ProgramSources.Add(new KProgramSource(system.get(), name));
        return system;
    }

    static KRole::Ptr FirstRole(SystemFile& system, int deviceType)
    {
        auto* list = system.GetRoleList(deviceType);
        return list != nullptr && list->GetCount() > 0 ? list->GetItem(0) : nullptr;
    }

    /** Shows the role of that kind in the editor, with the document unmodified. */
    KRole::Ptr Open(SystemFile::Ptr system, int deviceType)
    {
        m_System = system;
        auto role = FirstRole(*system, deviceType);
        m_Editor.SetSystemFile(system);
        m_Editor.Set(role.get());
        m_Editor.resized();
        system->ClearModifiedFlag();
        return role;
    }

    /** What the editor frame does after a document change. */
    void Reload()
    {
        m_Editor.UpdateFromDocument();
        m_Editor.resized();
    }

    Settings& Grid() { return m_Editor.GetSettings(); }

    /** The captions of the cells laid out in one column of the settings grid, top to bottom. */
    juce::StringArray Column(int column)
    {
        juce::StringArray captions;
        for (int row = 0; row < Grid().GetRowCount(); ++row)
            if (auto* cell = Grid().GetCellAt(row, column))
                captions.add(CaptionOf(*cell));
        return captions;
    }

    static juce::String CaptionOf(KGridCell& cell)
    {
        if (auto* c = dynamic_cast<KDropdownListGridCell*>(&cell))
            return c->dropdownList.captionLabel.text;
        if (auto* c = dynamic_cast<KPinEditorGridCell*>(&cell))
            return c->pinEditor.captionLabel.text;
        if (auto* c = dynamic_cast<KOnOffButtonGridCell*>(&cell))
            return c->GetButton().GetCaption().text;
        if (auto* c = dynamic_cast<RadioButtonsGridCell*>(&cell))
            return c->GetRadioButtons().GetCaption().text;
        if (auto* c = dynamic_cast<KSliderGridCell*>(&cell))
            return c->slider.captionLabel.text;
        if (auto* c = dynamic_cast<FlatListGridCell*>(&cell))
            return c->m_List.GetCaption().text;
        return "<unknown>";
    }

    /** A choice in a drop-down cell as the menu reports it. */
    void Choose(KDropdownListGridCell& cell, int id)
    {
        cell.dropdownList.SetID(id);
        Grid().OnChange(&cell);
    }

    static void Click(KOnOffButtonGridCell& cell) { cell.buttonClicked(&cell.GetButton()); }

    static void Click(RadioButtonsGridCell& cell, int option)
    {
        for (auto* button : cell.GetRadioButtons().GetOptions())
            if (button->GetId() == option)
                button->clicked();
    }

    SystemFile::Ptr m_System;
    PageRoleIOConfig_PanelEditor_Role m_Editor;
};
} // namespace roleiotest
