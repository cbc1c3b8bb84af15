#pragma once

#include "tool/pages/SectionSelector.h"

/** One entry of the system configuration page's selector: icon and caption; the Wireless App entry also has a
    plus button that adds a wireless user and the user count, both only while users log in with a password.
    Message thread. */
class PageSystemConfig_EntrySelectorItem : public SectionSelector_Item, public KButtonBase::Listener
{
public:
    PageSystemConfig_EntrySelectorItem(int entry, int helpId);
    ~PageSystemConfig_EntrySelectorItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void buttonClicked(KButtonBase* button) override;

private:
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_EntrySelectorItem)
};
