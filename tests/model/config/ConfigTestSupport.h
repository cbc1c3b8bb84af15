/*
 * Supplies what configuration tests need around the items: a document that logs and forwards their
 * calls, scripted message box answers, and helpers for comparing native JSON. Items and lists call
 * the document through KConfigDocument; it notes most calls as text and passes renames, deletions
 * and usage queries on to its own lists. A test fills those lists, acts on an item, then reads the
 * log, the modified count or the collected usages. For JSON checks, counters are reset before
 * records are built, and both the record and the expected text go through the same compact writer.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "model/config/DataList.h"
#include "model/config/KControlOutput.h"
#include "model/config/KFixedChannel.h"
#include "model/config/KIOSettingsBack.h"
#include "model/config/KIOSettingsFront.h"
#include "model/config/KInterconnectPatch.h"
#include "model/config/KKWLANConfig.h"
#include "model/config/KPartyline.h"
#include "model/config/KProgramSource.h"
#include "model/config/KPublicAddress.h"
#include "model/config/KRole.h"
#include "model/config/KTTMGroup.h"
#include "foundation/QuestionAsker.h"
#include "model/native/DM_Channel.h"
#include "model/native/DM_ProgramSource.h"

namespace configtest
{

/**
    A small document for the items: real lists, a native model of channels and program sources for
    the lookups, and a record of every call the items and lists make. Deletions, renames and
    control-output changes fan out to the lists in the order the real document uses.
*/
class RecordingDocument : public KConfigDocument
{
public:
    // The options array has no initializer of its own, so without this loop
    // GetSpeakerStationOption would read indeterminate values.
    RecordingDocument()
    {
        for (auto& option : options)
            option = false;
    }

    // This body runs before any member is destroyed, so modified and list callbacks arriving while
    // the lists go down find the flag set and record nothing.
    ~RecordingDocument() override { destroying = true; }

    //==============================================================================
    void ChangeInternalName(int type, const juce::String& oldName, const juce::String& newName) override
    {
        // Logged before the fan-out, so anything the items trigger while renaming appears after
        // this entry. The document does not count a modification here; that is left to the items
        // that change.
        calls.push_back("rename " + juce::String(type) + " " + oldName + "->" + newName);
        forEachReferrer([&](KDataListBaseItem* item) { item->ChangeInternalName(type, oldName, newName); });
    }

    void SetModifiedFlag(bool notify) override
    {
        // The count rises for either value of notify, so a test cannot tell quiet changes from
        // announced ones by it.
        if (! destroying)
            ++modifiedCount;
        juce::ignoreUnused(notify);
    }

    void SetNetworkSettingsModifiedFlag() override { calls.push_back("network modified"); }

    // Collects who uses the asset, skipping the item being deleted so that it does not count as
    // its own user. The usages do not influence the result: allowDeletion alone decides, and a
    // test inspects usages separately.
    bool CheckIfAssetReadyToBeDeleted(int type, const juce::String& name, DataListBaseItem* item,
                                      const juce::String& displayName) override
    {
        calls.push_back("ask " + juce::String(type) + " " + name + " '" + displayName + "'");
        usages.clear();
        forEachReferrer([&](KDataListBaseItem* other) {
            if (other != item)
                other->FindUsage(type, name, usages);
        });
        return allowDeletion;
    }

    void AssetDeleted(int type, const juce::String& name) override
    {
        calls.push_back("deleted " + juce::String(type) + " " + name);
        // Reaches the assets as well as the referrers, unlike a rename. The modified call after it
        // adds one to the count even if no item held the name, on top of whatever the items
        // report.
        forEachItem([&](KDataListBaseItem* item) { item->AssetDeleted(type, name); });
        SetModifiedFlag(true);
    }

    // Leaves no entry in calls, so tests see this only through its effect on the items.
    void ChangeControlOutputType(const juce::String& name) override
    {
        forEachReferrer([&](KDataListBaseItem* item) { item->ChangeControlOutputType(name); });
    }

