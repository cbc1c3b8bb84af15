#pragma once

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KLayoutManager;

/** The single look-and-feel of every window: it owns the colour palette, the picture store and the seven
    embedded typefaces, links to the layout manager that holds the role fonts, and draws the standard JUCE
    widgets in the toolkit's style. Its construction ends with the first palette push, which makes it the
    desktop's default. Message thread only. */
class KLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The embedded typefaces. */
    enum TypefaceSlot
    {
        TF_Regular = 0,
        TF_Bold,
        TF_SemiBold,
        TF_Italic,
        TF_Light,
        TF_Display,
        TF_Pixel,
        TF_Count
    };

    /** The layout manager is usually built right after the look-and-feel; only its address is kept here. */
    explicit KLookAndFeel(KLayoutManager* layoutManager);
    ~KLookAndFeel() override;

    /** The default look-and-feel as a KLookAndFeel, or null when another one is the default. */
    static KLookAndFeel* GetDefault();

    /** A colour in its widget's state: darker by 0.4 when disabled (itself or a parent), else brighter by 1.0
        while the keyboard focus is on it or a child. Alpha is kept. */
    static juce::Colour AdjustColour(juce::Colour colour, const juce::Component& component);

    KLayoutManager* GetLayoutManager() const { return m_LayoutManager; }
    juce::Typeface::Ptr GetTypeface(TypefaceSlot slot) const { return m_Typefaces[slot]; }
    ColourPalette& GetPalette() { return m_Palette; }
    ImageResources& GetImageResources() { return m_ImageResources; }

    /** Draws the slide switch into the rectangle; only the toggled-on and enabled flags matter. */
    void DrawToggleButton(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool toggledOn,
                          bool enabled, bool highlighted, bool down);

    /** The width every slide switch is drawn with: the width of the first one drawn (0 before that). */
    static int GetSlideSwitchWidth();

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                       int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
    int getDefaultScrollbarWidth() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    juce::AttributedString createFileChooserHeaderText(const juce::String& title,
                                                       const juce::String& instructions) override;
    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent& component) override;
    void layoutFileBrowserComponent(juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                    juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                    juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options& options) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    void drawLabel(juce::Graphics& g, juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;

    // Window chrome of toolkit-drawn windows, and tooltips.
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The tooltip text as laid out: one line per "\n", a line starting with "@" in bold without the mark,
        13-point text, at most 400 pixels wide; every line ends with a line break. */
    static juce::TextLayout MyLayoutTooltipText(const juce::String& text, juce::Colour colour);

private:
    void _LoadTypefaces();
    juce::Font _LayoutFont(juce::Font KLayoutManager::*font, juce::Font fallback) const;

    KLayoutManager* m_LayoutManager;
    ColourPalette m_Palette;
    ImageResources m_ImageResources;
    juce::Typeface::Ptr m_Typefaces[TF_Count];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KLookAndFeel)
};
