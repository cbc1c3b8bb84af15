// The advanced network settings popup over a popup manager, with a stand-in for its device page: the evaluation
// of APPLY, the PTP page, the confirmation, APPLY's save and its failures, and what survives a box stacked above.
#include "document/SystemFileMessages.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tests/tool/pages/advnet/StandInDevicesPage.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PagePTP.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

#include <gtest/gtest.h>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

using Popup = PopupAdvancedNetworkSettings;
using PagePTP = PopupAdvancedNetworkSettings_PagePTP;
using advnettest::StandInDevicesPage;

/** The popup with its evaluation on a clock the test turns, host interfaces the test gives, and a record of
    the synchronisation starts. */
class TestPopup : public Popup
{
public:
    TestPopup()
    {
        SetPageFactory([](Popup& popup, int index) -> std::unique_ptr<PopupAdvancedNetworkSettings_BasePage> {
            if (index == Page_Devices)
                return std::make_unique<StandInDevicesPage>(popup);
            if (index == Page_PTP)
                return std::make_unique<PagePTP>(popup);
            return std::make_unique<StandInDevicesPage>(popup); // another valid, unchanged page
        });
    }

    /** Advances the clock; the evaluation runs when its time has come. */
    void Advance(int milliseconds)
    {
        m_Now += milliseconds;
        if (m_DueAt >= 0 && m_Now >= m_DueAt)
        {
            m_DueAt = -1;
            timerCallback();
        }
    }
    void Evaluate() { Advance(EvaluationDelayMs); }

    void timerCallback() override
    {
        ++m_Evaluations;
        Popup::timerCallback();
    }

    int OnFooterButton(int index) override
    {
        const int result = Popup::OnFooterButton(index);
        ++m_FooterPresses; // counted once the press, with any question it asked, is over
        return result;
    }

    StandInDevicesPage* Devices() const { return dynamic_cast<StandInDevicesPage*>(GetPages()[0]); }
    PagePTP* PTP() const { return GetPages().size() > 2 ? dynamic_cast<PagePTP*>(GetPages()[2]) : nullptr; }

    std::optional<CNM::NetworkInterfaceList> m_Hosts;
    bool m_RealSynchronisation = false;
    int m_SyncStarts = 0;
    int m_Evaluations = 0;
    int m_FooterPresses = 0;
    int m_Now = 0;
    int m_DueAt = -1;

protected:
    void _StartEvaluationTimer() override { m_DueAt = m_Now + EvaluationDelayMs; }
    std::optional<CNM::NetworkInterfaceList> _GetHostInterfaces() override { return m_Hosts; }
    juce::String _StartSynchronisation() override
    {
        ++m_SyncStarts;
        return m_RealSynchronisation ? Popup::_StartSynchronisation() : juce::String();
    }
};

/** Hands every document change to the popup, as the main component does. */
struct Shell : MessageHandler
{
    explicit Shell(Popup& popup)
        : MessageHandler({ SystemFileMessage_OnLoadOrNewFile::TypeId, SystemFileMessage_OnChange::TypeId }),
          popup(popup)
    {
    }
    void OnMessage(MessageBaseClass* message) override
    {
        ++notices;
        if (auto* change = dynamic_cast<SystemFileMessage_OnChange*>(message))
            popup.OnSystemDataChange(change->m_pSystemFile);
        else if (auto* load = dynamic_cast<SystemFileMessage_OnLoadOrNewFile*>(message))
            popup.OnSystemDataChange(load->m_pSystemFile);
    }
    Popup& popup;
    int notices = 0;
};

class AdvancedNetworkSettingsTest : public shelltest::ShellTest
{
protected:
    AdvancedNetworkSettingsTest()
    {
        m_Main.setSize(1000, 800);
        m_Manager = std::make_unique<PopupManager>(&m_Main);
        m_Document = new SystemFile();
        m_Document->m_SystemName = "Stage";
        m_Document->m_PTPDomain = 5;
        m_Popup = std::make_unique<TestPopup>();
        m_Shell = std::make_unique<Shell>(*m_Popup);
        m_Popup->OnSystemDataChange(m_Document);
        // A new document is modified (its default device family), and its throttled change notice would reset
        // the pages in the middle of a test: it is let through first.
        if (m_Document->IsModified())
            WaitForDocumentNotice(0);
    }

