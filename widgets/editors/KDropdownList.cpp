/*
 * Shows one chosen item of an item tree in a combo box, with an optional caption and icon, and
 * offers the tree as a popup menu. Opening the popup first calls the owner's pre-editing callback,
 * then rebuilds the menu from the current tree and shows it asynchronously. The finish callback
 * restores the box, selects the item by its id and only then notifies the owner. Selections made
 * by code go through the same selection routine but are not reported. The selected item is held by
 * reference, so it outlives a replaced tree until the selection is looked up again.
 */
#include "widgets/editors/KDropdownList.h"

#include "foundation/ItemIdentity.h"
#include "widgets/base/MenuFocus.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr int kComboHeight = 25;
constexpr int kMenuItemHeight = 32;
// Differs from 0, which juce returns for a dismissed menu, and is negative, so SetID() turns it
// into an empty selection.
constexpr int kNoneResultID = -1;

juce::String NoneText()
{
    return juce::translate("None");
}

/** The default look-and-feel's own colour for an id, opaque black when it holds none. */
juce::Colour DefaultColour(int colourId)
{
    // Asking juce for a colour that was never specified triggers an assertion, hence the test
    // first.
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    return lookAndFeel.isColourSpecified(colourId) ? lookAndFeel.findColour(colourId) : juce::Colours::black;
}

// Null without a default KLookAndFeel; callers must be ready for that.
std::unique_ptr<KDrawable> DrawableOf(int imageId)
{
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        return lookAndFeel->GetImageResources().GetDrawable(imageId);
    return nullptr;
}

// Order counts: the same items in another sequence make a different tree. A null entry matches
// only another null entry.
bool SameTree(const KDropdownListItemCollection& a, const KDropdownListItemCollection& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
    {
        const KDropdownListItem* left = a.getObjectPointerUnchecked(i);
        const KDropdownListItem* right = b.getObjectPointerUnchecked(i);
        if (left == nullptr || right == nullptr ? left != right : ! left->Equals(right))
            return false;
    }
    return true;
}
} // namespace

//==============================================================================
KDropdownList::KDropdownList(EditionCallback* callback, EditionCallbackSource* source, bool allowNone, bool showIcon,
                             const juce::String& caption, int captionColour, int helpId, int)
    : captionColourID(captionColour), textColourID(CPID_WidgetContent_Fg), backgroundColourID(CPID_Transparent),
      combo(*this, allowNone), helpHandler(this, helpId)
{
    editionCaller.m_Callback = callback;
    // The source is what the callback gets to tell widgets apart; a null one stands for this list
    // itself.
    editionCaller.m_Source = source != nullptr ? source : this;
    captionLabel.colourID = captionColourID;

    // An opaque juce component must cover its whole area when painting, so this holds only if the
    // background that paint() fills has full alpha.
    setOpaque(findColour(backgroundColourID).getAlpha() == 255);

    // The label becomes a child only when there is text. resized() checks that parent link to
    // choose the layout, so do not add it without a caption.
    if (caption.isNotEmpty())
    {
        captionLabel.text = caption;
        captionLabel._SetArrangement(captionLabel.getWidth());
        addAndMakeVisible(captionLabel);
    }
    if (showIcon)
        addAndMakeVisible(icon);

    combo.allowNone = allowNone;
    SetTextWhenNoneSelected(NoneText());
    addAndMakeVisible(combo);
    HelpHandler::PreventTriggerFrom(&combo);

    // Taken before any selection recolours the box; _UpdateOutline() returns to this colour when
    // there is no error to show.
    defaultOutlineColour = combo.innerComboBox.findColour(juce::ComboBox::outlineColourId);
}

KDropdownList::~KDropdownList() = default;

void KDropdownList::Update(KDropdownListItemCollection::Ptr newCollection)
{
    // An equal tree changes nothing, so an owner can offer its tree on every opening without
    // disturbing the selection or an open menu.
    if (newCollection != nullptr && combo.collection != nullptr && SameTree(*newCollection, *combo.collection))
        return;

    // An open menu would still list the items of the old tree, so it closes before the exchange.
    combo.innerComboBox.hidePopup();
    combo.collection = newCollection;
    combo.noneSelected = false;
    // The old item is matched by id, so the selection moves to the new tree's object even if its
    // text changed. If the id is gone, the selection becomes empty.
    if (combo.selectedItem != nullptr)
        SetID(combo.selectedItem->id);
    else
        combo._SetSelectedListItem(nullptr);
    combo._UpdateOutline();
}

