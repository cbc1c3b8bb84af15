#pragma once

#include "tool/pages/advnet/PopupAdvancedNetworkSettings_BasePage.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/base/EditionCallbackSource.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KDrawable.h"
#include "widgets/look/KLabel.h"

#include <memory>

/** The PTP page of the advanced network settings popup: the "PTP TimeReceiver Only" switch and the PTP domain
    (0 to 127) that the configuration carries for all devices, edited as temporary values and written into
    the document on APPLY. Message thread only. */
class PopupAdvancedNetworkSettings_PagePTP : public PopupAdvancedNetworkSettings_BasePage, public EditionCallback
{
public:
    /** The switch: a tick picture at the left that toggles when pressed, and its caption. */
    class PTPReceiver : public juce::Component,
                        public juce::TextEditor::Listener,
                        public EditionCallbackSource,
                        public EditionCallbackCaller
    {
    public:
        explicit PTPReceiver(EditionCallback* callback);
        ~PTPReceiver() override;

        void mouseDown(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
        void resized() override;

        /** Where a press toggles the switch: the tick picture. */
        static constexpr int HitLeft = 10;
        static constexpr int HitRight = 41;

        bool m_bTicked = false;
        KLabel m_Label;

    private:
        HelpHandler m_Help;
        std::unique_ptr<KDrawable> m_Unticked;
        std::unique_ptr<KDrawable> m_Ticked;
    };

    /** The domain: a three-digit field with its caption, outlined while it holds 128 or more. */
    class PTPDomain : public juce::Component,
                      public juce::TextEditor::Listener,
                      public EditionCallbackSource,
                      public EditionCallbackCaller
    {
    public:
        explicit PTPDomain(EditionCallback* callback);
        ~PTPDomain() override;

        /** The field's text as a number (its leading digits; 0 when empty). */
        int GetValue() const;
        bool IsValid() const { return GetValue() < 128; }

        void textEditorTextChanged(juce::TextEditor&) override;
        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;
        void resized() override;

        KLabel m_Label;
        juce::TextEditor m_Editor;

    private:
        HelpHandler m_Help;
    };

    explicit PopupAdvancedNetworkSettings_PagePTP(PopupAdvancedNetworkSettings& popup);
    ~PopupAdvancedNetworkSettings_PagePTP() override;

    void ResetFromSystemConfigData() override;
    void GetConfirmationTextIfNeeded(juce::StringArray& texts) override;
    bool ApplyChanges() override;
    bool CanSwitchToAnotherContext() override;

    void OnChange(EditionCallbackSource* source) override;

    void resized() override;

    PTPReceiver& GetReceiver() { return m_Receiver; }
    PTPDomain& GetDomain() { return m_Domain; }

    struct Texts
    {
        static const char* const Receiver;
        static const char* const Domain;
        static const char* const Warning;
    };

    /** The temporary values' names. */
    static const char* const ExternalPTPMaster;
    static const char* const PTPDomainValue;

private:
    PTPReceiver m_Receiver;
    PTPDomain m_Domain;

    JUCE_DECLARE_NON_COPYABLE(PopupAdvancedNetworkSettings_PagePTP)
};
