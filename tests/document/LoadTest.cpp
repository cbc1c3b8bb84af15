// Loading ".rlns" files: refused paths, damaged files, the decode's rules and the name repair.
#include "tests/document/DocumentTestSupport.h"

#include "model/config/KBeltpackDefault.h"
#include "model/config/KFixedChannel.h"

using namespace documenttest;

// Each test puts a ".rlns" file into the fixture's folder, loads it through
// SystemFile::LoadFromJSONFile and reads the document's public members to see what came of it. A
// failed load has two outcomes here: a path that is refused resets the document to a new system,
// while content that is refused leaves it untouched. EditedDocument supplies a starting state in
// which the two can be told apart. The round-trip tests save and then load into a second document,
// so that only what reached the file can satisfy them.
class LoadTest : public DocumentTest
{
protected:
    // GoogleTest constructs the fixture anew for each TEST_F, so the directory is created before
    // each test body starts; a directory that is already there does no harm.
    LoadTest() { Library().createDirectory(); }

    // Returns the file so that a test can load it and also compare it with GetCurrentFile. A
    // juce::String holds Unicode text, so bytes that are not valid UTF-8 cannot be produced this
    // way; the damaged-files test writes through a stream instead.
    juce::File Write(const juce::String& name, const juce::String& text)
    {
        auto file = Folder().getChildFile(name);
        file.replaceWithText(text);
        return file;
    }

    /** A document that differs from a new one, to show that a failed load leaves it alone. */
    SystemFile::Ptr EditedDocument()
    {
        // The channel lands in m_Partylines and the public address in m_PublicAddresses, one entry
        // each. After a failed load, counts of 1 and 1 with the name "Kept" mean untouched; a
        // count of 0 with "New System" means reset.
        SystemFile::Ptr document = new SystemFile();
        document->m_SystemName = "Kept";
        document->AddNewAsset(DT_Channel);
        document->AddNewAsset(DT_PublicAddress);
        return document;
    }
};

TEST_F(LoadTest, RefusedPathsLeaveANewEmptySystem)
{
    // The content is valid and carries a name, so only the upper-case extension can be the reason
    // for the refusal.
    Write("upper.RLNS", "{\"cfgName\":\"X\"}");
    // A directory with the right extension: it exists, but not as a file, so a test for mere
    // existence would let it through.
    Folder().getChildFile("folder.rlns").createDirectory();
    const juce::File cases[] = { juce::File(), Folder().getChildFile("missing.rlns"),
                                 Folder().getChildFile("folder.rlns"), Folder().getChildFile("upper.RLNS") };
    for (const auto& file : cases)
    {
        SCOPED_TRACE(file.getFullPathName());
        // A fresh document per path, because the failed load before it has already reset the
        // previous one.
        auto document = EditedDocument();
        EXPECT_FALSE(document->LoadFromJSONFile(file, true));
        EXPECT_TRUE(document->GetLastLoadError().isNotEmpty());
        // With true as second argument a successful load can name the document after its file,
        // here "upper" or "folder". "New System" rules that out as well as the "X" inside the
        // file.
        EXPECT_EQ(document->m_SystemName, "New System");
        EXPECT_EQ(document->m_Partylines.GetCount(), 0);
        EXPECT_EQ(document->GetCurrentFile(), juce::File());
    }
}