    ~AdvancedNetworkSettingsTest() override
    {
        m_Shell.reset();
        m_Manager.reset();
        m_Popup.reset();
        m_Document = nullptr;
    }

    PopupManager::View& View() { return m_Manager->GetView(); }

    /** Runs the loop until the shell has handed the popup a document notice after the given count of them. */
    void WaitForDocumentNotice(int seenBefore)
    {
        ASSERT_TRUE(m_Loop.RunUntil([this, seenBefore] { return m_Shell->notices > seenBefore; }, 10000));
    }
    bool Shown() { return View().GetStackSize() > 0 && View().GetStackEntry(0) == m_Popup.get(); }
    bool ApplyEnabled() { return m_Popup->IsFooterButtonEnabled(1); }

    void Show()
    {
        PopupManager::ShowPopup(m_Popup.get());
        Drain();
        m_Popup->Evaluate();
    }

    /** Runs the loop until everything posted so far has been handled. */
    void Drain()
    {
        auto reached = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([reached] { *reached = true; });
        ASSERT_TRUE(m_Loop.RunUntil([reached] { return *reached; }, 10000));
    }

    /** Runs the loop until the popup is the top page again (a box above it closed). */
    void WaitForPopupOnTop()
    {
        ASSERT_TRUE(m_Loop.RunUntil([this] { return View().GetTopPage() == m_Popup.get(); }, 10000));
    }

    /** Types into the domain field as the keyboard does (the field's restriction applies). */
    void TypeDomain(const juce::String& text)
    {
        auto& editor = m_Popup->PTP()->GetDomain().m_Editor;
        editor.setText("9", false);
        editor.selectAll();
        editor.insertTextAtCaret(text);
        Drain(); // the field's change message is posted
    }

    /** Clicks a footer button of the view; a question that comes up is answered with the button index. */
    void Click(int footer, int answer = -1, std::function<void()> meanwhile = {})
    {
        if (answer >= 0)
            WhenBoxOnTop([this, answer, meanwhile](PopupInfo& box) {
                m_Question = box.GetBody().document.sourceText;
                m_QuestionButtons = box.GetButtonTexts();
                if (meanwhile)
                    meanwhile();
                View().GetFooterButton(answer)->triggerClick();
            });
        // A click is posted; the popup's press, with the question it may ask, runs within one message.
        const int presses = m_Popup->m_FooterPresses;
        View().GetFooterButton(footer)->triggerClick();
        ASSERT_TRUE(m_Loop.RunUntil([this, presses] { return m_Popup->m_FooterPresses > presses; }, 10000));
    }

    void WhenBoxOnTop(std::function<void(PopupInfo&)> action, int triesLeft = 2000)
    {
        juce::MessageManager::callAsync([this, action = std::move(action), triesLeft]() mutable {
            if (auto* box = dynamic_cast<PopupInfo*>(View().GetTopPage()))
                action(*box);
            else if (triesLeft > 0)
            {
                juce::Thread::sleep(5);
                WhenBoxOnTop(std::move(action), triesLeft - 1);
            }
        });
    }

    PopupInfo* TopBox() { return dynamic_cast<PopupInfo*>(View().GetTopPage()); }

    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Manager;
    SystemFile::Ptr m_Document;
    std::unique_ptr<TestPopup> m_Popup;
    std::unique_ptr<Shell> m_Shell;
    juce::String m_Question;
    juce::StringArray m_QuestionButtons;
};
} // namespace

