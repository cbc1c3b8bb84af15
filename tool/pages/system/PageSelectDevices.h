#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/EnhWidgetList.h"
#include "tool/pages/InfoComponent.h"
#include "tool/pages/PageBase.h"

class PageSelectDevices_Base;

/** The select-devices page (page 1): a column of device-kind widgets whose tick boxes switch the kinds in the
    document at once, with their option rows, and a hint beside them. Option switches change a pending copy
    that is written into the document when the page is left, after asking about program inputs that would
    lose their source. The widgets are rebuilt on every document and working-mode change. Message thread. */
class PageSelectDevices : public PageBase, public MessageHandler
{
public:
    PageSelectDevices();
    ~PageSelectDevices() override;

    void OnSystemConfigDataChange() override;
    void OnPageActivated() override;
    void OnPageDeactivated() override;
    /** Writes the pending options; true only when the user refused the program-input question. */
    bool IsEditorPreventingContextSwitch(juce::String& reason) override;
    void OnResized(juce::Rectangle<int> area) override;

    void OnMessage(MessageBaseClass* message) override;

    /** A kind widget's tick box was clicked: pending options first, then the kind in the document. */
    void OnKindClicked(int deviceType, bool use);
    /** An option row was clicked: the new value goes into the pending copy. */
    void OnOptionClicked(int option, bool on);

    /** The pending value of an option ("OPT" numbering). */
    bool GetPendingOption(int option) const;
    /** The kind widget of a device type in the list, or null. */
    PageSelectDevices_Base* FindKindWidget(int deviceType) const;

    EnhWidgetList& GetWidgetList() noexcept { return m_WidgetList; }
    InfoComponent& GetInfo() noexcept { return m_Info; }

    static const char* const InfoText;
    static const char* const QuestionTitle;
    static const char* const QuestionText;
    static const char* const QuestionEnd;
    static const char* const DeleteButton;
    static const char* const CancelButton;

private:
    /** Deletes and rebuilds the kind widgets from the stored document and the pending options. */
    void _UpdateVisibility();
    /** Writes the pending options into the document; false when the user refused the question. */
    bool _ApplyPendingOptions();
    int _GetSectionColumnWidth() const;

    EnhWidgetList m_WidgetList;
    InfoComponent m_Info;

    // The pending copy of the options, and which of them the user switched since they were last written: a
    // document change re-reads only the others.
    bool m_SpeakerStationOptions[SystemFile::NumSpeakerStationOptions] {};
    bool m_WallmountOptions[SystemFile::NumWallmountOptions] {};
    bool m_SpeakerStationOptionSwitched[SystemFile::NumSpeakerStationOptions] {};
    bool m_WallmountOptionSwitched[SystemFile::NumWallmountOptions] {};
    bool m_SpeakerStationOptionsChanged = false;
    bool m_WallmountOptionsChanged = false;
    /** The document the pending copy was read from: another document starts a new copy. */
    SystemFile::Ptr m_PendingDocument;
    /** The device type of the selected kind widget, kept across rebuilds; 0 for none. */
    int m_SelectedDeviceType = 0;

    friend class PageSelectDevices_Base;

    JUCE_DECLARE_NON_COPYABLE(PageSelectDevices)
};
