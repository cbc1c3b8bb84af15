#pragma once

#include "tool/files/PopupSystemFile_SortableList.h"
#include "widgets/look/KLabel.h"
#include "widgets/popups/PopupContentBase.h"

#include <functional>

/** The popup that saves the open document under a new name in the library: the library's documents in the
    sortable list above a name editor that takes only printable characters without folder separators. SAVE
    refuses the factory default's name, asks before replacing a file and posts the save-as request. The main
    component owns one. Message thread only. */
class PopupSystemFileSaveAs : public PopupContentBase,
                              public PopupSystemFile_SortableListModel,
                              public juce::TextEditor::Listener,
                              public juce::TextEditor::InputFilter
{
public:
    explicit PopupSystemFileSaveAs(juce::Component* mainComponent);
    ~PopupSystemFileSaveAs() override;

    /** Puts a name into the editor without a change notification. */
    void SetName(const juce::String& name);

    juce::String GetTitle() override;
    void GetExpectedSize(int parentWidth, int parentHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return 3; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    int GetHelpOverlayID() override { return 7; }
    void OnShow() override;
    void OnClose() override {}

    void OnSortableListModelSelection(bool usable, bool doubleClick) override;
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    /** The library file a name saves to: ".rlns" added unless the name ends with it in any letter case, and
        then written in lower case, as the library lists and opens it. None when the name cannot be a file
        name of the library (see GetNameProblem). */
    static juce::File GetTargetFile(const juce::File& library, const juce::String& name);
    /** Why the typed name cannot be the system's file name, for the user; empty when it can. The system takes
        the file's name, and every later save writes that same file. */
    static juce::String GetNameProblem(const juce::String& name);
    /** True when the name is that of the factory default document, in any letter case. */
    static bool IsReservedName(const juce::String& name);

    PopupSystemFile_SortableList& GetList() noexcept { return m_List; }
    juce::TextEditor& GetNameEditor() noexcept { return m_NameEditor; }
    /** The note under the list that says why the typed name cannot be saved; hidden while it can. */
    KLabel& GetNameProblemLabel() noexcept { return m_NameProblem; }

    std::function<void(const juce::File&)> m_Reveal;

    enum Buttons
    {
        Button_Cancel = 0,
        Button_Save = 1,
        Button_Reveal = 2,
    };

    struct Texts
    {
        static const char* const Title;
        static const char* const Save;
        static const char* const NameLabel;
        static const char* const InvalidNameTitle;
        static const char* const InvalidNameText;
        static const char* const ExistsTitle;
        static const char* const ExistsText;
        static const char* const Overwrite;
        static const char* const No;
    };

private:
    void _UpdateSaveButton();
    void _ShowNameProblem();

    PopupSystemFile_SortableList m_List;
    KLabel m_NameLabel;
    juce::TextEditor m_NameEditor;
    KLabel m_NameProblem;

    JUCE_DECLARE_NON_COPYABLE(PopupSystemFileSaveAs)
};
