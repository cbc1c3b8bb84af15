/*
 * Checks how an internal name is turned into a display name, and how renaming an item keeps
 * references by name intact. SetInternalName first asks the document to pass the old and new names
 * to its items, then takes the new name itself, and last marks the document as modified. The
 * document here logs those calls, so both their order and their number can be compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/BaseSystem.h"
#include "foundation/DataListBaseItem.h"
#include "foundation/ItemIdentity.h"

namespace
{
/** An item that refers to other items of type 1 by name, as the configuration items do. */
struct Item : public DataListBaseItem
{
    Item(BaseSystem* system, int type, const juce::String& name) : DataListBaseItem(system, type, name) {}
    // Adds to the caller's list without clearing it, so one list can gather the usages from
    // several items.
    void FindUsage(int type, const juce::String& name, juce::StringArray& usages) override
    {
        if (type == 1 && references.contains(name))
            usages.add(m_InternalName + " uses " + name);
    }
    // Removes every occurrence of the name, so no reference to the deleted item is left behind.
    void AssetDeleted(int type, const juce::String& name) override
    {
        if (type == 1)
            references.removeString(name);
    }
    // Touches only the references, by writing through the loop's reference. The item's own name is
    // left to SetInternalName.
    void ChangeInternalName(int type, const juce::String& oldName, const juce::String& newName) override
    {
        if (type == 1)
            for (auto& r : references)
                if (r == oldName)
                    r = newName;
    }
    juce::uint32 GetHash() override { return static_cast<juce::uint32>(m_InternalName.hashCode()); }
    juce::StringArray references;
};

/** A document of a few items that records the calls the items make. */
struct Document : public BaseSystem
{
    void ChangeInternalName(int type, const juce::String& oldName, const juce::String& newName) override
    {
        calls.push_back("rename " + juce::String(type) + " " + oldName + "->" + newName);
        // The item being renamed is in this list as well and is told like the others.
        for (auto& item : items)
        {
            // The renamed item still carries its old name while the others are updated.
            if (item->GetItemType() == type && item->GetInternalName() == newName)
                calls.push_back("renamed item took its name too early");
            item->ChangeInternalName(type, oldName, newName);
        }
    }
    void SetModifiedFlag(bool notify) override { calls.push_back(notify ? "modified+notify" : "modified"); }

    // The array holds a counted reference to each item, so the raw pointers a test gets from add()
    // stay valid while the document lives.
    juce::ReferenceCountedArray<Item> items;
    std::vector<juce::String> calls;
};
} // namespace

TEST(ItemIdentityTest, DisplayNames)
{
    struct Case
    {
        const char* internalName;
        const char* shown;
    };
    // The name is split at the bars, each part is trimmed, and a space goes before a later part
    // once there is some text. "A||B" becomes "A", then "A " for the empty part, then "A  B" with
    // two spaces; "A|" ends as "A ".
    const Case cases[] = {
        { "Front | Left", "Front Left" },
        { "  Alone  ", "Alone" },
        { "", "" },
        { "|Rest", "Rest" }, // an empty first part adds no space
        { "A||B", "A  B" },  // an empty part between bars counts
        { "A | B | C", "A B C" },
        { "A|", "A " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemIdentity::GetDisplayName(c.internalName), juce::String(c.shown)) << c.internalName;
}

TEST(DataListBaseItemTest, RenamingUpdatesTheReferencesFirstThenMarksTheDocument)
{
    Document document;
    auto* channel = document.items.add(new Item(&document, 1, "Ch A"));
    auto* role = document.items.add(new Item(&document, 2, "Role"));
    role->references.add("Ch A");
    // This second reference must come through the rename unchanged.
    role->references.add("Ch B");

    channel->SetInternalName(&document, "Ch Z");
    EXPECT_EQ(channel->GetInternalName(), "Ch Z");
    EXPECT_EQ(role->references, juce::StringArray({ "Ch Z", "Ch B" }));
    // The exact list shows one rename pass, then one notifying modified mark, and no early change
    // of name.
    EXPECT_EQ(document.calls, (std::vector<juce::String> { "rename 1 Ch A->Ch Z", "modified+notify" }));

    juce::StringArray usages;
    role->FindUsage(1, "Ch Z", usages);
    EXPECT_EQ(usages, juce::StringArray({ "Role uses Ch Z" }));

    // Without a document nothing happens.
    document.calls.clear();
    // Without a document nobody could update the references, so the item keeps its old name rather
    // than leaving them dangling.
    channel->SetInternalName(nullptr, "Other");
    EXPECT_EQ(channel->GetInternalName(), "Ch Z");
    EXPECT_TRUE(document.calls.empty());
}

TEST(DataListBaseItemTest, DefaultsAndComparison)
{
    Document document;
    juce::ReferenceCountedObjectPtr<Item> a(new Item(&document, 1, "Name"));
    juce::ReferenceCountedObjectPtr<Item> sameName(new Item(&document, 1, "Name"));
    juce::ReferenceCountedObjectPtr<Item> otherType(new Item(&document, 2, "Name"));
    juce::ReferenceCountedObjectPtr<Item> otherCase(new Item(&document, 1, "name"));

    EXPECT_TRUE(a->Compare(sameName.get()));
    EXPECT_FALSE(a->Compare(otherType.get()));
    EXPECT_FALSE(a->Compare(otherCase.get())); // character for character
    EXPECT_FALSE(a->ShowDot());
    EXPECT_EQ(a->GetSystem(), &document);
    // Only the local pointer counts: creating the item with a document does not add it there or
    // take another reference.
    EXPECT_EQ(a->getReferenceCount(), 1);
}
