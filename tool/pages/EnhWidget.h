#pragma once

#include "widgets/lists/Widget.h"

class SystemFile;

/** A widget that is also handed the open configuration document: the base of the configuration pages'
    section selectors and panel lists. The toolkit only passes the document on. Message thread. */
class EnhWidget : public Widget
{
public:
    using Widget::Widget;

    virtual void OnSystemConfigDataChange(juce::ReferenceCountedObjectPtr<SystemFile> system) = 0;
};
