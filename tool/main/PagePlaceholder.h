#pragma once

#include "tool/pages/PageBase.h"

/** Stands for a main page that is not built yet: an empty page that shows its title, so the header and the
    page switching work before the page itself exists. Message thread only. */
class PagePlaceholder : public PageBase
{
public:
    PagePlaceholder(int pageId, const juce::String& title);

    void OnSystemConfigDataChange() override {}
    void OnPageActivated() override {}
    void OnPageDeactivated() override {}
    bool IsEditorPreventingContextSwitch(juce::String&) override { return false; }
    void OnResized(juce::Rectangle<int>) override {}

    void paint(juce::Graphics& g) override;

    const juce::String& GetTitle() const noexcept { return m_Title; }

    /** The title of each page by id (1 to 5). */
    static juce::String GetPageTitle(int pageId);

private:
    juce::String m_Title;
};