    void OnDataListClear(DataListHandle*) override
    {
        if (! destroying)
            calls.push_back("clear");
    }
    void OnDataListAdd(DataListHandle*) override
    {
        if (! destroying)
            calls.push_back("add");
    }
    void OnDataListDelete(DataListHandle*) override
    {
        if (! destroying)
            calls.push_back("delete");
    }

    //==============================================================================
    bool GetSpeakerStationOption(int option) const override
    {
        // Options 0 to 8 are valid; -1 or 9 gives false without touching the array. The 9 must
        // stay equal to the size of options.
        return juce::isPositiveAndBelow(option, 9) && options[option];
    }

    juce::Array<DataList<KIOSettingsBack>*> GetIOSettingsBackLists() const override
    {
        // Inside a const method the members are const, but the interface hands out pointers to
        // modifiable lists, hence the casts. Callers get the document's own lists, not copies.
        return { const_cast<DataList<KIOSettingsBack>*>(&backSpst), const_cast<DataList<KIOSettingsBack>*>(&backWall) };
    }

    KControlOutput::Ptr FindControlOutput(const juce::String& name) const override { return controlOutputs.Find(name); }

    DM_Channel* Find_DM_Channel(int channelType, const juce::String& name) override
    {
        // An empty name counts as no match, so the native list is not searched for it.
        if (name.isEmpty())
            return nullptr;
        return DM_Channel::find(nativeChannels, name.toStdString(), (DM_ChannelType) channelType);
    }

    DM_ProgramSource* Find_DM_ProgramSource(const juce::String& name) override
    {
        if (name.isEmpty())
            return nullptr;
        return DM_ProgramSource::find(nativeSources, name.toStdString());
    }

    // Only wireless users are really created; other types are logged and answered with an empty
    // name. The new name comes from the count before adding, so with two users present the third
    // becomes "User 3".
    juce::String AddNewAsset(int dataType) override
    {
        calls.push_back("add asset " + juce::String(dataType));
        if (dataType != DT_WirelessUser)
            return {};
        const auto name = "User " + juce::String(kwlan.m_Users.GetCount() + 1);
        kwlan.m_Users.Add(new KKWLANUser(this, name));
        return name;
    }

    //==============================================================================
    /** The calls recorded so far, then forgotten. */
    std::vector<juce::String> takeCalls()
    {
        auto taken = calls;
        calls.clear();
        return taken;
    }

    // Visits the items that can refer to an asset by name, in a fixed order that decides the order
    // of collected usages. A new list of such items must be added here, or renames, deletions and
    // usage queries will miss it. The function is passed on by reference, so state it keeps
    // carries over from list to list.
    template <class Function>
    void forEachReferrer(Function&& function)
    {
        forList(ttmGroups, function);
        for (auto* list : { &rolesSpst, &rolesBeltpack, &rolesWall, &rolesKwlan })
            forList(*list, function);
        for (auto* list : { &frontSpst, &frontBeltpack, &frontKwlan, &frontWall })
            forList(*list, function);
        for (auto* list : { &backSpst, &backWall })
            forList(*list, function);
        forList(patches, function);
        forList(kwlan.m_Users, function);
    }

    // Assets come first, then the referrers, so a deletion reaches the asset lists before the
    // items that point to them. Fixed channels are visited only here and therefore get no renames
    // or usage queries.
    template <class Function>
    void forEachItem(Function&& function)
    {
        forList(partylines, function);
        forList(programSources, function);
        forList(publicAddresses, function);
        forList(controlOutputs, function);
        forList(fixedChannels, function);
        forEachReferrer(function);
    }

    // These fields stand before the lists because members are built in declaration order and
    // destroyed in reverse. A list calling back during its own construction or destruction thus
    // still finds the flag, counter and log alive.
    bool destroying = false;
    bool allowDeletion = true;
    bool options[9];
    int modifiedCount = 0;
    std::vector<juce::String> calls;
    // Holds the result of the latest deletion query until the next one clears it.
    juce::StringArray usages;

