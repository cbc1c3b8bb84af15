#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "network/NetworkModelDevice.h"

/** The tree of what the network model keeps about the selected device: the statistics of its polled values,
    its support data as the device sent it (JSON), its readiness and its daisy-chain facts. Rebuilt at every
    selection, keeping the openness and the selected item where they still exist. Message thread only. */
class Diag_Inspector : public juce::TreeView
{
public:
    /** One line of the tree, told apart from its siblings by its unique name. */
    class TVI : public juce::TreeViewItem
    {
    public:
        TVI(const juce::String& uniqueName, const juce::String& text, juce::Colour colour = juce::Colours::white);
        ~TVI() override;

        bool mightContainSubItems() override { return getNumSubItems() > 0; }
        juce::String getUniqueName() const override { return m_UniqueName; }
        void paintItem(juce::Graphics& g, int width, int height) override;

        const juce::String& GetText() const noexcept { return m_Text; }
        juce::Colour GetColour() const noexcept { return m_Colour; }

    private:
        juce::String m_UniqueName;
        juce::String m_Text;
        juce::Colour m_Colour;
    };

    /** Support data nested deeper than this is not shown: a device's text must not exhaust the stack. */
    static constexpr int MaxSupportDataDepth = 64;

    Diag_Inspector();
    ~Diag_Inspector() override;

    /** Rebuilds the tree for a device (none: only the root). */
    void Update(NetworkModelDevice::Ptr device);

    /** Adds the members of a JSON object under a parent; an array shows its elements as children "0", "1"… */
    static void _ParseJSON(const juce::var& json, TVI* parent);

    TVI& GetRoot() noexcept { return m_Root; }

private:
    TVI m_Root { "root", "root" };

    JUCE_DECLARE_NON_COPYABLE(Diag_Inspector)
};
