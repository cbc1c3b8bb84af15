#pragma once

#include "document/SystemFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the tool's main pages: each page has its id, its active state and the open document, lays out
    its content inside a 7-pixel margin and may keep the user from leaving while one of its editors holds a
    value that must be fixed first. The main component owns the pages. Message thread only. */
class PageBase : public juce::Component
{
public:
    explicit PageBase(int pageId);
    ~PageBase() override;

    int GetPageID() const noexcept { return m_PageID; }
    bool IsActive() const noexcept { return m_Active; }
    void SetActive(bool active) noexcept { m_Active = active; }

    const juce::ReferenceCountedObjectPtr<SystemFile>& GetSystemFile() const noexcept { return m_SystemFile; }
    void SetSystemFile(juce::ReferenceCountedObjectPtr<SystemFile> systemFile) { m_SystemFile = std::move(systemFile); }

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** May the user leave this page now? When an editor objects with a reason, the user is told "Invalid
        action" with the reason; an objection without a reason keeps the user silently. The flag is unused. */
    virtual bool CanSwitchToAnotherContext(bool);

    /** The document or its content changed: rebuild what the page shows. */
    virtual void OnSystemConfigDataChange() = 0;
    virtual void OnPageActivated() = 0;
    virtual void OnPageDeactivated() = 0;
    /** True when an editor holds a value that must be fixed before the page is left; `reason` says why. */
    virtual bool IsEditorPreventingContextSwitch(juce::String& reason) = 0;
    /** Lays out the page's content inside the given rectangle. */
    virtual void OnResized(juce::Rectangle<int> area) = 0;

    /** The margin kept around the content on every side. */
    static constexpr int Margin = 7;

    static const char* const InvalidActionTitle;
    static const char* const InvalidActionText;

private:
    const int m_PageID;
    bool m_Active = false;
    juce::ReferenceCountedObjectPtr<SystemFile> m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageBase)
};