TEST_F(AdvancedNetworkSettingsTest, ApplyIsEnabledOnlyForAnEditableValidChangedDocument)
{
    struct Case
    {
        bool document, takenOver, invalid, changed, enabled;
    };
    const Case cases[] = {
        { true, false, false, true, true }, { false, false, false, true, false }, { true, true, false, true, false },
        { true, false, true, true, false }, { true, false, false, false, false }, { true, false, true, false, false },
    };
    for (const auto& c : cases)
    {
        m_Manager->GetView().Pop();
        m_Shell.reset();
        m_Popup = nullptr;
        m_Popup = std::make_unique<TestPopup>();
        m_Shell = std::make_unique<Shell>(*m_Popup);
        m_Document->m_ControlledElsewhere = c.takenOver;
        if (c.document)
            m_Popup->OnSystemDataChange(m_Document);
        Show();
        m_Popup->Devices()->m_Valid = ! c.invalid;
        if (c.changed)
            m_Popup->Devices()->Edit("10.1.0.0");
        m_Popup->Evaluate();
        EXPECT_EQ(ApplyEnabled(), c.enabled) << c.document << c.takenOver << c.invalid << c.changed;
        // Pages of a taken-over document cannot be edited.
        EXPECT_EQ(m_Popup->Devices()->isEnabled(), c.document && ! c.takenOver);
    }
    m_Document->m_ControlledElsewhere = false;
}

TEST_F(AdvancedNetworkSettingsTest, ABurstOfEditsIsEvaluatedOnceAfterItsLastEdit)
{
    Show();
    const int before = m_Popup->m_Evaluations;
    EXPECT_FALSE(ApplyEnabled());
    m_Popup->Devices()->Edit("10.1.0.0");
    m_Popup->Advance(30);
    TypeDomain("7");
    m_Popup->Advance(30);
    m_Popup->Devices()->Edit("10.2.0.0");
    m_Popup->Advance(49);
    EXPECT_EQ(m_Popup->m_Evaluations, before);
    EXPECT_FALSE(ApplyEnabled());
    m_Popup->Advance(1);
    EXPECT_EQ(m_Popup->m_Evaluations, before + 1);
    EXPECT_TRUE(ApplyEnabled());
    m_Popup->Advance(500);
    EXPECT_EQ(m_Popup->m_Evaluations, before + 1);
}

TEST_F(AdvancedNetworkSettingsTest, PTPDomainFieldValidity)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        bool valid;
    };
    const Case cases[] = {
        { "", "", true },        { "0", "0", true },      { "127", "127", true }, { "128", "128", false },
        { "999", "999", false }, { "1234", "123", true }, { "a1b", "1", true },
    };
    Show();
    auto& buttons = m_Popup->GetButtonBar();
    for (const auto& c : cases)
    {
        // From the PTP page, with its edit, to the first page when allowed.
        buttons.SetSelectedID(3);
        m_Popup->changeListenerCallback(&buttons);
        ASSERT_EQ(m_Popup->GetCurrentPageIndex(), 2);
        TypeDomain(c.typed);
        auto& domain = m_Popup->PTP()->GetDomain();
        EXPECT_EQ(domain.m_Editor.getText(), c.shown) << c.typed;
        EXPECT_EQ(m_Popup->PTP()->GetTempIntValue(PagePTP::PTPDomainValue), juce::String(c.shown).getIntValue());
        m_Popup->Evaluate();
        EXPECT_EQ(ApplyEnabled(), c.valid) << c.typed;

        // The outline in the error colour, one pixel outside the editor.
        const auto picture = widgetstest::Render(domain);
        const auto edge = domain.m_Editor.getBounds().expanded(1);
        const auto error = domain.findColour(CPID_Error).getARGB();
        EXPECT_EQ(widgetstest::PixelAt(picture, edge.getX(), edge.getCentreY()) == error, ! c.valid) << c.typed;

        buttons.SetSelectedID(1);
        m_Popup->changeListenerCallback(&buttons);
        EXPECT_EQ(m_Popup->GetCurrentPageIndex(), c.valid ? 0 : 2) << c.typed;
        EXPECT_EQ(buttons.GetSelectedID(), c.valid ? 1 : 3) << c.typed;
        EXPECT_EQ(m_Popup->PTP()->isVisible(), ! c.valid);
        TypeDomain("1");
    }
}

