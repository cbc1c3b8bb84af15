// The editors below the system configuration page's lists: the program input (cells by type, the leave check,
// channel texts, stream names kept per type), the network audio output (what the next build writes, shown
// without building), the wireless user (passwords stored as digests, by what was typed) and its assets, and
// the wireless-app mode switch that deletes users only after asking.
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "foundation/KV_Int.h"
#include "foundation/KV_String.h"
#include "tool/pages/system/PageSystemConfig.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_KWLANUser.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_PA.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_ProgramInput.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

namespace
{
using ProgramInputEditor = PageSystemConfig_PanelEditor_ProgramInput;

// Most tests build one editor without a page, give it the document through
// OnSystemConfigDataChange and then the item through Set, and call the cells' change handlers
// directly. That makes the moment of a commit explicit, so a late or missing one can be tried out.
// Results are read from the item in the document, from the cells and from CanBeDeactivated, which
// decides whether the user may leave. The last test needs the whole page, because the mode switch
// and the user list work together there.
class SystemConfigEditorsTest : public systempagestest::SystemPageTest<PageSystemConfig>
{
protected:
    // ownInputs sets UseAnalogInputs, which decides whether the type cell offers a fourth choice.
    // Clearing the flag at the end lets tests read IsModified as the effect of their own steps.
    static SystemFile::Ptr MakeSystem(bool ownInputs)
    {
        auto system = MakeDocument({ DeviceType_SpeakerStation });
        // The system name becomes part of the output's stream name, as in "PA 1 (Studio A)".
        system->m_SystemName = "Studio A";
        system->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = ownInputs;
        system->m_SpeakerStationOptions[SystemFile::UseWirelessApp] = true;
        system->m_ProgramSources.Add(new KProgramSource(system.get(), "Program|1"));
        system->m_PublicAddresses.Add(new KPublicAddress(system.get(), "PA 1"));
        system->ClearModifiedFlag();
        return system;
    }

    /** The cells the grid lays out, column by column, by caption. */
    static juce::StringArray LaidOut(KGrid& grid)
    {
        juce::StringArray cells;
        for (int column = 0; column < grid.GetColumnCount(); ++column)
            for (int row = 0; row < grid.GetRowCount(); ++row)
                if (auto* cell = grid.GetCellAt(row, column))
                {
                    // A cell of a type not listed here stays "?", so an unexpected cell shows up
                    // in the comparison; empty grid places are skipped.
                    juce::String name = "?";
                    if (dynamic_cast<ProgramInputEditor::GInputType*>(cell) != nullptr)
                        name = "type";
                    else if (dynamic_cast<ProgramInputEditor::GChannel*>(cell) != nullptr)
                        name = "channel";
                    else if (dynamic_cast<ProgramInputEditor::GStreamName*>(cell) != nullptr)
                        name = "stream";
                    else if (dynamic_cast<ProgramInputEditor::GSDP*>(cell) != nullptr)
                        name = "sdp";
                    cells.add(juce::String(column) + ":" + name);
                }
        return cells;
    }

    static juce::String Text(const KProgramSource& item, int id)
    {
        auto* value = dynamic_cast<KV_String*>(item.GetValue(id));
        return value != nullptr ? value->m_sText : "<none>";
    }

