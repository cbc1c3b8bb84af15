#pragma once

#include "document/SystemFile.h"
#include "tool/pages/EnhWidget.h"
#include "widgets/lists/WidgetList.h"

/** A widget list of enhanced widgets that keeps the open document and hands it to every widget it holds,
    including widgets added later. Message thread. */
class EnhWidgetList : public WidgetList
{
public:
    EnhWidgetList();
    ~EnhWidgetList() override;

    /** The widget must be an EnhWidget; it gets the list's document at once when there is one. */
    void AddWidget(Widget* widget) override;
    /** Stores the document (null allowed) and passes it to every widget, also when it did not change. */
    void OnSystemConfigDataChange(SystemFile::Ptr system);

    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }

private:
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(EnhWidgetList)
};
