#pragma once

#include "foundation/MessageHandler.h"
#include "tool/files/PopupSystemFile_SortableList.h"
#include "widgets/popups/PopupContentBase.h"

#include <functional>

/** The popup that opens a configuration document: the library's documents and the cached copies of other
    tool instances' configurations, in the sortable list; LOAD posts the open request for the picked one.
    It scans again when the network changes or a copy arrives while it shows. The main component owns one.
    Message thread only. */
class PopupSystemFileChooser : public PopupContentBase, public PopupSystemFile_SortableListModel, public MessageHandler
{
public:
    explicit PopupSystemFileChooser(juce::Component* mainComponent);
    ~PopupSystemFileChooser() override;

    juce::String GetTitle() override;
    void GetExpectedSize(int parentWidth, int parentHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return 3; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    int GetHelpOverlayID() override { return 7; }
    void OnShow() override;
    void OnClose() override {}

    void OnSortableListModelSelection(bool usable, bool doubleClick) override;
    void OnMessage(MessageBaseClass* message) override;
    void resized() override;

    PopupSystemFile_SortableList& GetList() noexcept { return m_List; }

    /** Shows a file or folder in the system's file browser; replaceable (tests). */
    std::function<void(const juce::File&)> m_Reveal;

    enum Buttons
    {
        Button_Cancel = 0,
        Button_Load = 1,
        Button_Reveal = 2,
    };

    struct Texts
    {
        static const char* const Title;
        static const char* const Cancel;
        static const char* const Load;
        static const char* const Reveal;
        static const char* const NoFileBrowser;
    };

    /** Opens the file's folder, or the folder itself, in the system's file browser; says where it is when no
        file browser can be started. */
    static void RevealInFileBrowser(const juce::File& fileOrFolder);

private:
    void _Rescan();

    PopupSystemFile_SortableList m_List;

    JUCE_DECLARE_NON_COPYABLE(PopupSystemFileChooser)
};
