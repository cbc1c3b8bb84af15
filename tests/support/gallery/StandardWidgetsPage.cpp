/*
 * Builds a gallery page with the stock JUCE controls in normal, selected and disabled states, next
 * to a scrolling list, the toolkit's pictures and a file browser. The constructor creates and
 * fills the children, and its closing setSize runs resized, which places them by fixed offsets.
 * Callers only see a juce::Component from the factory function; OnPageShown and IsPageComplete
 * recover the type by dynamic_cast. Once the page is on screen OnPageShown opens the popup menu,
 * and because that happens asynchronously IsPageComplete has to be asked whether the menu window
 * has appeared.
 */
#include "tests/support/gallery/GalleryPages.h"

#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

#include <vector>

namespace gallery
{
namespace
{
/** A tall list inside a viewport, so that the vertical scroll bar shows. */
class TallContent : public juce::Component
{
public:
    // The 30 rows of 24 pixels come to 720, the height the page gives this component with setSize.
    // Both have to change together, or the list is cut off or ends in an unpainted strip.
    void paint(juce::Graphics& g) override
    {
        g.setFont(juce::Font(15.0f));
        for (int row = 0; row < 30; ++row)
        {
            g.setColour(findColour(row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
            g.fillRect(0, row * 24, getWidth(), 24);
            g.setColour(findColour(CPID_WidgetOptionContent_Fg));
            g.drawText("Row " + juce::String(row + 1), 8, row * 24, getWidth() - 16, 24,
                       juce::Justification::centredLeft);
        }
    }
};

class StandardWidgetsPage : public juce::Component
{
public:
    StandardWidgetsPage()
    {
        // m_Owned deletes the control, while m_Buttons only remembers it for resized, which hands
        // out positions in the order of these calls. The switches and combo boxes below are split
        // the same way.
        auto addButton = [this](const juce::String& text, bool on, bool enabled) {
            auto* b = new juce::TextButton(text);
            m_Owned.add(b);
            b->setToggleState(on, juce::dontSendNotification);
            b->setEnabled(enabled);
            addAndMakeVisible(b);
            m_Buttons.push_back(b);
        };
        addButton("Apply", false, true);
        addButton("Selected", true, true);
        addButton("Disabled", false, false);

        auto addSwitch = [this](bool on, bool enabled) {
            auto* t = new juce::ToggleButton("switch");
            m_Owned.add(t);
            t->setToggleState(on, juce::dontSendNotification);
            t->setEnabled(enabled);
            addAndMakeVisible(t);
            m_Switches.push_back(t);
        };
        addSwitch(true, true);
        addSwitch(false, true);
        addSwitch(true, false);

        auto addCombo = [this](int selected, bool enabled) {
            auto* c = new juce::ComboBox();
            m_Owned.add(c);
            // Item ids count up from 1, so AES67 is 1, SAP 2 and Analogue 3. JUCE keeps 0 for no
            // selection: addCombo(2, true) shows SAP, addCombo(0, true) the prompt text.
            c->addItemList({ "AES67", "SAP", "Analogue" }, 1);
            c->setTextWhenNothingSelected("Choose a source");
            c->setSelectedId(selected, juce::dontSendNotification);
            c->setEnabled(enabled);
            addAndMakeVisible(c);
            m_Combos.push_back(c);
        };
        addCombo(2, true);
        addCombo(0, true);
        addCombo(0, false);

        m_Slider.setRange(0.0, 100.0);
        m_Slider.setValue(40.0, juce::dontSendNotification);
        m_Slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible(m_Slider);
        m_DisabledSlider.setRange(0.0, 100.0);
        m_DisabledSlider.setValue(70.0, juce::dontSendNotification);
        m_DisabledSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        m_DisabledSlider.setEnabled(false);
        addAndMakeVisible(m_DisabledSlider);

        m_Label.setText("Label text in the palette colour", juce::dontSendNotification);
        addAndMakeVisible(m_Label);

        m_Tall.setSize(200, 30 * 24);
        // False leaves ownership with the page: the list is a member, and a viewport that deleted
        // its content would free it twice.
        m_Viewport.setViewedComponent(&m_Tall, false);
        m_Viewport.setScrollBarsShown(true, false);
        addAndMakeVisible(m_Viewport);

        m_MenuButton.setButtonText("Menu");
        addAndMakeVisible(m_MenuButton);

        // Every toolkit picture, recoloured to a palette colour where it is drawn in another one.
        ImageResources& store = KLookAndFeel::GetDefault()->GetImageResources();
        const int ids[] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2049, 8193 };
        for (int id : ids)
        {
            // Each id must yield a picture, because the result is used straight away. The page has
            // no parent yet, so findColour takes the colours of the default look and feel, which
            // has to be installed before the page is created.
            std::unique_ptr<KDrawable> picture = store.GetDrawable(id);
            if (id == 2 || id == 11 || id == 12 || id == 2049)
                picture->replaceColour(findColour(CPID_WidgetOptionContent_Fg));
            addAndMakeVisible(*picture);
            m_Pictures.push_back(std::move(picture));
        }

        m_Browser = std::make_unique<juce::FileBrowserComponent>(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            juce::File("/usr/share/juce/modules/juce_core"), nullptr, nullptr);
        addAndMakeVisible(*m_Browser);

        // Must stay last: the change of size calls resized at once, and that reads m_Browser and
        // the finished lists.
        setSize(1000, 720);
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        int y = 16;
        for (size_t i = 0; i < m_Buttons.size(); ++i)
            m_Buttons[i]->setBounds(16 + (int) i * 130, y, 120, 35);
        y += 50;
        for (size_t i = 0; i < m_Switches.size(); ++i)
            m_Switches[i]->setBounds(16 + (int) i * 80, y, 60, 25);
        y += 40;
        for (size_t i = 0; i < m_Combos.size(); ++i)
            m_Combos[i]->setBounds(16, y + (int) i * 40, 220, 30);
        m_MenuButton.setBounds(260, y, 120, 30);
        // Clears the combo column: with y at 106 the third box ends at 106 + 80 + 30 = 216, and
        // the slider starts at 231.
        y += 125;
        m_Slider.setBounds(16, y, 360, 35);
        m_DisabledSlider.setBounds(16, y + 40, 360, 35);
        y += 90;
        m_Label.setBounds(16, y, 360, 25);
        y += 35;
        m_Viewport.setBounds(16, y, 360, 180);

        int x = 16;
        const int iconsY = getHeight() - 70;
        for (auto& picture : m_Pictures)
        {
            // Width is held to 16 to 50 pixels and height to 8 to 50, then the picture is centred
            // in a 50-pixel band: one 20 high starts (50 - 20) / 2 = 15 below iconsY. Clamped
            // sizes pass through unchanged, so a second layout gives the same result.
            const int w = juce::jmin(50, juce::jmax(16, picture->getWidth()));
            const int h = juce::jmin(50, juce::jmax(8, picture->getHeight()));
            picture->setBounds(x, iconsY + (50 - h) / 2, w, h);
            x += w + 8;
        }
        m_Browser->setBounds(400, 16, getWidth() - 416, iconsY - 40);
    }

    // Returns without waiting for a choice and passes no callback, so a chosen item has no effect
    // on the page. The button's screen position is read during the call, so the page has to be in
    // its window already.
    void OpenMenu()
    {
        juce::PopupMenu sub;
        sub.addItem(101, "Sub item");
        juce::PopupMenu menu;
        menu.addItem(1, "Plain item");
        menu.addItem(2, "@@Warning in orange");
        menu.addItem(3, "@Indented item");
        menu.addItem(4, "%Underlined section");
        menu.addItem(5, "Two|lines");
        menu.addSeparator();
        menu.addItem(6, "Ticked item", true, true);
        menu.addItem(7, "Disabled item", false, false);
        menu.addSubMenu("Sub menu", sub);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&m_MenuButton).withStandardItemHeight(32));
    }

private:
    juce::OwnedArray<juce::Component> m_Owned;
    std::vector<juce::TextButton*> m_Buttons;
    std::vector<juce::ToggleButton*> m_Switches;
    std::vector<juce::ComboBox*> m_Combos;
    juce::Slider m_Slider, m_DisabledSlider;
    juce::Label m_Label;
    TallContent m_Tall;
    juce::Viewport m_Viewport;
    juce::TextButton m_MenuButton;
    std::vector<std::unique_ptr<KDrawable>> m_Pictures;
    std::unique_ptr<juce::FileBrowserComponent> m_Browser;
};
} // namespace

