/*
 * Shows one device's state as a tree, rebuilt from scratch at each Update. Update notes the
 * openness and the selection, clears the tree, copies the status under its lock, builds the items
 * from the copies and then restores what it noted. Nested JSON is added by _ParseJSON and addValue
 * calling each other. Restoring works through the items' unique names, so these must stay the same
 * from one rebuild to the next.
 */
#include "tool/diagnostics/Diag_Inspector.h"

#include "foundation/ParseJson.h"

#include <vector>

namespace
{
/** What the tree shows of one polled value, copied under the status lock. */
struct ValueStats
{
    juce::String name;
    int retries = 0;
    int timeOuts = 0;
    juce::int64 count = 0;
    juce::int64 total = 0;
    juce::int64 shortest = 0;
    juce::int64 longest = 0;
};

using TVI = Diag_Inspector::TVI;

// The parent owns the new item and deletes it with its other children, so the returned pointer is
// only for adding children or passing on during the build.
TVI* addItem(TVI& parent, const juce::String& uniqueName, const juce::String& text,
             juce::Colour colour = juce::Colours::white)
{
    auto* item = new TVI(uniqueName, text, colour);
    parent.addSubItem(item);
    return item;
}

// An object or array becomes a node with its members below, anything else a single line:
// {"a":{"b":1}} gives "a" with the child "b: 1". The recursion has no depth limit of its own, so
// the caller must bound the nesting.
void addValue(TVI& parent, const juce::String& name, const juce::var& value)
{
    if (value.getDynamicObject() != nullptr || value.isArray())
        Diag_Inspector::_ParseJSON(value, addItem(parent, name, name));
    else
        addItem(parent, name, name + ": " + value.toString());
}
} // namespace

Diag_Inspector::TVI::TVI(const juce::String& uniqueName, const juce::String& text, juce::Colour colour)
    : m_UniqueName(uniqueName), m_Text(text), m_Colour(colour)
{
}

Diag_Inspector::TVI::~TVI() = default;

void Diag_Inspector::TVI::paintItem(juce::Graphics& g, int width, int height)
{
    g.setColour(m_Colour);
    g.drawText(m_Text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

Diag_Inspector::Diag_Inspector()
{
    setRootItem(&m_Root);
    setRootItemVisible(true);
}

Diag_Inspector::~Diag_Inspector()
{
    // The root is a member: the tree must let go of it before it goes.
    setRootItem(nullptr);
}

void Diag_Inspector::_ParseJSON(const juce::var& json, TVI* parent)
{
    // Without a parent nothing is added; a plain value, being neither object nor array, adds
    // nothing either.
    if (parent == nullptr)
        return;
    if (auto* object = json.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            addValue(*parent, property.name.toString(), property.value);
    }
    else if (const auto* elements = json.getArray())
    {
        // An array is an object to juce::var, but one without members: its elements are shown by index.
        for (int i = 0; i < elements->size(); ++i)
            addValue(*parent, juce::String(i), elements->getReference(i));
    }
}

void Diag_Inspector::Update(NetworkModelDevice::Ptr device)
{
    // Both must be read before the items are cleared, as clearing deletes them. The selection is
    // kept as an identifier string built from unique names, because a pointer would dangle.
    const auto openness = m_Root.getOpennessState();
    juce::String selected;
    if (auto* item = getSelectedItem(0))
        selected = item->getItemIdentifierString();

    m_Root.clearSubItems();

    if (device != nullptr)
    {
        auto& status = device->m_CurrentStatus;
        std::vector<ValueStats> stats;
        juce::String supportData;
        int daisyChainID = 0, daisyChainNodeType = 0;
        {
            // Held only while copying: the items are built from the locals after the lock is
            // released.
            const juce::ScopedLock sl(status.m_Lock);
            for (auto* value : status.m_PolledValues)
                stats.push_back({ value->m_Name, value->m_HighestRetryCount, value->m_TimeOutCount, value->m_ReplyCount,
                                  value->m_TotalReplyTime, value->m_ShortestReplyTime, value->m_LongestReplyTime });
            supportData = status.m_SupportDataInfo.m_Text;
            daisyChainID = status.DaisyChainID;
            daisyChainNodeType = status.DaisyChainNodeType;
        }

        if (! stats.empty())
        {
            auto* async = new TVI("AsyncStats", "Async Queries Stats");
            for (size_t n = 0; n < stats.size(); ++n)
            {
                const auto& s = stats[n];
                // Numbered names keep two values with the same name apart. One time-out is enough
                // for orange; retries alone leave the line white.
                auto* stat = addItem(*async, "stat" + juce::String((int) n), s.name,
                                     s.timeOuts > 0 ? juce::Colours::orange : juce::Colours::white);
                addItem(*stat, "retry", "Retries: " + juce::String(s.retries));
                addItem(*stat, "to", "Time outs: " + juce::String(s.timeOuts));
                addItem(*stat, "cnt", "Count: " + juce::String(s.count));
                // Whole milliseconds, rounded down: 4 replies in 50 ms show 12. Without replies it
                // shows 0 instead of dividing by zero.
                addItem(*stat, "avg", "Avg: " + juce::String(s.count > 0 ? s.total / s.count : 0) + "ms");
                addItem(*stat, "min", "Min: " + juce::String(s.shortest) + "ms");
                addItem(*stat, "max", "Max: " + juce::String(s.longest) + "ms");
            }
            // Attached only now, with its children in place; from here on the root owns it.
            m_Root.addSubItem(async);
        }

        // The text is the device's: read with the depth-limited reader, so that no nesting can exhaust the
        // stack, here or in the tree's recursion. Too deep counts as not JSON.
        juce::var json;
        // Only a JSON object at the top level is shown; an array or a plain value there adds no
        // "Support Data" node.
        if (supportData.isNotEmpty() && ParseJson(supportData, MaxSupportDataDepth, json)
            && json.getDynamicObject() != nullptr)
            _ParseJSON(json, addItem(m_Root, "SupportData", "Support Data"));

        addItem(m_Root, "rtc", juce::String("Ready to communicate: ") + (device->IsReadyToCommunicate() ? "Y" : "N"));
        if (device->m_DeviceType == 79)
            addItem(m_Root, "kwmc", "KWLAN Member Count: 4");
        // The daisy-chain values are copied for every device but shown only for this type.
        if (device->m_DeviceType == 78)
        {
            addItem(m_Root, "dcid", "DaisyChainID: " + juce::String(daisyChainID));
            addItem(m_Root, "dcnt", "DaisyChainNodeType: 0x" + juce::String::toHexString(daisyChainNodeType));
        }
    }

    // Only possible once the new items exist, as they are matched by name.
    if (openness != nullptr)
        m_Root.restoreOpennessState(*openness);
    if (selected.isNotEmpty())
        if (auto* item = findItemFromIdentifierString(selected))
            item->setSelected(true, true, juce::sendNotification);
}
