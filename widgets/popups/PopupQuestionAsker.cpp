/*
 * Carries questions asked through QuestionAsker into the popup layer: each call converts the icon
 * number and hands the other arguments unchanged to the matching static function of PopupInfo. The
 * constructor registers the object as the instance, so calls made through the instance reach it
 * from then on.
 */
#include "widgets/popups/PopupQuestionAsker.h"

#include "widgets/popups/PopupInfo.h"

namespace
{
// Both enumerations number the icons alike; an unknown number falls back to the information box.
PopupInfoIconType ToPopupIcon(int iconType)
{
    switch (iconType)
    {
        case QuestionAsker::IconQuestion: return PopupInfoIcon_Question;
        case QuestionAsker::IconError: return PopupInfoIcon_Error;
        case QuestionAsker::IconWarning: return PopupInfoIcon_Warning;
        default: return PopupInfoIcon_Information;
    }
}
} // namespace

PopupQuestionAsker::PopupQuestionAsker()
{
    SetInstance(this);
}

PopupQuestionAsker::~PopupQuestionAsker()
{
    // Another asker may have been installed since; it then stays in place, and only this object's
    // own registration is withdrawn.
    if (GetInstance() == this)
        SetInstance(nullptr);
}

void PopupQuestionAsker::ShowMessageBox(int iconType, const juce::String& title, const juce::String& text,
                                        const juce::String& buttonText)
{
    PopupInfo::showMessageBox(ToPopupIcon(iconType), title, text, buttonText);
}

int PopupQuestionAsker::ShowOkCancelBox(int iconType, const juce::String& title, const juce::String& text,
                                        const juce::String& firstButtonText, const juce::String& secondButtonText,
                                        int defaultResult)
{
    return PopupInfo::showOkCancelBox(ToPopupIcon(iconType), title, text, firstButtonText, secondButtonText,
                                      defaultResult);
}