std::unique_ptr<juce::Component> CreateStandardWidgetsPage()
{
    return std::make_unique<StandardWidgetsPage>();
}

void ShowFormFocus(juce::Component& page);
void ShowChromeTooltip(juce::Component& page);
void ShowListsSelection(juce::Component& page);
bool IsFormFocusShown(juce::Component& page);
bool IsChromeTooltipShown(juce::Component& page);

void OnPageShown(juce::Component& page)
{
    if (auto* standard = dynamic_cast<StandardWidgetsPage*>(&page))
        standard->OpenMenu();
    ShowFormFocus(page);
    ShowChromeTooltip(page);
    ShowListsSelection(page);
}
} // namespace gallery

namespace gallery
{
// Finds the menu by exclusion, since JUCE gives it a desktop window of its own: whatever is
// showing, has a size and is neither the page's window nor a tooltip counts. Another open window
// would give true as well.
bool IsPopupShowing(juce::Component& page)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        if (window != page.getTopLevelComponent() && dynamic_cast<juce::TooltipWindow*>(window) == nullptr
            && window->isShowing() && ! window->getBounds().isEmpty())
            return true;
    }
    return false;
}

// For other pages both checks must hold, so one that answers false for a page it does not deal
// with would keep that page incomplete.
bool IsPageComplete(juce::Component& page)
{
    if (dynamic_cast<StandardWidgetsPage*>(&page) != nullptr)
        return IsPopupShowing(page);
    return IsFormFocusShown(page) && IsChromeTooltipShown(page);
}
} // namespace gallery