    /** Types into a password field as a user does: the field is cleared, then the text arrives. */
    void Type(KStringEditorGridCell& cell, const juce::String& text)
    {
        cell.editor.setText({}, true);
        // JUCE posts the text change as a message, so the loop has to run for the clearing to be
        // handled as a step of its own before the new text arrives.
        m_Loop.RunFor(20);
        cell.editor.setText(text, true);
        m_Loop.RunFor(20);
    }
};

// Puts a source of each type into the editor and checks three results of the type: the choices
// offered, the cells laid out, and what stops the user from leaving.
TEST_F(SystemConfigEditorsTest, ProgramInputCellsAndLeaveCheckByType)
{
    struct Case
    {
        bool ownInputs;
        // Compared with the option's ID, not its position: type 1 is the second button when four
        // choices are offered.
        int type;
        int channel;
        const char* sdp;
        const char* sap;
        const char* ravenna;
        const char* options;
        const char* cells;
        // An empty reason also stands for "leaving is allowed".
        const char* reason;
    };
    // Channels 0 and 250 pass, -1 and 251 do not. A type looks at its own text alone: type 3 is
    // refused with the SAP name "Desk" filled in and the Ravenna name empty. Type 4 has no channel
    // cell, so even 999 does not hold the user back. Two faults are reported together, separated
    // by a line break.
    const Case cases[] = {
        { false, 1, 0, "", "", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:sdp", "- invalid SDP" },
        { false, 1, 250, "v=0", "", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:sdp", "" },
        { false, 1, 251, "v=0", "", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:sdp", "- invalid Channel" },
        { false, 2, -1, "", "", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:stream",
          "- invalid Channel\n- invalid SAP stream name" },
        { false, 2, 3, "", "Desk", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:stream", "" },
        { false, 3, 3, "", "Desk", "", "AES67,Ravenna,SAP", "0:type,1:channel,1:stream",
          "- invalid Ravenna stream name" },
        { true, 3, 3, "", "", "Mix", "Korvane,AES67,Ravenna,SAP", "0:type,1:channel,1:stream", "" },
        { true, 4, 999, "", "", "", "Korvane,AES67,Ravenna,SAP", "0:type", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.type) + " " + c.cells + " " + c.reason);
        auto system = MakeSystem(c.ownInputs);
        KProgramSource::Ptr item = system->m_ProgramSources.GetItem(0);
        item->m_SourceType = c.type;
        item->SetChannel(c.channel);
        item->Set(KProgramSource::ValueSDP, c.sdp);
        item->Set(KProgramSource::ValueSAPStream, c.sap);
        item->Set(KProgramSource::ValueRavennaStream, c.ravenna);

        ProgramInputEditor editor;
        editor.setBounds(0, 0, 900, 300);
        editor.OnSystemConfigDataChange(system);
        editor.Set(item.get());

        juce::StringArray options;
        for (auto* option : editor.GetInputType().radioButtons.GetOptions())
        {
            options.add(option->GetText());
            // Holds for every button offered, so exactly the one with the item's type may be on.
            EXPECT_EQ(option->getToggleState(), option->GetId() == c.type) << option->GetText();
        }
        EXPECT_EQ(options.joinIntoString(","), c.options);
        EXPECT_EQ(LaidOut(editor.GetGrid()).joinIntoString(","), c.cells);

        // Starts with text in it, because with an item the check must overwrite the reason, even
        // with an empty one. Without an item, further down, it must leave the text alone.
        juce::String reason = "old";
        EXPECT_EQ(editor.CanBeDeactivated(reason), juce::String(c.reason).isEmpty());
        EXPECT_EQ(reason, c.reason);
    }

    // Without an item: only the type cell, and always allowed.
    ProgramInputEditor editor;
    editor.Set(nullptr);
    juce::String reason = "kept";
    EXPECT_TRUE(editor.CanBeDeactivated(reason));
    EXPECT_EQ(reason, "kept");
    EXPECT_EQ(LaidOut(editor.GetGrid()).joinIntoString(","), "0:type");
}

// Separates two questions: whether a text can be stored as a number, and whether the user may
// leave with it. The outcome can be yes to the first and no to the second.
TEST_F(SystemConfigEditorsTest, ChannelTextsAreStoredOnlyAsWholeNumbers)
{
    struct Case
    {
        const char* typed;
        int stored;
        bool allowed;
    };
    // "251" is a whole number, so it is stored, but it is outside the range and blocks leaving.
    // "12abc" is not cut down to 12, and "2147483648" is one more than a 32-bit int holds, so both
    // keep the old 7. Leaving is still refused then, as the field shows something other than the
    // stored channel.
    const Case cases[] = {
        { "250", 250, true },  { "251", 251, false }, { "-1", -1, false },         { "abc", 7, false },
        { "12abc", 7, false }, { "", 7, false },      { "99999999999", 7, false }, { "2147483648", 7, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        auto system = MakeSystem(false);
        KProgramSource::Ptr item = system->m_ProgramSources.GetItem(0);
        // With a valid SDP in place, the channel is the one thing left that can be refused.
        item->Set(KProgramSource::ValueSDP, "v=0");
        // 7 is typed in no case, so finding it afterwards means that nothing was stored.
        item->SetChannel(7);
        system->ClearModifiedFlag();
        ProgramInputEditor editor;
        editor.OnSystemConfigDataChange(system);
        editor.Set(item.get());

        // Sets the text without a notification, so the direct call below is the single commit.
        editor.GetChannel().intEditor.editor.setText(c.typed, false);
        editor.GetChannel().OnChange(&editor.GetChannel());
        EXPECT_EQ(item->GetChannel(), c.stored);
        EXPECT_EQ(system->IsModified(), c.stored != 7);
        juce::String reason;
        EXPECT_EQ(editor.CanBeDeactivated(reason), c.allowed);
        EXPECT_EQ(reason, c.allowed ? "" : "- invalid Channel");
    }
}

// One text field serves both the SAP and the Ravenna name. The editor therefore has to know which
// type the text was typed for, and not simply store it under the item's type at commit time.
TEST_F(SystemConfigEditorsTest, AStreamNameStaysWithTheTypeItWasTypedFor)
{
    auto system = MakeSystem(false);
    KProgramSource::Ptr item = system->m_ProgramSources.GetItem(0);
    item->m_SourceType = KProgramSource::TypeRavenna;
    ProgramInputEditor editor;
    editor.OnSystemConfigDataChange(system);
    editor.Set(item.get());

    editor.GetStreamName().editor.setText("Ravenna Mix", false);
    editor.GetStreamName().OnChange(&editor.GetStreamName());
    EXPECT_EQ(Text(*item, KProgramSource::ValueRavennaStream), "Ravenna Mix");

    // The type changes before the field's commit arrives: the text must not land in the SAP value.
    editor.GetStreamName().editor.setText("Typed under Ravenna", false);
    // The document changes type without telling the editor, whose field still holds Ravenna text.
    // The late commit then matches neither: the SAP name stays empty and the earlier Ravenna name
    // is kept.
    item->SetProgramSourceType(system.get(), KProgramSource::TypeSAP);
    editor.GetStreamName().OnChange(&editor.GetStreamName());
    EXPECT_EQ(Text(*item, KProgramSource::ValueSAPStream), "");
    EXPECT_EQ(Text(*item, KProgramSource::ValueRavennaStream), "Ravenna Mix");

    // Choosing SAP in the editor shows the (empty) SAP name and stores what is typed there.
    item->m_SourceType = KProgramSource::TypeRavenna;
    // Shows the item again as Ravenna, so the click below is a real change made through the
    // editor.
    editor.Set(item.get());
    // Without own inputs the choices are AES67, Ravenna and SAP, so index 2 is SAP.
    editor.GetInputType().radioButtons.GetOptions()[2]->clicked(); // SAP
    EXPECT_EQ(item->GetProgramSourceType(), KProgramSource::TypeSAP);
    EXPECT_EQ(editor.GetStreamName().editor.getText(), "");
    editor.GetStreamName().editor.setText("Desk", false);
    editor.GetStreamName().OnChange(&editor.GetStreamName());
    EXPECT_EQ(Text(*item, KProgramSource::ValueSAPStream), "Desk");
    EXPECT_EQ(Text(*item, KProgramSource::ValueRavennaStream), "Ravenna Mix");
}

// The editor computes the stream the way a build would and shows it, while the item's SDP and
// address stay empty until a build really runs. At the end that build must produce the very text
// shown.
TEST_F(SystemConfigEditorsTest, NetworkAudioOutputShowsTheNextBuildWithoutWriting)
{
    auto system = MakeSystem(false);
    // A value that can be recognised in the SDP: it must appear as ":3" at the end of the line
    // before "a=mediaclk".
    system->m_PTPDomain = 3;
    KPublicAddress::Ptr item = system->m_PublicAddresses.GetItem(0);
    PageSystemConfig_PanelEditor_PA editor;
    editor.setBounds(0, 0, 900, 300);
    editor.OnSystemConfigDataChange(system);
    editor.Set(item.get());

    const auto expected = system->ComputePublicAddressStream(*item);
    EXPECT_EQ(editor.GetSDP().GetFullText(), expected.sdp);
    EXPECT_TRUE(expected.sdp.contains("\r\ns=PA 1 (Studio A)\r\n"));
    EXPECT_TRUE(expected.sdp.contains(":3\r\na=mediaclk"));
    EXPECT_EQ(editor.GetStreamName().text.getText(), "PA 1 (Studio A)");
    EXPECT_EQ(editor.GetChannel().text.getText(), "1");
    EXPECT_FALSE(system->IsModified());
    EXPECT_TRUE(item->m_SDP.isEmpty());
    EXPECT_TRUE(item->m_MulticastAddress.isEmpty());
    juce::String reason = "kept";
    EXPECT_TRUE(editor.CanBeDeactivated(reason));
    // This editor has nothing the user could enter wrongly, so it allows leaving and does not
    // touch the reason.
    EXPECT_EQ(reason, "kept");

    // The name belongs to the system and not to the item, so refreshing the document must be
    // enough to recompute the stream, without another Set.
    system->m_SystemName = "Studio B";
    editor.OnSystemConfigDataChange(system);
    EXPECT_EQ(editor.GetStreamName().text.getText(), "PA 1 (Studio B)");
    EXPECT_TRUE(editor.GetSDP().GetFullText().contains("\r\ns=PA 1 (Studio B)\r\n"));
    EXPECT_TRUE(editor.GetSDP().text.isReadOnly());

    // What it showed is what the build writes.
    system->BuildNativeDataModel(false);
    EXPECT_EQ(item->m_SDP, editor.GetSDP().GetFullText());

    // The menu holds only the two copy entries.
    juce::PopupMenu menu;
    // Fills the menu directly, without a mouse event, so its entries can be listed without opening
    // it.
    editor.GetSDP().text.addPopupMenuItems(menu, nullptr);
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        entries.add(juce::String(it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ(entries.joinIntoString(","), "4100 Copy selection,8192 Copy all");
}

// Types into both fields and follows the result: a password is stored once both texts agree and
// are long enough, and then the fields go back to the placeholder. Whatever fails leaves the
// stored digest as it was.
TEST_F(SystemConfigEditorsTest, PasswordsAreStoredAsTheDigestOfWhatWasTyped)
{
    struct Case
    {
        const char* stored;
        const char* first;
        const char* second;
        // Empty means that nothing is stored and the user keeps the value of "stored".
        const char* digest; // after the edit
        bool firstError, secondError;
    };
    // "abc" has 3 characters and is too short, which marks the first field alone; "abcd" against
    // "abce" marks both. "****" looks like the placeholder but was typed, so it counts as a
    // password. The last case has 4 characters outside ASCII, and its digest depends on how they
    // are turned into bytes.
    const Case cases[] = {
        { "", "abc", "abc", "", true, false },
        { "", "abcd", "abcd", "e2fc714c4727ee9395f324cd2e7f331f", false, false },
        { "", "abcd", "abce", "", true, true },
        { "0123", "****", "****", "455831477b82574f6bf871193f2f761d", false, false },
        { "", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f",
          "2b4187a4715e89e624b1182f65ed2ea4", false, false },
    };
    for (const auto& c : cases)
    {
        // The plain String constructor expects ASCII, so the bytes are decoded as UTF-8 first.
        const auto first = juce::String::fromUTF8(c.first), second = juce::String::fromUTF8(c.second);
        SCOPED_TRACE(first + "/" + second);
        auto system = MakeSystem(false);
        system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
        KKWLANUser::Ptr user = new KKWLANUser(system.get(), "User 1");
        system->m_KWLANConfig.m_Users.Add(user.get());
        user->Set(KKWLANUser::ValuePasswordHash, c.stored);
        PageSystemConfig_PanelEditor_KWLANUser editor;
        editor.setBounds(0, 0, 900, 400);
        editor.OnSystemConfigDataChange(system);
        editor.Set(user.get());
        // The placeholder shows that a password exists without showing it; a user without one gets
        // an empty field.
        EXPECT_EQ(editor.GetNewPassword().editor.getText(), juce::String(c.stored).isEmpty() ? "" : "****");

        Type(editor.GetNewPassword(), first);
        Type(editor.GetConfirmPassword(), second);
        const auto expected = juce::String(c.digest).isEmpty() ? juce::String(c.stored) : juce::String(c.digest);
        EXPECT_EQ(user->GetPasswordHash(), expected);
        EXPECT_EQ(editor.GetNewPassword().invalid, c.firstError);
        EXPECT_EQ(editor.GetConfirmPassword().invalid, c.secondError);
        if (juce::String(c.digest).isNotEmpty())
        {
            // Stored: the clear text is gone from both fields.
            EXPECT_EQ(editor.GetNewPassword().editor.getText(), "****");
            EXPECT_EQ(editor.GetConfirmPassword().editor.getText(), "****");
        }
        juce::String reason;
        const bool mismatch = first != second;
        // Leaving depends on the stored password as well as on the fields. A mismatch is reported
        // first; with equal texts, a user who still has no password gets the message about the
        // length.
        EXPECT_EQ(editor.CanBeDeactivated(reason), ! mismatch && expected.isNotEmpty());
        EXPECT_EQ(reason, mismatch             ? "- passwords do not match"
                          : expected.isEmpty() ? "- password too short (minimum 4 characters)"
                                               : "");
    }

    // Nothing typed: the placeholder in both fields is not a new password.
    auto system = MakeSystem(false);
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    KKWLANUser::Ptr user = new KKWLANUser(system.get(), "User 1");
    system->m_KWLANConfig.m_Users.Add(user.get());
    user->Set(KKWLANUser::ValuePasswordHash, "0123");
    PageSystemConfig_PanelEditor_KWLANUser editor;
    editor.OnSystemConfigDataChange(system);
    editor.Set(user.get());
    // A commit without typing must not turn the placeholder into a password; compare the "****"
    // case above, where the same text was typed.
    editor.GetNewPassword().OnChange(&editor.GetNewPassword());
    EXPECT_EQ(user->GetPasswordHash(), "0123");

    // Text typed but not stored is dropped when another user is shown.
    Type(editor.GetNewPassword(), "secret");
    KKWLANUser::Ptr other = new KKWLANUser(system.get(), "User 2");
    system->m_KWLANConfig.m_Users.Add(other.get());
    editor.Set(other.get());
    EXPECT_EQ(editor.GetNewPassword().editor.getText(), "");
    EXPECT_EQ(editor.GetConfirmPassword().editor.getText(), "");

    // In "None" mode the fields are hidden and a user without a password can be left.
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementNone;
    // The mode is read again on refresh. This user has no password, and leaving is allowed because
    // the mode does not ask for one.
    editor.OnSystemConfigDataChange(system);
    EXPECT_FALSE(editor.GetGrid().isVisible());
    juce::String reason;
    EXPECT_TRUE(editor.CanBeDeactivated(reason));

    // No typed password reaches the log.
    m_Loop.RunFor(50);
    // Searches the test's folder with its subfolders for the typed texts, so a password written to
    // any file there is found, whatever the file's name.
    for (const auto& file : Folder().findChildFiles(juce::File::findFiles, true))
    {
        const auto content = file.loadFileAsString();
        for (const char* secret : { "abcd", "abce", "secret" })
            EXPECT_FALSE(content.contains(secret)) << file.getFullPathName() << " holds " << secret;
    }
}

// A user has no asset list of its own. The table looks for roles that list the user and collects
// the names on the keys of both key sets, one column for each kind of asset.
TEST_F(SystemConfigEditorsTest, AssetsForAUserComeFromTheRolesThatListIt)
{
    auto system = MakeSystem(false);
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    for (const char* name : { "User 1", "User 2" })
        system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), name));
    system->AddNewRole(DeviceType_KWLAN);
    auto* role = system->GetRoleList(DeviceType_KWLAN)->GetItem(0);
    role->AddKWLANUser("User 1");
    auto keys = role->GetKeyset(DT_KWLANMainKeySet);
    auto alt = role->GetKeyset(DT_KWLANAltKeySet);
    ASSERT_TRUE(keys != nullptr && alt != nullptr);
    keys->GetKey(0)->SetChannelIdentity(DT_Channel, "Channel|1");
    keys->GetKey(1)->SetChannelIdentity(DT_TTMGroup, "TTM 1");
    alt->GetKey(0)->SetChannelIdentity(DT_Channel, "Channel|2");
    // "Channel|1" is on the main and on the alternative key set, so it must be merged into one
    // entry.
    alt->GetKey(1)->SetChannelIdentity(DT_Channel, "Channel|1");

    PageSystemConfig_PanelEditor_KWLANUser editor;
    editor.setBounds(0, 0, 900, 400);
    editor.OnSystemConfigDataChange(system);
    editor.Set(system->m_KWLANConfig.m_Users.GetItem(0));
    auto& table = editor.GetTable();
    EXPECT_EQ(table.GetTitleBar().m_Title, "ASSETS FOR User 1");
    // The longest column decides the number of rows: two channels and one group give 2.
    EXPECT_EQ(table.getNumRows(), 2);
    EXPECT_EQ(table.names[0].joinIntoString(","), "Channel|1,Channel|2");
    EXPECT_EQ(table.names[1].joinIntoString(","), "TTM 1");
    for (size_t c = 2; c < table.names.size(); ++c)
        EXPECT_TRUE(table.names[c].isEmpty()) << c;
    // The second row holds only the channel.
    std::unique_ptr<juce::Component> cell(table.refreshComponentForCell(1, 1, false, nullptr));
    ASSERT_NE(cell, nullptr);
    // Column 2 has a single name, so its second row gets no component.
    EXPECT_EQ(table.refreshComponentForCell(1, 2, false, nullptr), nullptr);
    EXPECT_EQ(table.refreshComponentForCell(0, 9, false, nullptr), nullptr);

    // No role lists this user, so the table must be emptied and not keep the previous user's
    // names.
    editor.Set(system->m_KWLANConfig.m_Users.GetItem(1));
    EXPECT_EQ(table.GetTitleBar().m_Title, "ASSETS FOR User 2");
    EXPECT_EQ(table.getNumRows(), 0);
}

// Switching to "None" removes users, so the question has to come before the first change. The test
// refuses it once, accepts it once, and then switches back.
TEST_F(SystemConfigEditorsTest, SwitchingToNoneAsksBeforeDeletingUsers)
{
    auto system = MakeSystem(false);
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    for (const char* name : { "User 1", "User 2" })
        system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), name));
    system->ClearModifiedFlag();
    Show(system);
    auto& selector = m_Page->GetSelector();
    ASSERT_TRUE(selector.SelectIndex(selector.FindEntryIndex(SCPE_WirelessApp), false, true));
    auto& wireless = m_Page->GetKWLANEditor();
    ASSERT_TRUE(wireless.isVisible());
    EXPECT_TRUE(wireless.GetUserList().isVisible());
    // The first user is selected as soon as the list is shown.
    EXPECT_EQ(wireless.GetUserList().GetSelectedRow(), 0);
    auto& modes = wireless.GetMain().GetUserManagement().radioButtons;
    EXPECT_EQ(modes.GetSelectedOption(), KKWLANConfig::UserManagementStrict);

    m_Asker.answer = 1; // "No, cancel"
    // Option 0 is "None". The click has already moved the radio button, so a refusal must also put
    // the button back on the mode still in force.
    modes.GetOptions()[0]->clicked();
    ASSERT_EQ(m_Asker.asked.size(), 1);
    // The question names the users who would be deleted.
    EXPECT_TRUE(m_Asker.asked[0].contains("User 1")) << m_Asker.asked[0];
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 2);
    EXPECT_EQ(system->m_KWLANConfig.m_UserManagementType, KKWLANConfig::UserManagementStrict);
    EXPECT_EQ(modes.GetSelectedOption(), KKWLANConfig::UserManagementStrict);
    EXPECT_FALSE(system->IsModified());

    m_Asker.answer = 0;
    modes.GetOptions()[0]->clicked();
    EXPECT_EQ(m_Asker.asked.size(), 2);
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 0);
    EXPECT_EQ(system->m_KWLANConfig.m_UserManagementType, KKWLANConfig::UserManagementNone);
    // Users and mode have already changed in the document; hiding the list follows with the
    // refresh.
    Settle();
    EXPECT_FALSE(wireless.GetUserList().isVisible());

    // Back to "User & PW": one user is made, without a question.
    modes.GetOptions()[1]->clicked();
    // The number of questions stays at 2, so nothing was asked this time.
    EXPECT_EQ(m_Asker.asked.size(), 2);
    EXPECT_EQ(system->m_KWLANConfig.m_Users.GetCount(), 1);
    Settle();
    EXPECT_TRUE(wireless.GetUserList().isVisible());
}
} // namespace