void KDropdownList::SetID(int id)
{
    KDropdownListItem::Ptr found;
    // Negative ids belong to groups or to the "None" entry and select nothing. An id that is not
    // in the tree also clears the selection instead of keeping the old one.
    if (id >= 0 && combo.collection != nullptr)
        found = __FindID(*combo.collection, id);
    combo._SetSelectedListItem(found);
}

void KDropdownList::SetDisplayText(const juce::String& text)
{
    KDropdownListItem::Ptr found;
    if (text.isNotEmpty() && combo.collection != nullptr)
        found = __FindDisplayText(*combo.collection, text);
    combo._SetSelectedListItem(found);
}

void KDropdownList::SetTextWhenNoneSelected(const juce::String& text)
{
    // Kept as well as applied, because selecting a picture-only item blanks the box's placeholder
    // and a later empty selection has to bring it back.
    combo.textWhenNoneSelected = text;
    combo._SetTextWhenNothingSelected(text);
}

void KDropdownList::SetPrefixForIDRange(juce::Range<int> range, const juce::String& prefix)
{
    // Takes effect at the next selection; the text already shown is not rebuilt.
    combo.rangePrefixes.add({ range, prefix });
}

void KDropdownList::SetEmptySelectionAccepted(bool accepted)
{
    // The menu is rebuilt at each opening, so its "None" entry follows this flag without further
    // work.
    combo.allowNone = accepted;
    combo._UpdateOutline();
}

void KDropdownList::enablementChanged()
{
    combo._UpdateOutline();
}

void KDropdownList::paint(juce::Graphics& g)
{
    if (backgroundColourID >= 0)
        g.fillAll(findColour(backgroundColourID));
}

void KDropdownList::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The box keeps its fixed height and is centred. In a lower component the offset turns
    // negative and the box overlaps evenly: a height of 20 gives -2.
    const int comboY = (h - kComboHeight) / 2;
    const bool hasCaption = captionLabel.getParentComponent() == this;
    const bool hasIcon = icon.getParentComponent() == this && icon.isVisible();

    if (hasCaption)
    {
        // Example with a caption and an icon, 200 x 30 and a label fraction of 0.5: L = 100, the
        // icon ends 2 pixels before it at 98 and is 30 wide, the caption gets the 68 pixels to its
        // left, and the box takes 100 to 200.
        const int L = juce::jmin(w, (int) ((float) w * labelWidthFraction));
        if (hasIcon)
        {
            const int a = L - juce::jmin(L, 2);
            const int iconW = juce::jmin(a, h);
            icon.setBounds(a - iconW, 2, juce::jmax(iconW, 0), juce::jmax(h - 4, 0));
            captionLabel.setBounds(0, 0, a - iconW, h);
        }
        else
        {
            captionLabel.setBounds(0, 0, L, h);
        }
        combo.setBounds(L, comboY, w - L, kComboHeight);
    }
    else if (hasIcon)
    {
        const int iconW = juce::jmin(w, h);
        icon.setBounds(0, 2, juce::jmax(iconW, 0), juce::jmax(h - 4, 0));
        combo.setBounds(iconW, comboY, w - iconW, kComboHeight);
    }
    else
    {
        combo.setBounds(0, comboY, w, kComboHeight);
    }
}

//==============================================================================
KDropdownList::MyCombobox::MyCombobox(KDropdownList& list, bool allowNoneEntry)
    : owner(&list), innerComboBox(*this), allowNone(allowNoneEntry)
{
    addAndMakeVisible(innerComboBox);
}

KDropdownList::MyCombobox::~MyCombobox() = default;

void KDropdownList::MyCombobox::_SetTextWhenNothingSelected(const juce::String& text)
{
    if (innerComboBox.getTextWhenNothingSelected() == text)
        return;
    innerComboBox.setTextWhenNothingSelected(text);
    innerComboBox.repaint();
}

