#pragma once

#include "widgets/markup/HTMLEditor.h"
#include "widgets/look/KIcon.h"
#include "widgets/look/KLabel.h"
#include "widgets/popups/PopupContentBase.h"

#include <memory>

/** The icon of a message box. */
enum PopupInfoIconType
{
    PopupInfoIcon_Question = 1,
    PopupInfoIcon_Error = 2,
    PopupInfoIcon_Information = 3,
    PopupInfoIcon_Warning = 4,
};

/** The tool's message box: a popup page with an icon, a large upper-case title beside it, an HTML body and one
    to three footer buttons. The static functions are how the whole tool tells the user something or asks a
    question; they work on the message thread only (elsewhere they show nothing and answer the default).
    The boxes they create belong to the popup manager's message-box list. */
class PopupInfo : public PopupContentBase
{
public:
    PopupInfo();
    ~PopupInfo() override;

    /** A modal box with one button (two for a question); returns when it is closed. An empty button text
        gives the type's default. */
    static void showMessageBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& buttonText);

    /** The same box shown without waiting; nothing reports its result. The callback is not called: it is
        deleted, as its ownership passes here. */
    static void showMessageBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& buttonText, juce::ModalComponentManager::Callback* callback,
                               bool unused);

    /** A modal two-button box: 0 for the first button (okText), 1 for the second (cancelText). Without a
        popup manager, off the message thread, or when the box is closed otherwise, the default result. */
    static int showOkCancelBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& okText, const juce::String& cancelText, int defaultResult);

    /** A modal question box with up to three answers (an empty third text leaves it out): the index of the
        chosen answer, or defaultResult as showOkCancelBox gives it. */
    static int showQuestionBox(const juce::String& title, const juce::String& text, const juce::String& first,
                               const juce::String& second, const juce::String& third, int defaultResult);

    /** A caller's plain text (a device or file name) made safe to insert into a box's text: "&", "<" and ">"
        become entities, so the name is shown as written. */
    static juce::String EscapeText(const juce::String& text);

    /** The markup the body shows for a text: upper case (entities kept as they are), a "<" that opens no tag of
        the viewer and a "&" that starts no entity written as text, line breaks as "<br>", inside a "div". A span
        marked by QuestionAsker::AsWritten (a file path) is shown as it stands: plain text in its own letters. */
    static juce::String MakeBodyMarkup(const juce::String& text);

    void OnClose() override {}
    juce::String GetTitle() override { return m_TitleText; }
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return m_ButtonTexts.size(); }
    juce::String GetFooterButtonText(int index) override { return m_ButtonTexts[index]; }
    int OnFooterButton(int index) override { return index; }

    void paint(juce::Graphics&) override {}
    void resized() override;

    KIcon& GetIcon() { return m_Icon; }
    KLabel& GetTitleLabel() { return m_TitleLabel; }
    HTMLEditor& GetBody() { return m_Body; }
    const juce::StringArray& GetButtonTexts() const { return m_ButtonTexts; }

    /** Fills the box: icon, buttons, title and body by the type's rules. */
    void _Setup(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                const juce::String& button1, const juce::String& button2, const juce::String& button3,
                int defaultResult);

private:
    /** The common steps of the static functions; a new box in the message-box list, or null when there is
        no popup manager or the caller is not on the message thread. */
    static PopupInfo* _CreateBox();

    juce::String m_TitleText; // stays empty: the title is shown in the box's own label
    KIcon m_Icon;
    KLabel m_TitleLabel;
    HTMLEditor m_Body;
    juce::StringArray m_ButtonTexts;

    JUCE_DECLARE_NON_COPYABLE(PopupInfo)
};
