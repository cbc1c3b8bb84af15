// The configuration in the support bundle without its secrets: a document with wireless users and role PINs goes
// through a whole request (no network, no device), and the bundle's copy holds none of the hashes or PINs while
// every other byte is the document's own; text that is no document leaves no copy at all.
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tool/support/SupportDocumentMask.h"
#include "tool/support/SupportInfoBuilder.h"

#include <cstdlib>
#include <string>

namespace
{
const char* const kHashes[] = { "5f4dcc3b5aa765d61d8327deb882cf99", "e10adc3949ba59abbe56e057f20f883e" };
const int kPins[] = { 4711, 9021, 305 };

const char* const kDocument = R"({
    "cfgName": "Show",
    "KWLANCfg": {"usKWLAN": true, "usrMngt": "strict", "users": [
        {"name": "Ann", "pwHsh": "5f4dcc3b5aa765d61d8327deb882cf99"},
        {"name": "pin", "pwHsh": "e10adc3949ba59abbe56e057f20f883e"}]},
    "roles": [
        {"name": "Stage", "type": "bp", "lckm": "dl", "pin": 4711},
        {"name": "pwHsh", "type": "spst", "lckm": "hft", "pin": 9021},
        {"name": "Desk", "type": "bp", "lckm": "ct", "pin": 305},
        {"name": "Open", "type": "bp"},
        {"name": "App", "type": "kwlan", "users": ["Ann", "pin"]}
    ]
})";

juce::String Text(const juce::MemoryBlock& block)
{
    auto size = block.getSize();
    if (size > 0 && static_cast<const char*>(block.getData())[size - 1] == 0)
        --size;
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), (int) size);
}

class SupportSecretsTest : public testsupport::MessageLoopTest
{
protected:
    void SetUp() override
    {
        if (const char* tmp = std::getenv("TMPDIR"))
            m_PreviousTmp = tmp;
        const auto tmp = Folder().getChildFile("tmp");
        tmp.createDirectory();
        ::setenv("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (m_PreviousTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_PreviousTmp.c_str(), 1);
    }

    juce::File Folder() const { return juce::File(juce::String(m_Folder.Path().string())); }

    /** The configuration entry of a whole support request for the document. */
    juce::String BundledConfiguration(SystemFile::Ptr document)
    {
        SupportInfoBuilder builder([document] { return document; });
        juce::Array<juce::File> written;
        builder.m_OnBundleWritten = [&](const juce::File& file) { written.add(file); };
        const auto target = Folder().getChildFile("bundle.zip");
        builder.onOpenFileDialogBoxAction(target);
        EXPECT_TRUE(m_Loop.RunUntil([&] { return ! written.isEmpty(); }, 60000));
        juce::ZipFile zip(target);
        for (int i = 0; i < zip.getNumEntries(); ++i)
            if (zip.getEntry(i)->filename.endsWith(".rlns"))
            {
                std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
                juce::MemoryBlock bytes;
                in->readIntoMemoryBlock(bytes);
                return Text(bytes);
            }
        ADD_FAILURE() << "no configuration in the bundle";
        return {};
    }

    testsupport::TempFolder m_Folder { "support-secrets" };
    std::string m_PreviousTmp;
};

TEST_F(SupportSecretsTest, TheBundlesConfigurationHoldsNoHashNorPinAndIsOtherwiseTheDocument)
{
    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONText(juce::MemoryBlock(kDocument, std::strlen(kDocument))))
        << document->GetLastLoadError();
    juce::MemoryBlock original;
    document->SaveToJSONString(original, false);
    const auto own = Text(original);
    // The secrets are in what the tool saves, and a role's PIN reads as it was set.
    for (auto* hash : kHashes)
        ASSERT_TRUE(own.contains(hash));
    for (int pin : kPins)
        ASSERT_TRUE(own.contains("\"pin\":" + juce::String(pin)));

    const auto bundled = BundledConfiguration(document);
    for (auto* hash : kHashes)
        EXPECT_FALSE(bundled.contains(hash)) << hash;
    for (int pin : kPins)
        EXPECT_FALSE(bundled.contains(":" + juce::String(pin))) << pin;

    // The same text with only the secret values replaced: names that read like the keys stay.
    auto expected = own;
    for (auto* hash : kHashes)
        expected = expected.replace("\"pwHsh\":\"" + juce::String(hash) + "\"", "\"pwHsh\":\"\"");
    juce::StringArray pins;
    for (int at = expected.indexOf("\"pin\":"); at >= 0; at = expected.indexOf(at + 1, "\"pin\":"))
    {
        const int start = at + 6;
        int end = start;
        while (end < expected.length() && (expected[end] == '-' || juce::CharacterFunctions::isDigit(expected[end])))
            ++end;
        pins.add(expected.substring(start, end));
        expected = expected.replaceSection(start, end - start, "-1");
    }
    EXPECT_GE(pins.size(), 4) << "every role writes its PIN";
    // Each save stamps its own time of modification.
    const auto withoutTime = [](const juce::String& text) {
        const int at = text.indexOf("\"modTim\":\"");
        return at < 0 ? text : text.replaceSection(at, text.indexOf(at + 10, "\"") + 1 - at, "\"modTim\":\"\"");
    };
    EXPECT_EQ(withoutTime(bundled), withoutTime(expected));

    // Support can still open it: the users and roles are there, without secrets.
    SystemFile::Ptr opened = new SystemFile();
    ASSERT_TRUE(opened->LoadFromJSONText(juce::MemoryBlock(bundled.toRawUTF8(), bundled.getNumBytesAsUTF8())))
        << opened->GetLastLoadError();
    ASSERT_EQ(opened->m_KWLANConfig.m_Users.GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(opened->m_KWLANConfig.m_Users.GetItem(i)->GetPasswordHash(), "");
    auto* beltpacks = opened->GetRoleList(78);
    ASSERT_NE(beltpacks, nullptr);
    for (int i = 0; i < beltpacks->GetCount(); ++i)
        EXPECT_EQ(beltpacks->GetItem(i)->m_LockFrontPanelPin, SupportDocumentMask::MaskedPin);
}

TEST(SupportDocumentMask, TextThatIsNoDocumentLeavesNothing)
{
    const char* const texts[] = { "", "{\"pin\": 12", "{\"pwHsh\": \"ab\"} trailing", "\xff\xfe{}" };
    for (auto* text : texts)
    {
        juce::MemoryBlock block(text, std::strlen(text) + 1);
        EXPECT_FALSE(SupportDocumentMask::Apply(block)) << text;
        EXPECT_EQ(block.getSize(), 0u) << text;
    }
}
} // namespace