TEST_F(LoadTest, DamagedFilesFailAndLeaveTheDocumentAsItWas)
{
    // The content is a std::string with its own length rather than a juce::String, as some cases
    // are not valid text and one is 100000 characters long.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty", "" },
        { "blank", " \r\n\t" },
        { "syntax", "{\"cfgName\": \"X\",}" },
        { "truncated", "{\"cfgName\": \"X\", \"chs\": [" },
        { "array root", "[{\"cfgName\": \"X\"}]" },
        { "string root", "\"X\"" },
        { "text behind", "{\"cfgName\": \"X\"} {}" },
        { "deep", std::string(100000, '[') },
        { "bad utf8 in a key", "{\"\xff\xfe\": 1}" },
        { "bad utf8 in a name", "{\"cfgName\": \"A\xe2\x82\"}" },
        { "lone surrogate", "{\"cfgName\": \"\\ud800\"}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = Folder().getChildFile("damaged.rlns");
        {
            // A FileOutputStream on an existing file appends to it, so without the delete each
            // case would follow the bytes of the case before it.
            file.deleteFile();
            juce::FileOutputStream out(file); // also for no bytes at all: an empty file, not a missing one
            // The stream buffers its output; leaving this scope flushes and closes it, so the load
            // below sees all the bytes.
            out.write(c.bytes.data(), c.bytes.size());
        }
        // Without a file the load would take the refused-path route, which resets the document,
        // and the "empty" case would test the wrong thing.
        ASSERT_TRUE(file.existsAsFile());

        auto document = EditedDocument();
        // Cleared after the edits, so that the check at the end shows whether the failed load
        // itself raised the flag.
        document->ClearModifiedFlag();
        EXPECT_FALSE(document->LoadFromJSONFile(file, true));
        EXPECT_TRUE(document->GetLastLoadError().isNotEmpty());
        EXPECT_EQ(document->m_SystemName, "Kept");
        EXPECT_EQ(document->m_Partylines.GetCount(), 1);
        EXPECT_EQ(document->m_PublicAddresses.GetCount(), 1);
        EXPECT_EQ(document->GetCurrentFile(), juce::File());
        EXPECT_FALSE(document->IsModified());
    }
}

TEST_F(LoadTest, FilesAboveTheSizeCapAreRefused)
{
    // Valid JSON, padded with blanks past the cap.
    const auto file = Folder().getChildFile("huge.rlns");
    {
        juce::FileOutputStream out(file);
        out << "{\"cfgName\":\"Huge\"}";
        const std::string blanks(1 << 20, ' ');
        // The loop runs while written is no more than the cap, so the padding alone ends up above
        // it. If the cap were 4 blocks, written would pass 0, 1, 2, 3 and 4 blocks, and five would
        // be written.
        for (juce::int64 written = 0; written <= SystemFile::maxDocumentFileSize;
             written += (juce::int64) blanks.size())
            out.write(blanks.data(), blanks.size());
    }
    auto document = EditedDocument();
    EXPECT_FALSE(document->LoadFromJSONFile(file, true));
    // A file that is too large counts as refused content, not as a refused path: the document
    // keeps its name.
    EXPECT_EQ(document->m_SystemName, "Kept");
}

// The second argument of LoadFromJSONFile decides: false keeps the name stored in the file, true
// takes the file's name without its extension unless the two are equal apart from letter case.
TEST_F(LoadTest, ANameFromTheFileUnlessOnlyLetterCaseDiffers)
{
    const auto file = Write("Stage Left.rlns", "{\"cfgName\":\"Main\",\"chs\":[]}");
    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONFile(file, false));
    EXPECT_EQ(document->m_SystemName, "Main");
    EXPECT_EQ(document->GetCurrentFile(), file);

    // The same document loads again, so the second load has to replace the "Main" that the first
    // one left.
    ASSERT_TRUE(document->LoadFromJSONFile(file, true));
    EXPECT_EQ(document->m_SystemName, "Stage Left");

    // "main" and "Main" differ in case only, so the stored spelling wins even with true.
    const auto sameName = Write("main.rlns", "{\"cfgName\":\"Main\"}");
    ASSERT_TRUE(document->LoadFromJSONFile(sameName, true));
    EXPECT_EQ(document->m_SystemName, "Main");
}

TEST_F(LoadTest, ALoadedDocumentIsNotModifiedAndAnnouncesItsChange)
{
    const auto file = Write("plain.rlns", "{\"cfgName\":\"Plain\",\"usBP\":true,"
                                          "\"chs\":[{\"name\":\"A\",\"type\":\"PL\",\"mcIP\":\"239.253.1.2\"}]}");
    SystemFile::Ptr document = new SystemFile();
    // Messages still pending from the construction of the document are let through and dropped
    // first, so that the count at the end belongs to the load alone.
    Settle();
    m_Recorder->received.clear();

    ASSERT_TRUE(document->LoadFromJSONFile(file, false));
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->IsDecoding());
    EXPECT_TRUE(document->m_UsingBeltpacks);
    // A file that uses beltpacks but holds no beltpack role loads without one.
    EXPECT_EQ(document->GetRoleList(78)->GetCount(), 0);
    ASSERT_EQ(document->m_Partylines.GetCount(), 1);
    EXPECT_EQ(document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.253.1.2");
    Settle();
    // The load sets the name, the beltpack flag and a partyline, yet the change is announced once
    // and not once per value.
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId, document.get()), 1);
}

