#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class PopupInfo;

/** The owning list of the message boxes that PopupInfo creates: a box stays here from its creation until the
    list is cleared with the popup manager; popping a box does not free it. A box destroyed by other means takes
    itself out first. The popup manager holds the one list (m_pInstance). Message thread only. */
class PopupInfoManager
{
public:
    PopupInfoManager();
    ~PopupInfoManager();

    /** Takes ownership of a box. */
    void Add(std::unique_ptr<PopupInfo> box);

    /** Takes a box out of the list without deleting it (the box is being destroyed elsewhere). */
    void Remove(PopupInfo* box);

    /** Deletes every box. */
    void Clear();

    int GetCount() const { return (int) m_Boxes.size(); }
    PopupInfo* Get(int index) const;

    static PopupInfoManager* m_pInstance;

private:
    std::vector<std::unique_ptr<PopupInfo>> m_Boxes;

    JUCE_DECLARE_NON_COPYABLE(PopupInfoManager)
};
