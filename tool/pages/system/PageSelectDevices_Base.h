#pragma once

#include "document/SystemFile.h"
#include "tool/pages/EnhWidget.h"
#include "tool/pages/look/CF_OnOffButton.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KPicture.h"

#include <memory>

class PageSelectDevices;

/** The common part of the select-devices page's kind widgets: the tick box that switches the kind in the
    document, the three pictures (in use, not in use, not in use and selected) and the option rows, whose
    switches show the page's pending options. The page owns the widgets through its list and rebuilds them on
    every document change, also while one of their click handlers runs. Message thread. */
class PageSelectDevices_Base : public EnhWidget, public KButtonBase::Listener
{
public:
    /** The three picture ids of a kind: in use, not in use, not in use and selected. */
    struct Pictures
    {
        int inUse;
        int notInUse;
        int notInUseSelected;
    };

    PageSelectDevices_Base(PageSelectDevices& page, int deviceType, const juce::String& title, int tickHelpId,
                           int widgetHelpId, Pictures pictures);
    ~PageSelectDevices_Base() override;

    void OnResized(juce::Rectangle<int> contentArea) override;
    void OnSelectionChanged() override;
    int GetWidgetListItemLineCount() override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    /** Shows the rows that apply to the document with the page's pending options. */
    virtual void UpdateDedicatedContentArea() = 0;

    void buttonClicked(KButtonBase* button) override;
    void buttonFocused(KButtonBase* button) override;

    void paint(juce::Graphics& g) override;

    /** Tick box, pictures and rows from the stored document. */
    void Update();

    int GetDeviceType() const noexcept { return m_DeviceType; }
    SVGButton& GetTickBox() noexcept { return m_CheckContainer.tick; }
    juce::Component& GetCheckContainer() noexcept { return m_CheckContainer; }
    KPicture& GetPicture(int index) noexcept { return *m_Pictures[index]; }
    const juce::OwnedArray<juce::Component>& GetRows() const noexcept { return m_Rows; }
    /** The option row switching that "OPT" value, or null. */
    CF_OnOffButton* FindOptionRow(int option) const;
    int GetVisibleRowCount() const;

    /** The property of an option row that names its option: below 1000 a speaker-station option, from 1000 up
        a wall-mount option (value - 1000). */
    static const juce::Identifier OptionProperty;
    static constexpr int WallmountOptionBase = 1000;
    static constexpr int HeaderHeight = 140;
    static constexpr int RowHeight = 35;

protected:
    /** Appends an option row switching that option; the widget listens to it. */
    CF_OnOffButton* _AddOptionRow(const juce::String& label, int option, int helpId);
    /** Appends a row without option (a header); the widget owns it. */
    void _AddRow(juce::Component* row);
    /** How far a row is indented from the widget's edges. */
    virtual int _GetRowIndent(int rowIndex) const;
    /** Shows the in-use picture or one of the two others for the selected state. */
    void _UpdatePictures(bool inUse);

    PageSelectDevices& m_Page;
    const int m_DeviceType;
    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<juce::Component> m_Rows;

private:
    /** The top part: the tick box and the pictures; it carries the widget's help id. */
    struct CheckContainer : juce::Component
    {
        CheckContainer(int tickHelpId, int widgetHelpId);
        SVGButton tick;
        HelpHandler help;
    };

    bool _IsInUse() const;

    CheckContainer m_CheckContainer;
    juce::OwnedArray<KPicture> m_Pictures;
    bool m_InUse = false;

    JUCE_DECLARE_NON_COPYABLE(PageSelectDevices_Base)
};