TEST_F(LoadTest, DecodeRules)
{
    // In this raw string the \r\n of the SDP values stay two-character escapes, which the JSON
    // parser turns into line breaks; real line breaks inside a JSON string would be invalid. The
    // roles named "Second" and "First" stand in the opposite order on purpose, as position and not
    // name decides between them.
    const auto file = Write("rules.rlns", R"({
        "cfgName": "Rules", "modTim": "20250120T155843.926+0100", "PTPDom": 5, "DHCP": false, "ip4dev": true,
        "nwIP": "10.1.0.0", "gwIP": "10.1.0.254", "spstOpts": 3, "wmbpOpts": 2,
        "chs": [
            {"name": "PL", "type": "PL", "mcIP": "239.253.9.9"},
            {"name": "Group", "type": "TTM", "TTA": false, "PLs": ["PL", "PL"]},
            {"name": "Stage", "type": "PA", "SDP": "v=0\r\ns=Stage\r\nt=0 0"},
            {"name": "Early", "type": "PA", "SDP": "s=Early\r\nv=0"},
            {"name": "Door", "type": "ctrlOut", "ctrlOutTyp": "togBtn"},
            {"name": "My Kill", "type": "micKill"},
            {"name": "Hop", "type": "FRS"}
        ],
        "pgmSrcs": [
            {"type": "Korvane", "name": "Own", "ch": 7, "mcIP": "239.0.1.2"},
            {"type": "SAP", "name": "Sap", "strmName": "Studio"}
        ],
        "KWLANCfg": {"usKWLAN": true, "usrMngt": "strict", "users": [{"name": "Ann", "pwHsh": "ab12"}]},
        "roles": [
            {"name": "Second", "type": "bp", "msgrec": false,
             "mainKS": {"left": {"chCfg": {"ch": "Gone", "type": "FRS"}, "tlkMod": "roleChange"}}},
            {"name": "First", "type": "bp", "msgrec": true},
            {"name": "App", "type": "kwlan", "lckm": "dl", "pin": 55, "dspBrn": "dark", "ScrSav": true,
             "users": ["Ann"],
             "mainKS": [{"chCfg": {"ch": "Gone", "type": "FRS"}, "tlkMod": "roleChange"}]}
        ],
        "devDefs": [
            {"type": "bp", "volMstOut": -3},
            {"type": "bp", "volMstOut": -9}
        ]
    })");

    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONFile(file, false));

    EXPECT_EQ(document->m_SystemName, "Rules");
    EXPECT_EQ(document->m_ModificationTime, juce::Time::fromISO8601("20250120T155843.926+0100").toMilliseconds());
    // fromISO8601 gives time 0 for text it cannot read, and then the comparison above would hold
    // for 0 on both sides. This line makes sure a real time was parsed.
    EXPECT_NE(document->m_ModificationTime, 0);
    EXPECT_EQ(document->m_PTPDomain, 5);
    EXPECT_TRUE(document->m_ManualIPForDevices);
    EXPECT_EQ(document->m_NetworkAddress.ToString(), "10.1.0.0");
    EXPECT_EQ(document->m_Gateway.ToString(), "10.1.0.254");
    EXPECT_EQ(document->m_NetworkMask.ToString(), "0.0.0.0");
    // The options are a bit mask: 3 is 1 + 2, so options 0 and 1 are on and 2 is off. Bit 7, worth
    // 128, is not in it, yet option 7 is on below. The wallmount value 2 sets bit 1 alone.
    EXPECT_TRUE(document->GetSpeakerStationOption(0));
    EXPECT_TRUE(document->GetSpeakerStationOption(1));
    EXPECT_FALSE(document->GetSpeakerStationOption(2));
    // Option 7 follows the wireless configuration.
    EXPECT_TRUE(document->GetSpeakerStationOption(SystemFile::UseWirelessApp));
    EXPECT_FALSE(document->GetWallmountOption(0));
    EXPECT_TRUE(document->GetWallmountOption(1));

    // Fixed channels are always the three of the decode; the file's own and fast role switches are skipped.
    ASSERT_EQ(document->m_FixedChannels.GetCount(), 3);
    EXPECT_EQ(document->m_FixedChannels.GetItem(0)->GetInternalName(), "Mic Kill");
    // The record lists "PL" twice; the group keeps it once.
    EXPECT_EQ(document->m_TTMGroups.GetItem(0)->m_Partylines, juce::StringArray { "PL" });
    EXPECT_FALSE(document->m_TTMGroups.GetItem(0)->m_TalkToAll);
    EXPECT_EQ(document->m_PublicAddresses.GetItem(0)->m_StreamName, "Stage");
    // The stream name comes from the "s=" line of the SDP text. In "Early" that line stands before
    // "v=0", and the name stays empty.
    EXPECT_EQ(document->m_PublicAddresses.GetItem(1)->m_StreamName, "");
    EXPECT_EQ(document->m_ControlOutputs.GetItem(0)->m_ControlOutputType, 2);

    ASSERT_EQ(document->m_ProgramSources.GetCount(), 2);
    EXPECT_EQ(document->m_ProgramSources.GetItem(0)->GetProgramSourceType(), KProgramSource::TypeKorvane);
    EXPECT_EQ(document->m_ProgramSources.GetItem(0)->GetChannel(), 7);
    EXPECT_EQ(document->m_ProgramSources.GetItem(0)->m_MulticastAddress, "239.0.1.2");
    EXPECT_EQ(document->m_ProgramSources.GetItem(1)->GetProgramSourceType(), KProgramSource::TypeSAP);

    ASSERT_EQ(document->m_KWLANConfig.m_Users.GetCount(), 1);
    EXPECT_EQ(document->m_KWLANConfig.m_Users.GetItem(0)->GetPasswordHash(), "ab12");
    EXPECT_EQ(document->m_KWLANConfig.m_UserManagementType, 1);

    // The first role of a device type in the file is its default; message recording comes from the first role.
    auto* beltpacks = document->GetRoleList(78);
    // The file keeps the roles of all device types in one array; the decode sorts them by type,
    // the two "bp" records into list 78 and the "kwlan" one into list 255.
    ASSERT_EQ(beltpacks->GetCount(), 2);
    EXPECT_TRUE(beltpacks->GetItem(0)->IsDefault());
    EXPECT_FALSE(beltpacks->GetItem(1)->IsDefault());
    // The first role says false and the second true, so a value taken from the last role would
    // show here.
    EXPECT_FALSE(document->m_MessageRecording);
    // A beltpack key switching to a role the file lacks loses its destination; the wireless one keeps it.
    EXPECT_EQ(beltpacks->GetItem(0)->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationName, "");
    auto app = document->GetRoleList(255)->GetItem(0);
    EXPECT_EQ(app->GetKeyset(DT_KWLANMainKeySet)->GetKey(0)->m_DestinationName, "Gone");
    EXPECT_EQ(app->m_KWLANUsers, juce::StringArray { "Ann" });
    // The wireless client's fixed front-panel values, whatever the record holds.
    EXPECT_EQ(app->m_LockFrontPanelMode, 0);
    EXPECT_EQ(app->m_LockFrontPanelPin, 0);
    EXPECT_EQ(app->m_DisplayBrightness, 2);
    EXPECT_FALSE(app->m_DarkScreenSaver);

    // Both device-default records stay; the first is the one found for its type.
    ASSERT_EQ(document->m_DeviceDefaults.size(), 2);
    // The cast gives null when the record found for type 78 is of another class, and the assertion
    // then stops the test before the pointer is used.
    auto* first = dynamic_cast<KBeltpackDefault*>(document->GetDeviceDefaults(78).get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_MasterOutputVolume, -3);
}

