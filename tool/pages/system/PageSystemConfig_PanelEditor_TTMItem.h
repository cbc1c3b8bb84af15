#pragma once

#include "model/config/KPartyline.h"
#include "model/config/KTTMGroup.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/editors/KTextEditor.h"
#include "widgets/help/HelpHandler.h"

/** One cell of the talk-to-many editor's channel grid: a tick that adds the channel to the group or takes it
    out, and the channel's name. The tick shows the stored state only; a click toggles the channel in the group
    and the refresh after the document change shows it. Message thread. */
class PageSystemConfig_PanelEditor_TTMItem : public juce::Component, public KButtonBase::Listener
{
public:
    PageSystemConfig_PanelEditor_TTMItem();
    ~PageSystemConfig_PanelEditor_TTMItem() override;

    /** Shows the channel (none: an empty cell) for the group (none: nothing ticked). */
    void Refresh(KTTMGroup::Ptr group, KPartyline::Ptr channel);

    void resized() override;
    void buttonClicked(KButtonBase* button) override;

    SVGButton& GetTick() noexcept { return m_Tick; }
    KTextEditor& GetName() noexcept { return m_Name; }
    const KPartyline::Ptr& GetChannel() const noexcept { return m_Channel; }

private:
    KTTMGroup::Ptr m_Group;
    KPartyline::Ptr m_Channel;
    SVGButton m_Tick;
    KTextEditor m_Name;
    HelpHandler m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_TTMItem)
};
