#pragma once

#include "widgets/help/HelpHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The "Library Location" section of the preferences: the library folder as an editable path and a button
    that opens the system's folder chooser. A folder is taken only when it is absolute and can hold the
    library's files; typed text is stored as it goes whenever it could be such a folder, and checked in full
    when the popup closes, where a folder that fails keeps the previous one, with a message. Building the page
    creates the library folder when it is missing. Message thread. */
class PopupSettings_LibraryPath : public juce::Component, private juce::TextEditor::Listener
{
public:
    PopupSettings_LibraryPath();
    ~PopupSettings_LibraryPath() override;

    /** Takes a folder the chooser gave: it is shown and stored when it passes the check, else the previous one
        stays and the user is told why. */
    void OnFolderChosen(const juce::File& folder);

    /** Checks the text once more as the popup closes; when it fails, the folder from before it was typed is
        stored again and the message for the user is returned (empty when all is well). */
    juce::String Commit();

    /** Shows the message that a folder was refused and which one stays. */
    static void ShowRefusal(const juce::String& message);

    /** Empty when the path can serve as the library folder: absolute, a folder (created when missing) in which
        a file can be written; otherwise the reason. Creates the folder. */
    static juce::String CheckLibraryFolder(const juce::String& path);

    /** Whether a path being typed could become the library folder, without touching the disk: absolute, and
        no file (rather than a folder) stands at it or above it. */
    static bool CouldBeLibraryFolder(const juce::String& path);

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor& GetEditor() noexcept { return m_Editor; }
    juce::Button& GetFolderButton() noexcept { return *m_pFolderButton; }

    static constexpr int HelpID = 9001;
    static constexpr int FolderImageID = 12332;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void _OpenChooser();

    juce::TextEditor m_Editor;
    std::unique_ptr<juce::Button> m_pFolderButton;
    std::unique_ptr<juce::FileChooser> m_pChooser;
    HelpHandler m_HelpHandler;
    juce::String m_LastGood; // the stored folder that passed the full check

    JUCE_DECLARE_NON_COPYABLE(PopupSettings_LibraryPath)
};