TEST_F(LoadTest, BackSettingsTakeOnlyWhatTheOptionsEnable)
{
    // OPTS is a placeholder, and the text is no valid JSON until it is replaced. String::replace
    // heeds letter case by default, so the key "spstOpts" stays as it is.
    const auto text =
        juce::String(R"({"version": 33816576, "spstOpts": OPTS, "pgmSrcs": [{"type": "Korvane", "name": "Own"}],
        "IOSettings": [{"type": "spstB", "name": "Back",
            "anIns": [{"anInFctEn": true, "en": true, "gain": 9, "pgmSrc": "Own"}, {}],
            "GPI": [{"GPIFctEn": true, "fct": "sysMicKill", "actLw": true}, {}, {}, {}]}]})");

    // Options 0 leave bits 2 and 4 clear, the other value, 4 + 16 = 20, sets both. The record is
    // the same in both runs, so a difference in the result comes from the options alone.
    for (int options : { 0, (1 << 2) | (1 << 4) })
    {
        SCOPED_TRACE(options);
        const auto file = Write("back.rlns", text.replace("OPTS", juce::String(options)));
        SystemFile::Ptr document = new SystemFile();
        ASSERT_TRUE(document->LoadFromJSONFile(file, false));
        auto back = document->GetIOSettingsBackList(77)->GetItem(0);
        ASSERT_NE(back, nullptr);
        const bool taken = options != 0;
        EXPECT_EQ(back->m_AnalogInputs[0]->m_Gain, taken ? 9 : 0);
        EXPECT_EQ(back->m_AnalogInputs[0]->m_ProgramSource, taken ? "Own" : "");
        EXPECT_EQ(back->m_GPIs[0]->m_Function, taken ? 1 : 0);
        EXPECT_EQ(back->m_GPIs[0]->m_ActiveLow, taken);
        // The setting becomes the default of its list in both runs, even when its inputs are
        // ignored.
        EXPECT_TRUE(back->IsDefault());
    }
}