TEST_F(AdvancedNetworkSettingsTest, TheSwitchTogglesOnlyOnItsTick)
{
    Show();
    auto& receiver = m_Popup->PTP()->GetReceiver();
    ASSERT_EQ(receiver.getHeight(), 35);
    struct Case
    {
        int x;
        bool toggles;
    };
    const Case cases[] = { { 9, false }, { 10, true }, { 25, true }, { 41, true }, { 42, false }, { 150, false } };
    for (const auto& c : cases)
    {
        const bool before = receiver.m_bTicked;
        receiver.mouseDown(widgetstest::MouseAt(receiver, { (float) c.x, 17.0f }));
        EXPECT_EQ(receiver.m_bTicked != before, c.toggles) << c.x;
        EXPECT_EQ(m_Popup->PTP()->GetTempBoolValue(PagePTP::ExternalPTPMaster), receiver.m_bTicked) << c.x;
    }
    EXPECT_TRUE(m_Popup->PTP()->m_bChanged);
}

TEST_F(AdvancedNetworkSettingsTest, PTPOnlyIsWrittenButNeitherSavedNorSent)
{
    Show();
    EXPECT_EQ(m_Popup->PTP()->GetDomain().m_Editor.getText(), "5");
    EXPECT_FALSE(m_Popup->PTP()->m_bChanged); // showing the stored value is no edit
    TypeDomain("42");
    m_Popup->PTP()->GetReceiver().mouseDown(widgetstest::MouseAt(m_Popup->PTP()->GetReceiver(), { 20.0f, 17.0f }));
    m_Popup->Evaluate();
    ASSERT_TRUE(ApplyEnabled());

    Click(1, 1);
    EXPECT_TRUE(m_Question.contains(juce::String(PagePTP::Texts::Warning).toUpperCase()));
    EXPECT_FALSE(m_Question.contains("DEVICES TEXT"));
    EXPECT_EQ(m_QuestionButtons, juce::StringArray({ "CANCEL", "APPLY" }));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_Document->m_PTPDomain, 42);
    EXPECT_TRUE(m_Document->m_ExternalPTPMaster);
    EXPECT_TRUE(m_Document->IsModified());
    EXPECT_EQ(m_Popup->m_SyncStarts, 0);
    EXPECT_FALSE(Library().getChildFile("Stage.rlns").exists());
}

TEST_F(AdvancedNetworkSettingsTest, DeclinedConfirmationKeepsThePopupAndItsEdits)
{
    Show();
    TypeDomain("42");
    m_Popup->Evaluate();
    for (int answer : { 0, -1 })
    {
        if (answer == 0)
            Click(1, 0);
        else
        {
            // Closed other than by its buttons: the popup layer takes the box away.
            WhenBoxOnTop([this](PopupInfo&) { View().Pop(); });
            Click(1);
        }
        EXPECT_TRUE(Shown());
        EXPECT_EQ(View().GetTopPage(), m_Popup.get());
        EXPECT_FALSE(m_Popup->IsConfirming());
        EXPECT_EQ(m_Popup->PTP()->GetDomain().m_Editor.getText(), "42");
        EXPECT_TRUE(m_Popup->PTP()->m_bChanged);
        EXPECT_EQ(m_Document->m_PTPDomain, 5);
    }
}

