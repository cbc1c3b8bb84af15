#pragma once

#include "widgets/markup/HTMLEditor.h"

/** The read-only hint panel a configuration page shows in place of an empty list or editor: one short HTML
    text, centred vertically, in the information-text colour. The owner sets the text with SetDocument and
    shows or hides the panel. Message thread. */
class InfoComponent : public HTMLEditor
{
public:
    InfoComponent();
    ~InfoComponent() override;

    static constexpr int TextColourId = 73; // CPID_InfoText_Fg
    static constexpr int BaseFontSize = 50;

private:
    JUCE_DECLARE_NON_COPYABLE(InfoComponent)
};
