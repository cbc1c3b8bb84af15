#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "foundation/KCommon.h"
#include "hub/settings/DovrelSettings.h"
#include "hub/support/SupportWindow.h"
#include "hub/window/MyLayoutManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "widgets/look/KLookAndFeel.h"

namespace supporttest
{
/** The support window on a home folder and a temporary folder of the test's own, with the hub's look-and-feel
    and a settings file; the mail program is looked for only in the test's own program folder. */
class SupportFormTest : public testsupport::MessageLoopTest
{
public:
    SupportFormTest()
    {
        // The process's own values come back at the end: the next test makes its folders where they point.
        for (auto* name : { "TMPDIR", "PATH" })
            if (const char* value = std::getenv(name))
                m_SavedEnvironment.set(name, value);
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home.Path() / ".config").c_str(), 1);
        m_Temp.createDirectory();
        ::setenv("TMPDIR", m_Temp.getFullPathName().toRawUTF8(), 1);
        m_Programs.createDirectory();
        ::setenv("PATH", m_Programs.getFullPathName().toRawUTF8(), 1);
        juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
        m_Common = std::make_unique<KCommon>(juce::File(juce::String((m_Home.Path() / "Dovrel").string())), "Dovrel",
                                             "2.03.0004");
        m_Settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    }

    ~SupportFormTest() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        m_Loop.RunFor(50);
        m_Window.reset();
        m_Common.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        for (auto* name : { "TMPDIR", "PATH" })
        {
            if (m_SavedEnvironment.containsKey(name))
                ::setenv(name, m_SavedEnvironment[name].toRawUTF8(), 1);
            else
                ::unsetenv(name);
        }
    }

    SupportWindow& Window()
    {
        if (m_Window == nullptr)
            m_Window = std::make_unique<SupportWindow>(m_Settings);
        return *m_Window;
    }
    SupportComponent& Form() { return Window().GetSupportComponent(); }
    SupportTab1& Tab1() { return Form().GetTab1(); }
    SupportTab2& Tab2() { return Form().GetTab2(); }
    SupportTab3& Tab3() { return Form().GetTab3(); }

    /** Types into a field as the user does: the editor reports the change (which it would post). */
    static void Type(SCTextEditor& cell, const juce::String& text)
    {
        cell.GetEditor().setText(text, false);
        cell.textEditorTextChanged(cell.GetEditor());
    }

    /** Chooses a list entry by text as the user does in its menu (a text no entry has: nothing), and lets the
        page hear of it. */
    static void Choose(EditionCallback& page, KDropdownListGridCell& cell, const juce::String& text)
    {
        cell.dropdownList.SetDisplayText(text);
        page.OnChange(&cell);
    }

    void FillCustomer()
    {
        Type(Tab1().GetNameCell(), "Ann Lee");
        Type(Tab1().GetCompanyCell(), "Stage & Co");
        Choose(Tab1(), Tab1().GetCountryCell(), "France");
        Choose(Tab1(), Tab1().GetCityCell(), "Paris");
        Type(Tab1().GetEmailCell(), "ann@stage.example");
        Type(Tab1().GetPhoneCell(), "+33 1 23");
    }

    void FillIssue(const juce::String& reason = "Error report")
    {
        Choose(Tab2(), Tab2().GetAboutCell(), "Software");
        Type(Tab2().GetProductCell(), "Tarvik 2.05");
        Choose(Tab2(), Tab2().GetReasonCell(), reason);
        Choose(Tab2(), Tab2().GetContextCell(), "Broadcast");
        Type(Tab2().GetContextDetailsCell(), "Studio 4\nsecond floor");
        Type(Tab2().GetDescriptionCell(), "Beltpacks drop out");
        Type(Tab2().GetReproduceCell(), "Power on\nwait 5 min");
    }

    testsupport::TempFolder m_Home { "hub-support" };
    const juce::File m_Temp { juce::String((m_Home.Path() / "tmp").string()) };
    const juce::File m_Programs { juce::String((m_Home.Path() / "bin").string()) };
    KLookAndFeel m_LookAndFeel { &m_Layout }; // first: the layout reads its typefaces
    MyLayoutManager m_Layout;
    std::unique_ptr<KCommon> m_Common;
    DovrelSettings m_Settings;
    std::unique_ptr<SupportWindow> m_Window;
    juce::StringPairArray m_SavedEnvironment;
};
} // namespace supporttest
