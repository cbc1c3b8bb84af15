/*
 * Keeps the document so that widgets are served whether they join before or after it arrives.
 */
#include "tool/pages/EnhWidgetList.h"

EnhWidgetList::EnhWidgetList() = default;

EnhWidgetList::~EnhWidgetList()
{
    m_SystemFile = nullptr;
}

void EnhWidgetList::AddWidget(Widget* widget)
{
    auto* enhanced = dynamic_cast<EnhWidget*>(widget);
    jassert(enhanced != nullptr);
    WidgetList::AddWidget(widget);
    // With no document yet, the new widget gets no call here; the next OnSystemConfigDataChange
    // reaches it.
    if (enhanced != nullptr && m_SystemFile != nullptr)
        enhanced->OnSystemConfigDataChange(m_SystemFile);
}

void EnhWidgetList::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    for (auto* widget : GetWidgets())
        if (auto* enhanced = dynamic_cast<EnhWidget*>(widget))
            enhanced->OnSystemConfigDataChange(m_SystemFile);
}
