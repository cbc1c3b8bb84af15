#pragma once

#include "widgets/markup/HTMLEditor.h"
#include "widgets/popups/PopupContentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A popup page in which the user picks a file to open (open mode) or names a file to be written (save mode),
    in a file browser under an optional HTML description. The owner fills in the settings, keeps the page,
    shows it through the popup manager and learns the outcome through its Listener. Saving over an existing
    file only hands the file to the listener: whoever writes it replaces it. Message thread only. */
class OpenFileDialogBox : public PopupContentBase, public juce::FileBrowserListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user chose the file (open: an existing file; save: the file to write, which may exist). */
        virtual void onOpenFileDialogBoxAction(const juce::File& file) = 0;
        /** The user cancelled. */
        virtual void onOpenFileDialogBoxClosed() = 0;
    };

    /** The description above a file browser; rebuilt at every show. */
    class ContentComponent : public juce::Component
    {
    public:
        ContentComponent(const juce::String& filePattern, const juce::File& initialLocation,
                         const juce::String& description);
        ~ContentComponent() override;

        void resized() override;

        juce::WildcardFileFilter m_Filter;
        juce::FileBrowserComponent m_Browser;
        HTMLEditor m_Description;

    private:
        JUCE_DECLARE_NON_COPYABLE(ContentComponent)
    };

    OpenFileDialogBox();
    ~OpenFileDialogBox() override;

    void resized() override;
    void OnShow() override;
    void OnClose() override {}
    juce::String GetTitle() override { return m_title.toUpperCase(); }
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return m_openMode ? 2 : 3; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    int GetHelpOverlayID() override { return m_helpOverlayId; }

    void selectionChanged() override;
    void fileClicked(const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked(const juce::File& file) override;
    void browserRootChanged(const juce::File& newRoot) override;

    /** The new-folder prompt's answer (result 1: create). */
    static void createNewFolderCallback(int result, OpenFileDialogBox* page,
                                        juce::Component::SafePointer<juce::AlertWindow> window);

    const juce::File& GetSelectedFile() const { return m_selectedFile; }
    ContentComponent* GetContent() const { return m_content.get(); }

    /** The index of the action button in this mode. */
    int GetActionButtonIndex() const { return m_openMode ? 0 : 1; }

    // Settings, filled in by the owner before the first show.
    juce::String m_title;
    bool m_openMode = true;
    bool m_confirmOverwrite = false;
    juce::String m_description;
    juce::String m_actionText;
    juce::String m_filePattern;
    Listener* m_listener = nullptr;
    int m_helpOverlayId = -1;
    juce::File m_initialLocation;

private:
    int _onAction();
    void _StartNewFolderPrompt();

    juce::File m_selectedFile;
    std::unique_ptr<ContentComponent> m_content;

    JUCE_DECLARE_NON_COPYABLE(OpenFileDialogBox)
};