TEST_F(AdvancedNetworkSettingsTest, ChangedDevicesAreConfirmedFirstSavedWithABackupAndSynchronised)
{
    ASSERT_TRUE(m_Document->SaveToJSONFileIfNeeded(true)); // an earlier version, which becomes the backup
    Show();
    TypeDomain("42");
    m_Popup->Devices()->Edit("10.7.0.0");
    m_Popup->Evaluate();
    Click(1, 1);

    EXPECT_TRUE(
        m_Question.startsWith("<div>DEVICES TEXT<BR><BR>" + juce::String(PagePTP::Texts::Warning).toUpperCase()))
        << m_Question;
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_Popup->m_SyncStarts, 1);
    EXPECT_FALSE(m_Document->IsModified());
    EXPECT_TRUE(Library().getChildFile("Stage.rlns").existsAsFile());
    EXPECT_TRUE(Library().getChildFile("Stage.bak").existsAsFile());
    SystemFile::Ptr saved = new SystemFile();
    ASSERT_TRUE(saved->LoadFromJSONFile(Library().getChildFile("Stage.rlns"), false));
    EXPECT_EQ(saved->m_NetworkAddress.ToString(), "10.7.0.0");
    EXPECT_TRUE(saved->m_ManualIPForDevices);
    EXPECT_EQ(saved->m_PTPDomain, 42);
}

TEST_F(AdvancedNetworkSettingsTest, NothingSentIsToldAfterTheSave)
{
    // No network model and no scenario runner here: saved, and the user hears why nothing was sent.
    m_Popup->m_RealSynchronisation = true;
    Show();
    m_Popup->Devices()->Edit("10.7.0.0");
    m_Popup->Evaluate();
    Click(1, 1);
    EXPECT_EQ(m_Popup->m_SyncStarts, 1);
    EXPECT_TRUE(Library().getChildFile("Stage.rlns").existsAsFile());
    ASSERT_TRUE(m_Loop.RunUntil([this] { return TopBox() != nullptr; }, 5000));
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(TopBox()->GetBody().document.sourceText.contains(juce::String(Popup::Texts::NoRunner).toUpperCase()));
}

TEST_F(AdvancedNetworkSettingsTest, AFailedSaveIsShownAndApplyCanBePressedAgain)
{
    // The library folder is a regular file (permission bits would not stop root).
    ASSERT_TRUE(Library().replaceWithText("not a folder"));
    Show();
    m_Popup->Devices()->Edit("10.7.0.0");
    m_Popup->Evaluate();
    const int notices = m_Shell->notices;
    Click(1, 1);

    EXPECT_TRUE(Shown());
    ASSERT_NE(TopBox(), nullptr);
    // The path as it is on the disk, not in the box's upper case.
    EXPECT_TRUE(TopBox()->GetBody().document.sourceText.contains(Library().getFullPathName()));
    EXPECT_EQ(m_Popup->m_SyncStarts, 0);
    EXPECT_TRUE(m_Document->m_ManualIPForDevices); // the values are in the document
    View().GetFooterButton(0)->triggerClick();     // the box's OK
    WaitForDocumentNotice(notices);                // the document's change notice resets the pages
    WaitForPopupOnTop();
    m_Popup->Evaluate();
    EXPECT_TRUE(ApplyEnabled());

    ASSERT_TRUE(Library().deleteFile());
    ASSERT_TRUE(Library().createDirectory());
    Click(1); // confirmed before: the pages hold nothing new to confirm
    EXPECT_FALSE(Shown());
    EXPECT_EQ(m_Popup->m_SyncStarts, 1);
    EXPECT_TRUE(Library().getChildFile("Stage.rlns").existsAsFile());
}

