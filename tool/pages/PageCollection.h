#pragma once

#include "tool/pages/PageBase.h"

/** The main component's pages in page-id order. It only points at them: the main component owns them.
    Message thread only. */
class PageCollection : public juce::Array<PageBase*>
{
public:
    /** Asks the first page with the id whether the user may leave it; true when no page has that id. */
    bool CanSwitchToAnotherContext(int pageId, bool);

    /** Hands every page the document (null clears it); the active pages then rebuild and lay out again.
        An inactive page only keeps the reference and rebuilds when it is selected. */
    void OnSystemDataChange(const juce::ReferenceCountedObjectPtr<SystemFile>& systemFile);
};
