#pragma once

#include "widgets/lists/StackableList.h"
#include "widgets/lists/Widget.h"

/** A widget holding a scrolling column of stackable lists, one under the other with alternating title-bar
    colours. It does not own the lists. Message thread. */
class StackableListContainer : public Widget
{
public:
    StackableListContainer(const juce::String& title, int helpId);
    ~StackableListContainer() override;

    /** Appends a list (a null one too); a list is shown in the content. No layout is triggered. */
    void AddList(StackableList* list);
    /** Takes every list out of the stack (they are not deleted). No layout is triggered. */
    void RemoveAllLists();

    void OnResized(juce::Rectangle<int> area) override;
    void paint(juce::Graphics& g) override;

    const juce::Array<StackableList*>& GetLists() const { return m_Lists; }
    juce::Component& GetContent() { return m_Content; }
    juce::Viewport& GetViewport() { return m_Viewport; }

private:
    juce::Array<StackableList*> m_Lists;
    juce::Component m_Content;
    juce::Viewport m_Viewport;

    JUCE_DECLARE_NON_COPYABLE(StackableListContainer)
};
