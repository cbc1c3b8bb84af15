#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "foundation/KIP.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Edits one IPv4 address in four small digit fields drawn as one text box with dots between them. A field
    that loses the keyboard focus with another text than it had when it gained it is reported to the owner;
    nothing is reported while typing or for SetIP. A field whose text is not an octet is framed in the error
    colour, and the owner may frame the whole box (errorHighlight, then repaint). A subnet mask can restrict
    editing to the host octets. Message thread. */
class KIPEditor : public juce::Component, public EditionCallbackSource, public juce::SettableTooltipClient
{
public:
    /** With a null source the editor reports itself. */
    KIPEditor(EditionCallback* callback, EditionCallbackSource* source);
    ~KIPEditor() override;

    /** Takes the value's kind and shows its fields, unless they are shown already; never reports. */
    void SetIP(const KIP& ip);

    /** The shown address, of the kind last given to SetIP. */
    KIP GetIP() const;

    /** Makes every field read-only or editable. */
    void SetReadOnly(bool readOnly);

    /** Leaves only the octets the mask does not cover editable (all of them for the null mask). */
    void SetSubnetMask(const KIP& mask);

    /** Enables every field again; the text colours stay as they are. */
    void EnableAllFields();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    /** One octet: digits only, '.' moves on to the next editable field of the same address. */
    class FieldEditor : public juce::TextEditor
    {
    public:
        explicit FieldEditor(KIPEditor& editor);

        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        bool keyPressed(const juce::KeyPress& key) override;
        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void enablementChanged() override;
        void escapePressed() override;

        KIPEditor* owner;
        juce::String textAtFocusGain;

    private:
        bool _IsLocked() const { return isReadOnly() || ! isEnabled(); }

        JUCE_DECLARE_NON_COPYABLE(FieldEditor)
    };

    EditionCallbackCaller editionCaller;
    juce::OwnedArray<FieldEditor> fields;
    bool errorHighlight = false;
    int kind = KIP::Kind_Plain;
    juce::TextEditor colourTemplate;
    int editableOctets = -1;

private:
    void _SetFieldColour(FieldEditor& field, juce::Colour colour);
    static void _DrawErrorFrame(juce::Graphics& g, juce::Rectangle<int> area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIPEditor)
};
