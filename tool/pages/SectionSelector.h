#pragma once

#include "document/SystemFile.h"
#include "tool/pages/EnhWidget.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KIcon.h"
#include "widgets/look/KLabel.h"
#include "widgets/look/KPicture.h"

#include <memory>

class SectionSelector;

/** One entry of a SectionSelector: a 70-pixel row with an optional plus button, an icon (a picture pair or a
    recoloured SVG), a caption and a count. Subclasses set the parts up in their constructor; the selector
    owns the entry. Message thread. */
class SectionSelector_Item : public juce::Component
{
public:
    SectionSelector_Item(int helpId, int entryId);
    ~SectionSelector_Item() override;

    static constexpr int ExpectedHeight = 70;

    virtual int GetExpectedHeight() { return ExpectedHeight; }
    /** The selector re-evaluates its entries; subclasses refresh their count here. */
    virtual void OnSystemConfigDataChange(SystemFile::Ptr system);

    /** A new toggle plus button (the first argument is not used); the listener is added once unless null. */
    void SetupPlusButton(int unused, KButtonBase::Listener* listener);
    /** The normal and the selected picture of the look-and-feel's store; removes any SVG icon. */
    void SetupIcon(int imageId, int selectedImageId);
    /** A recoloured SVG icon; removes the picture pair. */
    void SetupSVGIcon(int imageId);
    void SetupCaption(const juce::String& text);
    /** An empty, right-aligned count label; the owner writes its text. */
    void SetupCount();

    /** Marks the entry selected or not and recolours its parts. */
    void _SetSelected(bool selected, bool grabFocus);

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    bool IsSelected() const noexcept { return m_Selected; }
    bool IsOddRow() const noexcept { return m_OddRow; }
    int GetEntryID() const noexcept { return m_EntryID; }
    int GetDeviceKind() const noexcept { return m_DeviceKind; }
    SVGButton* GetPlusButton() const noexcept { return m_PlusButton.get(); }
    KPicture* GetNormalImage() const noexcept { return m_NormalImage.get(); }
    KPicture* GetSelectedImage() const noexcept { return m_SelectedImage.get(); }
    KIcon* GetSVGIcon() const noexcept { return m_SVGIcon.get(); }
    KLabel* GetCaption() const noexcept { return m_Caption.get(); }
    KLabel* GetCount() const noexcept { return m_Count.get(); }
    int GetHelpID() const noexcept { return m_HelpHandler.GetHelpId(); }

    /** The colour id of the parts of an unselected and of the selected entry. */
    static constexpr int ContentColourId = 37;
    static constexpr int SelectedContentColourId = 45;

protected:
    int m_DeviceKind = 0;

private:
    friend class SectionSelector;

    bool m_OddRow = false;
    bool m_Selected = false;
    const int m_EntryID;
    HelpHandler m_HelpHandler;
    std::unique_ptr<SVGButton> m_PlusButton;
    std::unique_ptr<KPicture> m_NormalImage;
    std::unique_ptr<KPicture> m_SelectedImage;
    std::unique_ptr<KIcon> m_SVGIcon;
    std::unique_ptr<KLabel> m_Caption;
    std::unique_ptr<KLabel> m_Count;

    JUCE_DECLARE_NON_COPYABLE(SectionSelector_Item)
};

/** The vertical list of section entries at the left of the configuration pages. It owns its entries, keeps
    one selected entry or none, asks its listener before the selection changes, hides the entries that do not
    apply to the open document and reports its height so that a page can stack several selectors.
    Concrete selectors say which entries apply. Message thread. */
class SectionSelector : public EnhWidget
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The selection of that selector changed. */
        virtual void OnSectionSelectorChange(SectionSelector* selector) = 0;
        /** May the selection of that selector change now? */
        virtual bool IsSectionChangeAllowed(SectionSelector* selector) = 0;
    };

    explicit SectionSelector(Listener* listener);
    ~SectionSelector() override;

    /** Appends an entry (never null), which the selector owns from now on; does not lay out again. */
    void AddItem(SectionSelector_Item* item);
    /** Re-evaluates every entry against the stored document and lays out again. */
    void UpdateVisibility();

    /** The selection procedure: asks the listener, stores the index (an entry index or -1), marks the entries
        and, when `notify` is set, tells the listener. False when the listener refused. */
    bool SelectIndex(int index, bool grabFocus, bool notify);

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void OnResized(juce::Rectangle<int> contentArea) override;
    void mouseDown(const juce::MouseEvent& e) override;
    /** The visible entries' heights plus the title bar. */
    virtual int GetExpectedHeight();

    const juce::OwnedArray<SectionSelector_Item>& GetItems() const noexcept { return m_Items; }
    SectionSelector_Item* GetSelectedItem() const noexcept { return m_Items[m_SelectedIndex]; }
    int GetVisibleCount() const noexcept { return m_VisibleCount; }
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    Listener* GetListener() const noexcept { return m_Listener; }
    void SetTitle(const juce::String& title);

    static constexpr int TitleHeight = 24;

    /** The selected entry's index, -1 for none. The owning page may read it directly. */
    int m_SelectedIndex = -1;

protected:
    /** Whether the entry applies to the stored document (called only while there is one). */
    virtual bool _DetermineItemVisibility(SectionSelector_Item* item) = 0;

private:
    Listener* const m_Listener;
    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<SectionSelector_Item> m_Items;
    int m_VisibleCount = 0;
    int m_TotalHeight = 0;

    JUCE_DECLARE_NON_COPYABLE(SectionSelector)
};