// Calls itself for groups, so the menu nests as deep as the tree. The kind of entry is settled in
// order: negative id, configuration item, text, picture. An item with none of these is left out,
// as are null and invisible ones.
void KDropdownList::MyCombobox::_SetupMenu(juce::PopupMenu& menu,
                                           const juce::ReferenceCountedArray<KDropdownListItem>& items)
{
    for (auto* item : items)
    {
        if (item == nullptr || ! item->visible)
            continue;

        juce::ReferenceCountedObjectPtr<MenuItemComponent> entry = new MenuItemComponent();
        // The first entry of a menu has no line above it. In the root menu a "None" entry counts
        // as first, so the item after it gets one.
        entry->separatorAbove = menu.getNumItems() > 0;
        // Compares objects, not ids, so the selected item must come from the current tree;
        // Update() sees to that by selecting again.
        entry->isSelection = item == selectedItem.get();
        entry->setEnabled(item->enabled);

        juce::PopupMenu::Item menuItem;
        // juce reports 0 for a dismissed menu, so an item needs an id of 1 or more to be choosable
        // here.
        menuItem.itemID = item->id;
        menuItem.isEnabled = item->enabled;

        if (item->id < 0)
        {
            auto subMenu = std::make_unique<juce::PopupMenu>();
            _SetupMenu(*subMenu, item->children);
            // The bar marks the line break that MenuItemComponent::paint() puts between the two
            // texts.
            entry->text = item->displayText + "|" + item->secondText;
            entry->hasSubMenu = true;
            menuItem.subMenu = std::move(subMenu);
            menuItem.text = item->displayText + " " + item->secondText;
        }
        else if (item->configItem != nullptr)
        {
            entry->text = ItemIdentity::GetDisplayName(item->configItem->GetInternalName());
            entry->quietMode = item->quietMode;
            menuItem.text = entry->text;
        }
        else if (item->displayText.isNotEmpty())
        {
            entry->text = item->displayText + "|" + item->secondText;
            menuItem.text = item->displayText + " " + item->secondText;
        }
        else if (item->selectedImageID != 0)
        {
            entry->imageID = item->selectedImageID;
            entry->image = DrawableOf(item->selectedImageID);
            entry->imageOnly = true;
            menuItem.text = "Icon";
        }
        else
        {
            continue;
        }

        menuItem.customComponent = entry;
        menu.addItem(std::move(menuItem));
    }
}

// Takes the item by value, which keeps it alive while selectedItem is replaced. Nothing is
// reported from here; the menu's finish callback does that. A null item stands for an empty
// selection and brings back the placeholder, text and icon that go with it.
void KDropdownList::MyCombobox::_SetSelectedListItem(KDropdownListItem::Ptr item)
{
    selectedImage.reset();

    if (item != nullptr)
    {
        selectedItem = item;
        noneSelected = false;

        juce::String text = item->configItem != nullptr
                                ? ItemIdentity::GetDisplayName(item->configItem->GetInternalName())
                                : item->displayText;
        for (const auto& rangePrefix : rangePrefixes)
        {
            // The first matching range wins, in the order they were added, and the end of a range
            // is not part of it: with 100 to 200 and prefix "A: ", id 150 named "Bass" shows "A:
            // Bass", while id 200 stays plain.
            if (rangePrefix.range.contains(item->id))
            {
                text = rangePrefix.prefix + text;
                break;
            }
        }
        innerComboBox.setText(text, juce::dontSendNotification);

        // The icon beside the box accompanies a text. For an item without text the picture goes
        // inside the box instead, drawn by paintOverChildren().
        if (text.isNotEmpty())
            owner->icon.SetImageID(item->selectedImageID, owner->captionColourID);
        else
            owner->icon.SetImageID(0, 0);
        RefreshColour();

        if (item->selectedImageID != 0)
        {
            selectedImage = DrawableOf(item->selectedImageID);
            // The placeholder text must not show over the picture of a picture-only item.
            _SetTextWhenNothingSelected({});
        }
    }
    else
    {
        _SetTextWhenNothingSelected(textWhenNoneSelected);
        selectedItem = nullptr;
        noneSelected = true;
        owner->icon.SetImageID(0, CPID_Transparent);
        innerComboBox.setText({}, juce::dontSendNotification);
    }

    owner->icon.repaint();
    repaint();
}

// Needed after each change of selection and after the menu closes, as opening it replaces the text
// and background colours. Quiet colours come from the owner, normal ones from the default
// look-and-feel.
void KDropdownList::MyCombobox::RefreshColour()
{
    if (selectedItem != nullptr && selectedItem->quietMode)
    {
        innerComboBox.setColour(juce::ComboBox::textColourId, owner->findColour(CPID_QuietMode_Fg));
        innerComboBox.setColour(juce::ComboBox::backgroundColourId, owner->findColour(CPID_QuietMode_Bkg));
        m_QuietColoursShown = true;
    }
    else
    {
        innerComboBox.setColour(juce::ComboBox::textColourId, DefaultColour(owner->textColourID));
        // Keep the background as it is now (the pressed colour while the menu is open), but not the quiet
        // background of an earlier selection.
        const juce::Colour background = m_QuietColoursShown
                                            ? DefaultColour(juce::ComboBox::backgroundColourId)
                                            : innerComboBox.findColour(juce::ComboBox::backgroundColourId);
        innerComboBox.setColour(juce::ComboBox::backgroundColourId, background);
        m_QuietColoursShown = false;
    }
    innerComboBox.setColour(juce::ComboBox::outlineColourId, owner->findColour(owner->textColourID));
}

