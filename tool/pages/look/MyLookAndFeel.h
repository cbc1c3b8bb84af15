#pragma once

#include "tool/pages/look/MyLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

/** The configuration tool's look-and-feel: the toolkit's, with the tool's layout manager and the tool's
    pictures (ToolImageIds) in its ImageResources. It draws nothing of its own. One lives from the application
    object's construction to its destruction and outlives every component. Message thread only. */
class MyLookAndFeel : public KLookAndFeel
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    MyLayoutManager& GetMyLayoutManager() noexcept { return m_MyLayoutManager; }

    /** The tool's layout manager of the default look-and-feel, or null when another one is the default. */
    static MyLayoutManager* GetDefaultLayout();

    /** The picture of a device whose kind has none of its own, 150 by 150; decoded once, through the image
        cache. */
    static juce::Image GetGenericDevicePicture();

private:
    void _RegisterToolPictures();

    // Built after the base: its fonts come from the typefaces that the base's palette push made default.
    MyLayoutManager m_MyLayoutManager;

    JUCE_DECLARE_NON_COPYABLE(MyLookAndFeel)
};