    DM_ChannelList nativeChannels;
    DM_ProgramSourceList nativeSources;

    DataList<KPartyline> partylines { this };
    DataList<KProgramSource> programSources { this };
    DataList<KPublicAddress> publicAddresses { this };
    DataList<KControlOutput> controlOutputs { this };
    DataList<KTTMGroup> ttmGroups { this };
    DataList<KDataListBaseItem> fixedChannels { this };
    DataList<KRole> rolesSpst { this }, rolesBeltpack { this }, rolesWall { this }, rolesKwlan { this };
    DataList<KIOSettingsFront> frontSpst { this }, frontBeltpack { this }, frontKwlan { this }, frontWall { this };
    DataList<KIOSettingsBack> backSpst { this }, backWall { this };
    DataList<KInterconnectPatch> patches { this };
    KKWLANConfig kwlan { this };

private:
    template <class T, class Function>
    static void forList(DataList<T>& list, Function& function)
    {
        for (auto* item : list)
            function(item);
    }
};

/** Answers the boxes as a test scripts it and records what they showed. Installed while it lives. */
class ScriptedAsker : public QuestionAsker
{
public:
    struct Box
    {
        int icon;
        juce::String title, text, first, second;
    };

    // Installing happens on construction, and the destructor sets null rather than a previous
    // asker, so keep only one alive at a time.
    ScriptedAsker() { QuestionAsker::SetInstance(this); }
    ~ScriptedAsker() override { QuestionAsker::SetInstance(nullptr); }

    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text,
                        const juce::String& button) override
    {
        // A box with one button leaves second empty, which tells it apart in the record from one
        // with two labelled buttons.
        boxes.push_back({ icon, title, text, button, {} });
    }

    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String& first,
                        const juce::String& second, int) override
    {
        boxes.push_back({ icon, title, text, first, second });
        return answer;
    }

    // Returned for every two-button box until the test changes it, so set it before the action
    // that asks.
    int answer = 1;
    std::vector<Box> boxes;
};

/** A drop-down entry with the fields the enablement rules use. */
struct Entry : public juce::ReferenceCountedObject
{
    Entry(int entryId, DataListBaseItem* item) : id(entryId), configItem(item) {}

    int id;
    bool enabled = true;
    DataListBaseItem::Ptr configItem;
    // The array holds a reference to each child, so a subtree lives as long as its parent entry.
    juce::ReferenceCountedArray<Entry> children;
};
using Entries = juce::ReferenceCountedArray<Entry>;

/** The compact JSON a native record writes into a fresh object. */
template <class Record>
std::string written(const Record& record)
{
    // Must start as an object, since a default document is null and cannot take members. A record
    // that writes nothing yields {}.
    rapidjson::Document doc(rapidjson::kObjectType);
    record.writeTo(doc, doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

/** Any JSON text made compact, so goldens can be written readably. */
inline std::string compact(const std::string& text)
{
    // Spacing is dropped but member order is kept: { "a": 1 } becomes {"a":1}. Goldens must
    // therefore list members in the order the record writes them.
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // A failed expectation does not stop the function; the document stays null after a parse
    // error, so the text returned is "null".
    EXPECT_FALSE(doc.HasParseError()) << "golden is not JSON: " << text;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return buffer.GetString();
}

/** Process-wide record counters start from 0, as a document build does. */
inline void resetNativeCounters()
{
    // These are statics shared by all tests in the process, so without a reset, expected ids could
    // depend on which tests ran earlier. Call this before building the records to compare.
    DM_Partyline::s_id = 0;
    DM_TalkToMultiplePartylines::s_id = 0;
    DM_PublicAddress::s_id = 0;
    DM_ControlOutput::s_id = 0;
    DM_FastRoleSwitch::s_id = 0;
    DM_ProgramSource::s_id = 0;
}

} // namespace configtest
