/*
 * Gives pages an opaque black background, a content area inside the margin and a common check
 * before they are left.
 */
#include "tool/pages/PageBase.h"

#include "foundation/QuestionAsker.h"
#include "widgets/look/KLayoutManager.h"

const char* const PageBase::InvalidActionTitle = "Invalid action";
const char* const PageBase::InvalidActionText = "Please fix the following issue:\n\n";

PageBase::PageBase(int pageId) : m_PageID(pageId)
{
    // An opaque component must cover its whole area, which the fillAll in paint does; an
    // overriding paint has to call it or fill the area itself.
    setOpaque(true);
    setBufferedToImage(true);
}

PageBase::~PageBase() = default;

void PageBase::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void PageBase::resized()
{
    // A running layout animation would keep moving the page after its content was laid out.
    if (auto* layout = KLayoutManager::GetDefault())
        layout->CancelAnimating(this);

    // An 800 x 600 page passes on (7, 7, 786, 586); below 14 pixels the size stops at 0.
    OnResized({ Margin, Margin, juce::jmax(0, getWidth() - 2 * Margin), juce::jmax(0, getHeight() - 2 * Margin) });
}

bool PageBase::CanSwitchToAnotherContext(bool)
{
    juce::String reason;
    const bool prevented = IsEditorPreventingContextSwitch(reason);
    if (prevented && reason.isNotEmpty())
        QuestionAsker::Message(QuestionAsker::IconWarning, InvalidActionTitle, InvalidActionText + reason, "OK");
    return ! prevented;
}