TEST_F(AdvancedNetworkSettingsTest, ADocumentChangeDuringTheConfirmationAppliesNothing)
{
    // The other document's own change notice is let through before the popup is given the first one.
    SystemFile::Ptr other = new SystemFile();
    other->m_SystemName = "Other";
    if (other->IsModified())
        WaitForDocumentNotice(m_Shell->notices);
    for (const bool sameDocument : { true, false })
    {
        m_Popup->OnSystemDataChange(m_Document);
        Show();
        TypeDomain("42");
        m_Popup->Devices()->Edit("10.7.0.0");
        m_Popup->Evaluate();
        Click(1, 1, [&] { m_Popup->OnSystemDataChange(sameDocument ? m_Document : other); });

        EXPECT_TRUE(Shown()) << sameDocument;
        ASSERT_NE(TopBox(), nullptr);
        EXPECT_TRUE(TopBox()->GetBody().document.sourceText.contains(
            juce::String(Popup::Texts::NotAppliedText).toUpperCase().substring(0, 20)));
        EXPECT_EQ(m_Document->m_PTPDomain, 5);
        EXPECT_FALSE(m_Document->m_ManualIPForDevices);
        EXPECT_EQ(other->m_PTPDomain, 0);
        EXPECT_EQ(m_Popup->m_SyncStarts, 0);
        EXPECT_FALSE(Library().getChildFile("Stage.rlns").exists());
        EXPECT_FALSE(Library().getChildFile("Other.rlns").exists());
        View().GetFooterButton(0)->triggerClick();
        WaitForPopupOnTop();
        View().Pop();
        Drain();
    }
}

TEST_F(AdvancedNetworkSettingsTest, ABoxClosingOverThePopupKeepsTheEdits)
{
    Show();
    TypeDomain("42");
    m_Popup->Devices()->Edit("10.7.0.0");
    PopupInfo::showMessageBox(PopupInfoIcon_Information, "Note", "A page's note", {}, nullptr, false);
    Drain();
    ASSERT_NE(TopBox(), nullptr);
    View().GetFooterButton(0)->triggerClick();
    WaitForPopupOnTop();
    EXPECT_EQ(m_Popup->PTP()->GetDomain().m_Editor.getText(), "42");
    EXPECT_TRUE(m_Popup->PTP()->m_bChanged);
    EXPECT_TRUE(m_Popup->Devices()->m_bChanged);

    // A document change does discard them, and the footer says so until the next edit.
    m_Popup->OnSystemDataChange(m_Document);
    m_Popup->Evaluate();
    EXPECT_EQ(m_Popup->PTP()->GetDomain().m_Editor.getText(), "5");
    EXPECT_EQ(m_Popup->m_footerNote, Popup::Texts::EditsDiscarded);
    EXPECT_FALSE(ApplyEnabled());
    TypeDomain("6");
    m_Popup->Evaluate();
    EXPECT_TRUE(m_Popup->m_footerNote.isEmpty());
}

TEST_F(AdvancedNetworkSettingsTest, TheFooterCautionsWhenNoHostInterfaceIsInTheNetwork)
{
    CNM::NetworkInterfaceList hosts;
    CNM::NetworkInterface itf;
    itf.m_Address = CNM::IPAddress(192, 168, 1, 20);
    itf.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    itf.m_Network = CNM::IPAddress(192, 168, 1, 0);
    hosts.Add(itf);
    m_Popup->m_Hosts = hosts;
    Show();

    m_Popup->Devices()->Edit("10.9.0.0");
    m_Popup->Evaluate();
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(m_Popup->m_footerNote, Popup::Texts::Caution);

    m_Popup->Devices()->Edit("192.168.1.0");
    m_Popup->Evaluate();
    EXPECT_TRUE(m_Popup->m_footerNote.isEmpty());

    // Without a network model nothing is compared.
    m_Popup->m_Hosts.reset();
    m_Popup->Devices()->Edit("10.9.0.0");
    m_Popup->Evaluate();
    EXPECT_TRUE(m_Popup->m_footerNote.isEmpty());
}

