/*
 * Puts the leave question to one page and hands the document to all, skipping null entries.
 */
#include "tool/pages/PageCollection.h"

bool PageCollection::CanSwitchToAnotherContext(int pageId, bool)
{
    for (PageBase* page : *this)
        if (page != nullptr && page->GetPageID() == pageId)
            return page->CanSwitchToAnotherContext(true);
    return true;
}

void PageCollection::OnSystemDataChange(const juce::ReferenceCountedObjectPtr<SystemFile>& systemFile)
{
    for (PageBase* page : *this)
    {
        if (page == nullptr)
            continue;
        // Stored before the rebuild, so that GetSystemFile already returns the new document when
        // the page reads it.
        page->SetSystemFile(systemFile);
        if (page->IsActive())
        {
            page->OnSystemConfigDataChange();
            page->resized();
        }
    }
}