// Reads noneSelected, so it must run after the selection is settled, as Update() and
// SetInternalName() do. The error colour needs an enabled list, an empty selection and no
// permission for one; otherwise the remembered default returns.
void KDropdownList::MyCombobox::_UpdateOutline()
{
    juce::Colour outline = owner->defaultOutlineColour;
    if (owner->isEnabled() && noneSelected && ! allowNone)
        outline = owner->getLookAndFeel().findColour(CPID_Error);
    innerComboBox.setColour(juce::ComboBox::outlineColourId, outline);
    innerComboBox.repaint();
}

void KDropdownList::MyCombobox::SetInternalName(const juce::String& name, juce::Range<int> idRange)
{
    innerComboBox.hidePopup();
    if (collection != nullptr)
    {
        _SetSelectedListItem(KDropdownListItemCollection::_FindInternalName(*collection, name, idRange));
    }
    else
    {
        // Without a tree the name cannot be looked up, so it is shown as given while the list
        // counts as having no selection.
        selectedItem = nullptr;
        selectedImage.reset();
        noneSelected = true;
        owner->icon.SetImageID(0, CPID_Transparent);
        owner->icon.repaint();
        innerComboBox.setText(name, juce::dontSendNotification);
        repaint();
    }
    _UpdateOutline();
}

void KDropdownList::MyCombobox::KDropdownListPopupMenuFinishedCallback(int result, MyCombobox* combo)
{
    // Null when the combo was deleted while its menu was open.
    if (combo == nullptr)
        return;

    auto& box = combo->innerComboBox;
    // Must come before RefreshColour(), which keeps the background it finds and would otherwise
    // preserve the pressed colour.
    box.setColour(juce::ComboBox::backgroundColourId, DefaultColour(juce::ComboBox::backgroundColourId));
    // juce marks the box as having an active popup before it calls showPopup(); this clears the
    // mark, without which the next click would not open the menu.
    box.hidePopup();
    ReturnFocusAfterMenu(combo);
    // The box's own arrow-key stepping walks its root menu; with the entries gone it cannot show an item
    // that was never chosen.
    box.getRootMenu()->clear();

    // Dismissed: the selection stays and the owner hears nothing, but the text colour set at
    // opening has to be undone.
    if (result == 0)
    {
        combo->RefreshColour();
        return;
    }

    // Select first, notify second, so that the owner reads the new selection in its callback.
    // Choosing the current item again is reported too.
    combo->owner->SetID(result);
    combo->owner->editionCaller.Notify();
}