// The "<" is dropped, which makes "AB" of "A<B". If that is taken, a number is appended: "AB1".
// The partyline to repair comes first in the file and the one that takes "AB" after it, so names
// further down count too.
TEST_F(LoadTest, NamesOutsideTheAllowedCharactersAreRepairedWithTheirReferences)
{
    struct Case
    {
        const char* others;   // further partylines in the file
        const char* repaired; // what "A<B" becomes
    };
    // A name shown as "AB" (its display name) takes the candidate as much as an internal name does.
    for (const auto& c : { Case { "", "AB" }, Case { ",{\"name\":\"AB\",\"type\":\"PL\"}", "AB1" },
                           Case { ",{\"name\":\" AB\",\"type\":\"PL\"}", "AB1" } })
    {
        SCOPED_TRACE(c.repaired);
        juce::String json;
        // The old name appears three times: in the partyline's own record, in the group's list and
        // as the destination of a role's key. All three must end up with the same new name, or the
        // references would point at nothing.
        json << "{\"chs\":[{\"name\":\"A<B\",\"type\":\"PL\"}" << c.others
             << ",{\"name\":\"Group\",\"type\":\"TTM\",\"PLs\":[\"A<B\"]}],"
                "\"roles\":[{\"name\":\"R\",\"type\":\"bp\",\"mainKS\":{\"left\":{\"chCfg\":{\"ch\":\"A<B\",\"type\":"
                "\"PL\"}}}}]}";
        const auto file = Write("names.rlns", json);
        SystemFile::Ptr document = new SystemFile();
        ASSERT_TRUE(document->LoadFromJSONFile(file, false));

        EXPECT_EQ(document->m_Partylines.GetItem(0)->GetInternalName(), c.repaired);
        EXPECT_EQ(document->m_TTMGroups.GetItem(0)->m_Partylines, juce::StringArray { c.repaired });
        EXPECT_EQ(document->GetRoleList(78)->GetItem(0)->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationName,
                  c.repaired);
        // The repair changes names, but it belongs to the load and does not mark the document as
        // modified.
        EXPECT_FALSE(document->IsModified());
    }
}