TEST_F(AdvancedNetworkSettingsTest, ADeviceListOfTheOtherModeRebuildsThePages)
{
    Show();
    m_Popup->GetButtonBar().SetSelectedID(3);
    m_Popup->changeListenerCallback(&m_Popup->GetButtonBar());
    ASSERT_EQ(m_Popup->GetPages().size(), 3);

    CNM::InstanceID id;
    id.m_Bytes[0] = 9;
    m_Popup->ConfigureForDevicesMissingFixedIP({ id });
    EXPECT_EQ(m_Popup->GetPages().size(), 1);
    EXPECT_FALSE(m_Popup->GetButtonBar().isVisible());
    EXPECT_EQ(m_Popup->GetCurrentPageIndex(), 0);
    EXPECT_TRUE(m_Popup->GetPages()[0]->isVisible());
    EXPECT_EQ(m_Popup->GetPages()[0]->getY(), 0);

    m_Popup->ConfigureForDevicesMissingFixedIP({});
    EXPECT_EQ(m_Popup->GetPages().size(), 3);
    EXPECT_TRUE(m_Popup->GetButtonBar().isVisible());
    EXPECT_EQ(m_Popup->GetPages()[0]->getY(), Popup::ButtonBarHeight);
}

TEST_F(AdvancedNetworkSettingsTest, TitleFooterAndLayout)
{
    EXPECT_EQ(m_Popup->GetTitle(), "ADVANCED NETWORK SETTINGS - Stage");
    EXPECT_EQ(m_Popup->GetFooterButtonText(0), "CANCEL");
    EXPECT_EQ(m_Popup->GetFooterButtonText(1), "APPLY");
    EXPECT_EQ(m_Popup->GetFooterButtonText(2), "???");
    EXPECT_EQ(m_Popup->OnFooterButton(0), 0);
    EXPECT_EQ(m_Popup->OnFooterButton(7), 7);
    EXPECT_EQ(m_Popup->GetHelpOverlayID(), 5);
    int width = 0, height = 321;
    m_Popup->GetExpectedSize(90, 700, width, height);
    EXPECT_EQ(width, 90);
    EXPECT_EQ(height, 321);

    Show();
    auto* ptp = m_Popup->PTP();
    ASSERT_NE(ptp, nullptr);
    EXPECT_EQ(ptp->GetReceiver().getBounds(), juce::Rectangle<int>(0, 0, ptp->getWidth(), 35));
    EXPECT_EQ(ptp->GetDomain().getBounds(), juce::Rectangle<int>(0, 35, ptp->getWidth(), 35));
    EXPECT_EQ(ptp->GetDomain().m_Editor.getBounds(), juce::Rectangle<int>(10, 5, 32, 25));
}

/** Pictures to look at: the PTP page holding an invalid domain (screenshots/tool/advnet-ptp-page.png) and the
    footer's caution for fixed addresses in a network no host interface is in (advnet-caution-footer.png). */
TEST_F(AdvancedNetworkSettingsTest, PicturesOfThePTPPageAndTheCaution)
{
    CNM::NetworkInterfaceList hosts;
    CNM::NetworkInterface itf;
    itf.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    itf.m_Network = CNM::IPAddress(192, 168, 1, 0);
    hosts.Add(itf);
    m_Popup->m_Hosts = hosts;
    m_Main.setSize(1280, 800);
    m_Loop.RunFor(20);
    Show();

    const auto shoot = [this](const char* name) {
        m_Loop.RunFor(300);
        const auto image = m_Main.createComponentSnapshot(m_Main.getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    };

    m_Popup->GetButtonBar().SetSelectedID(3);
    m_Popup->changeListenerCallback(&m_Popup->GetButtonBar());
    m_Popup->PTP()->GetReceiver().mouseDown(widgetstest::MouseAt(m_Popup->PTP()->GetReceiver(), { 20.0f, 17.0f }));
    TypeDomain("128");
    m_Popup->Evaluate();
    EXPECT_FALSE(ApplyEnabled());
    shoot("advnet-ptp-page.png");

    TypeDomain("12");
    m_Popup->GetButtonBar().SetSelectedID(1);
    m_Popup->changeListenerCallback(&m_Popup->GetButtonBar());
    m_Popup->Devices()->Edit("10.254.254.0");
    m_Popup->Evaluate();
    EXPECT_TRUE(ApplyEnabled());
    shoot("advnet-caution-footer.png");
}
