#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows one PNG picture of the look-and-feel's image store, as an image component would. The picture is
    fetched when the component is first painted, so the store decodes it (once, for every component that
    shows it) only when it is seen: a picture on a page never opened costs nothing. Message thread. */
class KPicture : public juce::Component
{
public:
    explicit KPicture(int imageId = 0, juce::RectanglePlacement placement = juce::RectanglePlacement::centred);
    ~KPicture() override;

    void SetImageID(int imageId);
    int GetImageID() const noexcept { return m_ImageID; }

    /** The picture (decoded by this call if it has not been painted yet); a null image for an unknown id. */
    juce::Image GetImage() const;

    void paint(juce::Graphics& g) override;

private:
    int m_ImageID;
    juce::RectanglePlacement m_Placement;

    JUCE_DECLARE_NON_COPYABLE(KPicture)
};