void KDropdownList::MyCombobox::paintOverChildren(juce::Graphics& g)
{
    // Draws only for a picture-only item. A range prefix makes the text non-empty and so
    // suppresses the picture.
    if (selectedItem == nullptr || selectedImage == nullptr || innerComboBox.getText().isNotEmpty())
        return;
    auto* drawable = selectedImage->GetDrawable();
    if (drawable == nullptr)
        return;

    const int w = getWidth();
    const int h = getHeight();
    // Leaves a strip as wide as the box is high free on the right: at 150 x 25 the picture may use
    // 113 x 17 pixels.
    const juce::Rectangle<float> area(6.0f, 4.0f, (float) juce::jmax(juce::jmin(w, w - h) - 12, 0),
                                      (float) juce::jmax(h - 8, 0));
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    drawable->drawWithin(g, area, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
}

void KDropdownList::MyCombobox::resized()
{
    innerComboBox.setBounds(getLocalBounds());
}

//==============================================================================
KDropdownList::MyCombobox::HackedComboBox::HackedComboBox(MyCombobox& combo)
    : juce::ComboBox(juce::String()), owner(&combo)
{
}

void KDropdownList::MyCombobox::HackedComboBox::showPopup()
{
    auto& combo = *owner;
    auto& caller = combo.owner->editionCaller;
    // The owner may offer a fresh tree from here, before the menu is built.
    if (caller.m_Callback != nullptr)
        caller.m_Callback->OnPreEditing(caller.m_Source);

    // Pressed colours for as long as the menu is open; the finish callback takes them back.
    setColour(juce::ComboBox::backgroundColourId, findColour(CPID_Combobox_Down_Bkg));
    setColour(juce::ComboBox::textColourId, findColour(CPID_Combobox_Down_Fg));

    auto& menu = *getRootMenu();
    menu.clear();
    if (combo.allowNone)
    {
        juce::ReferenceCountedObjectPtr<MenuItemComponent> entry = new MenuItemComponent();
        entry->text = NoneText();
        juce::PopupMenu::Item none;
        none.itemID = kNoneResultID;
        none.customComponent = entry;
        menu.addItem(std::move(none));
    }
    if (combo.collection != nullptr)
        combo._SetupMenu(menu, *combo.collection);

    // Returns at once, and the choice arrives in the finish callback. forComponent() watches the
    // combo and passes null if it no longer exists by then.
    menu.showMenuAsync(
        juce::PopupMenu::Options()
            .withTargetComponent(&combo)
            .withMinimumWidth(combo.getWidth())
            .withStandardItemHeight(kMenuItemHeight),
        juce::ModalCallbackFunction::forComponent(&MyCombobox::KDropdownListPopupMenuFinishedCallback, &combo));
}

//==============================================================================
KDropdownList::MyCombobox::MenuItemComponent::MenuItemComponent() : juce::PopupMenu::CustomComponent(false) {}

KDropdownList::MyCombobox::MenuItemComponent::~MenuItemComponent() = default;

// The base class is constructed with automatic triggering off, so nothing is chosen unless this
// calls triggerMenuItem(). The choice therefore happens on the press, not on the release.
void KDropdownList::MyCombobox::MenuItemComponent::mouseDown(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // A group entry only opens its children: pressing it closes the menu as a dismissal, so the selection
    // stays as it was (its id names no item).
    if (hasSubMenu)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    triggerMenuItem();
}

void KDropdownList::MyCombobox::MenuItemComponent::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    juce::Colour base;
    juce::Colour fill;
    if (quietMode)
    {
        base = findColour(CPID_QuietMode_Fg);
        if (! isSelection)
            base = base.darker(0.4f);
        fill = findColour(CPID_QuietMode_Bkg);
    }
    else
    {
        base = findColour(isSelection ? CPID_Combobox_Menu_Selected_Fg : CPID_Combobox_Menu_Fg);
        fill = findColour(CPID_Combobox_Menu_Bkg);
    }

    // Disabled outranks highlighted, so a disabled entry does not light up under the mouse.
    const juce::Colour ink = ! isEnabled() ? base.darker(0.4f) : isItemHighlighted() ? base.brighter(1.0f) : base;
    g.fillAll(fill);

    if (imageOnly)
    {
        if (image != nullptr)
        {
            if (! isItemHighlighted() && imageID != 0)
                image->replaceColour(ink);
            if (auto* drawable = image->GetDrawable())
            {
                // The side margin grows with the width up to 5 pixels: 80 wide gives 4, and from
                // 100 on it stays 5.
                const int m = juce::jmin(w / 20, 5);
                const juce::Rectangle<float> area((float) (m + 2), 2.0f,
                                                  (float) juce::jmax(juce::jmax(w - 4, 0) - 2 * m, 0),
                                                  (float) juce::jmax(h - 4, 0));
                g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
                drawable->drawWithin(g, area, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
            }
        }
    }
    else
    {
        const juce::String shown = text.replace("|", " \n");
        g.setColour(ink);
        g.setFont(getLookAndFeel().getPopupMenuFont());
        // One line plus one for each line break: "Piano|Grand" becomes 12 characters, 11 without
        // the break, hence 2 lines. The scale of 1.0 in the next call keeps long texts from being
        // squeezed.
        const int lines = 1 + shown.length() - shown.removeCharacters("\n").length();
        g.drawFittedText(shown, juce::Rectangle<int>(7, 0, w - 14, h), juce::Justification::centredLeft, lines, 1.0f);
    }

    if (hasSubMenu)
    {
        // Centres the 8 pixel high arrow: at 100 x 32 its corners are (90, 12), (95, 16) and (90,
        // 20).
        const float y = (float) (h - 8) / 2.0f;
        juce::Path arrow;
        arrow.addTriangle((float) w - 10.0f, y, (float) w - 5.0f, y + 4.0f, (float) w - 10.0f, y + 8.0f);
        g.setColour(ink);
        g.fillPath(arrow);
    }

    // From a width of 15 on, the line, inset by 7 on both sides, is at least one pixel long.
    if (separatorAbove && w >= 15)
    {
        g.setColour(findColour(CPID_Combobox_Menu_Separator));
        g.fillRect(7, 0, w - 14, 1);
    }
}

void KDropdownList::MyCombobox::MenuItemComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    // With a standard height of 0 the stock juce look-and-feel derives the height from its menu
    // font. A picture-only entry is measured with an empty text.
    getLookAndFeel().getIdealPopupMenuItemSize(text, false, 0, idealWidth, idealHeight);
}