// A name with no allowed character at all would be empty, and an empty name ends the list on the next load:
// it is named as a new asset of its kind instead, and every later record survives a save and a load.
TEST_F(LoadTest, ANameWithNoAllowedCharacterIsNamedAsANewAssetAndKeepsTheRecordsAfterIt)
{
    struct Case
    {
        const char* channels; // the "chs" records of the file
        juce::StringArray partylines, publicAddresses;
    };
    // In the second case the file itself holds "Channel|1", so the two unusable names become
    // "Channel|2" and "Channel|3" in file order. In the third the public address is numbered in
    // its own kind and gets "PA 1".
    const Case cases[] = {
        { "{\"name\":\"\u00dc\u65e5\u672c\",\"type\":\"PL\"},{\"name\":\"Prod\",\"type\":\"PL\"}",
          { "Channel|1", "Prod" },
          {} },
        { "{\"name\":\"Channel|1\",\"type\":\"PL\"},{\"name\":\"\u65e5\",\"type\":\"PL\"},"
          "{\"name\":\"!?\",\"type\":\"PL\"},{\"name\":\"Prod\",\"type\":\"PL\"}",
          { "Channel|1", "Channel|2", "Channel|3", "Prod" },
          {} },
        { "{\"name\":\"\u00fc\",\"type\":\"PA\"},{\"name\":\"Prod\",\"type\":\"PL\"}", { "Prod" }, { "PA 1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        const auto file = Write("names.rlns", juce::String("{\"chs\":[") + c.channels + "]}");
        SystemFile::Ptr document = new SystemFile();
        ASSERT_TRUE(document->LoadFromJSONFile(file, false));
        EXPECT_EQ(NamesOf(document->m_Partylines), c.partylines);
        EXPECT_EQ(NamesOf(document->m_PublicAddresses), c.publicAddresses);

        // Saving over the input means that the second document reads only what the first one
        // wrote; "Prod" stands last, so a list cut short would lose it.
        ASSERT_TRUE(document->SaveToJSONFile(file, true));
        SystemFile::Ptr again = new SystemFile();
        ASSERT_TRUE(again->LoadFromJSONFile(file, false));
        EXPECT_EQ(NamesOf(again->m_Partylines), c.partylines);
        EXPECT_EQ(NamesOf(again->m_PublicAddresses), c.publicAddresses);
    }
}

// A talk-to-many group may be named as a partyline; a key on the group keeps it through a save and a load.
TEST_F(LoadTest, AKeyOnAGroupNamedAsAPartylineKeepsTheGroup)
{
    const auto file = Write("twins.rlns", "{\"chs\":[{\"name\":\"PROD\",\"type\":\"PL\"},"
                                          "{\"name\":\"PROD\",\"type\":\"TTM\",\"PLs\":[\"PROD\"]}],"
                                          "\"roles\":[{\"name\":\"R\",\"type\":\"bp\",\"mainKS\":{"
                                          "\"left\":{\"chCfg\":{\"ch\":\"PROD\",\"type\":\"TTM\",\"iso\":false}},"
                                          "\"right\":{\"chCfg\":{\"ch\":\"PROD\",\"type\":\"PL\"}}}}]}");
    // The first pass loads the text above and saves over it; the second loads the saved file and
    // must find the same keys.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "loaded" : "saved and loaded again");
        SystemFile::Ptr document = new SystemFile();
        ASSERT_TRUE(document->LoadFromJSONFile(file, false));
        const auto keys = document->GetRoleList(78)->GetItem(0)->GetKeyset(DT_BeltpackMainKeySet);
        // Both destinations are called "PROD", so only the stored type tells them apart. Key 0 is
        // "left" and key 1 is "right".
        EXPECT_EQ(keys->GetKey(0)->m_DestinationType, DT_TTMGroup);
        EXPECT_EQ(keys->GetKey(0)->m_DestinationName, "PROD");
        EXPECT_EQ(keys->GetKey(1)->m_DestinationType, DT_Channel);
        EXPECT_EQ(keys->GetKey(1)->m_DestinationName, "PROD");
        document->SetModifiedFlag(false);
        ASSERT_TRUE(document->SaveToJSONFile(file, true));
    }
}

TEST_F(LoadTest, RoundTripKeepsTheDefaultRole)
{
    SystemFile::Ptr document = new SystemFile();
    document->AddNewRole(78);
    document->AddNewRole(78);
    auto* roles = document->GetRoleList(78);
    // The first role added is the default of its list, so its flag is cleared before the second
    // role gets it.
    roles->GetItem(0)->SetDefault(false);
    roles->GetItem(1)->SetDefault(true);
    const auto file = Folder().getChildFile("defaults.rlns");
    ASSERT_TRUE(document->SaveToJSONFile(file, true));

    SystemFile::Ptr loaded = new SystemFile();
    ASSERT_TRUE(loaded->LoadFromJSONFile(file, false));
    auto* loadedRoles = loaded->GetRoleList(78);
    ASSERT_EQ(loadedRoles->GetCount(), 2);
    // The default role was second in the list and comes back first, in line with the decode's rule
    // that the first role of a type is the default.
    EXPECT_EQ(loadedRoles->GetItem(0)->GetInternalName(), "BP Role 2");
    EXPECT_TRUE(loadedRoles->GetItem(0)->IsDefault());
}
